/*
 * Builds oriented boxes from axis-aligned ones and tests them by projection onto candidate
 * separating axes. The half axes carry their extents, so Radius gives half a box's projection
 * without separate sizes. Test axes are not normalised: centre distance and radii grow by the same
 * factor, so the comparisons still hold.
 */
#include "base/GeoOBB.h"

#include "base/GeoBox.h"
#include "base/GeoTransform.h"

namespace {
constexpr int kNext[3] = {1, 2, 0};
constexpr int kPrev[3] = {2, 0, 1};
}  // namespace

CGeoOBB CGeoOBB::FromBox(const CGeoBox& box, const CGeoTransform& t) {
  CGeoOBB r;
  const CGeoVector3 half = (box.max - box.min) * 0.5f;
  // A scale in the rotation rows passes into the half axes: half extent 2 on a row of length 1.5
  // gives length 3.
  for (int i = 0; i < 3; ++i) r.axis[i] = t.rotation.Row(i) * half[i];
  r.center = t.TransformPoint(box.GetCenter());
  return r;
}

CGeoOBB CGeoOBB::FromAxisBox(const CGeoBox& box) {
  const CGeoVector3 half = box.GetSize() * 0.5f;
  CGeoOBB r;
  r.axis[0] = {half.x, 0.0f, 0.0f};
  r.axis[1] = {0.0f, half.y, 0.0f};
  r.axis[2] = {0.0f, 0.0f, half.z};
  r.center = box.GetCenter();
  return r;
}

void CGeoOBB::GetCorners(CGeoVector3 (&out)[8]) const {
  for (int k = 0; k < 8; ++k) {
    out[k] = center + (k & 1 ? axis[0] : -axis[0]) + (k & 2 ? axis[1] : -axis[1]) + (k & 4 ? axis[2] : -axis[2]);
  }
}

EGeoClass CGeoOBB::Classify(const CGeoOBB& b) const {
  const CGeoOBB& a = *this;
  const CGeoVector3 d = b.center - a.center;
  bool crossing = false;
  // False when the axis separates the boxes.
  auto test = [&](const CGeoVector3& l, float ra, float rb) {
    const float u = std::fabs(d.Dot(l));
    if (u > ra + rb) return false;
    // With radii 2 and 1, a centre distance of 0.5 keeps b within, 1.5 crosses and 3.5 separates.
    if (ra < u + rb) crossing = true;
    return true;
  };
  auto own = [](const CGeoOBB& box, int i) {
    const CGeoVector3& l = box.axis[i];
    return std::fabs(l.Dot(l)) + std::fabs(l.Dot(box.axis[kNext[i]])) + std::fabs(l.Dot(box.axis[kPrev[i]]));
  };
  for (int i = 0; i < 3; ++i) {
    if (!test(a.axis[i], own(a, i), b.Radius(a.axis[i]))) return kGeoOutside;
  }
  for (int j = 0; j < 3; ++j) {
    if (!test(b.axis[j], a.Radius(b.axis[j]), own(b, j))) return kGeoOutside;
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // l is perpendicular to both edges, so their own terms are left out. Parallel edges give a
      // zero l, for which neither comparison holds, so the axis decides nothing.
      const CGeoVector3 l = a.axis[i].Cross(b.axis[j]);
      const float ra = std::fabs(l.Dot(a.axis[kNext[i]])) + std::fabs(l.Dot(a.axis[kPrev[i]]));
      const float rb = std::fabs(l.Dot(b.axis[kNext[j]])) + std::fabs(l.Dot(b.axis[kPrev[j]]));
      if (!test(l, ra, rb)) return kGeoOutside;
    }
  }
  return crossing ? kGeoIntersect : kGeoInside;
}

SGeoSegmentBoxHit CGeoOBB::IntersectSegment(const CGeoVector3& origin, const CGeoVector3& delta) const {
  SGeoSegmentBoxHit r;
  const CGeoVector3 h = delta * 0.5f;
  const CGeoVector3 m = origin + h;
  const CGeoVector3 d = center - m;
  const float c = h.Dot(d);
  const float dd = h.Dot(h);
  const float e = Radius(h);
  if (std::fabs(c) > dd + e) return r;
  // Span of the box's projection on the segment, not clamped to [0, 1]. From x = -4 to 4 through a
  // box of half extent 1 at the origin, dd = 16 and e = 4, so entry is 6 / 16, x = -1. A zero
  // delta leaves the denominator 0.
  r.entry = (c + dd - e) * 0.5f;
  r.exit = (c + dd + e) * 0.5f;
  r.denominator = dd;
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(d.Dot(axis[k])) > std::fabs(h.Dot(axis[k])) + std::fabs(axis[k].Dot(axis[k]))) return r;
  }
  for (int k = 0; k < 3; ++k) {
    const CGeoVector3 l = h.Cross(axis[k]);
    if (std::fabs(d.Dot(l)) > Radius(l)) return r;
  }
  r.hit = 1;
  return r;
}
