#include "gd/world/GdPathGrid.h"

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
