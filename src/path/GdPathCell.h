#pragma once
// Path cells of the game: square cells of 0.7 m; cell i is centred on
// 0.7 i metres. A map point (x, z) in metres becomes a cell point by
// x * 1.4285715 + 0.5 in single precision; its cell is the cell point
// truncated toward zero. Points that are not numbers or lie far beyond any
// grid get a cell outside every grid.

#include <cmath>
#include <cstdint>

#include "gd/core/GdPoint2.h"
#include "path/core/PathTypes.h"

inline constexpr float kGdPathCellsPerMetre = 1.4285715f;
inline constexpr float kGdPathCellSize = 0.7f;
// The cell of a point that is not a number or lies far beyond any grid: it
// and its neighbours lie outside every grid.
inline constexpr uint32_t kGdPathNoCell = 0x7FFFFFFFu;

// One cell of the path grid: column x, row y.
struct CGdGridVector2 {
  uint32_t x = 0;
  uint32_t y = 0;
  bool operator==(const CGdGridVector2&) const = default;
};

inline SPathPoint GdPathCellPoint(float x, float z) {
  return {x * kGdPathCellsPerMetre + 0.5f, z * kGdPathCellsPerMetre + 0.5f};
}
inline SPathPoint GdPathCellPoint(const SGdPoint2& p) { return GdPathCellPoint(p.x, p.y); }

// Truncation toward zero as u32 arithmetic wraps it (negative values lie past
// every grid); not-a-number and values beyond 2^24 give kGdPathNoCell.
inline uint32_t GdPathWrapCell(double v) {
  if (!(std::fabs(v) < 16777216.0)) return kGdPathNoCell;
  return static_cast<uint32_t>(static_cast<int64_t>(v));
}
inline CGdGridVector2 GdPathCellOf(const SPathPoint& p) { return {GdPathWrapCell(p.x), GdPathWrapCell(p.y)}; }
inline uint32_t GdPathFloorCell(float v) { return GdPathWrapCell(std::floor(static_cast<double>(v))); }

// Euclidean distance in cells, each coordinate converted to float first.
inline float GdPathCellDistance(const CGdGridVector2& a, float bx, float by) {
  const float dx = static_cast<float>(a.x) - bx;
  const float dy = static_cast<float>(a.y) - by;
  return std::sqrt(dx * dx + dy * dy);
}
inline float GdPathCellDistance(const CGdGridVector2& a, const CGdGridVector2& b) {
  return GdPathCellDistance(a, static_cast<float>(b.x), static_cast<float>(b.y));
}
// The world position of a cell, in metres.
inline SGdPoint2 GdPathCellPosition(const CGdGridVector2& c) {
  return {kGdPathCellSize * static_cast<float>(c.x), kGdPathCellSize * static_cast<float>(c.y)};
}
inline float GdPathDistance(const SGdPoint2& a, const SGdPoint2& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// The target cell of a cell search: of the four cells around the point's
// cell point, the first that `admit` accepts, a later one only when strictly
// nearer; its world position goes to `position`. (0, 0), and `position`
// untouched, when none is accepted.
template <class Admit>
CGdGridVector2 GdPathChooseTargetCell(const SGdPoint2& point, const Admit& admit, SGdPoint2& position) {
  const SPathPoint f = GdPathCellPoint(point);
  const uint32_t x0 = GdPathFloorCell(f.x), x1 = GdPathFloorCell(f.x + 1.0f);
  const uint32_t y0 = GdPathFloorCell(f.y), y1 = GdPathFloorCell(f.y + 1.0f);
  const CGdGridVector2 candidates[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
  CGdGridVector2 result{0, 0};
  float best = 65535.0f;
  bool taken = false;
  for (const CGdGridVector2& c : candidates) {
    if (!admit(c)) continue;
    const float d = GdPathCellDistance(c, f.x, f.y);
    if (taken && !(d < best)) continue;
    taken = true;
    best = d;
    result = c;
    position = GdPathCellPosition(c);
  }
  return result;
}
