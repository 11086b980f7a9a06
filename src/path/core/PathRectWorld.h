#pragma once
// The rect world: the coarse walking graph of a map. It covers every
// walkable cell of the clearance grid with axis-aligned rects of one
// clearance value (at most 33 cells a side), links rects that touch (also at
// a corner), indexes them in a loose quadtree, groups them into sectors and
// keeps the footprints of blocking entities, rebuilding the rects of an area
// when footprints or the map's blocking change.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/GeoBox.h"
#include "base/GeoTransform.h"
#include "geo/GeoRasterizer.h"
#include "path/core/PathClearanceGrid.h"
#include "path/core/PathFootprintTree.h"
#include "path/core/PathRect.h"
#include "path/core/PathRectQuadTree.h"
#include "path/core/PathSector.h"
#include "path/core/PathTypes.h"

class CGeoMesh;

// W by H bits, rows of (W + 31) >> 5 words.
class CPathBitMask {
 public:
  CPathBitMask(uint32_t width, uint32_t height, bool set);
  bool Get(uint32_t x, uint32_t y) const { return (m_words[Index(x, y)] >> (x & 31)) & 1u; }
  void Set(uint32_t x, uint32_t y) { m_words[Index(x, y)] |= 1u << (x & 31); }
  void Clear(uint32_t x, uint32_t y) { m_words[Index(x, y)] &= ~(1u << (x & 31)); }
  void SetRect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, bool set);

 private:
  size_t Index(uint32_t x, uint32_t y) const { return static_cast<size_t>(y) * m_stride + (x >> 5); }
  std::vector<uint32_t> m_words;
  uint32_t m_stride;
};

// A footprint waiting for the first build.
struct SPathFootprintRequest {
  uint32_t entity = 0;
  CGeoTransform transform;
  const CGeoMesh* mesh = nullptr;  // not owned
};

class CPathRectWorld {
 public:
  static constexpr uint32_t kQuadLevels = 6;
  // Cells of margin around a change whose clearance is refreshed.
  static constexpr float kMargin = 2.0f;
  // Metres to cells (the float nearest 1 / 0.7).
  static constexpr float kCellsPerMetre = 1.4285715f;

  // Sets every cell from the input (the grid must be width by height; the
  // bitmap has width / 2 by height / 2 map cells). No rect exists yet.
  CPathRectWorld(uint16_t width, uint16_t height, const SPathBlockingBitmap& input, CPathClearanceGrid& grid);
  ~CPathRectWorld();
  CPathRectWorld(const CPathRectWorld&) = delete;
  CPathRectWorld& operator=(const CPathRectWorld&) = delete;

  uint16_t GetWidth() const { return m_width; }
  uint16_t GetHeight() const { return m_height; }
  const CPathClearanceGrid& GetClearanceGrid() const { return m_grid; }
  const CPathRectQuadTree& GetQuadTree() const { return m_tree; }
  const CPathSectorSet& GetSectorSet() const { return m_sectors; }
  CPathSectorSet& GetSectorSet() { return m_sectors; }
  const CPathFootprintTree& GetFootprintTree() const { return m_footprints; }
  uint32_t GetRectCount() const { return static_cast<uint32_t>(m_rects.size()); }
  const std::vector<SPathFootprintRequest>& GetQueuedFootprints() const { return m_requests; }

  // Rects of the whole grid (rects of an earlier build are dropped first).
  void BuildAll();
  // One rect grown from the seed over cells whose mask bits are set.
  void BuildRect(uint32_t x, uint32_t y, CPathBitMask& mask);

  // The one rect under the point (lowered into the grid, truncated), or null;
  // points that are not numbers or lie below 0 have none.
  CPathRect* GetRect(const SPathPoint& p) const;
  CPathSector* GetSector(const SPathPoint& p) const;
  // Two points in no rect compare equal.
  bool IsSameSector(const SPathPoint& a, const SPathPoint& b) const { return GetSector(a) == GetSector(b); }
  // 0 outside 0 <= x < W, 0 <= y < H (also for coordinates that are not
  // numbers).
  uint8_t GetClearance(const SPathPoint& p) const {
    const int32_t x = PathCellIndex(p.x, m_width);
    const int32_t y = PathCellIndex(p.y, m_height);
    return x >= 0 && y >= 0 ? m_grid.GetCell(x, y) : CPathClearanceGrid::kBlocked;
  }
  uint8_t GetClearanceXY(int64_t x, int64_t y) const { return m_grid.GetCell(x, y); }
  // Every cell of every span, shifted, inside the grid and not blocked.
  bool IsFootprintWalkable(std::span<const SGeoSpan> spans, int32_t dx, int32_t dy) const;

  // Footprints of blocking entities.
  void QueueFootprint(uint32_t entity, const CGeoTransform& transform, const CGeoMesh* mesh);
  void UnqueueFootprint(uint32_t entity);
  void FlushQueuedFootprints(bool incremental);
  void AddFootprint(uint32_t entity, const CGeoTransform& transform, const CGeoMesh* mesh,
                    const CGeoMesh* placementMesh, bool incremental);
  void RemoveFootprint(uint32_t entity, const CGeoTransform& transform, const CGeoMesh* mesh, bool incremental);
  // Rebuilds the rects overlapping the float cell box (x0, y0)-(x1, y1),
  // clipped to the grid, and every rect it touches.
  void RebuildArea(float x0, float y0, float x1, float y1, bool dissolveSectors);
  // The map's blocking changed in map cells x0..x1, y0..y1 (inclusive):
  // reset the cells from the map, keep the footprints, refresh the
  // clearance; with `rebuild` (a running game) also rebuild the rects of the
  // area with its sectors dissolved.
  void OnWorldAreaBlocked(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, bool rebuild = false);
  void OnWorldAreaFreed(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, bool rebuild = false);

  // Each corner moves outward by m only to a point inside the grid: both
  // coordinates, else x alone, else z alone, else neither.
  CGeoBox GrowBox(const CGeoBox& box, float m) const;
  // The cell box of a mesh placed by a transform, in cell units (y 0 to 1),
  // held within a little more than the grid.
  CGeoBox GetCellBox(const CGeoMesh* mesh, const CGeoTransform& transform) const;

 private:
  void InitFromInput(float x0, float y0, float x1, float y1);
  void GrowRect(uint32_t x, uint32_t y, uint8_t v, const CPathBitMask& mask, uint32_t (&r)[4]) const;
  void DestroyRect(CPathRect* r);
  void Stamp(const CGeoTransform& transform, const CGeoMesh* mesh, const CGeoBox& clip, bool blocked);
  void StampFootprints(const CGeoBox& box);
  void RefreshClearance(const CGeoBox& grown);
  void RebuildRefreshed(const CGeoBox& grown, bool dissolve);
  void OnWorldAreaChanged(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, bool rebuild);
  bool IsInsideGrid(float x, float z) const {
    return x >= 0.0f && x < static_cast<float>(m_width) && z >= 0.0f && z < static_cast<float>(m_height);
  }

  SPathBlockingBitmap m_input;
  std::vector<SPathFootprintRequest> m_requests;
  uint16_t m_width;
  uint16_t m_height;
  CPathClearanceGrid& m_grid;
  CPathRectQuadTree m_tree;
  CPathFootprintTree m_footprints;
  CGeoRasterizer m_raster;
  CPathSectorSet m_sectors;
  std::vector<std::unique_ptr<CPathRect>> m_rects;
  uint32_t m_nextSerial = 1;
  CPathBitMask m_mask;
};
