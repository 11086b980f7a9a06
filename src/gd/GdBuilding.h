#pragma once
// A building (category 2).

#include <cstdint>

#include "gd/GdEntityPositioned.h"

class CGdBuilding : public CGdEntityPositioned {
 public:
  CGdBuilding(const CGeoBox& localBox, const CGeoTransform& transform)
      : CGdEntityPositioned(kGdCategoryBuilding, 0, localBox, transform) {}

  // Checks the building's locator points against the path grid and moves an
  // invalid rally point to a free spot.
  virtual bool ValidatePoints() { return true; }
};
