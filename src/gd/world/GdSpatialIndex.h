#pragma once
// The index of every positioned entity of a running game: a fixed-depth
// quadtree over the ground plane (x, z) holding each entity's axis-aligned
// box in the smallest node whose cells contain it. Range queries walk it from
// the root and return entities node by node, within a node by category,
// within a category in insertion order.
//
// Queries are the hot path: the nodes lie in one array, a node's entries in
// one array already in result order (grouped by category) with the boxes
// inline, and every node knows which categories it holds and how many
// entries its subtree has, so that a query skips empty subtrees and tests the
// entries of a node in one pass without branches.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/GeoBox.h"
#include "base/GeoOBB.h"
#include "base/GeoPlane.h"
#include "base/GeoRay.h"
#include "base/GeoSphere.h"
#include "gd/core/GdPoint2.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntityRef.h"

class CGdEntityPositioned;
class CGdSpatialQuery;
class CBaseStreamInput;
class CBaseStreamOutput;
class CGeoTransform;

// Entity categories as a 64-bit mask in two words: bit i selects category i.
// Only categories 0..22 exist, so the high word never selects anything.
struct SGdCategoryMask {
  uint32_t low = 0xFFFFFFFFu;
  uint32_t high = 0xFFFFFFFFu;

  static constexpr SGdCategoryMask All() { return {}; }
  static constexpr SGdCategoryMask Of(uint32_t category) { return {1u << category, 0}; }
  constexpr bool Selects(uint32_t category) const { return category < 32 && (low >> category & 1u) != 0; }
  bool operator==(const SGdCategoryMask&) const = default;
};

struct SGdSpatialEntry {
  CGeoBox box;
  CGdEntityPositioned* entity;  // not owned
  uint32_t category;
};

struct CGdSpatialNode {
  // By category, each category in insertion order.
  std::vector<SGdSpatialEntry> entries;
  uint32_t categories = 0;  // bit c: the node holds entries of category c
  uint32_t count = 0;       // entries here (those here and below: the index's subtree counts)
  float top = 0.0f;         // highest entry top in this node or below; never lowered
  bool used = false;        // once needed, the node keeps answering for its box
  float minX = 0.0f, minZ = 0.0f, maxX = 0.0f, maxZ = 0.0f;  // its ground rectangle, fixed
};

class CGdSpatialIndex {
 public:
  // Figures and projectiles: they move most steps.
  static constexpr uint32_t kFastCategories = 1u << 1 | 1u << 15;
  static constexpr uint32_t kDepth = 6;
  static constexpr uint32_t kFinestCells = 1u << (kDepth - 1);  // per axis
  static constexpr uint32_t kSlotCount = 1365;                  // 1 + 4 + 16 + 64 + 256 + 1024
  static constexpr float kMargin = 32.0f;
  static constexpr float kMaxHeight = 655.35f;

  // For a map of x × y world cells of 1.4 m, with a margin of 32 m.
  CGdSpatialIndex(uint16_t sizeX, uint16_t sizeY);
  CGdSpatialIndex(const CGdSpatialIndex&) = delete;
  CGdSpatialIndex& operator=(const CGdSpatialIndex&) = delete;

  const CGeoBox& GetBox() const { return m_box; }

  void Insert(CGdEntityPositioned* entity);
  // Updates the entry for the entity's new transform.
  void Move(CGdEntityPositioned* entity, const CGeoTransform& transform);
  // The same with the box of its local box under that transform, worked out
  // by the caller.
  void MoveBox(CGdEntityPositioned* entity, const CGeoBox& transformed);
  // Removing an entity without an entry does nothing.
  void Remove(const CGdEntityPositioned* entity);
  bool Contains(const CGdEntityPositioned* entity) const { return m_entries.count(entity) != 0; }
  // The box the entity's entry holds, or null.
  const CGeoBox* FindEntryBox(const CGdEntityPositioned* entity) const;

  // Each appends the matching entities to the query's results.
  void QueryAll(CGdSpatialQuery& query, SGdCategoryMask mask) const;
  // Inclusive overlap; a box holding the whole index box returns QueryAll's order.
  void QueryBox(CGdSpatialQuery& query, const CGeoBox& box, SGdCategoryMask mask) const;
  void QueryRect(CGdSpatialQuery& query, float x, float z, float farX, float farZ, SGdCategoryMask mask) const;
  // A box of 2 m around the point, within the index box.
  void QueryNearPoint(CGdSpatialQuery& query, const CGeoVector3& point, SGdCategoryMask mask) const;
  // The square-and-height test: entries whose boxes reach into the square
  // around the axis (lower bounds inclusive, upper ones exclusive).
  void QueryCylinder(CGdSpatialQuery& query, const CGeoCylinder& cylinder, SGdCategoryMask mask) const;
  // A cylinder over all heights at the point's x and z.
  void QueryCircle(CGdSpatialQuery& query, const CGeoVector3& point, float radius, SGdCategoryMask mask) const;
  // The cylinder that QueryCircle tests at the point.
  CGeoCylinder CircleCylinder(const SGdPoint2& point, float radius) const {
    return CGeoCylinder(point.x, m_box.min.y, point.y, radius, m_box.max.y - m_box.min.y);
  }
  // Hands each entry (entity and the box the index holds for it) that
  // QueryCylinder would take to `visit` with `context`, in no particular
  // order: for callers that test many small shapes within one larger one
  // against the same boxes.
  using EntryVisitor = void (*)(void* context, const SGdSpatialEntry& entry);
  void VisitCylinderEntries(const CGeoCylinder& cylinder, SGdCategoryMask mask, EntryVisitor visit,
                            void* context) const;
  void QuerySphere(CGdSpatialQuery& query, const CGeoSphere& sphere, SGdCategoryMask mask) const;
  void QueryOrientedBox(CGdSpatialQuery& query, const CGeoOBB& box, SGdCategoryMask mask) const;
  void QueryFrustum(CGdSpatialQuery& query, const SGeoPlaneSet& planes, SGdCategoryMask mask) const;
  // Entities whose box the ray hits at most `maxDistance` metres away.
  void QueryRay(CGdSpatialQuery& query, const CGeoRay& ray, float maxDistance, SGdCategoryMask mask) const;

  // A stamp for callers that keep an answer drawn from entries of the
  // mask's categories: it grows with every insert, move or removal of such
  // an entry, every change of a node's top, and every turn or change of
  // collision body reported for an entity of the mask's seldom moving
  // categories (those of figures and projectiles change no entry box and
  // are not counted). Stamps of different indexes never meet, so a kept
  // answer is never taken for another index's.
  uint64_t ChangeStamp(SGdCategoryMask mask) const {
    uint64_t stamp = m_topChanges;
    for (uint32_t bits = mask.low & ((1u << kGdCategoryCount) - 1); bits != 0; bits &= bits - 1) {
      stamp += m_changes[__builtin_ctz(bits)];
    }
    return stamp;
  }
  // Whether the mask selects only seldom moving categories, whose turns the
  // stamps count.
  static bool OnlySlow(SGdCategoryMask mask) { return (mask.low & kFastCategories) == 0; }
  static bool IsFastCategory(uint32_t category) { return category < 32 && ((kFastCategories >> category) & 1u); }
  // An entity of the category turned, or its collision body came or went.
  void NoteShapeChanged(uint32_t category) {
    if (category < kGdCategoryCount && !IsFastCategory(category)) ++m_changes[category];
  }

  // The order of the entries within each node and each node's Top depend on
  // the history of inserts and moves, which a load does not repeat: it
  // inserts in id order. A savegame keeps them in an extra chunk, so that a
  // loaded game's queries return what the saved game's would.
  static constexpr uint16_t kChunkOrder = 1025;
  void SaveOrder(CBaseStreamOutput& out) const;
  // Puts the entries of each stored node in the stored order (entities not
  // listed keep their place after the listed ones of their category) and
  // raises each node's Top to the stored one. Throws on a malformed block,
  // before anything changes.
  void LoadOrder(CBaseStreamInput& in);

  // Inspection: the node in a slot (null while never needed).
  const CGdSpatialNode* GetNode(uint32_t slot) const { return m_nodes[slot].used ? &m_nodes[slot] : nullptr; }
  static uint32_t SlotOf(uint32_t level, uint32_t ix, uint32_t iz) {
    return kLevelBase[level] + (iz << (level - 1)) + ix;
  }
  // The slot of the node an entity box belongs to.
  uint32_t SlotForBox(const CGeoBox& box) const;
  CGeoBox GetNodeBox(uint32_t level, uint32_t ix, uint32_t iz) const;

 private:
  struct SNodeId {
    uint32_t level, ix, iz;
  };
  // Finest cells, inclusive, that a query's ground rectangle may touch: a
  // cheap test before a node's box is built and classified. One cell wider
  // on each side than the rectangle, so that rounding never excludes a node
  // that the exact test would take.
  struct SCellRect {
    uint32_t x0 = 0, z0 = 0, x1 = kFinestCells - 1, z1 = kFinestCells - 1;
    bool empty = false;
  };
  SCellRect CellsOf(float minX, float minZ, float maxX, float maxZ) const;
  // The exact cells of a shape whose node test is, on the ground axes, one
  // test of the node's lower bound and one of its upper bound, each
  // monotonic in the bound: beforeEnd(axis, bound) holds when the shape
  // does not lie wholly beyond a node ending there (false, then true as
  // the bound grows), afterStart(axis, bound) when it does not lie wholly
  // before a node starting there (true, then false). Every node bound is one
  // of the finest cells' bounds, so a node lies in these cells exactly when
  // the test keeps it on both axes.
  template <class BeforeEnd, class AfterStart>
  SCellRect ExactCells(const BeforeEnd& beforeEnd, const AfterStart& afterStart) const;
  SCellRect CylinderCells(const CGeoCylinder& cylinder) const;
  // Whether the cylinder meets every node in its cells and holds none
  // wholly, so that its walk needs no node tests.
  bool MeetsEveryNodeInItsCells(const CGeoCylinder& cylinder) const;
  // Whether a node may lie in the query's cells and holds anything.
  bool MayHold(SNodeId node, const SCellRect& cells) const { return MayHoldIn(node, cells, m_subtree); }
  // The same by other subtree counts.
  bool MayHoldIn(SNodeId node, const SCellRect& cells, const uint32_t* subtreeCounts) const;
  static constexpr uint32_t kLevelBase[kDepth + 1] = {0, 0, 1, 5, 21, 85, 341};

  // The entity's box under a transform, clamped to the index box; false when
  // it lies outside (or is all zero).
  bool EntityBox(const CGdEntityPositioned* entity, const CGeoTransform& transform, CGeoBox& out) const;
  // The same for the transformed box.
  bool ClampedBox(CGeoBox b, CGeoBox& out) const;
  SNodeId NodeFor(const CGeoBox& box) const;
  CGdSpatialNode& NodeAt(uint32_t slot);
  void InsertBox(CGdEntityPositioned* entity, const CGeoBox& box);
  void RaiseAncestors(SNodeId node, float value);
  // Adds `delta` to the subtree counts of the node and its ancestors, for
  // an entry of the category.
  void CountSubtree(SNodeId node, int32_t delta, uint32_t category);

  void CollectNode(const CGdSpatialNode& node, CGdSpatialQuery& query, SGdCategoryMask mask) const;
  // The node's entries of the mask that `accept` takes, in order.
  template <class Accept>
  void CollectAccepted(const CGdSpatialNode& node, CGdSpatialQuery& query, SGdCategoryMask mask,
                       const Accept& accept) const;
  void CollectSubtree(SNodeId node, CGdSpatialQuery& query, SGdCategoryMask mask) const;
  // take(node) for the node and every node below it that holds anything.
  template <class Take>
  void VisitSubtree(SNodeId node, const Take& take) const;
  // The shape walk: classify(node box) -> EGeoClass, accept(entry box) -> bool;
  // only nodes that may lie in `cells` are classified.
  template <class Classify, class Accept>
  void Walk(const SCellRect& cells, CGdSpatialQuery& query, SGdCategoryMask mask, const Classify& classify,
            const Accept& accept) const;
  // The nodes of that walk: inside(node id) for a node wholly inside,
  // intersect(node) for a node with entries that the shape meets.
  template <class Classify, class Inside, class Intersect>
  void WalkNodes(const SCellRect& cells, const Classify& classify, const Inside& inside,
                 const Intersect& intersect) const;
  // Only subtrees that `subtreeCounts` says hold entries are walked.
  template <class Accept>
  void WalkRay(SNodeId node, const SCellRect& cells, const uint32_t* subtreeCounts, CGdSpatialQuery& query,
               SGdCategoryMask mask, const Accept& hits) const;

  std::vector<CGdSpatialNode> m_nodes;
  CGeoBox m_box;
  float m_cellWidth;
  float m_cellDepth;
  // The bounds of the finest cells along x (axis 0) and z (axis 1), as
  // every node's box has them.
  float m_bounds[2][kFinestCells + 1];
  double m_narrowestCell = 0.0;  // the smallest width of a finest cell
  // Each node's entries here and below, by slot, apart from the nodes: the
  // walks look at the counts of many nodes whose other fields they never need.
  uint32_t m_subtree[kSlotCount] = {};
  // The same for the entries of the seldom moving categories: a line of
  // fire looks only for them, and figures stand in most subtrees.
  uint32_t m_subtreeSlow[kSlotCount] = {};
  // Where each entity's entry lies; looked up, never iterated.
  std::unordered_map<const CGdEntityPositioned*, uint32_t> m_entries;
  // Changes by category and of node tops (see ChangeStamp); the count of
  // tops starts at this index's own base.
  uint64_t m_changes[kGdCategoryCount] = {};
  uint64_t m_topChanges = 0;
};

// The index of the running game.
void CreateGdSpatialIndex(uint16_t sizeX, uint16_t sizeY);
void DestroyGdSpatialIndex();
inline CGdSpatialIndex* GetGdSpatialIndex() { return GdGetServices().spatialIndex; }
