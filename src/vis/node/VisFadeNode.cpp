/*
 * Moves a value towards a target at a constant rate, measured on one of two clocks chosen by the
 * constructor. The fade commands set only target, rate and state; Update, called each frame, does
 * the moving and publishes the result. When a fade-out arrives at 0, Update calls OnFadedOut and
 * returns false.
 */
#include "vis/node/VisFadeNode.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/BaseTimer.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisTime.h"
#include "vis/node/VisNodeBase.h"

namespace {

double FrameTimerTime() { return CBaseTimer::HasInstance() ? CBaseTimer::Instance()->GetTime() : 0.0; }

}  // namespace

CVisFadeNode::CVisFadeNode(const IDrwRenderScene* scene, float seconds)
    : m_scene(scene),
      m_value(seconds == 0.0f ? 1.0f : 0.0f),
      m_rate(seconds == 0.0f ? 0.0f : 1.0f / seconds),
      m_duration(seconds),
      m_initialDuration(seconds) {
  m_clock = ReadClock();
}

// Steps 100 to 150 give a duration of 50 and a rate of 0.02 per step.
CVisFadeNode::CVisFadeNode(const IDrwRenderScene* scene, uint32_t fromStep, uint32_t toStep)
    : m_scene(scene), m_stepClock(1) {
  m_duration = m_initialDuration = StepDuration(fromStep, toStep);
  m_value = m_duration == 0.0f ? 1.0f : 0.0f;
  m_rate = m_duration == 0.0f ? 0.0f : 1.0f / m_duration;
  m_clock = ReadClock();
}

float CVisFadeNode::StepDuration(uint32_t fromStep, uint32_t toStep) {
  // A range that ends before it starts would wrap to a huge duration and
  // the fade would never end: it is empty instead.
  return toStep < fromStep ? 0.0f : static_cast<float>(toStep - fromStep);
}

double CVisFadeNode::ReadClock() const {
  if (!m_stepClock) return FrameTimerTime();
  const CVisTime* time = VisTimeOf(m_scene);
  return time ? time->GetStepTime() : 0.0;
}

double CVisFadeNode::VisualTime() const {
  const CVisTime* time = VisTimeOf(m_scene);
  return time ? time->GetTime() : 0.0;
}

// The full duration is used whatever the distance: from 0.5 to 0 over 2 seconds the rate is -0.25.
float CVisFadeNode::RateTo(float target, float from) const {
  // A zero (or negative) duration has no rate: `Update` jumps.
  return m_duration > 0.0f ? (target - from) / m_duration : 0.0f;
}

void CVisFadeNode::FadeIn() {
  m_lastTarget = m_target = 1.0f;
  m_rate = RateTo(1.0f, m_value);
  m_commandTime = VisualTime();
  m_state = kStateFading;
}

void CVisFadeNode::FadeOut() {
  m_lastTarget = m_target = 0.0f;
  m_rate = RateTo(0.0f, m_value);
  m_commandTime = VisualTime();
  m_state = kStateFadingOut;
}

void CVisFadeNode::FadeTo(float target) {
  // Not the fading-out state, so arriving at 0 is not reported; Update still moves the value,
  // because it compares value and target.
  m_state = kStateSettled;
  m_lastTarget = m_target = target;
  m_rate = RateTo(target, m_value);
  m_commandTime = VisualTime();
}

// Restarts from the published value with the full new duration. The state is kept, so a fade-out
// cut to zero duration still reports in the next Update that runs.
void CVisFadeNode::SetFadeDuration(float duration) {
  m_duration = duration;
  m_target = m_lastTarget;
  if (duration == 0.0f) {
    m_value = m_lastTarget;
    m_rate = 0.0f;
    return;
  }
  m_value = m_published;
  m_rate = RateTo(m_lastTarget, m_published);
}

void CVisFadeNode::SetFadeSteps(uint32_t fromStep, uint32_t toStep) { SetFadeDuration(StepDuration(fromStep, toStep)); }

bool CVisFadeNode::Update() {
  const uint64_t frame = VisCurrentFrame(m_scene);
  if (m_lastFrame >= frame) return true;
  const double reading = ReadClock();
  const double dt = reading - m_clock;
  // Taken even when nothing moves; otherwise the next fade would begin with the whole idle time as
  // one step.
  m_clock = reading;
  if (m_value != m_target) {
    if (!(m_duration > 0.0f)) {
      m_value = m_target;
    } else {
      const float next = m_value + m_rate * static_cast<float>(dt);
      // Stops overshoot exactly on the target, which the comparison with 0 below relies on, and
      // ignores a clock that runs backwards.
      m_value = std::clamp(next, std::min(m_value, m_target), std::max(m_value, m_target));
    }
  }
  m_published = m_value;
  if (m_value == 0.0f && m_state == kStateFadingOut) {
    // Reported once: the owner as a rule deletes this object here.
    m_state = kStateSettled;
    // Stored before the callback, since the object may be gone after it.
    m_lastFrame = frame;
    OnFadedOut();
    return false;
  }
  if (2.0f * std::fabs(m_value - m_target) <= std::numeric_limits<float>::epsilon() * std::fabs(m_value + m_target))
    m_state = kStateSettled;
  m_lastFrame = frame;
  return true;
}
