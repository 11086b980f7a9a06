/*
 * Turns a number from the effect context into the position at which a track reads its key table.
 * Advance gets the number from Input by time base, maps it through length and mode, and stores the
 * result. Evaluating a track therefore changes its state.
 */
#include "fx/FxTrack.h"

#include <algorithm>
#include <cmath>

#include "fx/FxContext.h"

// Members not listed restart from their in-class initialisers, so a new setting must be added here
// to survive copying.
CFxTrack::CFxTrack(const CFxTrack& other)
    : m_inputBase(other.m_inputBase),
      m_modeFunction(other.m_modeFunction),
      m_timeBase(other.m_timeBase),
      m_mode(other.m_mode),
      m_parameterId(other.m_parameterId),
      m_vector(other.m_vector),
      m_length(other.m_length),
      m_random(other.m_random) {}

size_t CFxTrack::GetKeyCount() const {
  // m_vector tells the real type: the vector track's constructor passes 1, the float track's 0.
  if (m_vector) return static_cast<const CFxTrackVector3*>(this)->CFxTableInterpolateVector3::GetKeyCount();
  return static_cast<const CFxTrackFloat*>(this)->CFxTableInterpolateFloat::GetKeyCount();
}

void CFxTrack::SetTimeBase(int32_t timeBase) {
  m_timeBase = timeBase;
  m_inputBase = (timeBase >= TimeElapsed && timeBase <= TimeRandom) ? timeBase : -1;
}

void CFxTrack::SetMode(int32_t mode) {
  m_mode = mode;
  if (mode >= Loop && mode <= Clamp) m_modeFunction = mode;
}

float CFxTrack::Input(const SFxContext& c) {
  switch (m_inputBase) {
    case TimeElapsed:
      return c.time - c.startTime;
    case TimeScaled: {
      // An effect without a time window has no scaled time: it stays at 0.
      const float window = c.endTime - c.startTime;
      return window == 0.0f ? 0.0f : (c.time - c.startTime) / window;
    }
    case TimeRemaining:
      return c.endTime - c.time;
    case TimeAbsolute:
      return c.time;
    case TimeSize:
      return c.size;
    case TimePower:
      return c.power;
    case TimeRandom:
      // With length 0.5, a number drawn at time 2 holds until 2.5 and is replaced at 2.6. Jumping
      // back in time counts too.
      if (std::fabs(c.time - m_lastRandomTime) > m_length) {
        m_lastRandomTime = c.time;
        m_randomValue = m_random.NextFloat();
      }
      return m_randomValue;
    default:
      return 0.0f;
  }
}

float CFxTrack::Advance(const SFxContext& context) {
  const float x = Input(context);
  const float l = m_length;
  float p = 0.0f;
  // A zero length has no period: the position stays at 0.
  if (l != 0.0f) {
    switch (m_modeFunction) {
      case Loop:
        // With length 2, input 2.5 gives 0.25. The remainder keeps the input's sign, so -0.5 gives
        // -0.25.
        p = std::fmod(x, l) / l;
        break;
      case Bounce:
        // Starts at 1, not 0: with length 2, inputs 0, 1 and 1.5 give 1, 0 and 0.5.
        p = std::fabs(1.0f - 2.0f * std::fmod(x, l) / l);
        break;
      default:
        p = std::max(std::min(x, l) / l, 0.0f);
        break;
    }
  }
  m_position = p;
  return p;
}
