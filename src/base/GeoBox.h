#pragma once
// Axis-aligned box (minimum, maximum corner) and the small tests built on it.

#include <cstdint>

#include "base/GeoPlane.h"
#include "base/GeoTypes.h"
#include "base/GeoVector3.h"

class CGeoOBB;
class CGeoTransform;

class CGeoBox {
 public:
  CGeoVector3 min;
  CGeoVector3 max;

  CGeoBox() = default;
  CGeoBox(const CGeoVector3& mn, const CGeoVector3& mx) : min(mn), max(mx) {}
  CGeoBox(float x0, float y0, float z0, float x1, float y1, float z1) : min(x0, y0, z0), max(x1, y1, z1) {}

  CGeoVector3 GetSize() const { return max - min; }
  CGeoVector3 GetCenter() const { return (min + max) * 0.5f; }

  // Corner k of the eight in the order (min x, min y, min z), (min x, max y,
  // min z), (max x, max y, min z), (max x, min y, min z), then the same four
  // at max z.
  CGeoVector3 GetCorner(uint32_t k) const;
  void GetCorners(CGeoVector3 (&out)[8]) const;
  // The corner a plane selector names: bit 2 max x, bit 1 max y, bit 0 max z.
  CGeoVector3 GetSelectedCorner(uint32_t selector) const {
    return {selector & 4 ? max.x : min.x, selector & 2 ? max.y : min.y, selector & 1 ? max.z : min.z};
  }

  // True unless separated on some axis; boxes that only touch overlap.
  bool Overlaps(const CGeoBox& b) const {
    return !(b.min.x > max.x || min.x > b.max.x || b.min.y > max.y || min.y > b.max.y || b.min.z > max.z ||
             min.z > b.max.z);
  }
  // `b` against this box: outside when beyond it on some axis, inside only
  // when strictly within it on every axis.
  EGeoClass Classify(const CGeoBox& b) const;
  // True when the point is strictly above the minimum on all three axes.
  bool IsAboveMin(const CGeoVector3& p) const { return p.x > min.x && p.y > min.y && p.z > min.z; }

  // Side of the selected corner.
  EGeoSide PlaneCornerSide(uint32_t selector, const CGeoPlane& plane) const {
    return plane.Side(GetSelectedCorner(selector));
  }
  // Outside when the selected corner is behind, inside when the opposite
  // corner is in front, else intersect.
  EGeoClass ClassifyPlane(const CGeoPlane& plane, uint32_t selector) const;
  // Outside at the first plane that says so; else intersect if any plane did.
  EGeoClass ClassifyPlanes(const SGeoPlaneSet& set) const;
  // This box as an oriented box against an oriented volume.
  EGeoClass ClassifyVolume(const CGeoOBB& volume) const;

  bool operator==(const CGeoBox&) const = default;
};

// Grows the box to hold the point (strict comparisons).
void BoundingBoxAddPoint(CGeoBox& box, const CGeoVector3& p);
// The axis-aligned box around the eight transformed corners.
CGeoBox BoundingBoxTransform(const CGeoBox& box, const CGeoTransform& t);
