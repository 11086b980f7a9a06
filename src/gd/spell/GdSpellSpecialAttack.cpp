/*
 * Drives a family of melee spells through one class that switches on m_cls. Start runs once at
 * creation and either acts and ends at once, schedules the end, or leaves the spell waiting on its
 * bearer. OnTargetHits and OnTargetKills then react to the bearer's blows, and Trigger ends most
 * kinds. A freezing blow creates a second spell of the same class, the StunEffect marker, on the
 * victim. Only the poison sting carries state beyond the class, its remaining charges, which go
 * into savegame, checksum and dump.
 */
#include "gd/spell/GdSpellSpecialAttack.h"

#include "gd/GdPlugins.h"
#include "gd/ability/GdAbilityShadowCreature.h"
#include "gd/aspect/GdAspect.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/spell/GdSpellArea.h"

namespace {
using C = EGdSpellClass;
constexpr uint32_t kTriggerPoisonSting = 73;
constexpr uint32_t kTriggerStunEffect = 64;
constexpr uint32_t kMarkerStun = 160;
constexpr uint32_t kMarkerScythe = 166;
constexpr uint32_t kMarkerBloodFreeze = 348;
constexpr uint32_t kSpecialAttackAbilityShadowCreature = 101;
constexpr uint32_t kFreezeStepsMax = 150;
constexpr uint8_t kPoisonStingVersion = 1;

// A live figure: the only victims that are frozen, bled or poisoned.
CGdFigure* LiveFigure(CGdEntityPositioned* e) {
  // The category test comes first because it is what makes the static_cast valid; null passes
  // through as null.
  return e && e->GetCategory() == kGdCategoryFigure && e->IsAlive() ? static_cast<CGdFigure*>(e) : nullptr;
}

// The unnamed last argument is dropped, so a spell made through the table starts with stunSteps 0.
// Markers with a real duration come from GdCreateSpellStunEffect.
template <EGdSpellClass Cls>
CGdEntity* SpecialAttackCreate(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId, uint32_t) {
  return new CGdSpellSpecialAttack(Cls, source, team, power, target, spellId);
}
template <EGdSpellClass Cls>
CGdEntity* SpecialAttackLoad(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId) {
  return new CGdSpellSpecialAttack(Cls, in, mode, load, spellId);
}
}  // namespace

CGdSpellSpecialAttack::CGdSpellSpecialAttack(EGdSpellClass cls, uint32_t source, uint8_t team, float power,
                                             const CGdTarget& target, uint32_t spellId, uint32_t stunSteps)
    : CGdSpellBase(source, team, spellId, power, target, cls != C::Thunderstrike), m_cls(cls) {
  Start(stunSteps);
}

CGdSpellSpecialAttack::CGdSpellSpecialAttack(EGdSpellClass cls, CBaseStreamInputSeekable& in, uint32_t mode,
                                             CGdListenerLoadSaveLoad* load, uint32_t spellId)
    : CGdSpellBase(in, mode, load, spellId), m_cls(cls) {
  // Must mirror the condition and field order in Save, or the stream is read out of step. Start is
  // not run on loading, so the charges are restored here and not refilled from parameter 46.
  if (mode != kGdModeSavegame || cls != C::PoisonSting) return;
  if (StreamRead<uint8_t>(in) != kPoisonStingVersion) ThrowWrongVersion(GetClassName());
  m_unitCount = StreamRead<uint32_t>(in);
}

void CGdSpellSpecialAttack::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdSpellBase::Save(out, mode, save);
  if (mode != kGdModeSavegame || m_cls != C::PoisonSting) return;
  StreamWrite<uint8_t>(out, kPoisonStingVersion);
  StreamWrite<uint32_t>(out, m_unitCount);
}

void CGdSpellSpecialAttack::ComputeChecksum(CBaseStreamOutput& out) {
  CGdSpellBase::ComputeChecksum(out);
  if (m_cls == C::PoisonSting) StreamWrite<uint32_t>(out, m_unitCount);
}

void CGdSpellSpecialAttack::DumpDesync(CBaseStreamTextOutput& out) {
  DumpOpen(out, GetClassName());
  if (m_cls == C::PoisonSting) GdDumpLine(out, "UnitCount", m_unitCount);
  DumpClose(out, GetClassName());
}

uint32_t CGdSpellSpecialAttack::FreezeSteps(float ms, float power, uint32_t level) {
  // Level 0 leaves before the division below.
  if (level == 0) return kFreezeStepsMax;
  // For 3000 ms, power 20 and level 10 this is (3 + 2) x 10, so 50 steps. With power 200 it would
  // be 230, which the cap cuts to 150. A higher victim level shortens the freeze.
  const double value = (static_cast<double>(ms) * static_cast<double>(0.001f) +
                        static_cast<double>(power) / static_cast<double>(level)) *
                       static_cast<double>(10.0f);
  const uint32_t steps = GdParamToCount(value);
  return steps >= kFreezeStepsMax ? kFreezeStepsMax : steps;
}

void CGdSpellSpecialAttack::Start(uint32_t stunSteps) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  // A target in the world category names no entity, so it counts as having no bearer. In the
  // switch below, break leads to End, while return leaves the spell as the case has set it.
  CGdEntity* bearer = registry && GetSpellTarget().ref.category != kGdCategoryWorld
                          ? registry->GetEntityByRef(GetSpellTarget().ref)
                          : nullptr;
  switch (m_cls) {
    case C::SimpleStun: {
      auto* victim = dynamic_cast<CGdEntityPositioned*>(bearer);
      CGdFigure* figure = LiveFigure(victim);
      // Victims above the level in parameter 22 are spared; one exactly at that level is still
      // stunned.
      if (figure && figure->GetLevel() <= GetParamCount(22)) {
        FreezeAndMark(*figure, GetSource(), GetTeam(), GetParamSteps(16), kMarkerStun);
      }
      End();
      return;
    }
    case C::StunEffect:
      if (!bearer) break;
      ShowBuffEffect(bearer);
      ScheduleTrigger(stunSteps, kTriggerStunEffect);
      return;
    case C::PoisonSting:
      if (!bearer) break;
      // Parameter 46 sets how many victims can be poisoned and parameter 21 how long the spell
      // waits for them. Whichever charges are left when the trigger fires are lost.
      m_unitCount = GetParamCount(46);
      ScheduleTrigger(GetParamSteps(21), kTriggerPoisonSting);
      ShowBuffEffect(bearer);
      return;
    case C::Thunderstrike:
    case C::ShadowAttack:
      // These two need a living bearer; the other waiting kinds ask only that it exists.
      if (!bearer || !bearer->IsAlive()) break;
      if (m_cls == C::Thunderstrike) ShowBuffEffect(bearer);
      return;
    default:
      if (!bearer) break;
      ShowBuffEffect(bearer);
      return;
  }
  End();
}

int CGdSpellSpecialAttack::Trigger(uint32_t /*reason*/) {
  // Thunderstrike ignores triggers and ends with a hit instead; the simple stun has already ended
  // in Start.
  if (m_cls != C::Thunderstrike && m_cls != C::SimpleStun) End();
  return 1;
}

void CGdSpellSpecialAttack::FreezeAndMark(CGdEntityPositioned& victim, uint32_t casterId, uint8_t casterTeam,
                                          uint32_t steps, uint32_t markerId) {
  ShowHitEffect(&victim);
  // The marker gets the same number of steps as the freeze, so both run for the same time. Its
  // power is a fixed 1, whatever the power of the spell that caused it.
  GdCreateSpellStunEffect(casterId, casterTeam, 1.0f, victim.GetTarget(), markerId, steps);
  if (auto* figure = dynamic_cast<CGdFigure*>(&victim)) FreezeFigure(figure, steps);
}

void CGdSpellSpecialAttack::OnTargetHits(CGdEntityPositioned* victim, uint32_t attackKind) {
  // The blow's own flag: 1 for a melee blow.
  const bool blow = attackKind == 1;
  CGdEntity* caster = GetSourceEntity();
  // Stays null for a blow that is not melee as well as for a dead or non-figure victim, so the
  // cases below need only this one test.
  CGdFigure* figure = blow ? LiveFigure(victim) : nullptr;
  switch (m_cls) {
    case C::Stun:
      if (caster && figure && figure->GetLevel() <= GetParamCount(22)) {
        FreezeAndMark(*figure, caster->GetId(), caster->GetTeam(), GetParamSteps(16), kMarkerStun);
      }
      // Outside the if on purpose of the flow: the first hit uses the stun up, even when the
      // victim's level is too high.
      End();
      return;
    case C::BloodFreeze:
    case C::Scythe: {
      // Unlike the stun, these two do not end on a hit and can freeze one victim after another
      // until a trigger comes.
      if (!caster || !figure) return;
      // The level limit binds the blood freeze only; the scythe freezes figures of any level.
      if (m_cls == C::BloodFreeze && figure->GetLevel() > GetParamCount(22)) return;
      const uint32_t steps = FreezeSteps(GetParam(16), GetSpellPower(), figure->GetLevel());
      FreezeAndMark(*figure, caster->GetId(), caster->GetTeam(), steps,
                    m_cls == C::Scythe ? kMarkerScythe : kMarkerBloodFreeze);
      return;
    }
    case C::Bleed:
      if (caster && figure) {
        ShowHitEffect(figure);
        GdCreateSpellBleedEffect(caster->GetId(), caster->GetTeam(), GetSpellPower(), figure->GetTarget(),
                                 GetParamCount(19));
      }
      End();
      return;
    case C::PoisonSting: {
      const uint32_t poison = GetParamCount(19);
      if (!caster || !caster->HasAspect(kGdAspectTypeSpellMemory)) return;
      // A victim that already bears the poison costs no charge: with 3 left, hitting it again
      // leaves 3. The test for 0 also keeps the unsigned count from wrapping. At 0 the spell stays
      // on, without effect, until its trigger.
      if (!figure || m_unitCount == 0 || figure->HasSpell(poison)) return;
      --m_unitCount;
      ShowHitEffect(figure);
      GdCreateSpellById(caster->GetId(), caster->GetTeam(), GetSpellPower(), poison, figure->GetTarget());
      return;
    }
    case C::Thunderstrike: {
      const uint32_t bolt = GetParamCount(19);
      auto* positioned = dynamic_cast<CGdEntityPositioned*>(caster);
      if (positioned && victim && victim->IsAlive() && blow) {
        // The bolt strikes with the caster's power for the bolt spell, not with the power of this
        // one. The victim need not be a figure.
        GdCreateSpellDivineBolt(caster->GetId(), caster->GetTeam(), positioned->GetSpellPower(bolt),
                                victim->GetTarget(), bolt);
      }
      End();
      return;
    }
    case C::ShadowAttack:
      if (!caster || !victim || !blow) return;
      // Only figures show the effect, but a shadow is left for any kind of victim.
      if (victim->GetCategory() == kGdCategoryFigure) ShowHitEffect(victim);
      LeaveShadow();
      return;
    default:
      return;
  }
}

void CGdSpellSpecialAttack::OnTargetKills(CGdEntityPositioned* /*victim*/) {
  // Runs for a kill whatever the kind of attack, as no attack kind is passed in here.
  if (m_cls == C::ShadowAttack) LeaveShadow();
}

void CGdSpellSpecialAttack::LeaveShadow() {
  CGdEntity* caster = GetSourceEntity();
  // A caster that is gone or lacks the ability gives null, and nothing happens.
  if (auto* shadow = caster ? dynamic_cast<CGdAbilityShadowCreature*>(caster->GetAbility(kSpecialAttackAbilityShadowCreature))
                            : nullptr) {
    shadow->LeaveShadow();
  }
}

CGdEntity* GdCreateSpellStunEffect(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                   uint32_t spellId, uint32_t steps) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  // Tested before the allocation, so no spell is created that could not be registered.
  if (!registry) return nullptr;
  auto* spell = new CGdSpellSpecialAttack(C::StunEffect, source, team, power, target, spellId, steps);
  registry->RegisterEntity(spell);
  return spell;
}

CGdEntity* GdCreateSpellBleedEffect(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                    uint32_t spellId) {
  // The bleeding belongs to another spell class and is made through the plugin table. An empty
  // slot or a missing registry yields null.
  const GdSpellCreator create = GdGetPlugins().spells[static_cast<size_t>(C::BleedEffect)].create;
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!create || !registry) return nullptr;
  CGdEntity* spell = create(source, team, power, target, spellId, 0);
  if (spell) registry->RegisterEntity(spell);
  return spell;
}

namespace {
// The fold registers each listed class with the create and load functions instantiated for that
// same class.
template <EGdSpellClass... Cls>
void RegisterSpecialAttackSpells(CGdSpellFactory::Table& table) {
  (CGdSpellFactory::Register(table, Cls, {&SpecialAttackCreate<Cls>, &SpecialAttackLoad<Cls>}), ...);
}
}  // namespace

void GdRegisterSpecialAttackSpells(CGdSpellFactory::Table& table) {
  RegisterSpecialAttackSpells<C::Stun, C::BloodFreeze, C::Scythe, C::Bleed, C::PoisonSting, C::Thunderstrike,
                              C::ShadowAttack, C::StunEffect>(table);
  // Has no loader because it finishes inside its constructor.
  CGdSpellFactory::Register(table, C::SimpleStun, {&SpecialAttackCreate<C::SimpleStun>, nullptr});
}
