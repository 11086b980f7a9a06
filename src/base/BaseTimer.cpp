#include "base/BaseTimer.h"

#include "platform/PlatformClock.h"

namespace {
plat::IPlatClock* g_clock = nullptr;
}

// Timers keep this pointer, so the clock must outlive them.
void CBaseTimer::SetClock(plat::IPlatClock* clock) { g_clock = clock; }

CBaseTimer::CBaseTimer() : m_clock(g_clock ? g_clock : &plat::MonotonicClock()) {
  const int64_t frequency = m_clock->GetFrequency();
  // Without a rate the clock stands still rather than reporting infinities.
  m_secondsPerTick = frequency > 0 ? 1.0 / double(frequency) : 0.0;
}

int64_t CBaseTimer::GetCounter() const { return m_clock->GetCounter(); }

void CBaseTimer::SetFixedStep(float step) {
  m_fixedStep = step;
  m_fixedStepping = 1;
}

void CBaseTimer::Update() {
  const int64_t now = m_clock->GetCounter();
  int64_t previous = m_lastCounter;
  // Stored under fixed stepping too, so returning to measured time does not count the whole fixed
  // period as one frame.
  m_lastCounter = now;
  if (m_firstUpdate) {
    m_firstUpdate = 0;
    previous = now;
  }

  double d = m_fixedStepping ? double(m_fixedStep)
                             : double(now - previous) * double(m_timeScale) * m_secondsPerTick;
  // Caps fixed steps as well: a step of 0.5 counts as 0.25.
  if (d > m_clamp) d = m_clamp;

  m_samples[0] = m_samples[1];
  m_samples[1] = m_samples[2];
  m_samples[2] = d;
  // The first measured update has d = 0, so the samples are 1, 1, 0 and about 0.667 s is reported.
  m_average = (m_samples[0] + m_samples[1] + m_samples[2]) * 0.3333333333333333;

  m_time = static_cast<float>(double(m_time) + m_average);
  m_frameTime = static_cast<float>(m_average);
}
