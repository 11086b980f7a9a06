#pragma once
// The rect world as the Map of rect searches and rect goals: locates rects
// through the quadtree and hands a machine the neighbours a goal may enter.

#include <cmath>
#include <cstdint>
#include <vector>

#include "path/core/PathRect.h"
#include "path/core/PathRectQuadTree.h"
#include "path/core/PathTypes.h"

class CPathRectWorldMap {
 public:
  // Rect nodes hash and compare by serial.
  struct CNodeHash {
    static constexpr uint32_t kReservedBuckets = 1024;
    static uint32_t Hash(const CPathRect* r) { return r->GetSerial() * 0xEA8965F5u; }
    static bool Less(const CPathRect* a, const CPathRect* b) { return a->GetSerial() < b->GetSerial(); }
  };

  explicit CPathRectWorldMap(const CPathRectQuadTree* tree) : m_tree(tree) {}

  // The one rect containing the truncated point (no clamping), or null.
  CPathRect* FindRect(const SPathPoint& p) const {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return nullptr;
    return m_tree->FindOnlyRect(PathTruncClamp(p.x, -1, 0x10000), PathTruncClamp(p.y, -1, 0x10000));
  }

  // Neighbours in stored order (the first count mod 256) whose class the
  // goal admits.
  template <class Goal, class Fn>
  void ForEachNeighbour(const Goal& goal, CPathRect* r, Fn&& fn) const {
    const std::vector<CPathRect*>& n = r->GetNeighbours();
    const size_t count = n.size() & 0xFFu;
    const uint32_t cls = goal.GetClearanceClass();
    for (size_t i = 0; i < count; ++i) {
      if (n[i]->clearance >= cls) fn(n[i]);
    }
  }

  const CPathRectQuadTree* GetQuadTree() const { return m_tree; }

 private:
  const CPathRectQuadTree* m_tree;
};
