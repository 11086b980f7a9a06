/*
 * Turns a world's size into a whole number of cells per axis and converts between positions and
 * cells. The constructor settles the counts first and derives the scales from them, so the cells
 * fill the whole extent. An axis without cells keeps scale 0, and conversions on it answer 0.
 */
#include "ai/AiGridMap.h"

#include <algorithm>
#include <cmath>

#include "base/BaseStream.h"
#include "gd/GdMain.h"
#include "gd/world/GdWorld.h"

namespace {
// The single-precision value nearest to 1 / 11.2.
constexpr float kCellsPerMetre = 0.0892857164f;

// Drops fractions of a metre first, then of a cell: 100.9 becomes 100, then 8.93, then 8 cells.
// Below 12 m, or for not-a-number, the count is 0.
uint32_t CellsOver(float extent) {
  if (!(extent > 0.0f)) return 0;
  const float metres = std::trunc(extent);
  const float cells = std::trunc(metres * kCellsPerMetre);
  return cells > 0.0f ? static_cast<uint32_t>(cells) : 0;
}

// trunc(|v|) within [0, count - 1]; not-a-number lands on 0.
uint32_t ToCell(float v, uint32_t count) {
  if (count == 0) return 0;
  const float a = std::fabs(v);
  // The range is tested before the cast, which is undefined for values too large for the integer.
  if (!(a < static_cast<float>(count))) return std::isnan(a) ? 0 : count - 1;
  return static_cast<uint32_t>(a);
}
}  // namespace

CAiGridMap::CAiGridMap(float extentX, float extentZ) : m_countX(CellsOver(extentX)), m_countZ(CellsOver(extentZ)) {
  // 100 m with 8 cells gives 0.08, a cell of 12.5 m.
  if (m_countX > 0) m_cellsPerMetreX = static_cast<float>(m_countX) / extentX;
  if (m_countZ > 0) m_cellsPerMetreZ = static_cast<float>(m_countZ) / extentZ;
}

CAiGridMap CAiGridMap::FromRunningWorld() {
  CGdMain* game = CGdMain::GetCurrent();
  const CGdWorld* world = game ? game->GetWorld() : nullptr;
  if (!world) return CAiGridMap(0.0f, 0.0f);
  return CAiGridMap(world->GetWorldSizeXMeter(), world->GetWorldSizeYMeter());
}

SAiCell CAiGridMap::WorldToCell(float x, float z) const {
  return {ToCell(x * m_cellsPerMetreX, m_countX), ToCell(z * m_cellsPerMetreZ, m_countZ)};
}

SAiPoint CAiGridMap::CellToWorld(uint32_t i, uint32_t j) const {
  return CellToWorldF(static_cast<float>(i), static_cast<float>(j));
}

SAiPoint CAiGridMap::CellToWorldF(float i, float j) const {
  return {m_cellsPerMetreX > 0.0f ? i / m_cellsPerMetreX : 0.0f, m_cellsPerMetreZ > 0.0f ? j / m_cellsPerMetreZ : 0.0f};
}

SAiCell CAiGridMap::Clamp(uint32_t i, uint32_t j) const {
  // On an empty axis count - 1 would wrap around to the largest integer.
  return {m_countX == 0 ? 0 : std::min(i, m_countX - 1), m_countZ == 0 ? 0 : std::min(j, m_countZ - 1)};
}

void CAiGridMap::WriteCrc(CBaseStreamOutput& out) const {
  StreamWrite<float>(out, m_cellsPerMetreX);
  StreamWrite<float>(out, m_cellsPerMetreZ);
  StreamWrite<uint32_t>(out, m_countX);
  StreamWrite<uint32_t>(out, m_countZ);
}
