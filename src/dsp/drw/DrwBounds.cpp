/*
 * Keeps the box and sphere of each kind in step by deriving the sphere again whenever a box is set
 * or grown by a merge.
 */
#include "dsp/drw/DrwBounds.h"

#include <algorithm>
#include <cmath>

CGeoSphere CDrwBounds::SphereFromBox(const CGeoBox& b) {
  // A box of 2 by 4 by 4 has a diagonal of 6, so the radius is 3.
  const CGeoVector3 d = b.max - b.min;
  return {0.5f * std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), b.GetCenter()};
}

void CDrwBounds::SetBox(uint32_t kind, const CGeoBox& b) {
  valid[kind] = 1;
  box[kind] = b;
  sphere[kind] = SphereFromBox(b);
}

void CDrwBounds::Merge(const CDrwBounds& other) {
  for (uint32_t k = 0; k < kKindCount; ++k) {
    if (!other.valid[k]) continue;
    if (!valid[k]) {
      valid[k] = 1;
      box[k] = other.box[k];
      sphere[k] = other.sphere[k];
      continue;
    }
    CGeoBox& b = box[k];
    const CGeoBox& o = other.box[k];
    for (int i = 0; i < 3; ++i) {
      b.min[i] = std::min(b.min[i], o.min[i]);
      b.max[i] = std::max(b.max[i], o.max[i]);
    }
    sphere[k] = SphereFromBox(b);
  }
}
