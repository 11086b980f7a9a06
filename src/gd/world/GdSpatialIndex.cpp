#include "gd/world/GdSpatialIndex.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "base/DbgAssert.h"
#include "base/GeoTransform.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/world/GdSpatialQuery.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr float kCellMetres = 1.4f;
constexpr float kZeroBox = 1.1920929e-7f;  // 2^-23

bool IsZeroBox(const CGeoBox& b) {
  for (int i = 0; i < 3; ++i) {
    if (!(std::fabs(b.min[i]) < kZeroBox) || !(std::fabs(b.max[i]) < kZeroBox)) return false;
  }
  return true;
}

bool BoxContains(const CGeoBox& outer, const CGeoBox& inner) {
  for (int i = 0; i < 3; ++i) {
    if (outer.min[i] > inner.min[i] || outer.max[i] < inner.max[i]) return false;
  }
  return true;
}

// The entry tests of the circle and sphere queries, which run over most
// entries near a crowd, with the six comparisons in two vector operations:
// the same comparisons and subtractions, so the same answers (NaN
// included). An entry box's floats are read as (min x, min y, min z, max x)
// and (min z, max x, max y, max z).
static_assert(sizeof(CGeoBox) == 6 * sizeof(float), "a box is six floats");

class CCylinderEntryTest {
 public:
  explicit CCylinderEntryTest(const CGeoCylinder& c) : m_cylinder(c) {
#if defined(__SSE2__)
    m_below = _mm_setr_ps(c.x + c.radius, c.GetTop(), c.z + c.radius, 0.0f);
    m_above = _mm_setr_ps(0.0f, c.x - c.radius, c.base, c.z - c.radius);
#endif
  }
  bool operator()(const CGeoBox& box) const {
#if defined(__SSE2__)
    const float* f = reinterpret_cast<const float*>(&box);
    // !(x + r <= min x), !(top <= min y), !(z + r <= min z);
    // !(x - r > max x), !(base > max y), !(z - r > max z).
    const int low = _mm_movemask_ps(_mm_cmpnle_ps(m_below, _mm_loadu_ps(f)));
    const int high = _mm_movemask_ps(_mm_cmpngt_ps(m_above, _mm_loadu_ps(f + 2)));
    return ((low & 0x7) == 0x7) & ((high & 0xE) == 0xE);
#else
    return m_cylinder.OverlapsBox(box);
#endif
  }

 private:
  CGeoCylinder m_cylinder;
#if defined(__SSE2__)
  __m128 m_below;
  __m128 m_above;
#endif
};

class CSphereEntryTest {
 public:
  explicit CSphereEntryTest(const CGeoSphere& s) : m_sphere(s) {
#if defined(__SSE2__)
    m_centreLow = _mm_setr_ps(s.center.x, s.center.y, s.center.z, 0.0f);
    m_centreHigh = _mm_setr_ps(0.0f, s.center.x, s.center.y, s.center.z);
    m_radius = _mm_set1_ps(s.radius);
#endif
  }
  bool operator()(const CGeoBox& box) const {
#if defined(__SSE2__)
    const float* f = reinterpret_cast<const float*>(&box);
    // !(min - centre > r) and !(centre - max > r) on each axis.
    const __m128 below = _mm_sub_ps(_mm_loadu_ps(f), m_centreLow);
    const __m128 above = _mm_sub_ps(m_centreHigh, _mm_loadu_ps(f + 2));
    const int low = _mm_movemask_ps(_mm_cmpngt_ps(below, m_radius));
    const int high = _mm_movemask_ps(_mm_cmpngt_ps(above, m_radius));
    return ((low & 0x7) == 0x7) & ((high & 0xE) == 0xE);
#else
    return m_sphere.OverlapsBox(box);
#endif
  }

 private:
  CGeoSphere m_sphere;
#if defined(__SSE2__)
  __m128 m_centreLow;
  __m128 m_centreHigh;
  __m128 m_radius;
#endif
};
}  // namespace

CGdSpatialIndex::CGdSpatialIndex(uint16_t sizeX, uint16_t sizeY)
    : m_nodes(kSlotCount),
      m_box(-kMargin, 0.0f, -kMargin, static_cast<float>(sizeX) * kCellMetres + kMargin, kMaxHeight,
            static_cast<float>(sizeY) * kCellMetres + kMargin),
      m_cellWidth((m_box.max.x - m_box.min.x) / static_cast<float>(kFinestCells)),
      m_cellDepth((m_box.max.z - m_box.min.z) / static_cast<float>(kFinestCells)) {
  for (uint32_t level = 1; level <= kDepth; ++level) {
    const uint32_t shift = kDepth - level;
    for (uint32_t iz = 0; iz < 1u << (level - 1); ++iz) {
      for (uint32_t ix = 0; ix < 1u << (level - 1); ++ix) {
        CGdSpatialNode& node = m_nodes[SlotOf(level, ix, iz)];
        node.minX = static_cast<float>(ix << shift) * m_cellWidth + m_box.min.x;
        node.minZ = static_cast<float>(iz << shift) * m_cellDepth + m_box.min.z;
        node.maxX = static_cast<float>((ix + 1) << shift) * m_cellWidth + m_box.min.x;
        node.maxZ = static_cast<float>((iz + 1) << shift) * m_cellDepth + m_box.min.z;
      }
    }
  }
  for (uint32_t k = 0; k <= kFinestCells; ++k) {
    m_bounds[0][k] = static_cast<float>(k) * m_cellWidth + m_box.min.x;
    m_bounds[1][k] = static_cast<float>(k) * m_cellDepth + m_box.min.z;
  }
  // Each index counts from its own base, 2^40 changes apart, so that a kept
  // stamp (never saved) tells which index it came from. The base only tells
  // indexes apart: no answer depends on it.
  static std::atomic<uint64_t> s_nextBase{0};
  m_topChanges = s_nextBase.fetch_add(1) << 40;
  m_narrowestCell = static_cast<double>(m_bounds[0][1]) - static_cast<double>(m_bounds[0][0]);
  for (uint32_t axis = 0; axis < 2; ++axis) {
    for (uint32_t k = 0; k < kFinestCells; ++k) {
      m_narrowestCell = std::min(m_narrowestCell, static_cast<double>(m_bounds[axis][k + 1]) -
                                                      static_cast<double>(m_bounds[axis][k]));
    }
  }
}

bool CGdSpatialIndex::EntityBox(const CGdEntityPositioned* entity, const CGeoTransform& transform,
                                CGeoBox& out) const {
  return ClampedBox(BoundingBoxTransform(entity->GetLocalBox(), transform), out);
}

bool CGdSpatialIndex::ClampedBox(CGeoBox b, CGeoBox& out) const {
  for (int i = 0; i < 3; ++i) {
    if (b.min[i] > m_box.max[i] || b.max[i] < m_box.min[i]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    b.min[i] = std::max(b.min[i], m_box.min[i]);
    b.max[i] = std::min(b.max[i], m_box.max[i]);
  }
  if (IsZeroBox(b)) return false;
  out = b;
  return true;
}

CGdSpatialIndex::SNodeId CGdSpatialIndex::NodeFor(const CGeoBox& box) const {
  // A box reaching the far edge of the index would fall in cell 32, past the
  // last one: the finest cells are clamped to the grid.
  auto cell = [](float value, float origin, float size) -> uint32_t {
    const float d = (value - origin) / size;
    if (!(d > 0.0f)) return 0;
    return std::min(static_cast<uint32_t>(d), kFinestCells - 1);
  };
  const uint32_t x0 = cell(box.min.x, m_box.min.x, m_cellWidth);
  const uint32_t x1 = cell(box.max.x, m_box.min.x, m_cellWidth);
  const uint32_t z0 = cell(box.min.z, m_box.min.z, m_cellDepth);
  const uint32_t z1 = cell(box.max.z, m_box.min.z, m_cellDepth);
  uint32_t a = x0 ^ x1;
  uint32_t b = z0 ^ z1;
  uint32_t s = 0;
  uint32_t level = kDepth;
  while (a + b != 0) {
    a >>= 1;
    b >>= 1;
    ++s;
    --level;
  }
  return {level, x0 >> s, z0 >> s};
}

uint32_t CGdSpatialIndex::SlotForBox(const CGeoBox& box) const {
  const SNodeId n = NodeFor(box);
  return SlotOf(n.level, n.ix, n.iz);
}

CGeoBox CGdSpatialIndex::GetNodeBox(uint32_t level, uint32_t ix, uint32_t iz) const {
  const CGdSpatialNode& node = m_nodes[SlotOf(level, ix, iz)];
  return CGeoBox(node.minX, 0.0f, node.minZ, node.maxX, node.top, node.maxZ);
}

CGdSpatialNode& CGdSpatialIndex::NodeAt(uint32_t slot) {
  CGdSpatialNode& node = m_nodes[slot];
  node.used = true;
  return node;
}

const CGeoBox* CGdSpatialIndex::FindEntryBox(const CGdEntityPositioned* entity) const {
  auto it = m_entries.find(entity);
  if (it == m_entries.end()) return nullptr;
  for (const auto& e : m_nodes[it->second].entries) {
    if (e.entity == entity) return &e.box;
  }
  return nullptr;
}

void CGdSpatialIndex::RaiseAncestors(SNodeId n, float value) {
  for (uint32_t level = n.level - 1; level >= 1; --level) {
    n.ix >>= 1;
    n.iz >>= 1;
    CGdSpatialNode& node = NodeAt(SlotOf(level, n.ix, n.iz));
    if (!(value > node.top)) return;
    node.top = value;
    ++m_topChanges;
  }
}

void CGdSpatialIndex::CountSubtree(SNodeId n, int32_t delta, uint32_t category) {
  const uint32_t slowDelta = IsFastCategory(category) ? 0u : static_cast<uint32_t>(delta);
  for (;;) {
    const uint32_t slot = SlotOf(n.level, n.ix, n.iz);
    m_subtree[slot] += static_cast<uint32_t>(delta);
    m_subtreeSlow[slot] += slowDelta;
    if (n.level == 1) return;
    --n.level;
    n.ix >>= 1;
    n.iz >>= 1;
  }
}

void CGdSpatialIndex::InsertBox(CGdEntityPositioned* entity, const CGeoBox& box) {
  const SNodeId n = NodeFor(box);
  const uint32_t slot = SlotOf(n.level, n.ix, n.iz);
  CGdSpatialNode& node = NodeAt(slot);
  const uint32_t category = entity->GetCategory();
  // After the last entry of the same or a lower category: the array stays in
  // result order.
  auto at = std::upper_bound(node.entries.begin(), node.entries.end(), category,
                             [](uint32_t c, const SGdSpatialEntry& e) { return c < e.category; });
  node.entries.insert(at, {box, entity, category});
  node.categories |= 1u << category;
  ++m_changes[category];
  if (box.max.y > node.top) {
    node.top = box.max.y;
    ++m_topChanges;
  }
  ++node.count;
  CountSubtree(n, 1, category);
  m_entries[entity] = slot;
  RaiseAncestors(n, box.max.y);
}

void CGdSpatialIndex::Insert(CGdEntityPositioned* entity) {
  if (entity->GetCategory() >= kGdCategoryCount) {
    BaseAssertMsg(__FILE__, __LINE__, "category < kGdCategoryCount", "CGdSpatialIndex::Insert: category %u",
                  entity->GetCategory());
    return;
  }
  CGeoBox box;
  if (!EntityBox(entity, entity->GetTransform(), box)) return;
  // An entity has at most one entry.
  Remove(entity);
  InsertBox(entity, box);
}

void CGdSpatialIndex::Move(CGdEntityPositioned* entity, const CGeoTransform& transform) {
  MoveBox(entity, BoundingBoxTransform(entity->GetLocalBox(), transform));
}

void CGdSpatialIndex::MoveBox(CGdEntityPositioned* entity, const CGeoBox& transformed) {
  if (entity->GetCategory() >= kGdCategoryCount) return;
  // The entity's transform changed, whether or not its entry does.
  ++m_changes[entity->GetCategory()];
  CGeoBox box;
  if (!ClampedBox(transformed, box)) return;
  const SNodeId n = NodeFor(box);
  const uint32_t slot = SlotOf(n.level, n.ix, n.iz);
  auto it = m_entries.find(entity);
  if (it == m_entries.end()) {
    InsertBox(entity, box);
    return;
  }
  if (it->second != slot) {
    Remove(entity);
    InsertBox(entity, box);
    return;
  }
  CGdSpatialNode& node = m_nodes[slot];
  for (auto& e : node.entries) {
    if (e.entity == entity) {
      e.box = box;
      break;
    }
  }
  if (box.max.y > node.top) {
    node.top = box.max.y;
    ++m_topChanges;
    RaiseAncestors(n, box.max.y + 5.0f);
  }
}

void CGdSpatialIndex::Remove(const CGdEntityPositioned* entity) {
  auto it = m_entries.find(entity);
  if (it == m_entries.end()) return;
  const uint32_t slot = it->second;
  CGdSpatialNode& node = m_nodes[slot];
  auto& list = node.entries;
  auto e = std::find_if(list.begin(), list.end(), [entity](const SGdSpatialEntry& x) { return x.entity == entity; });
  if (e != list.end()) {
    const uint32_t category = e->category;
    ++m_changes[category];
    list.erase(e);
    --node.count;
    const bool more = std::any_of(list.begin(), list.end(), [category](const SGdSpatialEntry& x) {
      return x.category == category;
    });
    if (!more) node.categories &= ~(1u << category);
    // The slot's level and cell, for the subtree counts above it.
    uint32_t level = kDepth;
    while (slot < kLevelBase[level]) --level;
    const uint32_t local = slot - kLevelBase[level];
    const uint32_t bits = level - 1;
    CountSubtree({level, local & ((1u << bits) - 1), local >> bits}, -1, category);
  }
  m_entries.erase(it);
}

// ---------------------------------------------------------------------------
// Order in savegames

namespace {
constexpr uint8_t kSpatialIndexOrderVersion = 1;
}  // namespace

void CGdSpatialIndex::SaveOrder(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kSpatialIndexOrderVersion);
  uint32_t used = 0;
  for (const CGdSpatialNode& node : m_nodes) used += node.used ? 1 : 0;
  StreamWrite<uint32_t>(out, used);
  for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
    const CGdSpatialNode& node = m_nodes[slot];
    if (!node.used) continue;
    StreamWrite<uint16_t>(out, static_cast<uint16_t>(slot));
    StreamWrite<float>(out, node.top);
    StreamWrite<uint32_t>(out, static_cast<uint32_t>(node.entries.size()));
    for (const SGdSpatialEntry& e : node.entries) {
      StreamWrite<uint32_t>(out, e.entity->GetId());
      for (int i = 0; i < 3; ++i) StreamWrite<float>(out, e.box.min[i]);
      for (int i = 0; i < 3; ++i) StreamWrite<float>(out, e.box.max[i]);
    }
  }
}

void CGdSpatialIndex::LoadOrder(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kSpatialIndexOrderVersion) {
    throw std::runtime_error("CGdSpatialIndex::LoadOrder: unknown version " + std::to_string(version));
  }
  struct SStoredEntry {
    uint32_t id;
    CGeoBox box;
  };
  struct SStoredNode {
    uint32_t slot;
    float top;
    std::vector<SStoredEntry> entries;
  };
  auto fail = [](const std::string& what) {
    throw std::runtime_error("CGdSpatialIndex::LoadOrder: " + what);
  };
  // Slot, Top and the entry count at least per node; id and box per entry.
  std::vector<SStoredNode> stored(StreamReadCount(in, 10));
  for (SStoredNode& node : stored) {
    node.slot = StreamRead<uint16_t>(in);
    if (node.slot >= kSlotCount) fail("slot " + std::to_string(node.slot) + " out of range");
    node.top = StreamRead<float>(in);
    if (!(node.top >= 0.0f && node.top <= kMaxHeight + 5.0f)) fail("Top out of range in slot " + std::to_string(node.slot));
    node.entries.resize(StreamReadCount(in, 28));
    for (SStoredEntry& e : node.entries) {
      e.id = StreamRead<uint32_t>(in);
      for (int i = 0; i < 3; ++i) e.box.min[i] = StreamRead<float>(in);
      for (int i = 0; i < 3; ++i) e.box.max[i] = StreamRead<float>(in);
      if (!BoxContains(m_box, e.box) || IsZeroBox(e.box)) fail("box of entity " + std::to_string(e.id) + " out of range");
      for (int i = 0; i < 3; ++i) {
        if (!(e.box.min[i] <= e.box.max[i])) fail("box of entity " + std::to_string(e.id) + " inverted");
      }
    }
  }
  // The indexed entities by id.
  std::vector<std::pair<uint32_t, CGdEntityPositioned*>> byId;
  for (const CGdSpatialNode& node : m_nodes) {
    for (const SGdSpatialEntry& e : node.entries) byId.emplace_back(e.entity->GetId(), e.entity);
  }
  std::sort(byId.begin(), byId.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Entering each stored entry again, node by node in stored order, puts it
  // behind the entities of its node that the block does not list.
  for (const SStoredNode& node : stored) {
    for (const SStoredEntry& e : node.entries) {
      const auto it = std::lower_bound(byId.begin(), byId.end(), e.id,
                                       [](const auto& p, uint32_t value) { return p.first < value; });
      if (it == byId.end() || it->first != e.id) continue;
      Remove(it->second);
      InsertBox(it->second, e.box);
    }
  }
  for (const SStoredNode& s : stored) {
    CGdSpatialNode& node = NodeAt(s.slot);
    float top = s.top;
    for (const SGdSpatialEntry& e : node.entries) top = std::max(top, e.box.max.y);
    node.top = top;
  }
  ++m_topChanges;
}

// ---------------------------------------------------------------------------
// Queries

void CGdSpatialIndex::CollectNode(const CGdSpatialNode& node, CGdSpatialQuery& query, SGdCategoryMask mask) const {
  CollectAccepted(node, query, mask, [](const CGeoBox&) { return true; });
}

template <class Accept>
void CGdSpatialIndex::CollectAccepted(const CGdSpatialNode& node, CGdSpatialQuery& query, SGdCategoryMask mask,
                                      const Accept& accept) const {
  if ((node.categories & mask.low) == 0) return;
  // Room for every entry, then each one written and kept only when taken:
  // no branch per entry.
  std::vector<CGdEntityPositioned*>& out = query.m_results;
  size_t n = out.size();
  if (out.capacity() < n + node.entries.size()) out.reserve(std::max<size_t>(64, 2 * (n + node.entries.size())));
  out.resize(n + node.entries.size());
  for (const SGdSpatialEntry& e : node.entries) {
    out[n] = e.entity;
    n += static_cast<size_t>(accept(e.box) & ((mask.low >> e.category) & 1u));
  }
  out.resize(n);
}

template <class Take>
void CGdSpatialIndex::VisitSubtree(SNodeId n, const Take& take) const {
  if (n.level > kDepth) return;
  const uint32_t slot = SlotOf(n.level, n.ix, n.iz);
  if (m_subtree[slot] == 0) return;
  take(m_nodes[slot]);
  const uint32_t x = n.ix * 2, z = n.iz * 2, l = n.level + 1;
  VisitSubtree({l, x, z}, take);
  VisitSubtree({l, x + 1, z}, take);
  VisitSubtree({l, x, z + 1}, take);
  VisitSubtree({l, x + 1, z + 1}, take);
}

void CGdSpatialIndex::CollectSubtree(SNodeId n, CGdSpatialQuery& query, SGdCategoryMask mask) const {
  VisitSubtree(n, [&](const CGdSpatialNode& node) { CollectNode(node, query, mask); });
}

CGdSpatialIndex::SCellRect CGdSpatialIndex::CellsOf(float minX, float minZ, float maxX, float maxZ) const {
  SCellRect cells;
  // Non-finite bounds compare in ways the exact test alone decides.
  if (!std::isfinite(minX) || !std::isfinite(minZ) || !std::isfinite(maxX) || !std::isfinite(maxZ)) return cells;
  auto cell = [](float value, float origin, float size) {
    const float d = std::clamp((value - origin) / size, -4.0f, static_cast<float>(kFinestCells) + 4.0f);
    return static_cast<int32_t>(std::floor(d));
  };
  const int32_t last = static_cast<int32_t>(kFinestCells) - 1;
  const int32_t x0 = cell(minX, m_box.min.x, m_cellWidth) - 1, x1 = cell(maxX, m_box.min.x, m_cellWidth) + 1;
  const int32_t z0 = cell(minZ, m_box.min.z, m_cellDepth) - 1, z1 = cell(maxZ, m_box.min.z, m_cellDepth) + 1;
  if (x1 < 0 || z1 < 0 || x0 > last || z0 > last || x0 > x1 || z0 > z1) {
    cells.empty = true;
    return cells;
  }
  cells.x0 = static_cast<uint32_t>(std::max(x0, 0));
  cells.z0 = static_cast<uint32_t>(std::max(z0, 0));
  cells.x1 = static_cast<uint32_t>(std::min(x1, last));
  cells.z1 = static_cast<uint32_t>(std::min(z1, last));
  return cells;
}

template <class BeforeEnd, class AfterStart>
CGdSpatialIndex::SCellRect CGdSpatialIndex::ExactCells(const BeforeEnd& beforeEnd,
                                                       const AfterStart& afterStart) const {
  SCellRect cells;
  uint32_t first[2], last[2];
  for (uint32_t axis = 0; axis < 2; ++axis) {
    const float* bounds = m_bounds[axis];
    // The first cell whose end the test keeps and the first one past the
    // cells whose start it keeps.
    uint32_t lo = 0, hi = kFinestCells;
    while (lo < hi) {
      const uint32_t mid = (lo + hi) / 2;
      if (beforeEnd(axis, bounds[mid + 1])) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    first[axis] = lo;
    lo = 0;
    hi = kFinestCells;
    while (lo < hi) {
      const uint32_t mid = (lo + hi) / 2;
      if (afterStart(axis, bounds[mid])) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    last[axis] = lo;  // one past
  }
  if (first[0] >= last[0] || first[1] >= last[1]) {
    cells.empty = true;
    return cells;
  }
  cells.x0 = first[0];
  cells.x1 = last[0] - 1;
  cells.z0 = first[1];
  cells.z1 = last[1] - 1;
  return cells;
}

bool CGdSpatialIndex::MayHoldIn(SNodeId n, const SCellRect& cells, const uint32_t* subtreeCounts) const {
  // The cells first: they spare loading the nodes beside the query.
  const uint32_t shift = kDepth - n.level;
  return !cells.empty && (n.ix << shift) <= cells.x1 && (((n.ix + 1) << shift) - 1) >= cells.x0 &&
         (n.iz << shift) <= cells.z1 && (((n.iz + 1) << shift) - 1) >= cells.z0 &&
         subtreeCounts[SlotOf(n.level, n.ix, n.iz)] != 0;
}

// Depth first from the root, each node before its children and the children
// in their fixed order, as the recursive walk would go; kept on a small
// stack, since the walk is the hot part of every query.
template <class Classify, class Inside, class Intersect>
void CGdSpatialIndex::WalkNodes(const SCellRect& cells, const Classify& classify, const Inside& inside,
                                const Intersect& intersect) const {
  // Node ids packed in one word each: a stack of three-word records is
  // written and read back in different widths, which stalls every read.
  auto pack = [](SNodeId n) { return n.level << 16 | n.iz << 8 | n.ix; };
  uint32_t stack[4 * kDepth];
  uint32_t depth = 0;
  if (MayHold({1, 0, 0}, cells)) stack[depth++] = pack({1, 0, 0});
  while (depth != 0) {
    const uint32_t packed = stack[--depth];
    const SNodeId n{packed >> 16, packed & 0xFFu, (packed >> 8) & 0xFFu};
    const CGdSpatialNode& node = m_nodes[SlotOf(n.level, n.ix, n.iz)];
    const EGeoClass cls = classify(CGeoBox(node.minX, 0.0f, node.minZ, node.maxX, node.top, node.maxZ));
    if (cls == kGeoInside) {
      inside(n);
      continue;
    }
    if (cls != kGeoIntersect) continue;
    if (node.count != 0) intersect(node);
    if (n.level == kDepth) continue;
    // Pushed last to first, so that they come off in order.
    const uint32_t x = n.ix * 2, z = n.iz * 2, l = n.level + 1;
    const SNodeId children[4] = {{l, x + 1, z + 1}, {l, x, z + 1}, {l, x + 1, z}, {l, x, z}};
    for (const SNodeId& child : children) {
      if (MayHold(child, cells)) stack[depth++] = pack(child);
    }
  }
}

template <class Classify, class Accept>
void CGdSpatialIndex::Walk(const SCellRect& cells, CGdSpatialQuery& query, SGdCategoryMask mask,
                           const Classify& classify, const Accept& accept) const {
  WalkNodes(
      cells, classify, [&](SNodeId n) { CollectSubtree(n, query, mask); },
      [&](const CGdSpatialNode& node) { CollectAccepted(node, query, mask, accept); });
}

template <class Accept>
void CGdSpatialIndex::WalkRay(SNodeId n, const SCellRect& cells, const uint32_t* subtreeCounts,
                              CGdSpatialQuery& query, SGdCategoryMask mask, const Accept& hits) const {
  if (n.level > kDepth || !MayHoldIn(n, cells, subtreeCounts)) return;
  const CGdSpatialNode& node = m_nodes[SlotOf(n.level, n.ix, n.iz)];
  if (!hits(GetNodeBox(n.level, n.ix, n.iz))) return;
  if ((node.categories & mask.low) != 0) {
    // The ray test is dear and most entries along a line are of other
    // categories: the category first.
    for (const SGdSpatialEntry& e : node.entries) {
      if (((mask.low >> e.category) & 1u) != 0 && hits(e.box)) query.m_results.push_back(e.entity);
    }
  }
  const uint32_t x = n.ix * 2, z = n.iz * 2, l = n.level + 1;
  WalkRay({l, x, z}, cells, subtreeCounts, query, mask, hits);
  WalkRay({l, x + 1, z}, cells, subtreeCounts, query, mask, hits);
  WalkRay({l, x, z + 1}, cells, subtreeCounts, query, mask, hits);
  WalkRay({l, x + 1, z + 1}, cells, subtreeCounts, query, mask, hits);
}

void CGdSpatialIndex::QueryAll(CGdSpatialQuery& query, SGdCategoryMask mask) const {
  for (const auto& node : m_nodes) CollectNode(node, query, mask);
}

void CGdSpatialIndex::QueryBox(CGdSpatialQuery& query, const CGeoBox& box, SGdCategoryMask mask) const {
  if (BoxContains(box, m_box)) {
    QueryAll(query, mask);
    return;
  }
  Walk(CellsOf(box.min.x, box.min.z, box.max.x, box.max.z), query, mask,
       [&box](const CGeoBox& node) { return box.Classify(node); },
       [&box](const CGeoBox& entry) { return box.Overlaps(entry); });
}

void CGdSpatialIndex::QueryRect(CGdSpatialQuery& query, float x, float z, float farX, float farZ,
                                SGdCategoryMask mask) const {
  QueryBox(query, CGeoBox(x, 0.0f, z, farX, 65535.0f, farZ), mask);
}

void CGdSpatialIndex::QueryNearPoint(CGdSpatialQuery& query, const CGeoVector3& p, SGdCategoryMask mask) const {
  CGeoBox box;
  for (int i = 0; i < 3; ++i) {
    box.min[i] = std::max(p[i] - 2.0f, m_box.min[i]);
    box.max[i] = std::min(p[i] + 2.0f, m_box.max[i]);
  }
  QueryBox(query, box, mask);
}

CGdSpatialIndex::SCellRect CGdSpatialIndex::CylinderCells(const CGeoCylinder& c) const {
  // The ground half of the cylinder's overlap test, bound by bound.
  const float before[2] = {c.x - c.radius, c.z - c.radius};
  const float past[2] = {c.x + c.radius, c.z + c.radius};
  return ExactCells([&](uint32_t axis, float end) { return !(before[axis] > end); },
                    [&](uint32_t axis, float start) { return !(past[axis] <= start); });
}

bool CGdSpatialIndex::MeetsEveryNodeInItsCells(const CGeoCylinder& c) const {
  // Every node box reaches from 0 to a Top of at least 0, so a cylinder
  // from 0 or below to above 0 meets it in height; its cells hold exactly
  // the nodes it meets on the ground. None lies wholly inside: a node is at
  // least one finest cell wide, so one of its corners lies more than 1.1
  // radii from a finite centre.
  return c.base <= 0.0f && c.GetTop() > 0.0f && std::isfinite(c.x) && std::isfinite(c.z) &&
         2.0 * std::fabs(static_cast<double>(c.radius)) <= 0.9 * m_narrowestCell;
}

void CGdSpatialIndex::QueryCylinder(CGdSpatialQuery& query, const CGeoCylinder& cylinder, SGdCategoryMask mask) const {
  const SCellRect cells = CylinderCells(cylinder);
  if (MeetsEveryNodeInItsCells(cylinder)) {
    // The classification of each node would only say "intersect".
    WalkNodes(
        cells, [](const CGeoBox&) { return kGeoIntersect; }, [](SNodeId) {},
        [&](const CGdSpatialNode& node) { CollectAccepted(node, query, mask, CCylinderEntryTest(cylinder)); });
    return;
  }
  Walk(cells, query, mask, [&cylinder](const CGeoBox& node) { return cylinder.ClassifyBox(node); },
       CCylinderEntryTest(cylinder));
}

void CGdSpatialIndex::QueryCircle(CGdSpatialQuery& query, const CGeoVector3& p, float radius,
                                  SGdCategoryMask mask) const {
  QueryCylinder(query, CGeoCylinder(p.x, m_box.min.y, p.z, radius, m_box.max.y - m_box.min.y), mask);
}

void CGdSpatialIndex::VisitCylinderEntries(const CGeoCylinder& cylinder, SGdCategoryMask mask, EntryVisitor visit,
                                           void* context) const {
  auto take = [&](const CGdSpatialNode& node, bool all) {
    if ((node.categories & mask.low) == 0) return;
    // As CollectAccepted: the tests of an entry without branches, as most
    // entries of a node are outside.
    for (const SGdSpatialEntry& e : node.entries) {
      if (((mask.low >> e.category) & 1u) & (all | cylinder.OverlapsBox(e.box))) visit(context, e);
    }
  };
  // A node wholly inside takes its whole subtree, as CollectSubtree does.
  WalkNodes(
      CylinderCells(cylinder),
      [&cylinder](const CGeoBox& node) { return cylinder.ClassifyBox(node); },
      [&](SNodeId n) { VisitSubtree(n, [&](const CGdSpatialNode& node) { take(node, true); }); },
      [&](const CGdSpatialNode& node) { take(node, false); });
}

void CGdSpatialIndex::QuerySphere(CGdSpatialQuery& query, const CGeoSphere& sphere, SGdCategoryMask mask) const {
  // The sphere classifies axis by axis: a node whose start lies beyond the
  // centre by more than the radius, or whose end lies that far before it, is
  // outside (the same comparisons as its classification), so only the
  // cells that pass both on x and z are classified.
  const float c[2] = {sphere.center.x, sphere.center.z};
  const float r = sphere.radius;
  const SCellRect cells =
      ExactCells([&](uint32_t axis, float end) { return !(c[axis] > end && c[axis] - end > r); },
                 [&](uint32_t axis, float start) { return !(c[axis] < start && start - c[axis] > r); });
  Walk(cells, query, mask, [&sphere](const CGeoBox& node) { return sphere.ClassifyBox(node); },
       CSphereEntryTest(sphere));
}

void CGdSpatialIndex::QueryOrientedBox(CGdSpatialQuery& query, const CGeoOBB& box, SGdCategoryMask mask) const {
  Walk(SCellRect(), query, mask,
       [&box](const CGeoBox& node) { return box.Classify(CGeoOBB::FromAxisBox(node)); },
       [&box](const CGeoBox& entry) { return box.Classify(CGeoOBB::FromAxisBox(entry)) != kGeoOutside; });
}

void CGdSpatialIndex::QueryFrustum(CGdSpatialQuery& query, const SGeoPlaneSet& planes, SGdCategoryMask mask) const {
  Walk(SCellRect(), query, mask, [&planes](const CGeoBox& node) { return node.ClassifyPlanes(planes); },
       [&planes](const CGeoBox& entry) { return entry.ClassifyPlanes(planes) != kGeoOutside; });
}

void CGdSpatialIndex::QueryRay(CGdSpatialQuery& query, const CGeoRay& ray, float maxDistance,
                               SGdCategoryMask mask) const {
  const float length = ray.direction.Length();
  // A box is hit where the ray enters it (or at the origin, from inside),
  // no farther along than the end below: only nodes in the cells round the
  // segment can be hit. Bounds that are not finite take every cell.
  const CGeoVector3 end = ray.origin + ray.direction * (maxDistance / length);
  const CGeoVector3& o = ray.origin;
  const SCellRect cells =
      CellsOf(std::min(o.x, end.x), std::min(o.z, end.z), std::max(o.x, end.x), std::max(o.z, end.z));
  // A subtree without entries of the mask adds nothing: a mask of the
  // seldom moving categories walks only the subtrees that hold some.
  WalkRay({1, 0, 0}, cells, OnlySlow(mask) ? m_subtreeSlow : m_subtree, query, mask, [&](const CGeoBox& box) {
    const SGeoHit hit = ray.IntersectBox(box);
    return hit.IsHit() && hit.GetT() * length <= maxDistance;
  });
}

// ---------------------------------------------------------------------------

void CreateGdSpatialIndex(uint16_t sizeX, uint16_t sizeY) {
  // An index left over from an earlier world has no other owner.
  DestroyGdSpatialIndex();
  GdGetServices().spatialIndex = new CGdSpatialIndex(sizeX, sizeY);
}

void DestroyGdSpatialIndex() {
  SGdServices& services = GdGetServices();
  delete services.spatialIndex;
  services.spatialIndex = nullptr;
}
