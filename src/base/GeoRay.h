#pragma once
// A ray or segment: origin and unnormalised direction; point = origin + t d.
// The direction's length is the unit of t, so a segment is t in [0, 1].

#include <cstdint>

#include "base/GeoTypes.h"
#include "base/GeoVector3.h"

class CGeoBox;
class CGeoPlane;
class CGeoSphere;

class CGeoRay {
 public:
  CGeoVector3 origin;
  CGeoVector3 direction{1.0f, 0.0f, 0.0f};

  CGeoRay() = default;
  CGeoRay(const CGeoVector3& o, const CGeoVector3& d) : origin(o), direction(d) {}

  CGeoVector3 PointAt(float t) const { return origin + direction * t; }

  // Parallel rays: hit with 0/0 when the origin is on or in front.
  SGeoHit IntersectPlane(const CGeoPlane& plane) const;
  // From inside: hit with 0/0. Otherwise the nearer root, negative when the
  // sphere lies behind.
  SGeoHit IntersectSphere(const CGeoSphere& sphere) const;
  // Entry t (denominator 1); 0 with the origin inside.
  SGeoHit IntersectBox(const CGeoBox& box) const;
  // Nearest hit with 0 <= t <= 1 over a triangle list. `cone` below 1 widens
  // the ray to a cone of half-angle acos(sqrt(cone)); 1 or more is an exact
  // ray. `stride` is the byte distance of the vertices (0 means 12); vertex
  // positions are their first three floats. One-sided tests only hit a
  // triangle from the side its normal (v1 - v0) x (v2 - v0) points to.
  // Without a hit: numerator 1, denominator 0.
  SGeoHit IntersectTriangles(float cone, const void* vertices, uint32_t stride, const uint16_t* indices,
                             uint32_t triangleCount, bool twoSided) const;
  // The same over three given corners; no triangle list needed.
  SGeoHit IntersectTriangle(float cone, const CGeoVector3& v0, const CGeoVector3& v1, const CGeoVector3& v2,
                            bool twoSided) const;
};
