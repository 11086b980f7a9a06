#pragma once
// The clock the step triggers and the session run on: the frame timer's
// accumulated time in seconds, and a way to advance it by one measurement.
// The game uses the frame timer; tests give each peer a clock of its own.

class ILogClock {
 public:
  virtual ~ILogClock() = default;
  virtual float GetTime() = 0;
  // Measures the time since the last update (the time-limited tick does this
  // once per inner loop).
  virtual void Update() = 0;
};

// The frame timer (CBaseTimer).
class CLogTimerClock : public ILogClock {
 public:
  float GetTime() override;
  void Update() override;
};

// The clock of the frame timer, shared by every trigger that is given none.
ILogClock& LogDefaultClock();
