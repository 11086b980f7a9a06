#include "log/LogClock.h"

#include "base/BaseTimer.h"

float CLogTimerClock::GetTime() { return CBaseTimer::Instance()->GetTime(); }
void CLogTimerClock::Update() { CBaseTimer::Instance()->Update(); }

ILogClock& LogDefaultClock() {
  // Stateless: it only forwards to the timer singleton.
  static CLogTimerClock clock;
  return clock;
}
