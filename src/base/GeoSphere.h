#pragma once
// Sphere: the radius first, then the centre.

#include "base/GeoBox.h"
#include "base/GeoTypes.h"
#include "base/GeoVector3.h"

class CGeoSphere {
 public:
  float radius = 1.0f;
  CGeoVector3 center;

  CGeoSphere() = default;
  CGeoSphere(float r, const CGeoVector3& c) : radius(r), center(c) {}

  // Inside when the sphere's extent covers the box on every axis, outside when
  // the centre lies farther than the radius beyond a face, else intersect.
  EGeoClass ClassifyBox(const CGeoBox& box) const;
  // False when on some axis the centre is more than the radius outside.
  bool OverlapsBox(const CGeoBox& box) const {
    for (int i = 0; i < 3; ++i) {
      if (box.min[i] - center[i] > radius || center[i] - box.max[i] > radius) return false;
    }
    return true;
  }

  bool operator==(const CGeoSphere&) const = default;
};

// A vertical cylinder: centre x, base height, centre z, radius, height. It
// spans the heights base .. base + height.
class CGeoCylinder {
 public:
  float x = 0.0f;
  float base = 0.0f;
  float z = 0.0f;
  float radius = 0.0f;
  float height = 0.0f;

  CGeoCylinder() = default;
  CGeoCylinder(float cx, float baseY, float cz, float r, float h) : x(cx), base(baseY), z(cz), radius(r), height(h) {}

  float GetTop() const { return base + height; }
  // `b` against this cylinder.
  EGeoClass Classify(const CGeoCylinder& b) const;
  // Inline: the spatial index classifies every node it visits.
  EGeoClass ClassifyBox(const CGeoBox& box) const {
    if (!OverlapsBox(box)) return kGeoOutside;
    const float r2 = radius * radius;
    const float dx0 = box.min.x - x, dx1 = box.max.x - x, dz0 = box.min.z - z, dz1 = box.max.z - z;
    if (dx0 * dx0 + dz0 * dz0 > r2 || dx0 * dx0 + dz1 * dz1 > r2 || dx1 * dx1 + dz0 * dz0 > r2 ||
        dx1 * dx1 + dz1 * dz1 > r2) {
      return kGeoIntersect;
    }
    return base <= box.min.y && GetTop() >= box.max.y ? kGeoInside : kGeoIntersect;
  }
  // The square footprint test: lower bounds inclusive, upper ones exclusive.
  // Without branches: the spatial index runs it over whole nodes.
  bool OverlapsBox(const CGeoBox& box) const {
    return !(base > box.max.y) & !(GetTop() <= box.min.y) & !(x - radius > box.max.x) & !(x + radius <= box.min.x) &
           !(z - radius > box.max.z) & !(z + radius <= box.min.z);
  }

  bool operator==(const CGeoCylinder&) const = default;
};
