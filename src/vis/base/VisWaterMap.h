#pragma once
// The visual world's map of water cells: one bit per block of 4 x 4 world
// cells (1.4 m each). Look-ups outside the map are no water.

#include <cstdint>

#include "gd/world/GdBitGrid.h"
#include "gd/world/GdWorldWaterMap.h"

// The water body covering a world cell of the game's water map: null for
// id 0 (even with a body entered under it), for an id without a body and
// outside the map.
inline CGdWater* VisGetWaterAt(const CGdWorldWaterMap& map, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= map.GetWidth() || y >= map.GetHeight()) return nullptr;
  const uint16_t id = map.GetId(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  return id ? map.GetWater(id) : nullptr;
}

// Nothing in the game makes one: no game file, visual or view gives its
// blocks or a surface height for them (the lake visuals flood a grid of
// their own while they are built and keep none), so the figures' splashes
// ask the game's water grid alone.
class CVisWaterMap {
 public:
  static constexpr uint32_t kCellsPerBit = 4;

  CVisWaterMap() = default;
  // A map of `width` x `height` bits (blocks of 4 x 4 cells), all dry.
  CVisWaterMap(uint32_t width, uint32_t height) : m_grid(width, height) {}

  // Whether the world cell (x, y) lies in a water block.
  bool IsWaterCell(uint32_t x, uint32_t y) const {
    const uint32_t bx = x / kCellsPerBit;
    const uint32_t by = y / kCellsPerBit;
    return bx < m_grid.GetWidth() && by < m_grid.GetHeight() && m_grid.Get(bx, by);
  }
  // Marks the block of 4 x 4 cells (bx, by); outside the map nothing.
  void SetWaterBlock(uint32_t bx, uint32_t by, bool water) {
    if (bx < m_grid.GetWidth() && by < m_grid.GetHeight()) m_grid.Set(bx, by, water);
  }
  const CGdBitGrid& GetGrid() const { return m_grid; }

 private:
  CGdBitGrid m_grid;
};
