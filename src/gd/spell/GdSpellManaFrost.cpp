/*
 * Applies two timed spells to a single bearer: one holds a mana regeneration factor until its end
 * trigger, the other heals in instalments. Both check their target in the constructor and end
 * there if it does not qualify, so later code can meet an ended spell with default values. Each
 * then drives itself through ScheduleTrigger and Trigger. Save and the loading constructor must
 * agree on the order of fields, which follow the base's record and a version byte and exist only
 * in savegame mode.
 */
#include "gd/spell/GdSpellManaFrost.h"

#include "base/DbgAssert.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/spell/GdSpellRegister.h"

namespace {
// A target on the ground names no entity, so it yields null without a lookup.
CGdEntity* NamedEntity(const CGdSpellBase& spell) {
  return spell.GetSpellTarget().ref.category == kGdCategoryWorld ? nullptr : spell.GetTargetEntity();
}
}  // namespace

// --- mana frost ---

CGdSpellManaFrost::CGdSpellManaFrost(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                     uint32_t spellId)
    : CGdSpellBase(source, team, spellId, power, target, true) {
  auto* figure = dynamic_cast<CGdFigure*>(NamedEntity(*this));
  if (!figure) {
    End();
    return;
  }
  // The limit itself still qualifies: with parameter 22 at 20, a level 20 figure can be frosted
  // and a level 21 figure cannot.
  if (figure->GetLevel() > static_cast<uint16_t>(GetParamCount(22))) {
    ChangeHate(0, figure);
    End();
    return;
  }
  // The damage list holds a zero amount because only the verdict of the test matters here.
  const uint32_t answer =
      TestResistance(figure, kGdAttackKindSpell, SGdDamageList{{{kGdDamageBlood, 0.0f}}}, GetSourceEntity(), true);
  if (answer != kHit) {
    ChangeHate(answer == kImmune ? 1 : 0, figure);
    ShowResistEffect(figure);
    End();
    return;
  }
  ScheduleTrigger(GetParamSteps(21), kTriggerEnd);
  // Parameter 31 is a percentage: 40 gives a factor of 0.4. The early exits above leave the factor
  // at its neutral 1.0.
  m_factor = GetParam(31) * 0.01f;
  ShowBuffEffect(figure);
}

CGdSpellManaFrost::CGdSpellManaFrost(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                                     uint32_t spellId)
    : CGdSpellBase(in, mode, load, spellId) {
  // In other modes the stream holds no frost fields, so reading on would consume someone else's
  // data. The factor then stays 1.0.
  if (mode != kGdModeSavegame) return;
  if (StreamRead<uint8_t>(in) != kManaFrostVersion) ThrowWrongVersion("CGdSpellManaFrost");
  m_factor = StreamRead<float>(in);
}

CGdSpellManaFrost::~CGdSpellManaFrost() {
  // The bearer's list never keeps a destroyed frost.
  const CGdIdAdministration* registry = GetGdIdAdministration();
  // A frost that has already ended is not ended twice, and during shutdown End is skipped.
  if (!IsEnded() && registry && registry->GetState() != kGdStateShuttingDown) End();
}

int CGdSpellManaFrost::Trigger(uint32_t reason) {
  if (reason != kTriggerEnd) {
    BaseAssertMsg("GdSpellManaFrost", __LINE__, "reason == 93",
                  "CGdSpellManaFrost::Trigger: illegal TriggerReason (Reason: %u)", reason);
  }
  // Runs for an unexpected reason too, so the frost ends on any trigger.
  End();
  return 1;
}

void CGdSpellManaFrost::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdSpellBase::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kManaFrostVersion);
  StreamWrite<float>(out, m_factor);
}

void CGdSpellManaFrost::ComputeChecksum(CBaseStreamOutput& out) {
  CGdSpellBase::ComputeChecksum(out);
  StreamWrite<float>(out, m_factor);
}

void CGdSpellManaFrost::DumpDesync(CBaseStreamTextOutput& out) {
  DumpOpen(out, "CGdSpellManaFrost");
  GdDumpLine(out, "ManaRegenFactor", m_factor);
  DumpClose(out, "CGdSpellManaFrost");
}

// --- reserve ---

CGdSpellReserve::CGdSpellReserve(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                 uint32_t spellId)
    : CGdSpellBase(source, team, spellId, power, target, true) {
  CGdEntity* bearer = NamedEntity(*this);
  if (!bearer || !bearer->IsAlive()) {
    End();
    return;
  }
  // The extra one is the heal made right here in the constructor. With parameter 11 at 4 there are
  // five heals: one now and four more, each parameter 12 apart.
  m_count = GetParamCount(11) + 1;
  m_percent = GetParamShare(31, 11);
  ShowBuffEffect(bearer);
  Heal();
}

CGdSpellReserve::CGdSpellReserve(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                                 uint32_t spellId)
    : CGdSpellBase(in, mode, load, spellId) {
  // Set before the mode check, so the share is right in every mode although no record holds it.
  m_percent = GetParamShare(31, 11);
  if (mode != kGdModeSavegame) return;
  if (StreamRead<uint8_t>(in) != kReserveVersion) ThrowWrongVersion("CGdSpellReserve");
  m_count = StreamRead<uint32_t>(in);
}

// Performs one instalment and decides whether another follows. The amount is taken from the
// current maximum each time: a share of 0.05 heals 20 at a maximum of 400 and 25 at 500. A bearer
// that is gone, dead or without a health aspect forfeits the remaining heals, and the spell ends.
void CGdSpellReserve::Heal() {
  CGdEntity* bearer = NamedEntity(*this);
  auto* health = bearer && bearer->IsAlive()
                     ? static_cast<CGdAspectAttributesBase*>(bearer->GetAspect(kGdAspectTypeHealth))
                     : nullptr;
  if (health) {
    if (ApplyHeal(bearer, health->GetMaximum() * m_percent, false)) NotifySpellOnEntity(bearer);
    // Also a refused heal (full health) uses one.
    if (m_count > 0) --m_count;
  } else {
    m_count = 0;
  }
  if (m_count != 0) {
    ScheduleTrigger(GetParamSteps(12), kTriggerHeal);
  } else {
    End();
  }
}

int CGdSpellReserve::Trigger(uint32_t /*reason*/) {
  Heal();
  return 1;
}

void CGdSpellReserve::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdSpellBase::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kReserveVersion);
  StreamWrite<uint32_t>(out, m_count);
}

// Includes the share that Save leaves out, so a loaded spell must arrive at exactly the same value
// from its parameters.
void CGdSpellReserve::ComputeChecksum(CBaseStreamOutput& out) {
  CGdSpellBase::ComputeChecksum(out);
  StreamWrite<uint32_t>(out, m_count);
  StreamWrite<float>(out, m_percent);
}

void CGdSpellReserve::DumpDesync(CBaseStreamTextOutput& out) {
  DumpOpen(out, "CGdSpellReserve");
  GdDumpLine(out, "TriggerCount", m_count);
  GdDumpLine(out, "HealPercent", m_percent);
  DumpClose(out, "CGdSpellReserve");
}

void GdRegisterManaFrostSpells(CGdSpellFactory::Table& table) {
  GdSpellRegister<CGdSpellManaFrost>(table, EGdSpellClass::ManaFrost);
  GdSpellRegister<CGdSpellReserve>(table, EGdSpellClass::Reserve);
}
