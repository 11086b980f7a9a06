#include "vis/camera/VisCameraShake.h"

#include <cmath>
#include <new>

#include "vis/base/VisTime.h"

namespace {

CVisCameraShake* g_cameraShake = nullptr;

double ClockNow(const CVisTime* clock) { return clock ? static_cast<double>(clock->GetTime()) : 0.0; }

uint64_t ClockFrame(const CVisTime* clock) { return clock ? clock->GetFrameCount() : 0; }

}  // namespace

CVisCameraShake::CVisCameraShake(double duration, const CVisTime* clock) { Restart(duration, clock); }

void CVisCameraShake::Restart(double duration, const CVisTime* clock) {
  m_elapsed = 0.0;
  m_duration = duration;
  m_frameStamp = ClockFrame(clock);
  m_lastTime = ClockNow(clock);
}

void CVisCameraShake::Start(double duration, const CVisTime* clock) {
  if (g_cameraShake) {
    g_cameraShake->Restart(duration, clock);
    return;
  }
  g_cameraShake = new (std::nothrow) CVisCameraShake(duration, clock);
}

void CVisCameraShake::Stop() {
  delete g_cameraShake;
  g_cameraShake = nullptr;
}

CVisCameraShake* CVisCameraShake::Current() { return g_cameraShake; }

void CVisCameraShake::Evaluate(float offset[2], const CVisTime* clock) {
  const double now = ClockNow(clock);
  const uint64_t frame = ClockFrame(clock);
  if (m_frameStamp >= frame) {
    m_lastTime = now;
    m_frameStamp = frame;
    return;
  }
  const double dt = now - m_lastTime;
  m_elapsed += dt;
  if (m_elapsed > m_duration) {
    if (g_cameraShake == this) g_cameraShake = nullptr;
    delete this;
    return;
  }
  const double a = (5.0 * (m_duration - m_elapsed) / m_duration + 2.0) * std::sin(dt);
  offset[0] = static_cast<float>(a);
  offset[1] = static_cast<float>(a);
  m_lastTime = now;
  m_frameStamp = frame;
}
