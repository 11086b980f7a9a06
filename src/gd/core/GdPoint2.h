#pragma once
// A 2-D map point in metres: an entity's (x, z) as (x, y).

struct SGdPoint2 {
  float x = 0.0f;
  float y = 0.0f;

  bool operator==(const SGdPoint2&) const = default;
};

// Whether a point stands for one: (0, 0), within the float epsilon, means none.
inline bool GdIsPointSet(const SGdPoint2& p) {
  return p.x >= 1.1920929e-7f || p.x <= -1.1920929e-7f || p.y >= 1.1920929e-7f || p.y <= -1.1920929e-7f;
}
