#pragma once
// The path grid of a running game (0.7 m cells, sectors, clearance classes)
// as the simulation core uses it. The world creates it for the map size from
// its merged blocking grid and tells it which rectangles changed; make-way
// placement asks for sectors and clearances. Path finding supplies the grid
// through the factory; without one, the world runs without a path grid.

#include <cstdint>
#include <memory>

#include "base/GeoVector3.h"
#include "gd/core/GdServices.h"

class CGdBitGrid;

class CGdPathGrid {
 public:
  virtual ~CGdPathGrid() = default;
  // Processes the changes entities queued while the world was built.
  virtual void ProcessQueuedChanges(uint32_t flag) = 0;
  // Cells of the rectangle (world cells, inclusive) became blocking (1) or may
  // have become free (0).
  virtual void UpdateBlocking(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t blocked) = 0;
  // Of the path cell under a world point in metres.
  virtual uint32_t GetSector(const CGeoVector3& point) const = 0;
  virtual uint8_t GetClearance(const CGeoVector3& point) const = 0;
};

// Builds the grid for a map of x × y world cells over its merged blocking
// grid, which the grid reads and does not own.
using GdPathGridFactory = std::unique_ptr<CGdPathGrid> (*)(uint32_t x, uint32_t y, const CGdBitGrid& blockMerged);

inline GdPathGridFactory& GdPathGridFactorySlot() {
  static GdPathGridFactory factory = nullptr;
  return factory;
}
inline void GdSetPathGridFactory(GdPathGridFactory factory) { GdPathGridFactorySlot() = factory; }

// Releases the running game's grid.
inline void GdDestroyPathGrid() {
  SGdServices& services = GdGetServices();
  delete services.pathGrid;
  services.pathGrid = nullptr;
}

// Replaces the running game's grid with a new one for the map.
inline void GdCreatePathGrid(uint32_t x, uint32_t y, const CGdBitGrid& blockMerged) {
  GdDestroyPathGrid();
  if (GdPathGridFactory factory = GdPathGridFactorySlot()) {
    GdGetServices().pathGrid = factory(x, y, blockMerged).release();
  }
}
