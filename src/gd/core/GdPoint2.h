#pragma once
// A 2-D map point in metres: an entity's (x, z) as (x, y).

struct SGdPoint2 {
  float x = 0.0f;
  float y = 0.0f;

  bool operator==(const SGdPoint2&) const = default;
};
