/*
 * Intersects a ray with planes, spheres, boxes and triangles. Hits come back as an undivided
 * numerator and denominator, so a caller must check for a zero denominator before dividing. Both
 * triangle methods go through TestTriangle, which offers candidates to an SBestHit that drops
 * parameters outside 0 to 1 and keeps the nearest. The plane, sphere and box tests set no upper
 * limit, so a caller with a segment has to compare the parameter with 1.
 */
#include "base/GeoRay.h"

#include <cmath>
#include <cstring>

#include "base/GeoBox.h"
#include "base/GeoPlane.h"
#include "base/GeoSphere.h"

SGeoHit CGeoRay::IntersectPlane(const CGeoPlane& plane) const {
  const float den = plane.normal.Dot(direction);
  const float num = -(plane.d + plane.normal.Dot(origin));
  if (std::fabs(den) < kGeoEpsilon) return {num < kGeoEpsilon ? 1u : 0u, 0.0f, 0.0f};
  // The parameter must be strictly positive. Both parts keep their signs, so den may be negative
  // in a hit.
  return {num / den > 0.0f ? 1u : 0u, num, den};
}

SGeoHit CGeoRay::IntersectSphere(const CGeoSphere& sphere) const {
  const CGeoVector3 dd = origin - sphere.center;
  const float dd2 = dd.LengthSquared();
  const float r2 = sphere.radius * sphere.radius;
  if (dd2 <= r2) return {1, 0.0f, 0.0f};
  // Nearer root of a t^2 + b t + (dd2 - r2) = 0. From x = -5 along (2, 0, 0) to a unit sphere at
  // the origin, a = 4, b = -20 and disc = 16, giving 16 / 8 = 2, x = -1.
  const float b = 2.0f * direction.Dot(dd);
  const float a = direction.LengthSquared();
  const float disc = b * b - 4.0f * a * (dd2 - r2);
  if (disc < 0.0f) return {0, 0.0f, 0.0f};
  return {1, -b - std::sqrt(disc), 2.0f * a};
}

SGeoHit CGeoRay::IntersectBox(const CGeoBox& box) const {
  const CGeoVector3& o = origin;
  bool inside = true;
  for (int i = 0; i < 3; ++i) inside = inside && o[i] >= box.min[i] && o[i] < box.max[i];
  if (!inside) {
    // A flat box: the origin on its minimum along two axes and within the third.
    for (int i = 0; i < 3 && !inside; ++i) {
      const int j = (i + 1) % 3;
      const int k = (i + 2) % 3;
      inside = o[j] == box.min[j] && o[k] == box.min[k] && o[i] >= box.min[i] && o[i] < box.max[i];
    }
  }
  if (inside) return {1, 0.0f, 1.0f};

  bool hit = false;
  float best = 0.0f;
  // Only a face that lies between the origin and the box, and that the ray moves towards, can be
  // the entry, so each axis tries one face at most. The crossing point must lie within the other
  // two ranges, upper bounds excluded.
  for (int i = 0; i < 3; ++i) {
    float t;
    if (o[i] < box.min[i] && direction[i] > 0.0f) {
      t = (box.min[i] - o[i]) / direction[i];
    } else if (o[i] > box.max[i] && direction[i] < 0.0f) {
      t = (box.max[i] - o[i]) / direction[i];
    } else {
      continue;
    }
    if (!(t > 0.0f)) continue;
    const int j = (i + 1) % 3;
    const int k = (i + 2) % 3;
    const float pj = o[j] + direction[j] * t;
    const float pk = o[k] + direction[k] * t;
    if (pj < box.min[j] || pj >= box.max[j] || pk < box.min[k] || pk >= box.max[k]) continue;
    if (!hit || t < best) best = t;
    hit = true;
  }
  return {hit ? 1u : 0u, hit ? best : 0.0f, 1.0f};
}

namespace {

// The nearest accepted candidate fraction, denominators kept positive.
struct SBestHit {
  float value = 1.0f;
  float den = 0.0f;

  void Offer(float value_, float den_) {
    if (den_ < 0.0f) {
      value_ = -value_;
      den_ = -den_;
    }
    // A zero denominator carries no parameter (a degenerate triangle or a
    // zero direction): never a hit.
    if (!(den_ > 0.0f) || !(value_ >= 0.0f) || !(value_ <= den_)) return;
    // Compares the fractions by cross multiplication, which positive denominators allow: 1/2 beats
    // 3/4 since 1 * 4 < 3 * 2. The starting 1/0 acts as infinitely far, and a tie keeps the
    // earlier candidate.
    if (value_ * den < value * den_) {
      value = value_;
      den = den_;
    }
  }
  SGeoHit Result() const { return {den > 0.0f ? 1u : 0u, value, den}; }
};

void TestTriangle(const CGeoRay& ray, float cone, const CGeoVector3& v0, const CGeoVector3& v1,
                  const CGeoVector3& v2, bool twoSided, SBestHit& best) {
  const CGeoVector3& o = ray.origin;
  const CGeoVector3& d = ray.direction;
  if (cone < 1.0f) {
    const CGeoVector3 rel[3] = {v0 - o, v1 - o, v2 - o};
    float p[3];
    float c[3];
    const float dd = d.LengthSquared();
    for (int i = 0; i < 3; ++i) {
      p[i] = rel[i].Dot(d);
      // Positive for a corner inside the cone or its mirror image behind the origin; the sign of p
      // tells the two apart.
      c[i] = p[i] * p[i] - cone * rel[i].LengthSquared() * dd;
    }
    if (p[0] < 0.0f && p[1] < 0.0f && p[2] < 0.0f) return;
    // A forward cone that holds all three corners holds the whole triangle; the farthest corner
    // sets the parameter.
    if (p[0] > 0.0f && p[1] > 0.0f && p[2] > 0.0f && c[0] > 0.0f && c[1] > 0.0f && c[2] > 0.0f) {
      best.Offer(std::fmax(std::fmax(p[0], p[1]), p[2]), dd);
      return;
    }
    const CGeoVector3 verts[3] = {v0, v1, v2};
    for (int a = 0; a < 3; ++a) {
      const int b = (a + 1) % 3;
      const CGeoVector3 e = verts[b] - verts[a];
      const float ed = e.Dot(d);
      const float q = ed * p[a] - cone * dd * rel[a].Dot(e);
      const float r = ed * ed - cone * dd * e.LengthSquared();
      // Along the edge the cone value is c[a] + 2qt + rt^2. With r < 0 it peaks at t = -q / r, and
      // the conditions ask that this peak lies on the edge and is not negative.
      if (r < 0.0f && q >= 0.0f && q <= -r && c[a] * r <= q * q) {
        best.Offer(std::fmax(p[a], p[b]), dd);
        return;
      }
    }
  }
  const CGeoVector3 e1 = v1 - v0;
  const CGeoVector3 e2 = v0 - v2;
  const CGeoVector3 pv = e2.Cross(d);
  const float det = e1.Dot(pv);
  // det is minus the dot product of d and the triangle's normal, so it is positive when the ray
  // runs against the normal.
  if (!twoSided && det <= 0.0f) return;
  // u and v stay scaled by |det|, which avoids a division. With det = 0 both become 0 and pass,
  // and Offer then drops the zero denominator.
  const float s = det > 0.0f ? 1.0f : (det < 0.0f ? -1.0f : 0.0f);
  const CGeoVector3 tv = o - v0;
  const float u = tv.Dot(pv) * s;
  if (!(u >= 0.0f)) return;
  const CGeoVector3 q = tv.Cross(e1);
  const float v = d.Dot(q) * s;
  if (!(v >= 0.0f) || !(u + v <= std::fabs(det))) return;
  best.Offer(-e2.Dot(q), det);
}

CGeoVector3 LoadVertex(const uint8_t* base, uint32_t stride, uint16_t index) {
  float f[3];
  // Copying bytes asks no float alignment of the buffer.
  std::memcpy(f, base + size_t(stride) * index, sizeof(f));
  return {f[0], f[1], f[2]};
}

}  // namespace

SGeoHit CGeoRay::IntersectTriangles(float cone, const void* vertices, uint32_t stride, const uint16_t* indices,
                                    uint32_t triangleCount, bool twoSided) const {
  if (stride == 0) stride = 12;
  const auto* base = static_cast<const uint8_t*>(vertices);
  // One record serves the whole list, so a later triangle must be strictly nearer to replace an
  // earlier one.
  SBestHit best;
  for (uint32_t i = 0; i < triangleCount; ++i) {
    const uint16_t* tri = indices + size_t(3) * i;
    TestTriangle(*this, cone, LoadVertex(base, stride, tri[0]), LoadVertex(base, stride, tri[1]),
                 LoadVertex(base, stride, tri[2]), twoSided, best);
  }
  return best.Result();
}

SGeoHit CGeoRay::IntersectTriangle(float cone, const CGeoVector3& v0, const CGeoVector3& v1, const CGeoVector3& v2,
                                   bool twoSided) const {
  SBestHit best;
  TestTriangle(*this, cone, v0, v1, v2, twoSided, best);
  return best.Result();
}
