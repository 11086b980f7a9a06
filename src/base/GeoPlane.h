#pragma once
// A plane n.p + d = 0; n.p + d > 0 is the front. The normal need not be unit
// length (only SetFromPoints normalises).

#include <cstdint>

#include "base/GeoTypes.h"
#include "base/GeoVector3.h"

// Side of a point: kGeoSideOn exactly on the plane.
enum EGeoSide : uint32_t { kGeoSideOn = 0, kGeoSideFront = 1, kGeoSideBehind = 2 };

class CGeoPlane {
 public:
  CGeoVector3 normal;
  float d = 0.0f;

  CGeoPlane() = default;
  CGeoPlane(const CGeoVector3& n, float distance) : normal(n), d(distance) {}
  CGeoPlane(const CGeoVector3& n, const CGeoVector3& point) { SetFromNormalAndPoint(n, point); }

  void Clear() { *this = CGeoPlane(); }
  void SetFromNormalAndPoint(const CGeoVector3& n, const CGeoVector3& point) {
    normal = n;
    d = -n.Dot(point);
  }
  // Through three points, normal (p2 - p1) x (p3 - p1) of unit length. Each
  // vector is normalised only when longer than the tolerance.
  void SetFromPoints(const CGeoVector3& p1, const CGeoVector3& p2, const CGeoVector3& p3) {
    normal = NormaliseIfLong(NormaliseIfLong(p2 - p1).Cross(NormaliseIfLong(p3 - p1)));
    d = -normal.Dot(p1);
  }

  float Distance(const CGeoVector3& p) const { return normal.Dot(p) + d; }
  EGeoSide Side(const CGeoVector3& p) const {
    const float v = Distance(p);
    return v > 0.0f ? kGeoSideFront : (v < 0.0f ? kGeoSideBehind : kGeoSideOn);
  }
  // The box corner farthest along the normal: bit 2 max x, bit 1 max y,
  // bit 0 max z (a NaN component counts as negative).
  uint32_t GetOctant() const {
    return (normal.x >= 0.0f ? 4u : 0u) | (normal.y >= 0.0f ? 2u : 0u) | (normal.z >= 0.0f ? 1u : 0u);
  }

  bool operator==(const CGeoPlane&) const = default;

 private:
  static CGeoVector3 NormaliseIfLong(const CGeoVector3& v) {
    const float len = v.Length();
    return len > kGeoEpsilon ? v * (1.0f / len) : v;
  }
};

// Six planes (a frustum or any convex volume, inside = front) with the
// corner selector of each plane, as used by the box classifications.
struct SGeoPlaneSet {
  CGeoPlane planes[6];
  uint32_t selectors[6] = {};

  void UpdateSelectors() {
    for (int i = 0; i < 6; ++i) selectors[i] = planes[i].GetOctant();
  }
};

// The point common to three planes; parallel planes give non-finite coordinates.
inline CGeoVector3 IntersectPlanes(const CGeoPlane& p1, const CGeoPlane& p2, const CGeoPlane& p3) {
  const CGeoVector3 &a = p1.normal, &b = p2.normal, &c = p3.normal;
  const CGeoVector3 bc = b.Cross(c);
  const float inverse = 1.0f / a.Dot(bc);
  return (bc * -p1.d - c.Cross(a) * p2.d - a.Cross(b) * p3.d) * inverse;
}
