#pragma once
// A track animates one parameter of one effect node: it turns an input taken
// from the effect context (time, size, power or a random number) into a
// position between 0 and 1 and reads the parameter's value there from a
// table of keys.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "base/FastRandom.h"
#include "base/GeoVector3.h"

struct SFxContext;

enum EFxTimeBase : int32_t {
  TimeElapsed = 0,
  TimeScaled = 1,
  TimeRemaining = 2,
  TimeAbsolute = 3,
  TimeSize = 4,
  TimePower = 5,
  TimeRandom = 6,
};

enum EFxTrackMode : int32_t { Loop = 0, Bounce = 1, Clamp = 2 };

// A parameter's value as an integer, truncated toward zero: keys interpolate
// and effects nest, so any float may arrive here; NaN gives 0 and values past
// the type's range its nearest end.
template <class TInt>
TInt FxTruncate(float value) {
  constexpr float kLow = static_cast<float>(std::numeric_limits<TInt>::min());  // -2^31 or -2^63, exact
  if (!(value == value)) return 0;
  if (value >= -kLow) return std::numeric_limits<TInt>::max();
  if (value < kLow) return std::numeric_limits<TInt>::min();
  return static_cast<TInt>(value);
}
// The same rounded down.
template <class TInt>
TInt FxFloor(float value) {
  return FxTruncate<TInt>(std::floor(value));
}

class CFxTrack {
 public:
  virtual ~CFxTrack() = default;

  int32_t GetParameterId() const { return m_parameterId; }
  // 1 for a vector track, 0 for a float track.
  int32_t IsVector() const { return m_vector; }
  int32_t GetTimeBase() const { return m_timeBase; }
  int32_t GetMode() const { return m_mode; }
  float GetLength() const { return m_length; }
  // The table position used by the last evaluation.
  float GetPosition() const { return m_position; }
  size_t GetKeyCount() const;

  // Values outside 0 to 6 give an input that is always 0.
  void SetTimeBase(int32_t timeBase);
  // Values outside 0 to 2 are stored but keep the previous mode's function.
  void SetMode(int32_t mode);
  void SetLength(float length) { m_length = length; }

 protected:
  CFxTrack(int32_t parameterId, int32_t vector) : m_parameterId(parameterId), m_vector(vector) {}
  // Copies start a fresh random window but continue the generator.
  CFxTrack(const CFxTrack& other);
  CFxTrack& operator=(const CFxTrack&) = delete;

  // Input by the time base, then position by the mode; stored.
  float Advance(const SFxContext& context);

 private:
  float Input(const SFxContext& context);

  float m_position = 0.0f;
  int32_t m_inputBase = TimeAbsolute;  // the time base whose input is used; -1 for none
  int32_t m_modeFunction = Loop;       // the mode whose function is used
  int32_t m_timeBase = TimeAbsolute;
  int32_t m_mode = Loop;
  int32_t m_parameterId;
  int32_t m_vector;
  float m_length = 1.0f;
  CFastRandom m_random{1, CFastRandom::kMultiplier};
  float m_lastRandomTime = -10000.0f;
  float m_randomValue = 0.0f;
};

// Keys by position, one value per distinct position.
template <class T>
class TCFxTableInterpolate {
 public:
  // Nearest float to 1e-7 (0x33D6BF95).
  static constexpr float kTolerance = 1e-7f;

  void SetKey(float position, const T& value) {
    auto it = std::lower_bound(m_keys.begin(), m_keys.end(), position,
                               [](const std::pair<float, T>& key, float p) { return key.first < p; });
    if (it != m_keys.end() && !(position < it->first)) {
      it->second = value;
    } else {
      m_keys.insert(it, {position, value});
    }
  }
  std::optional<std::pair<float, T>> GetKey(size_t n) const {
    if (n >= m_keys.size()) return std::nullopt;
    return m_keys[n];
  }
  // Every key within the tolerance of the position takes the value; no key
  // is inserted.
  void SetValueAt(float position, const T& value) {
    for (auto& [keyPosition, keyValue] : m_keys) {
      const float d = keyPosition - position;
      if (d <= kTolerance && -d <= kTolerance) keyValue = value;
    }
  }
  size_t GetKeyCount() const { return m_keys.size(); }
  const std::vector<std::pair<float, T>>& GetKeys() const { return m_keys; }

  // Linear between keys, rising from zero at position 0 before the first key
  // and holding the last value after the last.
  T Interpolate(float p) const {
    float prevPosition = 0.0f;
    T prevValue{};
    float nextPosition = 1.0f;
    T nextValue{};
    bool beyond = false;
    for (const auto& [keyPosition, keyValue] : m_keys) {
      if (keyPosition == p) return keyValue;
      if (keyPosition > p) {
        nextPosition = keyPosition;
        nextValue = keyValue;
        beyond = true;
        break;
      }
      prevPosition = keyPosition;
      prevValue = keyValue;
    }
    if (!beyond) nextValue = prevValue;
    // A key at 0 under a negative input, or a last key at 1 under an input
    // above 1: both points share a position, and the later one holds.
    if (nextPosition == prevPosition) return nextValue;
    const float f = (p - prevPosition) / (nextPosition - prevPosition);
    return Lerp(prevValue, nextValue, f);
  }

 private:
  static float Lerp(float a, float b, float f) { return a + f * (b - a); }
  static CGeoVector3 Lerp(const CGeoVector3& a, const CGeoVector3& b, float f) {
    return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)};
  }

  // Ascending positions, in one block: copies of an effect copy every track.
  std::vector<std::pair<float, T>> m_keys;
};

using CFxTableInterpolateFloat = TCFxTableInterpolate<float>;
using CFxTableInterpolateVector3 = TCFxTableInterpolate<CGeoVector3>;

class CFxTrackFloat : public CFxTrack, public CFxTableInterpolateFloat {
 public:
  using CFxTableInterpolateFloat::GetKeyCount;

  explicit CFxTrackFloat(int32_t parameterId) : CFxTrack(parameterId, 0) {}
  CFxTrackFloat(const CFxTrackFloat& other) = default;
  ~CFxTrackFloat() override = default;

  float GetValue(const SFxContext& context) { return Interpolate(Advance(context)); }
};

class CFxTrackVector3 : public CFxTrack, public CFxTableInterpolateVector3 {
 public:
  using CFxTableInterpolateVector3::GetKeyCount;

  explicit CFxTrackVector3(int32_t parameterId) : CFxTrack(parameterId, 1) {}
  CFxTrackVector3(const CFxTrackVector3& other) = default;
  ~CFxTrackVector3() override = default;

  CGeoVector3 GetValue(const SFxContext& context) { return Interpolate(Advance(context)); }
};
