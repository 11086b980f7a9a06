/*
 * Runs one timed shake: Start stamps the visual time and frame, and Evaluate adds the time since
 * the last stamp and writes one value to both offset components until the duration has passed.
 */
#include "vis/camera/VisCameraShake.h"

#include <cmath>

#include "vis/base/VisTime.h"

namespace {

double ShakeClockNow(const CVisTime* clock) { return clock ? static_cast<double>(clock->GetTime()) : 0.0; }

uint64_t ShakeClockFrame(const CVisTime* clock) { return clock ? clock->GetFrameCount() : 0; }

}  // namespace

void CVisCameraShake::Start(double duration, const CVisTime* clock) {
  m_running = true;
  m_elapsed = 0.0;
  m_duration = duration;
  m_frameStamp = ShakeClockFrame(clock);
  m_lastTime = ShakeClockNow(clock);
}

void CVisCameraShake::Evaluate(float offset[2], const CVisTime* clock) {
  if (!m_running) return;
  const double now = ShakeClockNow(clock);
  const uint64_t frame = ShakeClockFrame(clock);
  // A frame count that went backwards also lands here and only renews the stamps.
  if (m_frameStamp >= frame) {
    m_lastTime = now;
    m_frameStamp = frame;
    return;
  }
  const double dt = now - m_lastTime;
  m_elapsed += dt;
  if (m_elapsed > m_duration) {
    m_running = false;
    return;
  }
  // The first factor fades from 7 at the start to 2 at the end; halfway it is 4.5.
  const double a = (5.0 * (m_duration - m_elapsed) / m_duration + 2.0) * std::sin(dt);
  offset[0] = static_cast<float>(a);
  offset[1] = static_cast<float>(a);
  m_lastTime = now;
  m_frameStamp = frame;
}
