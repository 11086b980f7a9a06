/*
 * Handles spells that change their bearer for a time and undo the change when they end, plus two
 * area spells that hand out such effects. One class serves them all, and m_cls selects the branch
 * in each method. Start applies the change and schedules a trigger; Trigger normally leads to End,
 * which takes back exactly what Start applied. Steadfast differs by healing on repeated ticks, and
 * the area spells finish inside Start. What End needs for the undo is kept in members or read
 * again from the spell's parameters, so Start, End, Save and the loading constructor have to
 * change together.
 */
#include "gd/spell/GdSpellLasting.h"

#include <memory>
#include <vector>

#include "base/DbgAssert.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobChainIdle.h"
#include "gd/job/GdJobManager.h"
#include "gd/spell/GdSpellArea.h"
#include "gd/spell/GdSpellAreaEffect.h"
#include "gd/spell/GdSpellDamageModifier.h"
#include "gd/spell/GdSpellTargetCollector.h"

namespace {
using C = EGdSpellClass;
constexpr uint32_t kTriggerACEffect = 52;
constexpr uint32_t kTriggerFastWalk = 102;
constexpr uint32_t kTriggerSlowWalk = 92;
constexpr uint32_t kTriggerManaFreeze = 88;
constexpr uint32_t kTriggerWillPower = 81;
constexpr uint32_t kTriggerSteadfast = 56;
constexpr uint32_t kTriggerRapidFire = 59;
constexpr uint32_t kSpellDieToo = 134;
constexpr float kFastWalkSpeed = 50.0f;
constexpr float kFastWalkAcceleration = 2.0f;
constexpr float kDieTooBlow = 64000.0f;
constexpr uint32_t kLastingFigures = 1u << kGdCategoryFigure;
constexpr uint8_t kLastingBlockVersion = 1;

CGdAspectAttributesBase* LastingAttribute(CGdEntity* e, uint16_t type) {
  // The cast is unchecked, so the type must be that of an attribute aspect. Null in gives null
  // out.
  return e ? static_cast<CGdAspectAttributesBase*>(e->GetAspect(type)) : nullptr;
}

CGdFigure* AsFigure(CGdEntity* e) { return dynamic_cast<CGdFigure*>(e); }

bool ShuttingDown() {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  // A missing registry counts as shutting down, so the destructor then leaves the bearer alone.
  return !registry || registry->GetState() == kGdStateShuttingDown;
}

template <EGdSpellClass Cls>
CGdEntity* LastingCreate(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId, uint32_t) {
  // DieTooEffect always runs as spell 134, whatever id the caller passes.
  return new CGdSpellLasting(Cls, source, team, power, target, Cls == C::DieTooEffect ? kSpellDieToo : spellId);
}
template <EGdSpellClass Cls>
CGdEntity* LastingLoad(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId) {
  return new CGdSpellLasting(Cls, in, mode, load, spellId);
}
}  // namespace

CGdSpellLasting::CGdSpellLasting(EGdSpellClass cls, uint32_t source, uint8_t team, float power,
                                 const CGdTarget& target, uint32_t spellId, uint32_t steps, float armourDelta)
    : CGdSpellBase(source, team, spellId, power, target, true), m_cls(cls) {
  // Of all classes only ACEffect uses the two extra arguments; the others take their times and
  // amounts from parameters or constants.
  Start(steps, armourDelta);
}

CGdSpellLasting::CGdSpellLasting(EGdSpellClass cls, CBaseStreamInputSeekable& in, uint32_t mode,
                                 CGdListenerLoadSaveLoad* load, uint32_t spellId)
    : CGdSpellBase(in, mode, load, spellId), m_cls(cls) {
  // The share is not in the save block, so it is worked out again from the parameters. A spell
  // saved while running must count as applied, or End would leave the bearer unable to fight.
  // Start is not called on loading, so nothing is applied a second time here.
  if (cls == C::Steadfast) {
    m_percent = GetParamShare(31, 11);
    m_applied = !IsEnded();
  }
  if (mode != kGdModeSavegame || !HasBlock()) return;
  // ManaFreezeEffect and WillPower store this version byte and nothing more. The reads after it
  // must match the order in Save.
  if (StreamRead<uint8_t>(in) != kLastingBlockVersion) ThrowWrongVersion(GetClassName());
  if (cls == C::ACEffect) m_armour = StreamRead<float>(in);
  if (cls == C::FastWalk || cls == C::SlowWalk) m_walk = StreamRead<float>(in);
  if (cls == C::Steadfast) {
    m_count = StreamRead<uint32_t>(in);
    m_acBonus = StreamRead<float>(in);
  }
}

CGdSpellLasting::~CGdSpellLasting() {
  // A spell deleted without ending (not at the end of the game) still gives
  // its bearer's value back.
  if (!IsEnded() && !ShuttingDown() &&
      (m_cls == C::FastWalk || m_cls == C::SlowWalk || m_cls == C::ManaFreezeEffect || m_cls == C::WillPower)) {
    CGdSpellLasting::End();
  }
}

// Save and the loading constructor both ask this, which keeps writer and reader agreed on whether
// a block follows the base data. A class added here gets at least the version byte.
bool CGdSpellLasting::HasBlock() const {
  return m_cls == C::ACEffect || m_cls == C::FastWalk || m_cls == C::SlowWalk || m_cls == C::ManaFreezeEffect ||
         m_cls == C::WillPower || m_cls == C::Steadfast;
}

void CGdSpellLasting::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdSpellBase::Save(out, mode, save);
  if (mode != kGdModeSavegame || !HasBlock()) return;
  StreamWrite<uint8_t>(out, kLastingBlockVersion);
  if (m_cls == C::ACEffect) StreamWrite<float>(out, m_armour);
  if (m_cls == C::FastWalk || m_cls == C::SlowWalk) StreamWrite<float>(out, m_walk);
  if (m_cls == C::Steadfast) {
    StreamWrite<uint32_t>(out, m_count);
    StreamWrite<float>(out, m_acBonus);
  }
}

void CGdSpellLasting::ComputeChecksum(CBaseStreamOutput& out) {
  CGdSpellBase::ComputeChecksum(out);
  if (m_cls == C::ACEffect) StreamWrite<float>(out, m_armour);
  if (m_cls == C::FastWalk || m_cls == C::SlowWalk) StreamWrite<float>(out, m_walk);
  if (m_cls == C::Steadfast) {
    StreamWrite<uint32_t>(out, m_count);
    // The share is part of the checksum although Save leaves it out, so the value recomputed on
    // loading has to come out the same.
    StreamWrite<float>(out, m_percent);
    StreamWrite<float>(out, m_acBonus);
  }
}

void CGdSpellLasting::DumpDesync(CBaseStreamTextOutput& out) {
  DumpOpen(out, GetClassName());
  if (m_cls == C::ACEffect) GdDumpLine(out, "ACModifier", m_armour);
  if (m_cls == C::FastWalk || m_cls == C::SlowWalk) GdDumpLine(out, "WalkSpeedModifier", m_walk);
  if (m_cls == C::Steadfast) {
    GdDumpLine(out, "TriggerCount", m_count);
    GdDumpLine(out, "Percent", m_percent);
  }
  DumpClose(out, GetClassName());
}

void CGdSpellLasting::Start(uint32_t steps, float armourDelta) {
  // A spell aimed at the ground has no bearer, so it gets null instead of a lookup.
  CGdEntity* target = GetSpellTarget().ref.category == kGdCategoryWorld ? nullptr : GetTargetEntity();
  // The figure below may be dead, as it comes from the target and not from this pointer; branches
  // that need a living bearer must use this one.
  CGdEntity* live = target && target->IsAlive() ? target : nullptr;
  CGdFigure* figure = AsFigure(target);
  switch (m_cls) {
    case C::ACEffect:
      m_armour = armourDelta;
      if (!live) {
        End();
        return;
      }
      if (CGdAspectAttributesBase* ac = LastingAttribute(live, kGdAspectTypeArmorClass)) ac->ModifyBuff(m_armour);
      ProvokeTarget(live, false);
      ShowBuffEffect(live);
      ScheduleTrigger(steps, kTriggerACEffect);
      return;
    case C::FastWalk: {
      CGdEntity* caster = GetSourceEntity();
      if (!figure || !caster) return;
      // Set only once both figure and caster are known. If the start stops early it stays 0, which
      // tells End that there is no speed or acceleration to take back.
      m_walk = kFastWalkSpeed;
      figure->AddWalkSpeedModifier(m_walk);
      figure->SetAcceleration(figure->GetAcceleration() + kFastWalkAcceleration);
      ScheduleTrigger(GetParamSteps(21), kTriggerFastWalk);
      // The speed goes to the target, but the effect is shown on the caster.
      ShowBuffEffect(caster);
      return;
    }
    case C::SlowWalk:
      StartSlowWalk();
      return;
    case C::ManaFreezeEffect:
      if (!figure) return;
      ScheduleTrigger(GetParamSteps(21), kTriggerManaFreeze);
      ShowBuffEffect(figure);
      // False is passed here and true in End; the two calls must stay opposite for the freeze to
      // be lifted.
      if (CGdAspectAttributesBase* mana = LastingAttribute(figure, kGdAspectTypeMana)) mana->SwitchOffRegen(false);
      return;
    case C::WillPower:
      if (!figure) return;
      ScheduleTrigger(GetParamSteps(21), kTriggerWillPower);
      ShowBuffEffect(figure);
      // The amount is not stored: End reads parameter 9 again and subtracts it.
      if (CGdAspectAttributesBase* health = LastingAttribute(figure, kGdAspectTypeHealth)) health->ModifyBuff(GetParam(9));
      return;
    case C::Steadfast:
      StartSteadfast();
      return;
    case C::RapidFire: {
      CGdIdAdministration* registry = GetGdIdAdministration();
      CGdEntity* entity = registry && target ? registry->GetEntityByRef(GetSpellTarget().ref) : nullptr;
      if (!entity) {
        End();
        return;
      }
      const CGdTriggerManager* triggers = GetGdTriggerManager();
      // The expiry is an absolute step: a start at step 1000 with 50 steps to run gives 1050.
      // Without a trigger manager the count starts from 0.
      const uint32_t end = (triggers ? triggers->GetCurrentStep() : 0) + GetParamSteps(21);
      // An entity that is not a figure gets no flag, but the effect and the trigger still follow.
      if (CGdFigure* f = AsFigure(entity)) f->SetFlags(f->GetFlags() | CGdFigure::kFlagFightSpeed);
      ShowBuffEffect(entity);
      ScheduleTriggerAt(end, kTriggerRapidFire);
      return;
    }
    case C::DieTooEffect:
      // No trigger is scheduled for a living target: the spell waits until something else ends it,
      // and End then deals the blow.
      if (!live) End();
      return;
    case C::ManaFreezeArea:
      Area(false);
      return;
    case C::WillPowerArea:
      Area(true);
      return;
    default:
      return;
  }
}

void CGdSpellLasting::StartSlowWalk() {
  CGdFigure* figure = AsFigure(GetTargetEntity());
  CGdEntity* caster = GetSourceEntity();
  if (!figure || !caster) return;
  // Parameter 31 at 30 gives (100 - 30) * 0.01 = 0.7, which is subtracted here and added back by
  // End.
  m_walk = static_cast<float>(100.0f - GetParam(31)) * 0.01f;
  // The slowdown goes on before the resistance tests, so the resisted path must go through End to
  // remove it again.
  figure->AddWalkSpeedModifier(-m_walk);
  const auto limit = static_cast<uint16_t>(GetParamCount(22));
  // A level above the limit resists without a roll. With a limit of 20, level 20 still gets the
  // roll and level 21 does not.
  bool resisted = figure->GetLevel() > limit;
  if (!resisted) {
    CGtRandom* random = GetGdRandom();
    resisted = random && random->Next(100) < GdSpellResistChance(caster, figure);
  }
  if (resisted) {
    ShowResistEffect(figure);
    ChangeHate(0, figure);
    End();
    return;
  }
  ScheduleTrigger(GetParamSteps(21), kTriggerSlowWalk);
  ShowBuffEffect(figure);
  ChangeHate(2, figure);
}

void CGdSpellLasting::StartSteadfast() {
  m_count = 0;
  m_acBonus = 0.0f;
  CGdEntity* target = GetTargetEntity();
  CGdFigure* figure = target && target->IsAlive() ? AsFigure(target) : nullptr;
  if (!figure) {
    End();
    return;
  }
  // The extra one is for the tick run from this method. With parameter 11 at 5 the count is 6: one
  // tick now and five by trigger, the last of which ends the spell.
  m_count = GetParamCount(11) + 1;
  m_percent = GetParamShare(31, 11);
  ShowBuffEffect(figure);
  m_acBonus = GetParam(32);
  if (CGdAspectAttributesBase* ac = LastingAttribute(figure, kGdAspectTypeArmorClass)) ac->ModifyBuff(m_acBonus);
  if (CGdAspectCombat* combat = figure->GetAspectCombat()) {
    // End does this in reverse, switching combat on before it sets the state.
    combat->SetState(CGdAspectCombat::kStateAlert);
    combat->SwitchOn(false);
  }
  // Must be set before the first tick, which can end the spell at once, for instance when the
  // bearer has no mana aspect. End would otherwise undo nothing and leave combat switched off.
  m_applied = true;
  const CGdJobChain* running = figure->GetJobManager().GetCurrentJobChain();
  const CGdJob* job = running ? running->GetCurrentJob() : nullptr;
  // A figure that is talking keeps its conversation; one doing anything else, or nothing, is put
  // into an idle chain.
  if (!job || job->GetType() != kGdJobTalk) {
    figure->GetJobManager().PushJobChain(std::make_unique<CGdJobChainIdle>(figure));
  }
  SteadfastTick();
}

void CGdSpellLasting::SteadfastTick() {
  CGdEntity* target = GetTargetEntity();
  CGdEntity* figure = target && target->IsAlive() ? target : nullptr;
  CGdAspectAttributesBase* health = LastingAttribute(figure, kGdAspectTypeHealth);
  CGdAspectAttributesBase* mana = LastingAttribute(figure, kGdAspectTypeMana);
  if (figure && health && mana) {
    // The share is a factor on the maximum, not on what is left: 0.1 of a maximum of 200 heals 20
    // per tick.
    ApplyHeal(figure, health->GetMaximum() * m_percent, false);
    mana->ModifyCurrent(mana->GetMaximum() * m_percent);
    NotifySpellOnEntity(figure);
    // The count is unsigned, so taking one from 0 would wrap to a huge number and the ticks would
    // go on.
    if (m_count != 0) --m_count;
  } else {
    // A bearer that died or lacks either aspect finishes the spell now rather than at a later
    // tick.
    m_count = 0;
  }
  if (m_count == 0) {
    End();
  } else {
    ScheduleTrigger(GetParamSteps(12), kTriggerSteadfast);
  }
}

// Gives each chosen figure a spell of its own, whose id is parameter 19, with this spell's source,
// team and power. The area spell keeps no hold on those effects and ends in the same call, also
// when the caster is gone or the centre lies off the map and nobody is reached.
void CGdSpellLasting::Area(bool friends) {
  CGdTarget target = GetSpellTarget();
  const SGdPoint2 centre = target.GetPosition(true);
  CGdEntity* caster = GetSourceEntity();
  if (caster && GdIsInsideMap(centre)) {
    std::vector<SGdSpellTarget> found;
    const uint32_t effect = GetParamCount(19);
    if (friends) {
      CCollectorFriend collector(caster);
      CGdSpellTargetCollector::SFilter filter;
      filter.skipAbility442 = true;
      // Friends are collected with a count one above parameter 17, enemies with the plain value: 4
      // becomes 5 here and stays 4 below.
      collector.Collect(centre, GetParam(10), GetParamCount(17) + 1, found, kLastingFigures, 0, filter);
      for (const SGdSpellTarget& t : found) {
        if (!t.entity || !t.entity->IsAlive()) continue;
        ShowHitEffect(t.entity);
        GdCreateSpellById(GetSource(), GetTeam(), GetSpellPower(), effect, t.entity->GetTarget());
      }
    } else {
      CCollectorEnemy collector(GetTeam());
      collector.Collect(centre, GetParam(10), GetParamCount(17), found, kLastingFigures);
      const auto limit = static_cast<uint16_t>(GetParamCount(22));
      for (const SGdSpellTarget& t : found) {
        CGdEntityPositioned* e = t.entity;
        // The level limit comes before the resistance test, so a figure above it is turned away
        // without that test. Friends face neither.
        if (e->GetLevel() > limit) {
          ShowResistEffect(e);
          ChangeHate(0, e);
          continue;
        }
        if (!GdSpellPassesResistance(*this, *e, kGdDamageBlood, caster)) continue;
        GdCreateSpellById(GetSource(), GetTeam(), GetSpellPower(), effect, e->GetTarget());
      }
    }
  }
  End();
}

// For most classes a trigger means that time is up, so control falls through to End. Steadfast
// uses it as its next tick and schedules the following one itself, and the area spells ignore it.
int CGdSpellLasting::Trigger(uint32_t reason) {
  switch (m_cls) {
    case C::Steadfast:
      SteadfastTick();
      return 1;
    case C::ManaFreezeArea:
    case C::WillPowerArea:
      return 1;
    case C::FastWalk:
      // The reason is checked but does not choose the path: if the assert returns, the spell ends
      // as it would for the right reason.
      if (reason != kTriggerFastWalk) {
        BaseAssertMsg("GdSpellFastWalk", __LINE__, "reason == 102",
                      "CGdSpellFastWalk::Trigger: illegal TriggerReason (Reason: %u)", reason);
      }
      break;
    case C::SlowWalk:
      if (reason != kTriggerSlowWalk) {
        BaseAssertMsg("GdSpellSlowWalk", __LINE__, "reason == 92",
                      "CGdSpellSlowWalk::Trigger: illegal TriggerReason (Reason: %u)", reason);
      }
      break;
    default:
      break;
  }
  End();
  return 1;
}

void CGdSpellLasting::End() {
  // The undo below must happen once. A second pass would, for example, subtract the armour or
  // speed again and leave the bearer worse off than before the spell.
  if (IsEnded()) return;
  // A bearer being destroyed (its spells end from its destructor) is no
  // longer positioned: there is nothing left to give back.
  CGdEntity* target = dynamic_cast<CGdEntityPositioned*>(GetTargetEntity());
  CGdFigure* figure = AsFigure(target);
  switch (m_cls) {
    case C::ACEffect:
      if (CGdAspectAttributesBase* ac = LastingAttribute(target, kGdAspectTypeArmorClass)) ac->ModifyBuff(-m_armour);
      break;
    case C::FastWalk:
      // Zero means that the start never got as far as changing the figure, so its acceleration
      // must be left alone too.
      if (figure && m_walk != 0.0f) {
        figure->AddWalkSpeedModifier(0.0f - m_walk);
        figure->SetAcceleration(figure->GetAcceleration() - kFastWalkAcceleration);
      }
      break;
    case C::SlowWalk:
      if (figure) figure->AddWalkSpeedModifier(m_walk);
      break;
    case C::ManaFreezeEffect:
      if (CGdAspectAttributesBase* mana = figure ? LastingAttribute(figure, kGdAspectTypeMana) : nullptr) {
        mana->SwitchOffRegen(true);
      }
      break;
    case C::WillPower:
      if (CGdAspectAttributesBase* health = figure ? LastingAttribute(figure, kGdAspectTypeHealth) : nullptr) {
        health->ModifyBuff(-GetParam(9));
      }
      break;
    case C::Steadfast:
      // Whenever the start applied it, also with no armour bonus: the bearer
      // must fight again.
      if (m_applied) {
        CGdFigure* live = figure && figure->IsAlive() ? figure : nullptr;
        if (live) {
          if (CGdAspectAttributesBase* ac = LastingAttribute(live, kGdAspectTypeArmorClass)) ac->ModifyBuff(-m_acBonus);
          // Cleared together with m_applied below, so no trace of the bonus is left to take off
          // twice.
          m_acBonus = 0.0f;
          if (CGdAspectCombat* combat = live->GetAspectCombat()) {
            combat->SwitchOn(true);
            combat->SetState(CGdAspectCombat::kStateAlert);
          }
        }
        m_applied = false;
      }
      break;
    case C::RapidFire:
      // Here the base ends first and the flag is released afterwards, the other way round from the
      // rest. The return keeps the base from being ended a second time at the bottom.
      CGdSpellBase::End();
      if (figure) CGdSpellDamageModifier::ReleaseFightSpeedFlag(*figure);
      return;
    case C::DieTooEffect: {
      auto* caster = dynamic_cast<CGdEntityPositioned*>(GetSourceEntity());
      // The blow falls on the caster, not on the bearer, and needs a bearer that is still
      // positioned; one already being destroyed gives null above and spares the caster.
      if (target && caster && caster->IsAlive()) {
        SGdDamageList blow{{{kGdDamageHoly, kDieTooBlow}}};
        caster->TakeDamage(GetSource(), kGdAttackKindSpell, blow);
      }
      break;
    }
    default:
      break;
  }
  CGdSpellBase::End();
}

// Separate from the table's creator because the duration and the armour change come from the
// caller. The constructor has already applied the effect by the time the spell is registered, and
// a spell that ended at once, as on a dead target, is registered and returned all the same.
// Without a registry nothing is created and the result is null.
CGdEntity* GdCreateSpellACEffect(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId,
                                 uint32_t steps, float armourDelta) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return nullptr;
  auto* spell = new CGdSpellLasting(C::ACEffect, source, team, power, target, spellId, steps, armourDelta);
  registry->RegisterEntity(spell);
  return spell;
}

namespace {
template <EGdSpellClass... Cls>
void RegisterLastingSpells(CGdSpellFactory::Table& table) {
  (CGdSpellFactory::Register(table, Cls, {&LastingCreate<Cls>, &LastingLoad<Cls>}), ...);
}
}  // namespace

void GdRegisterLastingSpells(CGdSpellFactory::Table& table) {
  RegisterLastingSpells<C::ACEffect, C::FastWalk, C::SlowWalk, C::ManaFreezeEffect, C::WillPower, C::Steadfast,
                        C::RapidFire, C::DieTooEffect>(table);
  // The area spells get no loader: they end while being constructed, and the effects they hand out
  // are separate spells with loaders of their own class.
  CGdSpellFactory::Register(table, C::ManaFreezeArea, {&LastingCreate<C::ManaFreezeArea>, nullptr});
  CGdSpellFactory::Register(table, C::WillPowerArea, {&LastingCreate<C::WillPowerArea>, nullptr});
}
