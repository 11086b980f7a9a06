/*
 * Keeps two lists of timers, one by time and one by step counter, each sorted by due point so that
 * Update needs to look only at the front. Fire takes due timers off the front, appends an event
 * for each and puts repeating ones back at the end, after which Update sorts again.
 */
#include "ui/UITimerManager.h"

#include <algorithm>

#include "base/BaseTimer.h"
#include "ui/UIEvent.h"

namespace {

// The stable sort keeps timers with equal due times in their existing order.
void SortByTime(std::vector<CUITimerManager::STimer>& timers) {
  std::stable_sort(timers.begin(), timers.end(), [](const auto& a, const auto& b) { return a.dueTime < b.dueTime; });
}

void SortByStep(std::vector<CUITimerManager::STimer>& timers) {
  std::stable_sort(timers.begin(), timers.end(), [](const auto& a, const auto& b) { return a.dueStep < b.dueStep; });
}

}  // namespace

int32_t CUITimerManager::AddTimer(float seconds, int32_t repeat) {
  STimer timer;
  // Both lists draw ids from one counter, which lets RemoveTimer stop at the first match.
  timer.id = ++m_lastId;
  timer.kind = 0;
  timer.repeat = repeat;
  timer.interval = seconds;
  timer.dueTime = CBaseTimer::Instance()->GetTime() + seconds;
  m_timeTimers.push_back(timer);
  SortByTime(m_timeTimers);
  return timer.id;
}

int32_t CUITimerManager::AddFrameTimer(int32_t steps, int32_t repeat) {
  STimer timer;
  timer.id = ++m_lastId;
  timer.kind = 1;
  timer.repeat = repeat;
  timer.steps = steps;
  timer.dueStep = m_currentStep + static_cast<uint32_t>(steps);
  m_stepTimers.push_back(timer);
  SortByStep(m_stepTimers);
  return timer.id;
}

void CUITimerManager::RemoveTimer(int32_t id) {
  for (std::vector<STimer>* list : {&m_timeTimers, &m_stepTimers}) {
    auto it = std::find_if(list->begin(), list->end(), [id](const STimer& t) { return t.id == id; });
    if (it != list->end()) {
      list->erase(it);
      return;
    }
  }
  auto ended = std::find(m_endedIds.begin(), m_endedIds.end(), id);
  if (ended != m_endedIds.end()) m_endedIds.erase(ended);
}

// Each timer present at the start is looked at once: a repeating timer fires
// at most once per update, and its next due point counts from this update.
template <class Due, class Next>
void CUITimerManager::Fire(std::vector<STimer>& timers, Due isDue, Next next, std::vector<CUIEvent*>& events) {
  const size_t n = timers.size();
  // The front has the earliest due point, so the first timer not yet due ends the loop. The count
  // taken beforehand keeps timers put back below from being visited twice.
  for (size_t i = 0; i < n && !timers.empty() && isDue(timers.front()); ++i) {
    STimer timer = timers.front();
    timers.erase(timers.begin());
    next(timer);
    events.push_back(new CUITimerEvent(kUIEventTimer, timer.id));
    if (timer.repeat == -1) {
      timers.push_back(timer);
    } else if (timer.repeat <= 1) {
      m_endedIds.push_back(timer.id);
    } else {
      // The count falls after each firing: 3 fires, returns as 2, then as 1, and then ends.
      --timer.repeat;
      timers.push_back(timer);
    }
  }
}

void CUITimerManager::Update(std::vector<CUIEvent*>& events) {
  // The ended ids therefore cover the latest update only.
  m_endedIds.clear();
  const float now = CBaseTimer::Instance()->GetTime();
  Fire(m_timeTimers, [now](const STimer& t) { return now > t.dueTime; },
       [now](STimer& t) { t.dueTime = now + t.interval; }, events);
  SortByTime(m_timeTimers);
  const uint32_t step = m_currentStep;
  // The comparison is strict: a timer of 5 steps added at step 10 has due step 15 and fires once
  // the counter passes it.
  Fire(m_stepTimers, [step](const STimer& t) { return step > t.dueStep; },
       [step](STimer& t) { t.dueStep = step + static_cast<uint32_t>(t.steps); }, events);
  SortByStep(m_stepTimers);
}
