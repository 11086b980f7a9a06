#pragma once
// The one coarse grid of a game's influence maps: cells of a little more
// than 11.2 m over the world's x and z, covering the map exactly. Cells are
// always inside the grid: positions outside it (negative ones by their
// magnitude, as the maps always read them) land on the nearest border cell,
// so that no map access can miss its layer in the middle of a step.

#include <cstdint>

class CBaseStreamOutput;

struct SAiCell {
  uint32_t i = 0;
  uint32_t j = 0;
  bool operator==(const SAiCell&) const = default;
};

struct SAiPoint {
  float x = 0.0f;
  float z = 0.0f;
};

class CAiGridMap {
 public:
  // The grid over a world of ex × ez metres.
  CAiGridMap(float extentX, float extentZ);
  // The grid of the running game's world (an empty grid without one).
  static CAiGridMap FromRunningWorld();

  uint32_t GetCountX() const { return m_countX; }
  uint32_t GetCountZ() const { return m_countZ; }
  uint32_t GetCellCount() const { return m_countX * m_countZ; }
  float GetCellsPerMetreX() const { return m_cellsPerMetreX; }
  float GetCellsPerMetreZ() const { return m_cellsPerMetreZ; }

  // trunc(|x × cells per metre|), clamped into the grid.
  SAiCell WorldToCell(float x, float z) const;
  // The corner of smallest x and z; fractional forms for centres (+ 0.5).
  SAiPoint CellToWorld(uint32_t i, uint32_t j) const;
  SAiPoint CellToWorldF(float i, float j) const;
  // i × CountZ + j, for a cell inside the grid.
  uint32_t GetCellIndex(uint32_t i, uint32_t j) const { return i * m_countZ + j; }
  uint32_t GetCellIndex(const SAiCell& c) const { return GetCellIndex(c.i, c.j); }
  // The cell itself clamped into the grid.
  SAiCell Clamp(uint32_t i, uint32_t j) const;

  void WriteCrc(CBaseStreamOutput& out) const;

 private:
  float m_cellsPerMetreX = 0.0f;
  float m_cellsPerMetreZ = 0.0f;
  uint32_t m_countX = 0;
  uint32_t m_countZ = 0;
};

// One pass of the four sweeps with which the maps spread values: along +x,
// -x, +z, -z; each visit gets the cell and the neighbour it comes from. At
// the far edges the neighbour is the cell itself; at the near edges it is
// the cell itself too, or with `nearSecond` the second row or column (the
// cell itself on a grid one cell wide).
template <class Visit>
void AiSweepPass(const CAiGridMap& grid, bool nearSecond, Visit&& visit) {
  const uint32_t nx = grid.GetCountX(), nz = grid.GetCountZ();
  const uint32_t nearI = nearSecond && nx > 1 ? 1 : 0, nearJ = nearSecond && nz > 1 ? 1 : 0;
  for (uint32_t i = 0; i < nx; ++i) {
    for (uint32_t j = 0; j < nz; ++j) visit(i, j, i == 0 ? nearI : i - 1, j);
  }
  for (uint32_t i = nx; i-- > 0;) {
    for (uint32_t j = nz; j-- > 0;) visit(i, j, i == nx - 1 ? i : i + 1, j);
  }
  for (uint32_t i = 0; i < nx; ++i) {
    for (uint32_t j = 0; j < nz; ++j) visit(i, j, i, j == 0 ? nearJ : j - 1);
  }
  for (uint32_t i = nx; i-- > 0;) {
    for (uint32_t j = nz; j-- > 0;) visit(i, j, i, j == nz - 1 ? j : j + 1);
  }
}
