#pragma once
// Region quadtree over the ground plane holding items (drawable nodes, lights,
// sound emitters) in three lists per node, each item in the smallest node
// whose square holds its whole footprint. Every node knows the highest top
// (and lowest bottom) of the boxes in its subtree, so whole subtrees are
// accepted or rejected against a camera, a convex body or a box at once, and
// how many items of each list its subtree holds, so a walk for some lists
// skips subtrees holding none of them.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "base/BaseArray.h"
#include "base/GeoBox.h"
#include "base/GeoRay.h"

class CDrwNode;
class CGeoCamera;
class CGeoConvexBody;

// Layout, placement and node boxes, shared by every item type.
class CTrnQuadTreeBase {
 public:
  static constexpr uint32_t kLists = 3;
  static constexpr uint32_t kMaxLevels = 12;

  struct SPlace {
    uint32_t level, x, z;
  };

  // `levels` levels over the bounds' ground square; level 1 is the root,
  // level L has 2^(L-1) x 2^(L-1) nodes.
  CTrnQuadTreeBase(uint32_t levels, const CGeoBox& bounds);

  uint32_t GetLevelCount() const { return m_levels; }
  uint32_t GetNodeCount() const { return m_levelStart[m_levels]; }
  uint32_t NodeIndex(uint32_t level, uint32_t x, uint32_t z) const {
    return m_levelStart[level - 1] + (z << (level - 1)) + x;
  }
  // The deepest node whose square holds both corners of the box's footprint;
  // footprints reaching beyond the tree are clamped to its edge nodes.
  SPlace Place(const CGeoBox& box) const;
  // The node's square, from `bottom` to `top`.
  CGeoBox NodeBox(uint32_t level, uint32_t x, uint32_t z, float bottom, float top) const;

 protected:
  static EGeoClass Classify(const CGeoCamera& camera, const CGeoBox& box);
  static bool IsVisible(const CGeoCamera& camera, const CGeoBox& box);
  static EGeoClass Classify(const CGeoConvexBody& body, const CGeoBox& box);
  static bool IsVisible(const CGeoConvexBody& body, const CGeoBox& box);

  uint32_t m_levels;
  uint32_t m_levelStart[kMaxLevels + 1] = {};
  CGeoBox m_bounds;
  float m_cellX;
  float m_cellZ;
};

template <class TItem>
class CTrnQuadTreeT : public CTrnQuadTreeBase {
 public:
  struct SItem {
    TItem* item = nullptr;
    CGeoBox box;
  };
  struct SNode {
    CBaseArray<SItem> lists[kLists];
    float top = 0.0f;     // never below the highest box top in the subtree
    float bottom = 0.0f;  // never above the lowest box bottom in the subtree
    uint32_t count = 0;   // items in this node's own lists
    uint32_t held[kLists] = {};  // items of each list in the subtree, this node's own included
  };

  CTrnQuadTreeT(uint32_t levels, const CGeoBox& bounds) : CTrnQuadTreeBase(levels, bounds), m_nodes(GetNodeCount()) {}

  const SNode* GetNode(uint32_t level, uint32_t x, uint32_t z) const { return m_nodes[NodeIndex(level, x, z)].get(); }

  void AddItem(TItem* item, uint32_t list, const CGeoBox& box) { Insert(item, list, box, box.max.y); }
  // Nothing happens for an item that is not in the tree.
  void RemoveItem(TItem* item, uint32_t list) {
    const auto it = m_where.find(item);
    if (it == m_where.end()) return;
    SNode& n = *m_nodes[it->second];
    CBaseArray<SItem>& l = n.lists[CheckList(list)];
    for (uint32_t i = 0; i < l.GetCount(); ++i) {
      if (l[i].item == item) {
        l.Remove(i);
        --n.count;
        CountHeld(PlaceOf(it->second), list, -1);
        break;
      }
    }
    m_where.erase(it);
  }
  // Updates the box in place while the item stays in its node; else moves it.
  void MoveItem(TItem* item, uint32_t list, const CGeoBox& box) {
    const SPlace p = Place(box);
    const uint32_t index = NodeIndex(p.level, p.x, p.z);
    const auto it = m_where.find(item);
    if (it != m_where.end() && it->second == index) {
      SNode& n = *m_nodes[index];
      for (SItem& s : n.lists[CheckList(list)]) {
        if (s.item != item) continue;
        s.box = box;
        if (box.max.y > n.top || box.min.y < n.bottom) {
          n.top = std::max(n.top, box.max.y);
          n.bottom = std::min(n.bottom, box.min.y);
          // Moving items raise their ancestors with some room to spare.
          RaiseAncestors(p, box.max.y + 5.0f, box.min.y);
        }
        return;
      }
      return;
    }
    RemoveItem(item, list);
    AddItem(item, list, box);
  }

  // Items of the lists selected by `mask` (bit i for list i), node by node in
  // table order.
  void CollectItems(uint64_t mask, std::vector<TItem*>& out) const {
    for (const auto& n : m_nodes) {
      if (n) AddNodeItems(*n, mask, out);
    }
  }
  // Items whose boxes a camera can see, from a start node (callers pass 1, 0, 0).
  void CollectVisible(const CGeoCamera& camera, uint32_t level, uint32_t x, uint32_t z, uint64_t mask,
                      std::vector<TItem*>& out) const {
    Collect(camera, level, x, z, mask, out);
  }
  // Items whose boxes are not outside a convex body.
  void CollectInBody(const CGeoConvexBody& body, uint32_t level, uint32_t x, uint32_t z, uint64_t mask,
                     std::vector<TItem*>& out) const {
    Collect(body, level, x, z, mask, out);
  }
  // Items whose boxes overlap a box, from the root.
  void CollectInBox(const CGeoBox& query, uint64_t mask, std::vector<TItem*>& out) const {
    Collect(query, 1, 0, 0, mask, out);
  }
  // Items whose boxes the ray meets within `maxDistance` (ray parameter times
  // the direction's length), from the root; subtrees whose square the ray
  // misses or meets farther away are skipped.
  void CollectOnRay(const CGeoRay& ray, float maxDistance, uint64_t mask, std::vector<TItem*>& out) const {
    CollectRay(ray, ray.direction.Length(), maxDistance, 1, 0, 0, mask, out);
  }
  // Every item of the selected lists of a node and all nodes below it.
  void AddSubtree(uint32_t level, uint32_t x, uint32_t z, uint64_t mask, std::vector<TItem*>& out) const {
    if (level > m_levels) return;
    const SNode* n = GetNode(level, x, z);
    if (!n || !Holds(*n, mask)) return;  // every ancestor of an occupied node exists
    AddNodeItems(*n, mask, out);
    if (level < m_levels) {
      for (uint32_t c = 0; c < 4; ++c) AddSubtree(level + 1, 2 * x + (c & 1), 2 * z + (c >> 1), mask, out);
    }
  }
  // The selected lists of one node, list 0 first, each in stored order.
  static void AddNodeItems(const SNode& n, uint64_t mask, std::vector<TItem*>& out) {
    if (n.count == 0) return;
    for (uint32_t l = 0; l < kLists; ++l) {
      if (!(mask & (uint64_t(1) << l))) continue;
      for (const SItem& s : n.lists[l]) out.push_back(s.item);
    }
  }

 private:
  // Whether the subtree holds an item of a list the mask selects.
  static bool Holds(const SNode& n, uint64_t mask) {
    for (uint32_t l = 0; l < kLists; ++l) {
      if ((mask & (uint64_t(1) << l)) && n.held[l] != 0) return true;
    }
    return false;
  }
  // The place of a node index (the inverse of NodeIndex).
  SPlace PlaceOf(uint32_t index) const {
    uint32_t level = 1;
    while (index >= m_levelStart[level]) ++level;
    const uint32_t offset = index - m_levelStart[level - 1];
    return {level, offset & ((1u << (level - 1)) - 1), offset >> (level - 1)};
  }
  // Counts an item of `list` in or out of a node and all its ancestors.
  void CountHeld(SPlace p, uint32_t list, int32_t delta) {
    for (;;) {
      m_nodes[NodeIndex(p.level, p.x, p.z)]->held[list] += static_cast<uint32_t>(delta);
      if (p.level == 1) return;
      --p.level;
      p.x >>= 1;
      p.z >>= 1;
    }
  }

  static uint32_t CheckList(uint32_t list) {
    if (list >= kLists) throw std::out_of_range("CTrnQuadTree: list index");
    return list;
  }

  SNode& Touch(uint32_t index) {
    if (!m_nodes[index]) m_nodes[index] = std::make_unique<SNode>();
    return *m_nodes[index];
  }

  void Insert(TItem* item, uint32_t list, const CGeoBox& box, float top) {
    const SPlace p = Place(box);
    const uint32_t index = NodeIndex(p.level, p.x, p.z);
    SNode& n = Touch(index);
    n.lists[CheckList(list)].Add({item, box});
    n.top = std::max(n.top, box.max.y);
    n.bottom = std::min(n.bottom, box.min.y);
    ++n.count;
    m_where[item] = index;
    RaiseAncestors(p, top, box.min.y);
    CountHeld(p, list, +1);
  }

  // Creates missing ancestors up to the root and raises (and lowers) their
  // bounds; the walk stops early only at an existing ancestor that already
  // holds the item's height.
  void RaiseAncestors(SPlace p, float top, float bottom) {
    while (p.level > 1) {
      --p.level;
      p.x >>= 1;
      p.z >>= 1;
      std::unique_ptr<SNode>& slot = m_nodes[NodeIndex(p.level, p.x, p.z)];
      const bool created = !slot;
      SNode& a = Touch(NodeIndex(p.level, p.x, p.z));
      if (!created && top <= a.top && bottom >= a.bottom) return;
      a.top = std::max(a.top, top);
      a.bottom = std::min(a.bottom, bottom);
    }
  }

  // One walk for cameras, bodies and boxes: a node inside adds its subtree
  // untested, a crossing node tests its own items and goes on to its children.
  template <class TVolume>
  void Collect(const TVolume& volume, uint32_t level, uint32_t x, uint32_t z, uint64_t mask,
               std::vector<TItem*>& out) const {
    if (level > m_levels) return;
    const SNode* n = GetNode(level, x, z);
    if (!n || !Holds(*n, mask)) return;
    const EGeoClass c = ClassifyNode(volume, NodeBox(level, x, z, n->bottom, n->top));
    if (c == kGeoOutside) return;
    if (c == kGeoInside) {
      AddSubtree(level, x, z, mask, out);
      return;
    }
    if (n->count != 0) {
      for (uint32_t l = 0; l < kLists; ++l) {
        if (!(mask & (uint64_t(1) << l))) continue;
        for (const SItem& s : n->lists[l]) {
          if (Touches(volume, s.box)) out.push_back(s.item);
        }
      }
    }
    if (level < m_levels) {
      for (uint32_t k = 0; k < 4; ++k) Collect(volume, level + 1, 2 * x + (k & 1), 2 * z + (k >> 1), mask, out);
    }
  }
  void CollectRay(const CGeoRay& ray, float length, float maxDistance, uint32_t level, uint32_t x, uint32_t z,
                  uint64_t mask, std::vector<TItem*>& out) const {
    if (level > m_levels) return;
    const SNode* n = GetNode(level, x, z);
    if (!n || !Holds(*n, mask) || !RayReaches(ray, length, maxDistance, NodeBox(level, x, z, n->bottom, n->top))) return;
    if (n->count != 0) {
      for (uint32_t l = 0; l < kLists; ++l) {
        if (!(mask & (uint64_t(1) << l))) continue;
        for (const SItem& s : n->lists[l]) {
          if (RayReaches(ray, length, maxDistance, s.box)) out.push_back(s.item);
        }
      }
    }
    if (level < m_levels) {
      for (uint32_t k = 0; k < 4; ++k)
        CollectRay(ray, length, maxDistance, level + 1, 2 * x + (k & 1), 2 * z + (k >> 1), mask, out);
    }
  }
  static bool RayReaches(const CGeoRay& ray, float length, float maxDistance, const CGeoBox& box) {
    const SGeoHit hit = ray.IntersectBox(box);
    return hit.IsHit() && hit.GetT() * length <= maxDistance;
  }
  static EGeoClass ClassifyNode(const CGeoCamera& c, const CGeoBox& b) { return Classify(c, b); }
  static EGeoClass ClassifyNode(const CGeoConvexBody& v, const CGeoBox& b) { return Classify(v, b); }
  static EGeoClass ClassifyNode(const CGeoBox& query, const CGeoBox& b) { return query.Classify(b); }
  static bool Touches(const CGeoCamera& c, const CGeoBox& b) { return IsVisible(c, b); }
  static bool Touches(const CGeoConvexBody& v, const CGeoBox& b) { return IsVisible(v, b); }
  static bool Touches(const CGeoBox& query, const CGeoBox& b) { return query.Overlaps(b); }

  std::vector<std::unique_ptr<SNode>> m_nodes;
  std::map<TItem*, uint32_t> m_where;  // look-up only, never iterated
};

// The visual world's tree of draw nodes.
using CTrnQuadTree = CTrnQuadTreeT<CDrwNode>;
