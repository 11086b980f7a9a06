#pragma once
// The frame clock: updated once per frame by the frame loop and read by
// everything that animates. Each measured frame is scaled, clamped to 0.25 s
// and averaged over the last three frames, or replaced by a fixed step.

#include <cstdint>

#include "base/BaseSingleton.h"

namespace plat {
class IPlatClock;
}

class CBaseTimer : public CBaseSingletonT<CBaseTimer> {
 public:
  void Update();

  // Running sum of the reported frame durations, in seconds.
  float GetTime() const { return m_time; }
  // The reported (smoothed) duration of the last frame, in seconds.
  float GetFrameTime() const { return m_frameTime; }

  // 1 is real time, 0 stops the measured clock; applied before the clamp.
  void SetTimeScale(float scale) { m_timeScale = scale; }
  float GetTimeScale() const { return m_timeScale; }
  // Every later frame lasts `step` seconds whatever the clock says.
  void SetFixedStep(float step);
  void ClearFixedStep() { m_fixedStepping = 0; }
  // The raw tick counter of the clock.
  int64_t GetCounter() const;
  // The clock's reading in seconds, neither scaled nor smoothed.
  double GetClockSeconds() const { return double(GetCounter()) * m_secondsPerTick; }

  // The clock of timers created from now on; null restores the monotonic clock.
  static void SetClock(plat::IPlatClock* clock);

 private:
  friend class CBaseSingletonT<CBaseTimer>;
  CBaseTimer();

  uint32_t m_firstUpdate = 1;
  float m_time = 0.0f;
  float m_frameTime = 0.0f;
  float m_timeScale = 1.0f;
  int64_t m_lastCounter = 0;
  double m_secondsPerTick = 0.0;
  // Start at 1 so the first frames after start-up do not report tiny times.
  double m_average = 1.0;
  double m_samples[3] = {1.0, 1.0, 1.0};
  double m_clamp = 0.25;
  float m_fixedStep = 0.0f;
  uint32_t m_fixedStepping = 0;
  plat::IPlatClock* m_clock;
};
