#pragma once
// World-space bounds of a draw node and its subtree, four kinds side by side:
// 0 the drawn extent, 1 a light's reach, 2 unused, 3 the reference extent.
// Each kind's sphere is always derived from its box.

#include <cstdint>

#include "base/GeoBox.h"
#include "base/GeoSphere.h"

enum EDrwBoundsKind : uint32_t {
  kDrwBoundsDrawn = 0,
  kDrwBoundsLight = 1,
  kDrwBoundsUnused = 2,
  kDrwBoundsReference = 3,
};

class CDrwBounds {
 public:
  static constexpr uint32_t kKindCount = 4;

  uint32_t valid[kKindCount] = {0, 0, 0, 0};
  CGeoBox box[kKindCount];
  CGeoSphere sphere[kKindCount] = {{0.0f, {}}, {0.0f, {}}, {0.0f, {}}, {0.0f, {}}};

  // Every kind invalid, boxes and spheres zero.
  void Clear() { *this = CDrwBounds(); }
  bool IsValid(uint32_t kind) const { return valid[kind] != 0; }
  // Valid, with the box and its derived sphere.
  void SetBox(uint32_t kind, const CGeoBox& b);
  // Per kind: union of two valid boxes, a copy of the other's when only it is
  // valid, otherwise unchanged.
  void Merge(const CDrwBounds& other);

  // Centre of the box, radius half its diagonal.
  static CGeoSphere SphereFromBox(const CGeoBox& b);
};
