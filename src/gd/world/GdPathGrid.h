#pragma once
// The path grid of a running game (0.7 m cells, sectors, clearance classes)
// as the simulation core uses it. The world creates it for the map size from
// its merged blocking grid and tells it which rectangles changed; make-way
// placement and the free-spot search ask for sectors and clearances. Path
// finding implements it and plugs its factory into the plug-in record;
// without one, the world runs without a path grid.

#include <cstdint>

#include "base/GeoVector3.h"

class CGdBitGrid;

class IGdPathGrid {
 public:
  virtual ~IGdPathGrid() = default;
  // Processes the changes entities queued while the world was built.
  virtual void ProcessQueuedChanges(uint32_t flag) = 0;
  // Cells of the rectangle (world cells, inclusive) became blocking (1) or may
  // have become free (0).
  virtual void UpdateBlocking(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t blocked) = 0;
  // Of the path cell under a world point in metres.
  virtual uint32_t GetSector(const CGeoVector3& point) const = 0;
  virtual uint8_t GetClearance(const CGeoVector3& point) const = 0;
  // The length of the path an immediate search finds from one ground point
  // (x, z) to within the range {minimum, maximum} of the other; 100000 when
  // there is none.
  virtual float GetRangePathLength(float fromX, float fromZ, float toX, float toZ, float minimum,
                                   float maximum) = 0;
};

// Releases the running game's grid.
void GdDestroyPathGrid();
// Replaces the running game's grid with a new one for a map of x × y world
// cells over its merged blocking grid (none without a plugged-in factory).
void GdCreatePathGrid(uint32_t x, uint32_t y, const CGdBitGrid& blockMerged);
