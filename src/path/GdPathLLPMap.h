#pragma once
// The cell maps: the cells of the clearance grid as an 8-connected graph for
// the cell searches. The walking map admits a cell whose class is at least
// the mover's (every step between two admitted cells, diagonals between
// blocked cells too); the flying map admits every cell inside the grid.
// Directions 0 to 7: +x, +x-y, -y, -x-y, -x, -x+y, +y, +x+y; the arithmetic
// wraps in u32, so stepping left of column 0 lands past every grid.

#include <cstdint>

#include "path/GdPathCell.h"
#include "path/core/PathClearanceGrid.h"

// Cells hash as y + x * 65536 and order by x, then y.
struct SGdPathCellHash {
  static constexpr uint32_t kReservedBuckets = 128;
  static uint32_t Hash(const CGdGridVector2& c) { return c.y + c.x * 65536u; }
  static bool Less(const CGdGridVector2& a, const CGdGridVector2& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; }
};

inline CGdGridVector2 GdPathNeighbour(const CGdGridVector2& c, uint8_t direction, uint32_t s) {
  switch (direction) {
    case 0: return {c.x + s, c.y};
    case 1: return {c.x + s, c.y - s};
    case 2: return {c.x, c.y - s};
    case 3: return {c.x - s, c.y - s};
    case 4: return {c.x - s, c.y};
    case 5: return {c.x - s, c.y + s};
    case 6: return {c.x, c.y + s};
    case 7: return {c.x + s, c.y + s};
    default: return c;
  }
}

// What both cell maps share: the grid, the step between neighbours and the
// cell size in metres.
class CGdPathCellMap {
 public:
  using CNodeHash = SGdPathCellHash;

  CGdPathCellMap(const CPathClearanceGrid* grid, float cellSize) : cellSize(cellSize), grid(grid) {}

  CGdGridVector2 GetNeighbour(const CGdGridVector2& c, uint8_t direction) const {
    return GdPathNeighbour(c, direction, step);
  }
  bool IsInside(const CGdGridVector2& c) const { return c.x < grid->GetWidth() && c.y < grid->GetHeight(); }
  uint32_t GetWidth() const { return grid->GetWidth(); }
  uint32_t GetHeight() const { return grid->GetHeight(); }

  float cellSize;
  uint32_t step = 1;
  const CPathClearanceGrid* grid;
};

class CGdPathLLPMap : public CGdPathCellMap {
 public:
  using CGdPathCellMap::CGdPathCellMap;

  // The cell entered is inside and of the class or more; neither the cell
  // left nor the direction matters.
  bool CanStep(const CGdGridVector2& /*from*/, const CGdGridVector2& to, uint8_t clearanceClass,
               uint8_t /*direction*/) const {
    return IsInside(to) && clearanceClass != 0 && grid->GetCell(to.x, to.y) >= clearanceClass;
  }
  // Directions in order, each step admitted by the map and not blocked by
  // the goal's standing figures.
  template <class Goal, class Fn>
  void ForEachNeighbour(const Goal& goal, const CGdGridVector2& c, Fn&& fn) const {
    for (uint8_t d = 0; d < 8; ++d) {
      const CGdGridVector2 n = GetNeighbour(c, d);
      if (CanStep(c, n, goal.clearanceClass, d) && !goal.IsBlocked(n)) fn(n);
    }
  }
};

class CGdPathAviaticLLPMap : public CGdPathCellMap {
 public:
  using CGdPathCellMap::CGdPathCellMap;

  // Directions in order, inside the grid and outside the goal's zones.
  template <class Goal, class Fn>
  void ForEachNeighbour(const Goal& goal, const CGdGridVector2& c, Fn&& fn) const {
    for (uint8_t d = 0; d < 8; ++d) {
      const CGdGridVector2 n = GetNeighbour(c, d);
      if (goal.IsPassable(n, false)) fn(n);
    }
  }
};
