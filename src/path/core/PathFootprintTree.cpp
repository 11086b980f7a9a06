/*
 * Files each footprint under the smallest quadtree node that holds it and finds those overlapping
 * a box by walking down from the root. Nodes of all levels share flat arrays indexed by Slot.
 * Insert gives every ancestor of a used node a list, which lets the walks stop at the first node
 * without one. The tree owns the footprints from Insert until Remove hands them back.
 */
#include "path/core/PathFootprintTree.h"

#include <algorithm>

#include "path/core/PathTypes.h"

CPathFootprintTree::CPathFootprintTree(uint32_t levels, uint32_t width, uint32_t height) : m_levels(levels) {
  m_offsets.assign(levels + 1, 0);
  uint32_t total = 1;
  for (uint32_t l = 2; l <= levels; ++l) {
    // Each level starts after the nodes of those above it: with 3 levels the offsets are 0, 1 and
    // 5, and the total is 21.
    m_offsets[l] = m_offsets[l - 1] + (1u << (2 * (l - 2)));
    total = m_offsets[l] + (1u << (2 * (l - 1)));
  }
  m_slots.resize(total);
  m_maxY.assign(total, 0.0f);
  const float leaves = static_cast<float>(1u << (levels - 1));
  m_leafW = (static_cast<float>(width) + 2.0f) / leaves;
  m_leafH = (static_cast<float>(height) + 2.0f) / leaves;
}

CPathFootprintTree::SNode CPathFootprintTree::Place(const CGeoBox& box) const {
  // Corners beyond the tree (or not numbers) go to its border leaves.
  const int64_t last = (int64_t{1} << (m_levels - 1)) - 1;
  int64_t ax = PathTruncClamp((box.min.x - m_x0) / m_leafW, 0, last);
  int64_t bx = PathTruncClamp((box.max.x - m_x0) / m_leafW, 0, last);
  int64_t az = PathTruncClamp(std::max(0.0f, (box.min.z - m_z0) / m_leafH), 0, last);
  int64_t bz = PathTruncClamp(std::max(0.0f, (box.max.z - m_z0) / m_leafH), 0, last);
  uint32_t level = m_levels;
  // The highest differing bit of the two leaf indices tells how far up their common node lies.
  // Leaves 2 and 3 differ by 1 and meet one level up at index 1; leaves 3 and 4 differ by 7 and
  // meet three levels up.
  int64_t dx = ax ^ bx;
  int64_t dz = az ^ bz;
  uint32_t shifts = 0;
  while ((dx != 0 || dz != 0) && level > 1) {
    dx >>= 1;
    dz >>= 1;
    ++shifts;
    --level;
  }
  return {level, static_cast<uint32_t>(ax >> shifts), static_cast<uint32_t>(az >> shifts)};
}

SPathFootprint* CPathFootprintTree::Insert(std::unique_ptr<SPathFootprint> f) {
  const SNode node = Place(f->box);
  const uint32_t slot = Slot(node.level, node.ix, node.iy);
  f->slot = slot;
  // Read before the move below empties f.
  const float y1 = f->box.max.y;
  SPathFootprint* raw = f.get();
  auto& list = m_slots[slot];
  if (!list) list = std::make_unique<std::vector<std::unique_ptr<SPathFootprint>>>();
  list->push_back(std::move(f));
  ++m_count;
  // Walk to the root: create missing lists and raise the largest y1.
  uint32_t level = node.level;
  uint32_t ix = node.ix;
  uint32_t iy = node.iy;
  for (;;) {
    const uint32_t s = Slot(level, ix, iy);
    if (!m_slots[s]) m_slots[s] = std::make_unique<std::vector<std::unique_ptr<SPathFootprint>>>();
    m_maxY[s] = std::max(m_maxY[s], y1);
    if (level == 1) break;
    --level;
    ix >>= 1;
    iy >>= 1;
  }
  return raw;
}

// Searches the slot stored by Insert, so the result does not depend on the box still being the
// same. Emptied lists stay, keeping the chain of ancestors whole, and m_maxY is not lowered: node
// boxes may be taller than needed, which costs a query time but loses no footprint.
std::unique_ptr<SPathFootprint> CPathFootprintTree::Remove(SPathFootprint* f) {
  auto& list = m_slots[f->slot];
  if (!list) return nullptr;
  for (auto it = list->begin(); it != list->end(); ++it) {
    if (it->get() == f) {
      std::unique_ptr<SPathFootprint> out = std::move(*it);
      list->erase(it);
      --m_count;
      return out;
    }
  }
  return nullptr;
}

CGeoBox CPathFootprintTree::NodeBox(uint32_t level, uint32_t ix, uint32_t iy, uint32_t slot) const {
  const float size = static_cast<float>(1u << (m_levels - level));
  const float w = m_leafW * size;
  const float h = m_leafH * size;
  return CGeoBox(m_x0 + static_cast<float>(ix) * w, 0.0f, m_z0 + static_cast<float>(iy) * h,
                 m_x0 + static_cast<float>(ix + 1) * w, m_maxY[slot], m_z0 + static_cast<float>(iy + 1) * h);
}

void CPathFootprintTree::QueryBox(const CGeoBox& box, std::vector<SPathFootprint*>& out) const {
  if (m_levels > 0) Visit(1, 0, 0, box, out);
}

void CPathFootprintTree::Visit(uint32_t level, uint32_t ix, uint32_t iy, const CGeoBox& box,
                               std::vector<SPathFootprint*>& out) const {
  const uint32_t slot = Slot(level, ix, iy);
  if (!m_slots[slot]) return;
  const EGeoClass c = box.Classify(NodeBox(level, ix, iy, slot));
  if (c == kGeoOutside) return;
  // The whole node lies within the box, so its subtree is taken without testing single footprints.
  if (c == kGeoInside) {
    CollectSubtree(level, ix, iy, out);
    return;
  }
  for (const auto& f : *m_slots[slot]) {
    if (box.Overlaps(f->box)) out.push_back(f.get());
  }
  if (level >= m_levels) return;
  // Bit 0 of k picks the column and bit 1 the row, the reverse of the halving in Insert.
  for (uint32_t k = 0; k < 4; ++k) Visit(level + 1, 2 * ix + (k & 1), 2 * iy + (k >> 1), box, out);
}

void CPathFootprintTree::CollectSubtree(uint32_t level, uint32_t ix, uint32_t iy,
                                        std::vector<SPathFootprint*>& out) const {
  const uint32_t slot = Slot(level, ix, iy);
  if (!m_slots[slot]) return;
  for (const auto& f : *m_slots[slot]) out.push_back(f.get());
  if (level >= m_levels) return;
  for (uint32_t k = 0; k < 4; ++k) CollectSubtree(level + 1, 2 * ix + (k & 1), 2 * iy + (k >> 1), out);
}
