/*
 * Runs three bearer states, hypnosis, peace effect and invisibility, in one class that branches on
 * m_cls. The creating constructor applies the state at once and schedules a trigger for its end;
 * when that fires, Trigger calls End. The damage callbacks can call End earlier or, for the peace
 * effect, empty the damage list. Undoing is split: End lifts a hypnosis, while the destructor
 * reports that an invisibility is over. The loading constructor starts nothing anew.
 */
#include "gd/spell/GdSpellTrance.h"

#include "gd/ability/GdAbilityFactory.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"

namespace {
using C = EGdSpellClass;
// The trigger numbers only label what is scheduled; Trigger ignores its reason and ends the spell
// for each of them.
constexpr uint32_t kTriggerHypnosis = 45;
constexpr uint32_t kTriggerPeace = 44;
constexpr uint32_t kTriggerInvisible = 101;
// Given to the victim by StartHypnosis and taken away by End. While a figure has it, a further
// hypnosis is refused.
constexpr uint32_t kTranceAbilityOutOfControl = 91;
constexpr uint32_t kAbilityNoTakeOver = 94;
constexpr uint32_t kTranceSpellPeaceEffect = 85;
constexpr uint32_t kSpellInvisible = 449;
constexpr uint8_t kInvisibleVersion = 1;

// One instance per spell class, so that each can stand in the factory table as a plain function
// pointer.
template <EGdSpellClass Cls>
CGdEntity* TranceCreate(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId, uint32_t) {
  return new CGdSpellTrance(Cls, source, team, power, target, spellId);
}
template <EGdSpellClass Cls>
CGdEntity* TranceLoad(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId) {
  return new CGdSpellTrance(Cls, in, mode, load, Cls == C::PeaceEffect ? kTranceSpellPeaceEffect : spellId);
}
}  // namespace

CGdSpellTrance::CGdSpellTrance(EGdSpellClass cls, uint32_t source, uint8_t team, float power,
                               const CGdTarget& target, uint32_t spellId, uint32_t endStep)
    : CGdSpellBase(source, team, cls == C::PeaceEffect ? kTranceSpellPeaceEffect : spellId, power, target, true),
      m_cls(cls) {
  // The start methods may call End while the object is still being constructed. That call reaches
  // this class's End, and m_cls is already set for it.
  if (cls == C::Hypnotize) StartHypnosis();
  if (cls == C::PeaceEffect) StartPeace(endStep);
  if (cls == C::Invisible) StartInvisible();
}

CGdSpellTrance::CGdSpellTrance(EGdSpellClass cls, CBaseStreamInputSeekable& in, uint32_t mode,
                               CGdListenerLoadSaveLoad* load, uint32_t spellId)
    : CGdSpellBase(in, mode, load, spellId), m_cls(cls) {
  if (mode != kGdModeSavegame || cls != C::Invisible) return;
  // Counterpart of the byte Save appends after the base data; reading it in any other case would
  // shift the stream.
  if (StreamRead<uint8_t>(in) != kInvisibleVersion) ThrowWrongVersion(GetClassName());
}

CGdSpellTrance::~CGdSpellTrance() {
  if (m_cls != C::Invisible) return;
  const CGdIdAdministration* registry = GetGdIdAdministration();
  // While the registry shuts down, the target is not looked up any more.
  if (!registry || registry->GetState() == kGdStateShuttingDown) return;
  // Visible again once the last invisibility is gone.
  if (auto* figure = dynamic_cast<CGdFigure*>(LiveTarget())) {
    // Another invisibility on the same figure must keep it hidden, so the figure is told only when
    // none is left.
    if (!figure->HasSpell(kSpellInvisible)) figure->NotifyInvisibilityChanged(0);
  }
}

void CGdSpellTrance::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdSpellBase::Save(out, mode, save);
  if (mode == kGdModeSavegame && m_cls == C::Invisible) StreamWrite<uint8_t>(out, kInvisibleVersion);
}

void CGdSpellTrance::DumpDesync(CBaseStreamTextOutput& out) {
  if (m_cls != C::Invisible) {
    CGdSpellBase::DumpDesync(out);
    return;
  }
  DumpOpen(out, GetClassName());
  DumpClose(out, GetClassName());
}

// Null for a world target, for one that cannot be found or is not positioned, and for a dead one.
CGdEntity* CGdSpellTrance::LiveTarget() const {
  // A bearer being destroyed is no longer positioned.
  CGdEntity* e = GetSpellTarget().ref.category == kGdCategoryWorld
                     ? nullptr
                     : dynamic_cast<CGdEntityPositioned*>(GetTargetEntity());
  return e && e->IsAlive() ? e : nullptr;
}

void CGdSpellTrance::StartHypnosis() {
  auto* victim = dynamic_cast<CGdEntityPositioned*>(LiveTarget());
  CGdEntity* caster = GetSourceEntity();
  if (!victim || !victim->IsAttackable() || !caster) {
    End();
    return;
  }
  // The highest level that can still be hypnotised: with 10, a level 10 victim passes and a level
  // 11 one is refused.
  const uint32_t limit = GetParamCount(22);
  // A mental damage entry of amount 0, so that the resistance test can be asked without any damage
  // to deal.
  const SGdDamageList probe{{{kGdDamageMental, 0.0f}}};
  const uint32_t answer = TestResistance(victim, kGdAttackKindSpell, probe, caster, true);
  if (answer != kHit || victim->GetLevel() > limit || victim->HasAbility(kTranceAbilityOutOfControl) ||
      victim->HasAbility(kAbilityNoTakeOver)) {
    // Only immunity passes 1 here; a refusal for level or ability passes 0.
    ChangeHate(answer == kImmune ? 1 : 0, victim);
    ShowResistEffect(victim);
    End();
    return;
  }
  // A duration under 100 ms would freeze for no step and wrap the trigger's
  // delay: at least one step of each.
  uint32_t steps = GetParamCount(16) * 10u / 1000u;
  // The duration before this is in steps of 100 ms: 2500 gives 25 steps, 99 gives 0 and is raised
  // to 1.
  if (steps == 0) steps = 1;
  CGdAbilityFactory::Create(victim, kTranceAbilityOutOfControl);
  ShowHitEffect(victim);
  ShowBuffEffect(victim);
  if (auto* figure = dynamic_cast<CGdFigure*>(victim)) FreezeFigure(figure, steps);
  // Fires one step before the freeze runs out, for example after 24 of 25 steps, so End can still
  // meet the running freeze job. A single step cannot be shortened, as the delay would become 0.
  ScheduleTrigger(steps > 1 ? steps - 1 : 1, kTriggerHypnosis);
  if (auto* hate = static_cast<CGdAspectHate*>(victim->GetAspect(kGdAspectTypeHate))) {
    hate->AddHateForSpell(caster->GetRef(), GetSpellId());
  }
}

void CGdSpellTrance::StartPeace(uint32_t endStep) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  // Looked up by reference instead of through LiveTarget, so the bearer is not required to be
  // alive or positioned.
  CGdEntity* bearer = registry && GetSpellTarget().ref.category != kGdCategoryWorld
                          ? registry->GetEntityByRef(GetSpellTarget().ref)
                          : nullptr;
  if (!bearer) {
    End();
    return;
  }
  const CGdTriggerManager* triggers = GetGdTriggerManager();
  const uint32_t now = triggers ? triggers->GetCurrentStep() : 0;
  // The freeze takes a length, the trigger below an absolute step: at step 100 with end step 160
  // the figure freezes for 60 steps and the trigger is set to 160. An end step equal to now still
  // freezes for one step.
  uint32_t steps = endStep - now;
  if (steps <= 1) steps = 1;
  ShowHitEffect(bearer);
  ShowBuffEffect(bearer);
  if (auto* figure = dynamic_cast<CGdFigure*>(bearer)) FreezeFigure(figure, steps);
  ScheduleTriggerAt(endStep, kTriggerPeace);
}

void CGdSpellTrance::StartInvisible() {
  CGdEntity* bearer = LiveTarget();
  if (!bearer) {
    End();
    return;
  }
  // Only figures are told; another live bearer just carries the spell until the trigger.
  if (auto* figure = dynamic_cast<CGdFigure*>(bearer)) figure->NotifyInvisibilityChanged(1);
  ScheduleTrigger(GetParamSteps(21), kTriggerInvisible);
  ShowBuffEffect(bearer);
}

int CGdSpellTrance::Trigger(uint32_t /*reason*/) {
  End();
  return 1;
}

void CGdSpellTrance::End() {
  if (IsEnded()) return;
  CGdIdAdministration* registry = GetGdIdAdministration();
  // Only a registered hypnosis cleans up. One refused in its constructor is not registered yet,
  // and must not strip the ability and the freeze that an earlier hypnosis gave the same victim.
  if (m_cls == C::Hypnotize && registry && registry->GetEntity(GetId()) == this &&
      registry->GetState() != kGdStateShuttingDown) {
    if (CGdEntity* victim = LiveTarget()) {
      victim->RemoveAbility(kTranceAbilityOutOfControl);
      if (auto* figure = dynamic_cast<CGdFigure*>(victim)) {
        CGdJobChain* chain = figure->GetJobManager().GetCurrentJobChain();
        CGdJob* job = chain ? chain->GetCurrentJob() : nullptr;
        // Only a freeze that is the current job is asked to end; any other current job is left
        // running.
        if (job && job->GetType() == kGdJobFreeze) job->RequestEnd();
      }
    }
  }
  CGdSpellBase::End();
}

void CGdSpellTrance::OnTargetTakesDamage(CGdEntityPositioned* attacker, uint32_t /*attackKind*/,
                                         SGdDamageList& damage) {
  switch (m_cls) {
    case C::Hypnotize:
      // A hit whose damage sums to 0 does not wake the victim.
      if (damage.Sum() > 0.0f) End();
      return;
    case C::PeaceEffect:
      // The list belongs to the caller, so emptying it removes the damage from the hit itself. The
      // spell goes on.
      damage.damage.clear();
      return;
    case C::Invisible:
      // The amount does not matter here, only the attacker's team; a hit without an attacker
      // leaves the figure hidden.
      if (attacker && (attacker->GetTeam() == 2 || attacker->GetTeam() == 3)) End();
      return;
    default:
      return;
  }
}

void CGdSpellTrance::OnTargetDealsDamage(CGdEntityPositioned* /*victim*/, uint32_t /*attackKind*/,
                                         SGdDamageList& /*damage*/) {
  // The damage is not looked at, so even a blow of amount 0 ends the invisibility.
  if (m_cls == C::Invisible) End();
}

CGdEntity* GdCreateSpellPeaceEffect(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                    uint32_t endStep) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return nullptr;
  auto* spell = new CGdSpellTrance(C::PeaceEffect, source, team, power, target, kTranceSpellPeaceEffect, endStep);
  // Registered only after construction, on which the check in End relies. A spell that already
  // ended in its constructor is registered and returned as well.
  registry->RegisterEntity(spell);
  return spell;
}

CGdEntity* GdCreateSpellHypnotize(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                  uint32_t spellId) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return nullptr;
  auto* spell = new CGdSpellTrance(C::Hypnotize, source, team, power, target, spellId);
  registry->RegisterEntity(spell);
  return spell;
}

void GdRegisterTranceSpells(CGdSpellFactory::Table& table) {
  CGdSpellFactory::Register(table, C::Hypnotize, {&TranceCreate<C::Hypnotize>, &TranceLoad<C::Hypnotize>});
  CGdSpellFactory::Register(table, C::PeaceEffect, {&TranceCreate<C::PeaceEffect>, &TranceLoad<C::PeaceEffect>});
  CGdSpellFactory::Register(table, C::Invisible, {&TranceCreate<C::Invisible>, &TranceLoad<C::Invisible>});
}
