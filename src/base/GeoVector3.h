#pragma once
// Three floats x, y, z (y up): points and directions of the shared geometry.
// Every operation is written out in a fixed order so that results are the
// same on every machine (no contraction, no reassociation).

#include <cmath>

class CGeoVector3 {
 public:
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr CGeoVector3() = default;
  constexpr CGeoVector3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

  constexpr CGeoVector3 operator+(const CGeoVector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr CGeoVector3 operator-(const CGeoVector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr CGeoVector3 operator-() const { return {-x, -y, -z}; }
  constexpr CGeoVector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr CGeoVector3& operator+=(const CGeoVector3& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  constexpr CGeoVector3& operator-=(const CGeoVector3& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  constexpr CGeoVector3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  constexpr bool operator==(const CGeoVector3&) const = default;

  constexpr float Dot(const CGeoVector3& o) const { return x * o.x + y * o.y + z * o.z; }
  constexpr CGeoVector3 Cross(const CGeoVector3& o) const {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
  constexpr float LengthSquared() const { return Dot(*this); }
  float Length() const { return std::sqrt(LengthSquared()); }
};

inline constexpr CGeoVector3 operator*(float s, const CGeoVector3& v) { return v * s; }

// v times 1 / |v|; the zero vector gives non-finite values (callers avoid it).
inline CGeoVector3 VectorNormalize(const CGeoVector3& v) { return v * (1.0f / v.Length()); }
