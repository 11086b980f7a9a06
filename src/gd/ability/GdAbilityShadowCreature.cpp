/*
 * Two chains of triggers drive the ability: a detection scan that books its own next run, and a
 * countdown whose last tick tries to hide the owner. The shadowed state is the figure's flag and
 * is not stored here, while m_detectedBy holds one bit per detecting team; Tell reports both
 * together. A try that EnterShadow has to give up starts the countdown again, so tries go on until
 * one succeeds or the countdown is stopped. A new creature needs StartShadowing after
 * construction, since the constructor books only the scan.
 */
#include "gd/ability/GdAbilityShadowCreature.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "base/BaseStream.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/aspect/GdCombatHelpers.h"
#include "gd/aspect/GdCombatValues.h"
#include "gd/core/GdGameValues.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdSpatialQuery.h"
#include "res/ResMain.h"

namespace {
// Ten steps to the second: 5000 ms give 50 steps. The float 0.001f is a little above 0.001, so
// whole results do not fall below their integer when they are truncated.
constexpr double kMsToSteps = 10.0 * static_cast<double>(0.001f);
constexpr uint32_t kSightMask = 44;
constexpr uint32_t kAbilitySeesShadows = 102;
// Team numbers that have a bit; 255 is no team.
constexpr uint8_t kTeamBits = 32;
constexpr const char* kListenerTag = "CGdAbilityShadowCreature";

// Falls back to default values while there are no game values. The fallback is static because a
// reference to it is returned.
const SGdCombatValues& CombatValues() {
  static const SGdCombatValues kDefaults;
  const SGdGameValues* game = GetGdGameValues();
  return game ? game->combat : kDefaults;
}

// Team 3 gives 8. Teams from 32 up give 0, which adds nothing to a mask and avoids shifting a
// 32-bit value by its width or more, which is undefined.
uint32_t TeamBit(uint8_t team) { return team < kTeamBits ? 1u << team : 0u; }
}  // namespace

CGdAbilityShadowCreature::CGdAbilityShadowCreature(CGdEntity* owner, uint32_t type) : CGdAbilityBase(owner, type) {
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, kDetectPeriod, kTriggerDetect);
}

CGdAbilityShadowCreature::CGdAbilityShadowCreature(CGdEntity* owner, uint32_t type, CBaseStreamInputSeekable& in,
                                                   uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdAbilityBase(owner, type, in, mode, load) {
  // In other modes the three fields keep their initial 0. The order of the reads must stay that of
  // the writes in Save.
  if (mode == kGdModeSavegame) {
    if (StreamRead<uint8_t>(in) != kVersion) {
      throw std::runtime_error("CGdAbilityShadowCreature::CGdAbilityShadowCreature: savefile: wrong version!");
    }
    m_rearmDelay = StreamRead<uint32_t>(in);
    m_countdown = StreamRead<uint32_t>(in);
    m_detectedBy = StreamRead<uint32_t>(in);
  }
  if (load) {
    load->ReadSourcePointer(&m_listeners, "CGdAbilityShadowCreature::Constructor");
    load->ReadSinkPointer(static_cast<CGdAspectCombatStateChangeListener*>(this), kListenerTag);
  }
}

CGdAbilityShadowCreature::~CGdAbilityShadowCreature() {
  if (CGdEntity* owner = GetOwner()) {
    // The loop also takes out repeated registrations; one left behind would point to a destroyed
    // object.
    if (auto* combat = static_cast<CGdAspectCombat*>(owner->GetAspect(kGdAspectTypeCombat))) {
      while (combat->HasListener(this)) combat->RemoveListener(this);
    }
  }
  // Listeners are told while the fields are still intact, and the list is emptied only afterwards.
  m_listeners.Notify([this](CGdAbilityShadowCreatureListener& l) { l.OnShadowAbilityDestroyed(this); });
  m_listeners.Clear();
}

// Null both without an owner and when the owner is not a figure, so callers have to test the
// result.
CGdFigure* CGdAbilityShadowCreature::OwnerFigure() const { return dynamic_cast<CGdFigure*>(GetOwner()); }

bool CGdAbilityShadowCreature::IsOwnerShadowed() const {
  const CGdFigure* figure = OwnerFigure();
  return figure && (figure->GetFlags() & CGdFigure::kFlagShadow);
}

void CGdAbilityShadowCreature::Tell() {
  // Both values are taken before the first listener runs, so all listeners get the same pair even
  // if one of them changes the state.
  const uint32_t shadowed = IsOwnerShadowed() ? 1 : 0;
  const uint32_t detectedBy = m_detectedBy;
  m_listeners.Notify([&](CGdAbilityShadowCreatureListener& l) { l.OnShadowStateChanged(shadowed, detectedBy); });
}

void CGdAbilityShadowCreature::StopCountdown() {
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Remove(this, kTriggerCountdown);
  m_countdown = 0;
}

void CGdAbilityShadowCreature::RestartCountdown() {
  // Taking out the pending trigger first keeps two chains from ticking the same counter.
  StopCountdown();
  // Without the spell record (or with zeros in it) the countdown still ticks
  // once, a step later.
  uint32_t delay = 0;
  uint32_t count = 0;
  const CResMain& data = *CResMain::Instance();
  if (data.SpellExists(kCountdownSpell)) {
    const CResSpell& spell = data.SpellGet(kCountdownSpell);
    // Parameter 12 is the time between ticks in milliseconds, parameter 11 the number of ticks.
    // With 1000 and 5 the delay is 10 steps and the next try to hide comes after 50.
    const double ms = static_cast<double>(spell.GetParameter(12, 1.0f, 1));
    const double steps = ms * kMsToSteps;
    // The checks and the cap come before the cast because converting NaN, a negative or a too
    // large value to uint32_t is undefined.
    delay = std::isfinite(steps) && steps > 0.0 ? static_cast<uint32_t>(std::min(steps, 1.0e9)) : 0;
    const float ticks = spell.GetParameter(11, 1.0f, 1);
    count = std::isfinite(ticks) && ticks > 0.0f ? static_cast<uint32_t>(std::min(ticks, 1.0e9f)) : 0;
  }
  m_rearmDelay = std::max(delay, 1u);
  m_countdown = std::max(count, 1u);
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, m_rearmDelay, kTriggerCountdown);
}

int CGdAbilityShadowCreature::Trigger(uint32_t reason) {
  if (reason == kTriggerCountdown) {
    // A count of 0 runs out at its first tick, never wraps.
    m_countdown = m_countdown > 1 ? m_countdown - 1 : 0;
    // A count of 3 is booked again at 2 and at 1 and runs out at the third tick.
    if (m_countdown == 0) {
      if (CGdFigure* owner = OwnerFigure()) EnterShadow(*owner);
    } else if (CGdTriggerManager* triggers = GetGdTriggerManager()) {
      triggers->Schedule(this, std::max(m_rearmDelay, 1u), kTriggerCountdown);
    }
  } else if (reason == kTriggerDetect) {
    // Booked before the scan and whatever its outcome, so the chain also goes on while Detect
    // returns early for a dead owner.
    if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, kDetectPeriod, kTriggerDetect);
    Detect();
  }
  return 1;
}

// Builds the mask anew on each scan, so teams that no longer see the owner drop out. One sight
// check from the owner serves both sides: if a creature of team 2 sees a shadow creature of team
// 3, the other gets bit 4 and the owner gets bit 8.
void CGdAbilityShadowCreature::Detect() {
  CGdFigure* owner = OwnerFigure();
  auto* combat = owner ? static_cast<CGdAspectCombat*>(owner->GetAspect(kGdAspectTypeCombat)) : nullptr;
  if (!combat || !owner->IsAlive()) return;
  const SGdCombatValues& values = CombatValues();
  const float range = values[kGdCombatVisrangeUnit];
  const float hear = values[kGdCombatHearrange];
  std::vector<CGdEntityPositioned*> around;
  combat->QueryAround(range, around);
  CGdIdAdministration* registry = GetGdIdAdministration();
  uint32_t bits = 0;
  for (const CGdEntityPositioned* found : around) {
    // A detector's own detection may end entities: look each up again.
    auto* e = dynamic_cast<CGdEntityPositioned*>(registry->GetEntity(found->GetId()));
    if (!e) continue;
    if (auto* other = static_cast<CGdAbilityShadowCreature*>(e->GetAbility(kType))) {
      if (combat->CheckSight(*owner, *e, range, hear, kSightMask, 0)) {
        // This only adds a team to the other creature; the bit goes away again in that creature's
        // own scan.
        other->AddDetectingTeam(owner->GetTeam());
        bits |= TeamBit(e->GetTeam());
      }
    } else if (e->HasAbility(kAbilitySeesShadows) && combat->CheckSight(*owner, *e, range, hear, kSightMask, 0)) {
      bits |= TeamBit(e->GetTeam());
    }
  }
  if (bits != m_detectedBy) {
    m_detectedBy = bits;
    Tell();
  }
}

void CGdAbilityShadowCreature::StartShadowing(CGdFigure& owner) {
  EnterShadow(owner);
  if (auto* combat = static_cast<CGdAspectCombat*>(owner.GetAspect(kGdAspectTypeCombat))) {
    combat->AddListener(this, kListenerTag);
  }
}

void CGdAbilityShadowCreature::EnterShadow(CGdFigure& owner) {
  // An owner that is already shadowed causes no second notification and no new countdown.
  if (owner.GetFlags() & CGdFigure::kFlagShadow) return;
  const auto* combat = static_cast<const CGdAspectCombat*>(owner.GetAspect(kGdAspectTypeCombat));
  if (combat && combat->IsFighting()) {
    RestartCountdown();
    return;
  }
  CGdSpatialQuery query;
  const CGeoVector3& p = owner.GetWorldPosition();
  query.QueryCircle({p.x, p.z}, kHideRadius, SGdCategoryMask::All());
  while (const CGdEntityPositioned* e = query.Next()) {
    // A negative relation means hostile. One live hostile ends the try, whatever its category,
    // while dead ones do not count.
    if (e->IsAlive() && GdRelationOf(*e, owner) < 0) {
      RestartCountdown();
      return;
    }
  }
  // The flag is set first, so whatever the calls below run already finds the owner shadowed.
  owner.SetFlags(owner.GetFlags() | CGdFigure::kFlagShadow);
  const SGdEntityRef ref = owner.GetRef();
  for (uint32_t category : {kGdCategoryBuilding, kGdCategoryFigure}) {
    CGdEntityIterator it(category);
    while (CGdEntity* e = it.Next()) {
      if (!e->IsAlive()) continue;
      if (auto* other = static_cast<CGdAspectCombat*>(e->GetAspect(kGdAspectTypeCombat))) other->ForgetEntity(ref);
    }
  }
  // Hate is dropped in both directions: the owner leaves the lists of others, then its own list is
  // cleared.
  CGdAspectHate::RemoveFromAllHateLists(ref);
  if (auto* hate = static_cast<CGdAspectHate*>(owner.GetAspect(kGdAspectTypeHate))) hate->ClearHate();
  Tell();
}

void CGdAbilityShadowCreature::LeaveShadow() {
  CGdFigure* owner = OwnerFigure();
  if (!owner || !(owner->GetFlags() & CGdFigure::kFlagShadow)) return;
  // Cleared before Tell, which reads the flag to report the new state. The detecting teams stay as
  // they are.
  owner->ClearFlags(CGdFigure::kFlagShadow);
  Tell();
  RestartCountdown();
}

void CGdAbilityShadowCreature::AddDetectingTeam(uint8_t team) {
  const uint32_t bit = TeamBit(team);
  // A team without a bit or already in the mask changes nothing, so listeners are not told twice.
  // Team 0 added to mask 8 gives 9.
  if (bit == 0 || (m_detectedBy & bit)) return;
  m_detectedBy |= bit;
  Tell();
}

void CGdAbilityShadowCreature::OnCombatIdle(CGdAspectCombat* /*aspect*/) {
  // Going idle starts the wait from its full length; a shadowed owner has nothing to wait for.
  if (!IsOwnerShadowed()) RestartCountdown();
}

void CGdAbilityShadowCreature::OnCombatAlert(CGdAspectCombat* /*aspect*/) {
  if (IsOwnerShadowed()) StopCountdown();
}

void CGdAbilityShadowCreature::OnCombatEngaged(CGdAspectCombat* /*aspect*/) {
  if (IsOwnerShadowed()) StopCountdown();
}

void CGdAbilityShadowCreature::OnCombatAspectDestroyed(CGdAspectCombat* aspect) {
  StopCountdown();
  if (aspect) aspect->RemoveListener(this);
}

void CGdAbilityShadowCreature::WriteCrc(CBaseStreamOutput& out) {
  CGdAbilityBase::WriteCrc(out);
  // The same fields in the same order as in Save, but without the version byte and the listeners.
  for (uint32_t v : {m_rearmDelay, m_countdown, m_detectedBy}) StreamWrite<uint32_t>(out, v);
}

void CGdAbilityShadowCreature::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAbilityBase::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  for (uint32_t v : {m_rearmDelay, m_countdown, m_detectedBy}) StreamWrite<uint32_t>(out, v);
  if (save) {
    save->SaveSourceInfo(&m_listeners, "CGdAbilityShadowCreature::Save");
    // One link per listener ties it to the list saved just above, whose pointer the loading
    // constructor reads back first.
    for (const auto& e : m_listeners.GetEntries()) save->SaveLinkInfo(&m_listeners, e.listener, "CGdAbilityShadowCreature::Save");
    save->SaveSinkInfo(static_cast<CGdAspectCombatStateChangeListener*>(this), kListenerTag);
  }
}

void GdStartShadowing(CGdFigure& figure) {
  // A figure without the ability is left alone.
  if (auto* ability = dynamic_cast<CGdAbilityShadowCreature*>(figure.GetAbility(CGdAbilityShadowCreature::kType))) {
    ability->StartShadowing(figure);
  }
}
