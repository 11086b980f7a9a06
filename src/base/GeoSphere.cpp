#include "base/GeoSphere.h"

#include <cmath>

EGeoClass CGeoSphere::ClassifyBox(const CGeoBox& box) const {
  int covered = 0;
  for (int i = 0; i < 3; ++i) {
    const float c = center[i];
    const float lo = box.min[i];
    const float hi = box.max[i];
    if (c < lo) {
      if (lo - c > radius) return kGeoOutside;
      if (radius > hi - c) ++covered;
    } else if (c > hi) {
      if (c - hi > radius) return kGeoOutside;
      if (radius > c - lo) ++covered;
    } else if (c > lo && c < hi) {
      if (radius > c - lo && radius > hi - c) ++covered;
    }
  }
  return covered == 3 ? kGeoInside : kGeoIntersect;
}

EGeoClass CGeoCylinder::Classify(const CGeoCylinder& b) const {
  if (GetTop() < b.base || b.GetTop() < base) return kGeoOutside;
  const float dx = b.x - x;
  const float dz = b.z - z;
  const float d2 = dx * dx + dz * dz;
  const float rsum = radius + b.radius;
  if (d2 > rsum * rsum) return kGeoOutside;
  const float d = std::sqrt(d2);
  if (base >= b.base && GetTop() < b.GetTop() && radius + d < b.radius) return kGeoInside;
  if (base <= b.base && GetTop() > b.GetTop() && radius > b.radius + d) return kGeoInside;
  return kGeoIntersect;
}

EGeoClass CGeoCylinder::ClassifyBox(const CGeoBox& box) const {
  if (!OverlapsBox(box)) return kGeoOutside;
  const int v = (base <= box.min.y ? 1 : 0) + (GetTop() >= box.max.y ? 1 : 0);
  const float r2 = radius * radius;
  const float xs[2] = {box.min.x, box.max.x};
  const float zs[2] = {box.min.z, box.max.z};
  for (float cx : xs) {
    for (float cz : zs) {
      const float dx = cx - x;
      const float dz = cz - z;
      if (dx * dx + dz * dz > r2) return kGeoIntersect;
    }
  }
  return v == 2 ? kGeoInside : kGeoIntersect;
}
