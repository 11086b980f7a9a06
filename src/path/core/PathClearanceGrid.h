#pragma once
// One clearance byte per path cell, row after row: 0 blocked, 1 walkable
// next to a blocked cell, 3 walkable. A mover of class k uses cells of value
// k or more. Operations take float cell points (truncated); cells outside
// the grid are skipped, and read as blocked.

#include <cstdint>
#include <vector>

#include "path/core/PathTypes.h"

class CPathClearanceGrid {
 public:
  static constexpr uint8_t kBlocked = 0;
  static constexpr uint8_t kBorder = 1;
  static constexpr uint8_t kFree = 3;

  // Every cell free.
  CPathClearanceGrid(uint32_t width, uint32_t height);

  uint32_t GetWidth() const { return m_width; }
  uint32_t GetHeight() const { return m_height; }

  // 0 if blocked, else 3.
  void SetCell(const SPathPoint& p, bool blocked);
  void SetCellXY(int64_t x, int64_t y, uint8_t value) {
    if (IsInside(x, y)) m_cells[Index(x, y)] = value;
  }
  // from.x <= x < to.x, from.y <= y < to.y: every cell becomes 3.
  void FillRect(const SPathPoint& from, const SPathPoint& to);
  // Same range: every non-zero cell becomes 3.
  void ResetRect(const SPathPoint& from, const SPathPoint& to);
  // from.x <= x <= to.x, from.y <= y <= to.y (both ends included): every
  // cell of value 3 with a blocked neighbour among its 8 (inside the grid)
  // becomes 1.
  void MarkBorder(const SPathPoint& from, const SPathPoint& to);
  // 0 outside the grid.
  uint8_t GetCell(int64_t x, int64_t y) const { return IsInside(x, y) ? m_cells[Index(x, y)] : kBlocked; }

  bool IsInside(int64_t x, int64_t y) const {
    return x >= 0 && y >= 0 && x < static_cast<int64_t>(m_width) && y < static_cast<int64_t>(m_height);
  }

 private:
  size_t Index(int64_t x, int64_t y) const { return static_cast<size_t>(y) * m_width + static_cast<size_t>(x); }
  // The cell range [x0, x1) x [y0, y1) of two float points, clipped to the grid.
  struct SRange {
    int64_t x0, y0, x1, y1;
  };
  SRange Clip(float fx0, float fy0, float fx1, float fy1) const;

  std::vector<uint8_t> m_cells;
  uint32_t m_height;
  uint32_t m_width;
};
