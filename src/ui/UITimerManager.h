#pragma once
// Interface timers, one-shot or repeating, measured in seconds of the frame
// timer or in steps of a counter the in-game interface advances. Due timers
// become timer events in the desktop's queue.

#include <cstdint>
#include <vector>

#include "base/BaseSingleton.h"

class CUIEvent;

class CUITimerManager : public CBaseSingletonT<CUITimerManager> {
 public:
  struct STimer {
    int32_t id = 0;
    int32_t kind = 0;    // 0 time, 1 steps
    int32_t repeat = 0;  // -1 forever, 0 or 1 once, n >= 2 n times
    float interval = 0;  // seconds, time timers
    int32_t steps = 0;   // step timers
    float dueTime = 0;
    uint32_t dueStep = 0;
  };

  // A timer due `seconds` from now; returns its id (the first is 1).
  int32_t AddTimer(float seconds, int32_t repeat);
  // A timer due `steps` steps after the current one.
  int32_t AddFrameTimer(int32_t steps, int32_t repeat);
  // Removes the timer of that id, or its entry among the ended ids.
  void RemoveTimer(int32_t id);
  void SetFrame(uint32_t step) { m_currentStep = step; }

  // Appends a timer event for every timer that became due, time timers first.
  void Update(std::vector<CUIEvent*>& events);

  const std::vector<int32_t>& GetEndedIds() const { return m_endedIds; }
  const std::vector<STimer>& GetStepTimers() const { return m_stepTimers; }

 private:
  friend class CBaseSingletonT<CUITimerManager>;
  CUITimerManager() = default;

  template <class Due, class Next>
  void Fire(std::vector<STimer>& timers, Due isDue, Next next, std::vector<CUIEvent*>& events);

  std::vector<STimer> m_timeTimers;
  std::vector<STimer> m_stepTimers;
  std::vector<int32_t> m_endedIds;
  uint32_t m_currentStep = 0;
  int32_t m_lastId = 0;
};
