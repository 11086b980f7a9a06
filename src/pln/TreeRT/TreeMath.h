#pragma once
// Small shared arithmetic of the tree runtime: the approximate square root
// its distances use, conversions of stored floats to counts that never
// overflow, and 3-vectors.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

// The float's bits halved plus 0x1FC00000: a square root within a few percent.
inline float TreeFastSqrt(float value) {
  return std::bit_cast<float>((std::bit_cast<uint32_t>(value) >> 1) + 0x1FC00000u);
}

// trunc(value) as an int, saturating; NaN gives 0. Stored floats reach the
// integer conversions of the generator, and no value may overflow there.
inline int TreeTruncToInt(float value) {
  if (!(value == value)) return 0;
  if (value >= 2147483520.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int>(value);
}

inline int TreeTruncToInt(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int>(value);
}

struct STreeVec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  STreeVec3 operator+(const STreeVec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  STreeVec3 operator-(const STreeVec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  STreeVec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  float Dot(const STreeVec3& o) const { return x * o.x + y * o.y + z * o.z; }
  STreeVec3 Cross(const STreeVec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  // Each component divided by the length; a zero vector stays zero.
  STreeVec3 Normalized() const {
    const float l = Length();
    return l > 0.0f ? STreeVec3{x / l, y / l, z / l} : *this;
  }
  // The runtime's output frame: (-x, z, y) of the generation frame.
  STreeVec3 ToOutput() const { return {-x, z, y}; }
};

constexpr float kTreeDegToRad = 0.017453292f;

// p as a row vector times the 4 x 4 matrix m (translation in elements 12 ... 14).
inline void TreeTransformPoint(const float p[3], const float m[16], float out[3]) {
  const float x = p[0], y = p[1], z = p[2];
  out[0] = x * m[0] + y * m[4] + z * m[8] + m[12];
  out[1] = x * m[1] + y * m[5] + z * m[9] + m[13];
  out[2] = x * m[2] + y * m[6] + z * m[10] + m[14];
}

// Every point of a stream of (x, y, z) triples.
template <class Stream>
void TreeTransformPoints(Stream& stream, const float m[16]) {
  for (size_t i = 0; i + 2 < stream.size(); i += 3) TreeTransformPoint(&stream[i], m, &stream[i]);
}
