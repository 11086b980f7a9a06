/*
 * Edits the clearance bytes that decide where movers may go. The rectangle edits turn their float
 * points into a clipped cell range through Clip and walk it row by row, so callers may pass points
 * off the grid. Border marks are not updated on their own: after blocked cells change, ResetRect
 * has to wipe the old marks before MarkBorder sets new ones.
 */
#include "path/core/PathClearanceGrid.h"

#include <algorithm>

CPathClearanceGrid::CPathClearanceGrid(uint32_t width, uint32_t height)
    : m_cells(static_cast<size_t>(width) * height, kFree), m_height(height), m_width(width) {}

CPathClearanceGrid::SRange CPathClearanceGrid::Clip(float fx0, float fy0, float fx1, float fy1) const {
  // Truncation toward zero, kept within a little more than the grid so that
  // huge or non-finite bounds cannot overflow.
  const int64_t w = m_width;
  const int64_t h = m_height;
  // Bounds 1.5 and 4.9 give 1 and 4, which is cells 1 to 3; reversed bounds give an empty range.
  SRange r{PathTruncClamp(fx0, -1, w + 1), PathTruncClamp(fy0, -1, h + 1), PathTruncClamp(fx1, -1, w + 1),
           PathTruncClamp(fy1, -1, h + 1)};
  if (r.x0 < 0) r.x0 = 0;
  if (r.y0 < 0) r.y0 = 0;
  if (r.x1 > w) r.x1 = w;
  if (r.y1 > h) r.y1 = h;
  return r;
}

void CPathClearanceGrid::SetCell(const SPathPoint& p, bool blocked) {
  const int32_t x = PathCellIndex(p.x, m_width);
  const int32_t y = PathCellIndex(p.y, m_height);
  if (x >= 0 && y >= 0) m_cells[Index(x, y)] = blocked ? kBlocked : kFree;
}

void CPathClearanceGrid::FillRect(const SPathPoint& from, const SPathPoint& to) {
  const SRange r = Clip(from.x, from.y, to.x, to.y);
  for (int64_t y = r.y0; y < r.y1; ++y) {
    for (int64_t x = r.x0; x < r.x1; ++x) m_cells[Index(x, y)] = kFree;
  }
}

void CPathClearanceGrid::ResetRect(const SPathPoint& from, const SPathPoint& to) {
  const SRange r = Clip(from.x, from.y, to.x, to.y);
  for (int64_t y = r.y0; y < r.y1; ++y) {
    for (int64_t x = r.x0; x < r.x1; ++x) {
      uint8_t& c = m_cells[Index(x, y)];
      if (c != kBlocked) c = kFree;
    }
  }
}

void CPathClearanceGrid::MarkBorder(const SPathPoint& from, const SPathPoint& to) {
  SRange r = Clip(from.x, from.y, to.x, to.y);
  // Both ends included: the truncated upper bound is a cell of the range.
  r.x1 = std::min<int64_t>(PathTruncClamp(to.x, -1, m_width) + 1, m_width);
  // A to.y of 4.9 gives 4 + 1 = 5, so row 4 is still visited.
  r.y1 = std::min<int64_t>(PathTruncClamp(to.y, -1, m_height) + 1, m_height);
  for (int64_t y = r.y0; y < r.y1; ++y) {
    for (int64_t x = r.x0; x < r.x1; ++x) {
      uint8_t& c = m_cells[Index(x, y)];
      // Only blocked neighbours count below, so marks made earlier in this walk cannot spread to
      // further cells.
      if (c != kFree) continue;
      bool nearBlocked = false;
      for (int64_t dy = -1; dy <= 1 && !nearBlocked; ++dy) {
        for (int64_t dx = -1; dx <= 1; ++dx) {
          if ((dx != 0 || dy != 0) && IsInside(x + dx, y + dy) && m_cells[Index(x + dx, y + dy)] == kBlocked) {
            nearBlocked = true;
            break;
          }
        }
      }
      if (nearBlocked) c = kBorder;
    }
  }
}
