#include "gd/world/GdPathGrid.h"

#include <cmath>

#include "gd/GdPlugins.h"
#include "gd/core/GdServices.h"

void GdDestroyPathGrid() {
  SGdServices& services = GdGetServices();
  delete services.pathGrid;
  services.pathGrid = nullptr;
}

void GdCreatePathGrid(uint32_t x, uint32_t y, const CGdBitGrid& blockMerged) {
  GdDestroyPathGrid();
  if (GdPathGridFactory factory = GdGetPlugins().createPathGrid) {
    GdGetServices().pathGrid = factory(x, y, blockMerged).release();
  }
}

bool GdPathIsWithinRange(const SGdPoint2& a, const SGdPoint2& b, float minimum, float maximum, float radiusA,
                         float radiusB, bool tight) {
  const double dx = static_cast<double>(b.x) - static_cast<double>(a.x);
  const double dy = static_cast<double>(b.y) - static_cast<double>(a.y);
  const float d = static_cast<float>(std::sqrt(dx * dx + dy * dy));
  // Bounds that are not numbers differ, and then nothing is in range.
  if (minimum != maximum) return minimum <= d && d <= maximum;
  const float reach = radiusA + radiusB;
  return d <= reach + (tight ? 0.8f : 1.0f);
}
