/*
 * Edits the world's height, type and grass grids in place and records the area touched. The point
 * setters share one path: Cell turns a point into a cell or rejects it, the grid is written, and
 * Include grows the changed rectangle. Height and type writes also drop a kept checksum.
 */
#include "gd/world/GdWorldRegion.h"

#include <algorithm>
#include <cmath>

#include "base/BaseChecksum32.h"
#include "gd/world/GdByteGrid.h"
#include "gd/world/GdGrass.h"
#include "geo/TrnHeightField.h"

bool CGdWorldRegion::Cell(float x, float y, int32_t& cx, int32_t& cy) const {
  // Tested before the cast, which truncates: -0.5 would become cell 0. The negated form also
  // rejects not-a-number.
  if (!(x >= 0.0f) || !(y >= 0.0f)) return false;
  cx = static_cast<int32_t>(x);
  cy = static_cast<int32_t>(y);
  return m_types->Contains(cx, cy);
}

void CGdWorldRegion::Include(int32_t x, int32_t y) {
  if (IsEmpty()) {
    m_x0 = x;
    m_y0 = y;
    // Upper bounds are exclusive: cell (5, 7) alone gives (5, 7) to (6, 8); adding (3, 9) gives
    // (3, 7) to (6, 10).
    m_x1 = x + 1;
    m_y1 = y + 1;
    return;
  }
  m_x0 = std::min(m_x0, x);
  m_x1 = std::max(m_x1, x + 1);
  m_y0 = std::min(m_y0, y);
  m_y1 = std::max(m_y1, y + 1);
}

void CGdWorldRegion::SetHeight(float x, float y, float height) {
  int32_t cx, cy;
  if (!Cell(x, y, cx, cy)) return;
  HeightsWritten();
  m_heights->Sample(cx, cy) = height;
  Include(cx, cy);
}

void CGdWorldRegion::SetType(float x, float y, uint8_t type) {
  int32_t cx, cy;
  if (!Cell(x, y, cx, cy)) return;
  m_types->Set(cx, cy, type);
  m_gridsSum->Invalidate();
  m_typesChanged = 1;
  Include(cx, cy);
}

void CGdWorldRegion::SetGrassDensity(float x, float y, uint32_t layer, uint8_t density) {
  int32_t cx, cy;
  if (!Cell(x, y, cx, cy) || layer >= CGdGrass::kLayerCount) return;
  CGdByteGrid& grid = m_grass->GetDensityGrid(layer);
  // Cells in one kDensityCell square share a density value, so the last write wins.
  const int32_t gx = cx / static_cast<int32_t>(CGdGrass::kDensityCell);
  const int32_t gy = cy / static_cast<int32_t>(CGdGrass::kDensityCell);
  if (!grid.Contains(gx, gy)) return;
  grid.Set(gx, gy, density);
  Include(cx, cy);
}

void CGdWorldRegion::SetGrassMask(float x, float y, bool grows) {
  int32_t cx, cy;
  if (!Cell(x, y, cx, cy) || !m_grass->GetStencil().Contains(cx, cy)) return;
  m_grass->GetStencil().Set(cx, cy, grows);
  Include(cx, cy);
}

void CGdWorldRegion::HeightsWritten() {
  m_heightsChanged = 1;
  m_fieldsSum->Invalidate();
}

void CGdWorldRegion::OffsetHeights(float delta, float min, float max, bool onlyNonZero) {
  HeightsWritten();
  const uint32_t columns = m_heights->GetColumns();
  const uint32_t rows = m_heights->GetRows();
  for (uint32_t y = 0; y < rows; ++y) {
    for (uint32_t x = 0; x < columns; ++x) {
      float& h = m_heights->Sample(x, y);
      if (onlyNonZero && h == 0.0f) continue;
      // The upper limit is applied last, so it wins if min exceeds max.
      const float v = std::min(std::max(h + delta, min), max);
      h = v;
      m_aviatic->Sample(x, y) = v;
    }
  }
  // The whole field counts as changed, even where zero samples were skipped.
  m_x0 = 0;
  m_y0 = 0;
  m_x1 = static_cast<int32_t>(columns);
  m_y1 = static_cast<int32_t>(rows);
}
