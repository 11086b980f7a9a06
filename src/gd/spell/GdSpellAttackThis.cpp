/*
 * Keeps a type and an attack target on a bearer for a limited number of steps; the code here
 * stores and saves them but does not act on them. The constructor schedules a single trigger, and
 * its arrival ends the effect. New effects come from GdCreateSpellAttackThisEffect, which also
 * registers them, while the factory table only restores saved ones.
 */
#include "gd/spell/GdSpellAttackThis.h"

#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdIdAdministration.h"

namespace {
constexpr const char* kClassName = "CGdSpellAttackThisEffect";
// The stored form before the target was kept.
constexpr uint8_t kVersionWithoutTarget = 2;
}  // namespace

CGdSpellAttackThisEffect::CGdSpellAttackThisEffect(uint32_t source, uint8_t team, float power,
                                                   const CGdTarget& bearer, uint32_t endStep, uint32_t type,
                                                   const CGdTarget& attackTarget)
    : CGdSpellBase(source, team, kSpellId, power, bearer, true), m_type(type), m_attackTarget(attackTarget) {
  const uint32_t now = GdCurrentStep();
  // An end step of 0 does not mean a time but asks for a one-shot effect, which lasts
  // kOneShotSteps from now and is flagged as such.
  if (endStep == 0) {
    m_oneShot = 1;
    endStep = now + kOneShotSteps;
  }
  // An end step that is not ahead ends the effect at the next step rather
  // than never.
  ScheduleTrigger(endStep > now ? endStep - now : 1, kTriggerEnd);
}

CGdSpellAttackThisEffect::CGdSpellAttackThisEffect(CBaseStreamInputSeekable& in, uint32_t mode,
                                                   CGdListenerLoadSaveLoad* load, uint32_t spellId)
    : CGdSpellBase(in, mode, load, spellId) {
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion && version != kVersionWithoutTarget) ThrowWrongVersion(kClassName);
  m_oneShot = StreamRead<uint32_t>(in);
  m_type = StreamRead<uint16_t>(in);
  // The older form ends after the type, so reading a target there would consume foreign bytes.
  // Such an effect keeps a default target.
  if (version == kVersion) m_attackTarget.Read(in);
}

int CGdSpellAttackThisEffect::Trigger(uint32_t /*reason*/) {
  End();
  return 1;
}

// The current version is written whatever version was loaded, so an old effect gains the target
// field on its next save. Field order and widths must match the loading constructor.
void CGdSpellAttackThisEffect::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdSpellBase::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_oneShot);
  // The type is stored in 16 bits though the member is wider, so values must stay below 65536 to
  // survive a save.
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_type));
  m_attackTarget.Write(out);
}

void CGdSpellAttackThisEffect::ComputeChecksum(CBaseStreamOutput& out) {
  CGdSpellBase::ComputeChecksum(out);
  StreamWrite<uint32_t>(out, m_oneShot);
  StreamWrite<uint32_t>(out, m_type);
  m_attackTarget.WriteCrc(out);
}

void CGdSpellAttackThisEffect::DumpDesync(CBaseStreamTextOutput& out) {
  DumpOpen(out, kClassName);
  GdDumpLine(out, "OneShot", m_oneShot);
  GdDumpLine(out, "Type", m_type);
  DumpClose(out, kClassName);
}

// The registry is checked before the spell is allocated, so a null result means nothing was
// created. Otherwise the returned spell is already registered.
CGdSpellAttackThisEffect* GdCreateSpellAttackThisEffect(uint32_t source, uint8_t team, float power,
                                                        const CGdTarget& bearer, uint32_t endStep, uint32_t type,
                                                        const CGdTarget& attackTarget) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return nullptr;
  auto* spell = new CGdSpellAttackThisEffect(source, team, power, bearer, endStep, type, attackTarget);
  registry->RegisterEntity(spell);
  return spell;
}

void GdRegisterAttackThisSpell(CGdSpellFactory::Table& table) {
  // The creator is null because its common signature has no room for the end step, type and attack
  // target this effect needs.
  CGdSpellFactory::Register(
      table, EGdSpellClass::AttackThisEffect,
      {nullptr, [](CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                   uint32_t spellId) -> CGdEntity* { return new CGdSpellAttackThisEffect(in, mode, load, spellId); }});
}
