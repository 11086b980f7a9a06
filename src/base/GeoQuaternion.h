#pragma once
// Rotation quaternion with components (w, x, y, z): w is the scalar part.
// The product keeps the order of the rotation pipelines that use it (the
// right operand's rotation is applied first in row-vector terms), and the
// power interpolates a rotation by a fraction of its angle.

class CGeoQuaternion {
 public:
  float w = 1.0f;
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr CGeoQuaternion() = default;
  constexpr CGeoQuaternion(float aw, float ax, float ay, float az) : w(aw), x(ax), y(ay), z(az) {}

  // w = a.w b.w - a.v . b.v; v = a.w b.v + b.w a.v + b.v x a.v.
  static CGeoQuaternion Multiply(const CGeoQuaternion& a, const CGeoQuaternion& b);
  // exp(t log q). The logarithm's factor atan2(|v|, w) / |v| and the
  // exponential's cos and sin / |u| switch to their series near zero, so that a
  // quaternion close to the identity stays finite.
  static CGeoQuaternion Power(const CGeoQuaternion& q, float t);

  bool operator==(const CGeoQuaternion&) const = default;
};

// Spherical interpolation from q0 (t = 0) to q1 (t = 1), written to `out`
// and returned. The inputs must lie on one hemisphere (q0 . q1 >= 0); nearly
// equal ones take a series of sin(t theta) / sin(theta). Not renormalised.
CGeoQuaternion& QuaternionSlerp(CGeoQuaternion& out, const CGeoQuaternion& q0, const CGeoQuaternion& q1, float t);
