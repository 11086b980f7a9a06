#pragma once
// Footprints of blocking entities stamped into the cell grid, kept in a
// (not loose) quadtree over the grid so that a change finds the footprints
// it touches. Footprints are keyed by entity id.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/GeoBox.h"
#include "base/GeoTransform.h"

class CGeoMesh;

struct SPathFootprint {
  const CGeoMesh* mesh = nullptr;  // not owned
  uint32_t entity = 0;
  // Cell units: x and z the column and row ranges, y 0 to 1.
  CGeoBox box;
  CGeoTransform transform;
  uint32_t slot = 0;  // node slot in the tree
};

class CPathFootprintTree {
 public:
  // Bounds (-1, -1) to (width + 1, height + 1).
  CPathFootprintTree(uint32_t levels, uint32_t width, uint32_t height);

  SPathFootprint* Insert(std::unique_ptr<SPathFootprint> f);
  std::unique_ptr<SPathFootprint> Remove(SPathFootprint* f);
  // Records whose boxes overlap the box (touching counts), depth-first.
  void QueryBox(const CGeoBox& box, std::vector<SPathFootprint*>& out) const;
  uint32_t GetCount() const { return m_count; }
  struct SNode {
    uint32_t level, ix, iy;
  };
  // The smallest node whose square holds both corners of the box.
  SNode Place(const CGeoBox& box) const;

 private:
  uint32_t Slot(uint32_t level, uint32_t ix, uint32_t iy) const {
    return m_offsets[level] + iy * (1u << (level - 1)) + ix;
  }
  CGeoBox NodeBox(uint32_t level, uint32_t ix, uint32_t iy, uint32_t slot) const;
  void Visit(uint32_t level, uint32_t ix, uint32_t iy, const CGeoBox& box, std::vector<SPathFootprint*>& out) const;
  void CollectSubtree(uint32_t level, uint32_t ix, uint32_t iy, std::vector<SPathFootprint*>& out) const;

  std::vector<std::unique_ptr<std::vector<std::unique_ptr<SPathFootprint>>>> m_slots;
  std::vector<float> m_maxY;
  std::vector<uint32_t> m_offsets;
  uint32_t m_levels;
  float m_x0 = -1.0f;
  float m_z0 = -1.0f;
  float m_leafW, m_leafH;
  uint32_t m_count = 0;
};
