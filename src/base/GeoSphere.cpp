/*
 * Classifies a box against a sphere and one upright cylinder against another, rejecting separated
 * shapes first and not counting mere touching as outside.
 */
#include "base/GeoSphere.h"

#include <cmath>

EGeoClass CGeoSphere::ClassifyBox(const CGeoBox& box) const {
  // Counts the axes on which the sphere reaches past both faces; distances to the corners are not
  // measured.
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
  // Either cylinder within the other counts as inside. With radii 1 and 3 and axes 1 apart, 1 + 1
  // < 3 passes.
  if (base >= b.base && GetTop() < b.GetTop() && radius + d < b.radius) return kGeoInside;
  if (base <= b.base && GetTop() > b.GetTop() && radius > b.radius + d) return kGeoInside;
  return kGeoIntersect;
}


