#include "base/GeoQuaternion.h"

#include <algorithm>
#include <cmath>

namespace {
// Below this ratio |v|^2 / w^2 (and for |u|^2 in the exponential) the series
// are exact to float precision and avoid dividing by a vanishing length.
constexpr float kSeriesLimit = 0.0005460215f;
}  // namespace

CGeoQuaternion CGeoQuaternion::Multiply(const CGeoQuaternion& a, const CGeoQuaternion& b) {
  return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.z * b.y - a.y * b.z,
          a.w * b.y + a.y * b.w + a.x * b.z - a.z * b.x, a.w * b.z + a.z * b.w + a.y * b.x - a.x * b.y};
}

CGeoQuaternion CGeoQuaternion::Power(const CGeoQuaternion& q, float t) {
  const float v2 = q.x * q.x + q.y * q.y + q.z * q.z;
  const float w2 = q.w * q.w;
  // Logarithm: (s, v r).
  const float s = 0.5f * std::log(w2 + v2);
  float r;
  if (v2 > kSeriesLimit * w2) {
    const float vlen = std::sqrt(v2);
    r = std::atan2(vlen, q.w) / vlen;
  } else {
    r = (1.0f / q.w) * (1.0f - v2 / (3.0f * w2));
  }
  // Scaled by t, then the exponential e^s (cos |u|, u sin |u| / |u|).
  const float ts = t * s;
  const float ux = t * q.x * r;
  const float uy = t * q.y * r;
  const float uz = t * q.z * r;
  const float u2 = ux * ux + uy * uy + uz * uz;
  const float e = std::exp(ts);
  float c;
  float f;
  if (u2 > kSeriesLimit) {
    const float ulen = std::sqrt(u2);
    c = std::cos(ulen);
    f = std::sin(ulen) / ulen;
  } else {
    c = 1.0f - u2 / 2.0f;
    f = 1.0f - u2 / 6.0f;
  }
  return {e * c, e * ux * f, e * uy * f, e * uz * f};
}

CGeoQuaternion& QuaternionSlerp(CGeoQuaternion& out, const CGeoQuaternion& q0, const CGeoQuaternion& q1, float t) {
  const float d = q0.w * q1.w + q0.x * q1.x + q0.y * q1.y + q0.z * q1.z;
  const float s2 = std::clamp(1.0f - d * d, 0.0f, 1.0f);
  const float s = std::sqrt(s2);
  float k0;
  float k1;
  // (s > 0 keeps opposite inputs, outside the contract, finite.)
  if (d < 0.9998f && s > 0.0f) {
    const float a = std::asin(s) * t;
    k1 = std::sin(a) / s;
    k0 = std::cos(a) - k1 * d;
  } else {
    // Nearly equal: sin(t theta) / sin(theta) to its third-order term.
    k1 = t + (t - t * t * t) * s2 / 6.0f;
    k0 = 1.0f - k1 * d - t * t * s2 / 2.0f;
  }
  out = {k0 * q0.w + k1 * q1.w, k0 * q0.x + k1 * q1.x, k0 * q0.y + k1 * q1.y, k0 * q0.z + k1 * q1.z};
  return out;
}
