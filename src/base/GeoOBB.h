#pragma once
// Oriented box: three half axes (unit direction times the half extent) and a
// centre. Its radius on a direction L is |L.a0| + |L.a1| + |L.a2|.

#include <cmath>
#include <cstdint>

#include "base/GeoTypes.h"
#include "base/GeoVector3.h"

class CGeoBox;
class CGeoTransform;

// Result of a segment against an oriented box: entry and exit fractions along
// the segment as numerators over one denominator.
struct SGeoSegmentBoxHit {
  uint32_t hit = 0;
  float entry = 0.0f;
  float exit = 0.0f;
  float denominator = 0.0f;
};

class CGeoOBB {
 public:
  CGeoVector3 axis[3];
  CGeoVector3 center;

  // An axis-aligned box under a transform.
  static CGeoOBB FromBox(const CGeoBox& box, const CGeoTransform& t);
  // An axis-aligned box as it is.
  static CGeoOBB FromAxisBox(const CGeoBox& box);

  float Radius(const CGeoVector3& l) const {
    return std::fabs(l.Dot(axis[0])) + std::fabs(l.Dot(axis[1])) + std::fabs(l.Dot(axis[2]));
  }
  // Corner k: centre +/- a0 (bit 0), +/- a1 (bit 1), +/- a2 (bit 2).
  void GetCorners(CGeoVector3 (&out)[8]) const;
  // `b` against this box by the 15 separating axes: outside when one
  // separates, inside when `b` lies within on every axis, else intersect.
  EGeoClass Classify(const CGeoOBB& b) const;
  // The segment origin + s delta, s in [0, 1]. The fractions are reported even
  // when a later axis separates.
  SGeoSegmentBoxHit IntersectSegment(const CGeoVector3& origin, const CGeoVector3& delta) const;

  bool operator==(const CGeoOBB&) const = default;
};
