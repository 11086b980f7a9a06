/*
 * Classifies boxes against boxes, planes and oriented volumes, and builds boxes around points.
 * Corners are named by a three-bit selector, and plane tests look at two opposite corners only, so
 * each selector must name the corner lying farthest to its plane's front.
 */
#include "base/GeoBox.h"

#include "base/GeoOBB.h"
#include "base/GeoTransform.h"

namespace {
// Corner order as selector bits (x = bit 2, y = bit 1, z = bit 0).
constexpr uint32_t kCornerSelector[8] = {0, 2, 6, 4, 1, 3, 7, 5};
}  // namespace

// Corner 2 maps to selector 6: max x, max y, min z. The mask wraps k, so 8 is corner 0 again.
CGeoVector3 CGeoBox::GetCorner(uint32_t k) const { return GetSelectedCorner(kCornerSelector[k & 7]); }

void CGeoBox::GetCorners(CGeoVector3 (&out)[8]) const {
  for (uint32_t k = 0; k < 8; ++k) out[k] = GetCorner(k);
}

EGeoClass CGeoBox::Classify(const CGeoBox& b) const {
  if (b.min.x > max.x || b.max.x < min.x || b.min.y > max.y || b.max.y < min.y || b.min.z > max.z ||
      b.max.z < min.z) {
    return kGeoOutside;
  }
  if (b.min.x > min.x && b.max.x < max.x && b.min.y > min.y && b.max.y < max.y && b.min.z > min.z &&
      b.max.z < max.z) {
    return kGeoInside;
  }
  return kGeoIntersect;
}

EGeoClass CGeoBox::ClassifyPlane(const CGeoPlane& plane, uint32_t selector) const {
  if (PlaneCornerSide(selector, plane) == kGeoSideBehind) return kGeoOutside;
  // Flipping all three bits gives the diagonally opposite corner: 6 becomes 1.
  if (PlaneCornerSide(selector ^ 7u, plane) == kGeoSideFront) return kGeoInside;
  return kGeoIntersect;
}

EGeoClass CGeoBox::ClassifyPlanes(const SGeoPlaneSet& set) const {
  EGeoClass result = kGeoInside;
  for (int i = 0; i < 6; ++i) {
    const EGeoClass c = ClassifyPlane(set.planes[i], set.selectors[i]);
    if (c == kGeoOutside) return kGeoOutside;
    // No early return here, since a later plane may still put the box outside.
    if (c == kGeoIntersect) result = kGeoIntersect;
  }
  return result;
}

EGeoClass CGeoBox::ClassifyVolume(const CGeoOBB& volume) const {
  return volume.Classify(CGeoOBB::FromAxisBox(*this));
}

void BoundingBoxAddPoint(CGeoBox& box, const CGeoVector3& p) {
  for (int i = 0; i < 3; ++i) {
    if (p[i] < box.min[i]) box.min[i] = p[i];
    if (p[i] > box.max[i]) box.max[i] = p[i];
  }
}

CGeoBox BoundingBoxTransform(const CGeoBox& box, const CGeoTransform& t) {
  const CGeoVector3 first = t.TransformPoint(box.GetCorner(0));
  // Starting from a real corner keeps the origin out of the result.
  CGeoBox r(first, first);
  for (uint32_t k = 1; k < 8; ++k) BoundingBoxAddPoint(r, t.TransformPoint(box.GetCorner(k)));
  return r;
}
