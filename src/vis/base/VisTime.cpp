/*
 * Keeps one clock object that Update moves forward once a frame and the getters read. The time
 * follows the elapsed time but stops at the end of the current step, and Update never moves it
 * back. Day time is worked out on request from the simulation's value.
 */
#include "vis/base/VisTime.h"

#include <cmath>

#include "base/BaseTimer.h"
#include "gd/core/GdTriggerManager.h"

CVisTime* CVisTime::s_instance = nullptr;

CVisTime* CVisTime::CreateInstance(uint32_t mode) {
  if (!s_instance) s_instance = new CVisTime(mode);
  return s_instance;
}

CVisTime* CVisTime::Instance() { return s_instance; }

void CVisTime::DestroyInstance() {
  delete s_instance;
  s_instance = nullptr;
}

void CVisTime::Reset() {
  m_time = 0.0f;
  m_frameDelta = 0.0f;
  m_dayTimeOffset = 0.0f;
  m_interpolation = 0.0f;
  m_frameCount = 0;
  m_dayTimeSpeed = 1.0f;
  m_firstUpdate = 1;
}

void CVisTime::Update(double now, uint32_t step, double start, float stepsPerSecond) {
  const float next = static_cast<float>(step + 1u) / stepsPerSecond;
  const float elapsed = static_cast<float>(now - start);
  // At 10 steps a second and step 20 the limit is 2.1 s: elapsed 2.3 gives time 2.1 and factor 1,
  // elapsed 2.05 gives factor 0.5.
  const float target = elapsed > next ? next : elapsed;
  float delta = target - m_time;
  if (delta < 0.0f) delta = 0.0f;
  m_frameDelta = delta;
  m_time += delta;
  // No lower bound: a catch-up frame leaves the time behind the step.
  m_interpolation = std::fmin(m_time * stepsPerSecond - static_cast<float>(step), 1.0f);
  if (m_firstUpdate) {
    m_frameDelta = 0.0f;
    m_firstUpdate = 0;
  }
  ++m_frameCount;
  m_stepsPerSecond = stepsPerSecond;
}

float CVisTime::GetTime() const {
  if (m_realTime) {
    return CBaseTimer::HasInstance() ? CBaseTimer::Instance()->GetTime() : 0.0f;
  }
  return m_time;
}

float CVisTime::SimulationDayTime() const { return m_triggers ? m_triggers->GetDayTime() : 0.0f; }

float CVisTime::GetDayTime() const {
  return std::fmod((SimulationDayTime() + m_dayTimeOffset) * m_dayTimeSpeed, 1.0f);
}

// With the simulation at 0.75, asking for 0.25 stores -0.5, and GetDayTime at speed 1 then gives
// 0.25.
void CVisTime::SetDayTime(float fraction) { m_dayTimeOffset = std::fmod(fraction - SimulationDayTime(), 1.0f); }
