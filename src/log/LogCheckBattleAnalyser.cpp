/*
 * Scans the figures of the world in slices, spread over as many frames as the time budget needs,
 * and reports the local player's fights. Update ages the alerts, takes a new list of figure
 * references when the last scan is done, and runs Examine on them until the clock passes the
 * deadline. Examine adds to the two side totals, which are handed to the listeners only once the
 * whole list is done. The scan state and index carry an unfinished scan over to the next Update.
 */
#include "log/LogCheckBattleAnalyser.h"

#include <algorithm>

#include "base/BaseTimer.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/entity/GdEntityCast.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTeamManager.h"
#include "log/LogCmdSender.h"
#include "log/LogTrigger.h"
#include "log/LogTypeBase.h"
#include "platform/PlatformClock.h"

namespace {

// Stays squared, so callers compare it with a squared radius and need no root.
float DistanceSquared(float ax, float ay, float bx, float by) {
  const float dx = ax - bx;
  const float dy = ay - by;
  return dx * dx + dy * dy;
}

// The negated comparison also catches NaN, and no negative value reaches the unsigned cast. A
// health of 99.9 counts as 99, one of 0.5 as 0.
uint32_t TruncatedHealth(const CGdFigure& figure) {
  const CGdAspectHealth* health = figure.GetAspectHealth();
  if (!health || !(health->GetCurrent() > 0.0f)) return 0;
  return static_cast<uint32_t>(health->GetCurrent());
}

// The combat target's ground position as the combat code would refresh it,
// read through this game's registry without writing the stored target. A
// target that is gone has no position (the combat code's (0, 0) would make
// figures near the map's corner look as if they fought).
bool TargetPosition(const CGdIdAdministration& registry, const CGdTarget& target, SGdPoint2& at) {
  switch (target.ref.category) {
    case kGdCategoryWorld:
      at = target.GetPoint();
      return true;
    case kGdCategoryBuilding:
      at = target.GetPoint();
      return registry.IsRefValid(target.ref);
    case kGdCategoryFigure:
    case kGdCategoryObject:
    case kGdCategoryObjectResource:
      if (!registry.IsRefValid(target.ref)) return false;
      at = target.GetPoint();
      // Prefers the entity's present position to the stored point, which may lag behind a moving
      // target. The ground plane is x and z, so the world's z lands in the point's y.
      if (const auto* e = GdAsPositioned(registry.GetEntityByRef(target.ref))) {
        at = {e->GetWorldPosition().x, e->GetWorldPosition().z};
      }
      return true;
    default:
      return false;
  }
}

}  // namespace

CLogCheckBattleAnalyser::CLogCheckBattleAnalyser(CLogTypeBase& session, plat::IPlatClock* clock)
    : m_session(&session), m_clock(clock ? clock : &plat::MonotonicClock()) {}

void CLogCheckBattleAnalyser::AddListener(CLogCheckBattleAnalyserListener* listener) {
  if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end()) {
    m_listeners.push_back(listener);
  }
}

void CLogCheckBattleAnalyser::RemoveListener(CLogCheckBattleAnalyserListener* listener) {
  std::erase(m_listeners, listener);
}

bool CLogCheckBattleAnalyser::IsNearAlert(float x, float y) const {
  return std::any_of(m_alerts.begin(), m_alerts.end(), [&](const SAlert& a) {
    // Strictly closer: at exactly 40 units 1600 < 1600 fails, and the place counts as away from
    // the alert.
    return DistanceSquared(a.x, a.y, x, y) < kAlertRadius * kAlertRadius;
  });
}

void CLogCheckBattleAnalyser::Update(CLogTriggerBase* trigger) {
  Update(trigger, CBaseTimer::Instance()->GetFrameTime());
}

void CLogCheckBattleAnalyser::Update(CLogTriggerBase* trigger, float frameSeconds) {
  // While the trigger is paused alerts do not age and a scan under way stays where it is.
  if (!trigger || trigger->IsPaused()) return;
  for (SAlert& alert : m_alerts) alert.remaining -= frameSeconds;
  // With frames of 0.5 s an alert of 60 s reaches 0 after 120 updates and still counts; the next
  // update removes it.
  std::erase_if(m_alerts, [](const SAlert& a) { return a.remaining < 0.0f; });

  const int64_t budget = m_clock->GetFrequency() * kBudgetMicroseconds / 1000000;
  // At 10,000,000 ticks a second the budget is 400 ticks. A coarse clock would round it down to 0,
  // so it is at least one tick.
  const int64_t deadline = m_clock->GetCounter() + std::max<int64_t>(budget, 1);
  if (m_scanState == kStateStart) StartScan();

  // An empty world completes its scan at once, so that the listeners still
  // hear of every scan (the loop below alone would never end it).
  if (m_figures.empty()) m_scanState = kStateStart;
  while (m_scanIndex < m_figures.size()) {
    Examine(m_figures[m_scanIndex]);
    ++m_scanIndex;
    if (m_scanIndex == m_figures.size()) {
      m_scanState = kStateStart;
      break;
    }
    // Checked after a figure is done, so every update with figures left examines at least one and
    // the scan cannot stall.
    if (m_clock->GetCounter() > deadline) return;
  }
  if (m_scanState != kStateStart) return;
  // Listeners may remove themselves while they hear of the scan.
  const std::vector<CLogCheckBattleAnalyserListener*> listeners = m_listeners;
  for (CLogCheckBattleAnalyserListener* l : listeners) l->OnBattleState(this, m_own, m_enemy);
}

void CLogCheckBattleAnalyser::StartScan() {
  m_figures.clear();
  if (CGdMain* main = m_session->GetGdMain()) {
    const CGdIdAdministration& registry = main->GetIdAdministration();
    if (const CGdIdAdministration::EntityMap* figures = registry.FindCategory(kGdCategoryFigure)) {
      m_figures.reserve(figures->size());
      // References are kept instead of pointers, because figures may vanish before a later slice
      // reaches them; Examine checks each one again.
      for (const auto& [id, entity] : *figures) m_figures.push_back(entity->GetRef());
    }
  }
  m_scanIndex = 0;
  m_own = {};
  m_enemy = {};
  m_scanState = kStateScanning;
}

void CLogCheckBattleAnalyser::Examine(const SGdEntityRef& ref) {
  CGdMain* main = m_session->GetGdMain();
  const CLogCmdSender* sender = m_session->GetCmdSender();
  const CGdEntity* local = sender ? sender->GetLocalPlayer() : nullptr;
  if (!main || !local) return;
  const CGdIdAdministration& registry = main->GetIdAdministration();
  if (!registry.IsRefValid(ref)) return;
  const CGdFigure* figure = GdAsFigure(registry.GetEntityByRef(ref));
  if (!figure || !figure->IsAlive()) return;
  const CGdAspectCombat* combat = figure->GetAspectCombat();
  if (!combat || !combat->IsFighting()) return;
  const CGdTarget& target = combat->GetBestCombat().Target;
  SGdPoint2 at;
  if (!TargetPosition(registry, target, at)) return;
  const float fx = figure->GetWorldPosition().x;
  const float fz = figure->GetWorldPosition().z;
  // Written as a negation so that a NaN distance is also rejected.
  if (!(DistanceSquared(at.x, at.y, fx, fz) < kFightRadius * kFightRadius)) return;

  if (registry.GetTeamManager()->IsHostile(figure->GetTeam(), local->GetTeam())) {
    // An enemy counts only when its target is a figure owned by the local player; attacks on
    // buildings or allies are left out.
    if (target.ref.category != kGdCategoryFigure || !registry.IsRefValid(target.ref)) return;
    const CGdFigure* victim = GdAsFigure(registry.GetEntityByRef(target.ref));
    if (!victim || victim->GetOwner() != local->GetId()) return;
    ++m_enemy.figureCount;
    const float vx = victim->GetWorldPosition().x;
    const float vz = victim->GetWorldPosition().z;
    if (!IsNearAlert(vx, vz)) {
      const std::vector<CLogCheckBattleAnalyserListener*> listeners = m_listeners;
      // The alert is stored after the listeners have heard of it, so GetAlerts does not yet show
      // it during the call. Further attackers near the same victim then stay silent.
      for (CLogCheckBattleAnalyserListener* l : listeners) l->OnAttackAlert(this, vx, vz);
      m_alerts.push_back({kAlertSeconds, vx, vz});
    }
    m_enemy.levelSum += figure->GetLevel();
    m_enemy.healthSum += TruncatedHealth(*figure);
  } else if (figure->GetOwner() == local->GetId()) {
    // A mark, not a count. Allied figures of other owners match neither branch and are ignored.
    if (figure->GetTask() == CGdFigure::kTaskAvatar) m_own.avatarFighting = 1;
    ++m_own.figureCount;
    m_own.healthSum += TruncatedHealth(*figure);
  }
}
