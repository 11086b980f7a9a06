#pragma once
// Loose quadtree of rects in a flat array of node slots: a node's region is
// its square grown by half its size on every side, so every rect sits at the
// level that matches its size. Slots are null until a rect is stored at or
// below them; lists stay once created. The tree does not own the rects.
//
// Beside the nodes, a table over the cells of the tree's bounds counts the
// rects at each cell, so that the one rect at a cell, and the rects along a
// short segment, are read from the cells instead of walking the nodes.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/GeoSegment2.h"

class CPathRect;

// A node or rect against a segment (centre, unit direction, half length):
// true when the centre lies in the half-open box, or the segment crosses one
// of the box's sides that face the centre.
bool PathSegmentTouchesBox(const SGeoCenteredSegment2& s, float x0, float y0, float x1, float y1);

class CPathRectQuadTree {
 public:
  struct SEntry {
    CPathRect* rect;
    uint16_t x0, y0, x1, y1;
    // The rect's number in the cell table.
    uint32_t handle = 0;
  };
  struct SNode {
    uint32_t level, ix, iy;
    bool operator==(const SNode&) const = default;
  };

  CPathRectQuadTree(uint32_t levels, uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1);

  void Insert(CPathRect* r);
  // Nothing when the rect is not in its node.
  void Remove(CPathRect* r);
  // Rects containing the cell; coordinates outside 0 .. 65535 find nothing.
  void QueryPoint(int64_t x, int64_t y, std::vector<CPathRect*>& out) const;
  // The one rect containing the cell, or null when none or several do: what
  // QueryPoint finds when it finds one rect. Read from the cell table while
  // every rect lies within the bounds, else found as FindOnlyRectWalked does.
  CPathRect* FindOnlyRect(int64_t x, int64_t y) const;
  // The same by visiting only the nodes whose regions hold the cell, level
  // by level, without the cell table.
  CPathRect* FindOnlyRectWalked(int64_t x, int64_t y) const;
  // Rects overlapping the half-open rect.
  void QueryRect(int64_t x0, int64_t y0, int64_t x1, int64_t y1, std::vector<CPathRect*>& out) const;
  void CollectRectsOnSegment(const SGeoCenteredSegment2& s, std::vector<CPathRect*>& out) const;
  // The rects CollectRectsOnSegment finds (in another order), read from the
  // cells near the segment and put to the same tests, their nodes' regions
  // included. False, with nothing added, where the cells cannot tell: a cell
  // held by several rects, a rect without cells or reaching beyond the
  // bounds, a tree too large for the table, ends that are not numbers.
  bool CollectRectsOnSegmentByCells(const SGeoCenteredSegment2& s, std::vector<CPathRect*>& out) const;
  // Slot order, then list order.
  void CollectAll(std::vector<CPathRect*>& out) const;

  // The node that stores these bounds.
  SNode Place(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1) const;
  uint32_t GetSlot(const SNode& n) const { return m_offsets[n.level] + n.iy * (1u << (n.level - 1)) + n.ix; }
  bool HasList(uint32_t slot) const { return slot < m_slots.size() && m_slots[slot] != nullptr; }
  const std::vector<SEntry>* GetList(uint32_t slot) const { return m_slots[slot].get(); }

 private:
  struct SRegion {
    int64_t x0, y0, x1, y1;
  };
  SRegion GetRegion(uint32_t level, uint32_t ix, uint32_t iy) const;
  // One axis of a region: the node's span grown by half its size, with the
  // lower end held at 0.
  int64_t RegionLower(uint32_t level, int64_t size, int64_t i, int64_t origin) const;
  int64_t RegionUpper(uint32_t level, int64_t size, int64_t i, int64_t origin) const;
  // The nodes of a level along one axis whose regions hold v: [first, end).
  void NodesHolding(uint32_t level, int64_t v, int64_t size, int64_t origin, uint32_t& first, uint32_t& end) const;
  SNode PlaceBySize(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1) const;
  template <class Meets, class Matches>
  void Visit(uint32_t level, uint32_t ix, uint32_t iy, const Meets& meets, const Matches& matches,
             std::vector<CPathRect*>& out) const;

  // The cell table: for each cell of the bounds, 0 where no rect holds it,
  // kSeveral where more than one does, else one more than the number of the
  // rect that does (numbers are handed out by Insert and taken back by
  // Remove, with the rect and its node). Kept by Insert and Remove, with the
  // number of rects at each cell and the exclusive or of their numbers, which
  // is the number of the rect while one is left; none for bounds of more
  // than kMaxTableCells cells.
  static constexpr uint32_t kSeveral = 0xFFFFFFFFu;
  static constexpr uint64_t kMaxTableCells = uint64_t{1} << 22;
  struct STally {
    uint32_t count = 0;
    uint32_t handles = 0;
  };
  void MarkCells(const SEntry& e, bool add);
  bool HasCellTable() const { return !m_cells.empty(); }
  size_t CellIndex(int64_t x, int64_t y) const {
    return static_cast<size_t>(y - m_y0) * static_cast<size_t>(m_x1 - m_x0) + static_cast<size_t>(x - m_x0);
  }
  std::vector<uint32_t> m_cells;
  std::vector<STally> m_tallies;
  std::vector<CPathRect*> m_handleRects;
  std::vector<SNode> m_handleNodes;
  std::vector<uint32_t> m_freeHandles;
  // Stored rects the table cannot show whole: without cells or reaching
  // beyond the bounds.
  uint32_t m_irregular = 0;

  // Recent answers of FindOnlyRect by cell, good while the generation (one
  // more with every insert and removal) is theirs: followers ask for the
  // same few cells several times in a step.
  struct SRecent {
    int64_t x = -1, y = -1;
    uint64_t generation = 0;
    CPathRect* rect = nullptr;
  };
  static constexpr uint32_t kRecentCount = 256;
  mutable std::array<SRecent, kRecentCount> m_recent{};
  uint64_t m_generation = 1;

  std::vector<std::unique_ptr<std::vector<SEntry>>> m_slots;
  std::vector<SRegion> m_regions;  // by slot
  std::vector<uint32_t> m_offsets;  // indexed by level, 1 .. L
  uint16_t m_x0, m_y0, m_x1, m_y1;
  uint32_t m_levels;
  float m_leafW, m_leafH;
};
