#pragma once
// What an order or spell aims at: an entity reference and a ground point
// (x, z in metres, stored as x, y).

#include "gd/entity/GdEntityRef.h"

class CGdTarget {
 public:
  SGdEntityRef ref;
  float x = 0.0f;
  float y = 0.0f;

  bool operator==(const CGdTarget&) const = default;
};
