#include "path/core/PathRectQuadTree.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>

#include "path/core/PathRect.h"

namespace {

// A direction component that counts as 0 (only an exact zero does).
bool IsZeroComponent(float v) { return std::fabs(v) * 1.1920929e-7f >= 2.0f * std::fabs(v); }

bool WithinHalf(float t, float h) { return -h < t && t < h; }

// The segment query's test of a node region or a rect: apart from the
// segment's bounds in whole cells, else the exact test. The bounds have two
// cells to spare for rounding: a box apart from them neither holds the
// centre nor has a side the segment crosses, and the cheap test spares the
// exact one on most nodes.
class CSegmentHit {
 public:
  explicit CSegmentHit(const SGeoCenteredSegment2& s) : m_s(s) {
    const float ex = std::fabs(s.dx) * s.halfLength * 1.0001f + 2.0f;
    const float ey = std::fabs(s.dy) * s.halfLength * 1.0001f + 2.0f;
    // In whole cells, as the boxes are: a box starting past the upper bound
    // or ending before the lower one is apart. Bounds that are not finite
    // keep every box for the exact test.
    if (std::isfinite(s.cx - ex) && std::isfinite(s.cx + ex) && std::isfinite(s.cy - ey) &&
        std::isfinite(s.cy + ey)) {
      auto cells = [](float v) { return static_cast<int64_t>(std::clamp(v, -1.0e9f, 1.0e9f)); };
      m_x0 = cells(std::ceil(s.cx - ex));
      m_x1 = cells(std::floor(s.cx + ex));
      m_y0 = cells(std::ceil(s.cy - ey));
      m_y1 = cells(std::floor(s.cy + ey));
    }
  }
  bool operator()(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const {
    if (x0 > m_x1 || x1 < m_x0 || y0 > m_y1 || y1 < m_y0) return false;
    return PathSegmentTouchesBox(m_s, static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                                 static_cast<float>(y1));
  }

 private:
  const SGeoCenteredSegment2& m_s;
  int64_t m_x0 = INT64_MIN, m_y0 = INT64_MIN, m_x1 = INT64_MAX, m_y1 = INT64_MAX;
};

// The cell of a finite cell coordinate, held within the integer range.
int64_t FloorCell(float v) {
  const float c = std::clamp(v, -1.0e9f, 1.0e9f);
  const auto t = static_cast<int64_t>(c);
  return static_cast<float>(t) > c ? t - 1 : t;
}

}  // namespace

bool PathSegmentTouchesBox(const SGeoCenteredSegment2& s, float x0, float y0, float x1, float y1) {
  if (s.cx >= x0 && s.cx < x1 && s.cy >= y0 && s.cy < y1) return true;
  const float h = s.halfLength;
  auto crossesX = [&](float side) {
    const float t = (side - s.cx) / s.dx;
    const float y = s.cy + s.dy * t;
    return WithinHalf(t, h) && y0 <= y && y < y1;
  };
  auto crossesY = [&](float side) {
    const float t = (side - s.cy) / s.dy;
    const float x = s.cx + s.dx * t;
    return WithinHalf(t, h) && x0 <= x && x < x1;
  };
  if (s.cx < x0 && !IsZeroComponent(s.dx) && crossesX(x0)) return true;
  if (s.cx > x1 && !IsZeroComponent(s.dx) && crossesX(x1)) return true;
  if (s.cy < y0 && !IsZeroComponent(s.dy) && crossesY(y0)) return true;
  if (s.cy > y1 && !IsZeroComponent(s.dy) && crossesY(y1)) return true;
  return false;
}

CPathRectQuadTree::CPathRectQuadTree(uint32_t levels, uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1)
    : m_x0(x0), m_y0(y0), m_x1(x1), m_y1(y1), m_levels(levels) {
  m_offsets.assign(levels + 1, 0);
  uint32_t total = levels >= 1 ? 1 : 0;
  for (uint32_t l = 2; l <= levels; ++l) {
    m_offsets[l] = m_offsets[l - 1] + (1u << (2 * (l - 2)));
    total = m_offsets[l] + (1u << (2 * (l - 1)));
  }
  m_slots.resize(total);
  const float cells = static_cast<float>(1u << (levels - 1));
  m_leafW = static_cast<float>(x1 - x0) / cells;
  m_leafH = static_cast<float>(y1 - y0) / cells;
  const uint64_t area = x1 > x0 && y1 > y0 ? static_cast<uint64_t>(x1 - x0) * static_cast<uint64_t>(y1 - y0) : 0;
  // Each slot's region, as the queries test them.
  m_regions.resize(total);
  for (uint32_t l = 1; l <= levels; ++l) {
    const uint32_t n = 1u << (l - 1);
    for (uint32_t iy = 0; iy < n; ++iy) {
      for (uint32_t ix = 0; ix < n; ++ix) m_regions[GetSlot({l, ix, iy})] = GetRegion(l, ix, iy);
    }
  }
  if (levels >= 1 && area > 0 && area <= kMaxTableCells) {
    m_cells.resize(area);
    m_tallies.resize(area);
  }
}

void CPathRectQuadTree::MarkCells(const SEntry& e, bool add) {
  const bool whole = e.x0 < e.x1 && e.y0 < e.y1 && e.x0 >= m_x0 && e.y0 >= m_y0 && e.x1 <= m_x1 && e.y1 <= m_y1;
  if (!whole && add) ++m_irregular;
  if (!whole && !add) --m_irregular;
  if (!HasCellTable()) return;
  // The part within the bounds (the table serves no query while a rect
  // reaches beyond them).
  const int64_t x0 = std::max<int64_t>(e.x0, m_x0), x1 = std::min<int64_t>(e.x1, m_x1);
  const int64_t y0 = std::max<int64_t>(e.y0, m_y0), y1 = std::min<int64_t>(e.y1, m_y1);
  for (int64_t y = y0; y < y1; ++y) {
    for (int64_t x = x0; x < x1; ++x) {
      const size_t i = CellIndex(x, y);
      STally& t = m_tallies[i];
      t.handles ^= e.handle;
      t.count = add ? t.count + 1 : t.count - 1;
      m_cells[i] = t.count == 0 ? 0 : (t.count == 1 ? t.handles + 1 : kSeveral);
    }
  }
}

CPathRectQuadTree::SNode CPathRectQuadTree::Place(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1) const {
  // The size-and-centre rule below misses on grids whose leaves are not
  // square or not whole cells (a rect longer than its node in one axis):
  // such a rect goes up to the first ancestor whose region holds it, or
  // queries would not reach it.
  SNode n = PlaceBySize(x0, y0, x1, y1);
  for (;;) {
    const SRegion& r = m_regions[GetSlot(n)];
    if (n.level == 1 || (r.x0 <= x0 && x1 <= r.x1 && r.y0 <= y0 && y1 <= r.y1)) return n;
    n = {n.level - 1, n.ix >> 1, n.iy >> 1};
  }
}

CPathRectQuadTree::SNode CPathRectQuadTree::PlaceBySize(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1) const {
  const float fx0 = static_cast<float>(x0 - m_x0) / m_leafW;
  const float fy0 = static_cast<float>(y0 - m_y0) / m_leafH;
  const float fx1 = static_cast<float>(x1 - m_x0) / m_leafW;
  const float fy1 = static_cast<float>(y1 - m_y0) / m_leafH;
  const float mx = (static_cast<float>(x0) + static_cast<float>(x1)) * 0.5f;
  const float my = (static_cast<float>(y0) + static_cast<float>(y1)) * 0.5f;
  const int64_t cx = static_cast<int64_t>(std::floor((mx - static_cast<float>(m_x0)) / m_leafW));
  const int64_t cy = static_cast<int64_t>(std::floor((my - static_cast<float>(m_y0)) / m_leafH));
  int64_t a = static_cast<int64_t>(std::ceil(fx1)) - static_cast<int64_t>(std::floor(fx0));
  int64_t b = static_cast<int64_t>(std::ceil(fy1)) - static_cast<int64_t>(std::floor(fy0));
  uint32_t level = m_levels;
  uint32_t up = 0;
  while ((a > 1 || b > 1) && level > 1) {
    ++up;
    a >>= 1;
    b >>= 1;
    --level;
  }
  // Only bounds larger than the tree's end at the root.
  if (level == 1 && (a > 1 || b > 1 || (cx >> up) != 0 || (cy >> up) != 0)) return {1, 0, 0};
  // A rect reaching past the tree's bounds can have its centre's node
  // outside the level: it belongs to the root, which every query visits.
  const auto node = [](uint32_t at, int64_t ix, int64_t iy) -> SNode {
    const int64_t side = int64_t{1} << (at - 1);
    if (ix < 0 || iy < 0 || ix >= side || iy >= side) return {1, 0, 0};
    return {at, static_cast<uint32_t>(ix), static_cast<uint32_t>(iy)};
  };
  if (level < m_levels) {
    const uint32_t k = up - 1;
    const int64_t nx = cx >> k;
    const int64_t ny = cy >> k;
    const float half = static_cast<float>(1u << k) / 2.0f;
    if (fx0 >= static_cast<float>(2 * nx - 1) * half && fy0 >= static_cast<float>(2 * ny - 1) * half &&
        fx1 <= static_cast<float>(2 * nx + 3) * half && fy1 <= static_cast<float>(2 * ny + 3) * half) {
      return node(level + 1, nx, ny);
    }
  }
  return node(level, cx >> up, cy >> up);
}

void CPathRectQuadTree::Insert(CPathRect* r) {
  ++m_generation;
  SNode n = Place(r->x0, r->y0, r->x1, r->y1);
  auto& list = m_slots[GetSlot(n)];
  if (!list) list = std::make_unique<std::vector<SEntry>>();
  uint32_t handle = static_cast<uint32_t>(m_handleRects.size());
  if (m_freeHandles.empty()) {
    m_handleRects.push_back(r);
    m_handleNodes.push_back(n);
  } else {
    handle = m_freeHandles.back();
    m_freeHandles.pop_back();
    m_handleRects[handle] = r;
    m_handleNodes[handle] = n;
  }
  list->push_back({r, r->x0, r->y0, r->x1, r->y1, handle});
  MarkCells(list->back(), true);
  while (n.level > 1) {
    n = {n.level - 1, n.ix >> 1, n.iy >> 1};
    auto& parent = m_slots[GetSlot(n)];
    if (parent) break;
    parent = std::make_unique<std::vector<SEntry>>();
  }
}

void CPathRectQuadTree::Remove(CPathRect* r) {
  ++m_generation;
  const auto& list = m_slots[GetSlot(Place(r->x0, r->y0, r->x1, r->y1))];
  if (!list) return;
  for (auto it = list->begin(); it != list->end(); ++it) {
    if (it->rect == r) {
      MarkCells(*it, false);
      m_handleRects[it->handle] = nullptr;
      m_freeHandles.push_back(it->handle);
      list->erase(it);
      return;
    }
  }
}

int64_t CPathRectQuadTree::RegionLower(uint32_t level, int64_t size, int64_t i, int64_t origin) const {
  const uint32_t s = m_levels - level + 1;
  const int64_t half = int64_t{1} << (s - 1);
  const int64_t v = ((size * ((i << s) - half)) >> m_levels) + origin;
  return v < 0 ? 0 : v;
}

int64_t CPathRectQuadTree::RegionUpper(uint32_t level, int64_t size, int64_t i, int64_t origin) const {
  const uint32_t s = m_levels - level + 1;
  const int64_t half = int64_t{1} << (s - 1);
  return ((size * (((i + 1) << s) + half)) >> m_levels) + origin;
}

CPathRectQuadTree::SRegion CPathRectQuadTree::GetRegion(uint32_t level, uint32_t ix, uint32_t iy) const {
  const int64_t w = m_x1 - m_x0;
  const int64_t h = m_y1 - m_y0;
  return {RegionLower(level, w, ix, m_x0), RegionLower(level, h, iy, m_y0), RegionUpper(level, w, ix, m_x0),
          RegionUpper(level, h, iy, m_y0)};
}

void CPathRectQuadTree::NodesHolding(uint32_t level, int64_t v, int64_t size, int64_t origin, uint32_t& first,
                                     uint32_t& end) const {
  // Both ends of the regions grow with the index, so the nodes holding v
  // are a run: from the first whose upper end lies beyond v while the lower
  // ends reach it. The guess from v's place only shortens the search.
  const uint32_t n = 1u << (level - 1);
  int64_t guess = size > 0 ? ((v - origin) * int64_t{n}) / size : 0;
  guess = guess < 0 ? 0 : (guess >= n ? n - 1 : guess);
  uint32_t i = static_cast<uint32_t>(guess);
  while (i > 0 && RegionUpper(level, size, i - 1, origin) > v) --i;
  while (i < n && RegionUpper(level, size, i, origin) <= v) ++i;
  first = i;
  while (i < n && RegionLower(level, size, i, origin) <= v) ++i;
  end = i;
}

template <class Meets, class Matches>
void CPathRectQuadTree::Visit(uint32_t level, uint32_t ix, uint32_t iy, const Meets& meets, const Matches& matches,
                              std::vector<CPathRect*>& out) const {
  const uint32_t slot = GetSlot({level, ix, iy});
  const auto& list = m_slots[slot];
  if (!list) return;
  const SRegion& r = m_regions[slot];
  if (!meets(r.x0, r.y0, r.x1, r.y1)) return;
  for (const SEntry& e : *list) {
    if (matches(e.x0, e.y0, e.x1, e.y1)) out.push_back(e.rect);
  }
  if (level >= m_levels) return;
  for (uint32_t k = 0; k < 4; ++k) Visit(level + 1, 2 * ix + (k & 1), 2 * iy + (k >> 1), meets, matches, out);
}

void CPathRectQuadTree::QueryPoint(int64_t x, int64_t y, std::vector<CPathRect*>& out) const {
  if (m_levels == 0 || x < 0 || y < 0 || x > 0xFFFF || y > 0xFFFF) return;
  auto in = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) { return x0 <= x && x < x1 && y0 <= y && y < y1; };
  Visit(1, 0, 0, in, in, out);
}

CPathRect* CPathRectQuadTree::FindOnlyRect(int64_t x, int64_t y) const {
  if (HasCellTable() && m_irregular == 0 && x >= m_x0 && x < m_x1 && y >= m_y0 && y < m_y1) {
    // A node's region holds every rect stored there: the walk finds exactly
    // the rects holding the cell, which the table counts. (A rect reaching
    // beyond the bounds may be stored where the walk misses it.)
    const uint32_t c = m_cells[CellIndex(x, y)];
    return c == 0 || c == kSeveral ? nullptr : m_handleRects[c - 1];
  }
  if (m_levels == 0 || x < 0 || y < 0 || x > 0xFFFF || y > 0xFFFF) return nullptr;
  SRecent& recent = m_recent[((static_cast<uint64_t>(x) * 0x9E3779B1u) ^ (static_cast<uint64_t>(y) * 0x85EBCA77u)) %
                             kRecentCount];
  if (recent.x == x && recent.y == y && recent.generation == m_generation) return recent.rect;
  recent = {x, y, m_generation, FindOnlyRectWalked(x, y)};
  return recent.rect;
}

CPathRect* CPathRectQuadTree::FindOnlyRectWalked(int64_t x, int64_t y) const {
  if (m_levels == 0 || x < 0 || y < 0 || x > 0xFFFF || y > 0xFFFF) return nullptr;
  // A child's region lies within its parent's and a node has a list only
  // when its parent has one: the nodes QueryPoint's walk takes are exactly
  // those with a list whose region holds the cell.
  const int64_t w = m_x1 - m_x0;
  const int64_t h = m_y1 - m_y0;
  CPathRect* found = nullptr;
  for (uint32_t level = 1; level <= m_levels; ++level) {
    uint32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    NodesHolding(level, x, w, m_x0, x0, x1);
    NodesHolding(level, y, h, m_y0, y0, y1);
    for (uint32_t iy = y0; iy < y1; ++iy) {
      for (uint32_t ix = x0; ix < x1; ++ix) {
        const auto& list = m_slots[GetSlot({level, ix, iy})];
        if (!list) continue;
        for (const SEntry& e : *list) {
          if (!(e.x0 <= x && x < e.x1 && e.y0 <= y && y < e.y1)) continue;
          if (found) return nullptr;
          found = e.rect;
        }
      }
    }
  }
  return found;
}

void CPathRectQuadTree::QueryRect(int64_t qx0, int64_t qy0, int64_t qx1, int64_t qy1,
                                  std::vector<CPathRect*>& out) const {
  if (m_levels == 0) return;
  auto meets = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    return !(x0 >= qx1 || qx0 >= x1 || y0 >= qy1 || qy0 >= y1);
  };
  Visit(1, 0, 0, meets, meets, out);
}

void CPathRectQuadTree::CollectRectsOnSegment(const SGeoCenteredSegment2& s, std::vector<CPathRect*>& out) const {
  if (m_levels == 0) return;
  const CSegmentHit hit(s);
  Visit(1, 0, 0, hit, hit, out);
}

bool CPathRectQuadTree::CollectRectsOnSegmentByCells(const SGeoCenteredSegment2& s,
                                                     std::vector<CPathRect*>& out) const {
  if (!HasCellTable() || m_irregular != 0) return false;
  const float ax = s.cx - s.dx * s.halfLength, ay = s.cy - s.dy * s.halfLength;
  const float bx = s.cx + s.dx * s.halfLength, by = s.cy + s.dy * s.halfLength;
  if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) return false;
  const float xlo = std::min(ax, bx), xhi = std::max(ax, bx);
  const float ylo = std::min(ay, by), yhi = std::max(ay, by);
  // Long segments cross many rects: the walk serves them as well.
  constexpr float kLongest = 256.0f;
  if (xhi - xlo > kLongest || yhi - ylo > kLongest) return false;
  // Every box the exact test accepts has a point within a rounding error of
  // the segment, so one of the rect's cells lies within that of it. The
  // cells of each row within this margin of the segment's part in the row's
  // band hold all such rects, a margin far above the roundings.
  constexpr float kSlack = 0.0625f;
  const int64_t j0 = std::max<int64_t>(FloorCell(ylo - kSlack), m_y0);
  const int64_t j1 = std::min<int64_t>(FloorCell(yhi + kSlack), int64_t{m_y1} - 1);
  // A segment nearly along a row takes its whole width in every row.
  const bool level = !(std::fabs(by - ay) >= 1.0e-3f);
  const float slope = level ? 0.0f : (bx - ax) / (by - ay);
  // Rect numbers, then the rects that pass.
  thread_local std::vector<uint32_t> handles;
  handles.clear();
  uint32_t last = 0;
  for (int64_t j = j0; j <= j1; ++j) {
    float x0 = xlo, x1 = xhi;
    if (!level) {
      const float u0 = std::max(ylo, static_cast<float>(j) - kSlack);
      const float u1 = std::min(yhi, static_cast<float>(j + 1) + kSlack);
      const float xa = ax + (u0 - ay) * slope;
      const float xb = ax + (u1 - ay) * slope;
      x0 = std::max(xlo, std::min(xa, xb));
      x1 = std::min(xhi, std::max(xa, xb));
      if (!(x0 <= x1)) x0 = xlo, x1 = xhi;
    }
    const int64_t i0 = std::max<int64_t>(FloorCell(x0 - kSlack), m_x0);
    const int64_t i1 = std::min<int64_t>(FloorCell(x1 + kSlack), int64_t{m_x1} - 1);
    const uint32_t* row = m_cells.data() + (i1 >= i0 ? CellIndex(i0, j) : 0);
    for (int64_t i = 0; i <= i1 - i0; ++i) {
      const uint32_t c = row[i];
      if (c == 0 || c == last) continue;
      if (c == kSeveral) return false;
      last = c;
      if (std::find(handles.begin(), handles.end(), c - 1) == handles.end()) handles.push_back(c - 1);
    }
  }
  // The walk's tests: the rect, and the region of its node and of every
  // node above it. Neighbouring rects share nodes: their answers are kept.
  const CSegmentHit hit(s);
  struct SNodeAnswer {
    uint32_t slot;
    bool hit;
  };
  std::array<SNodeAnswer, 32> answers;
  size_t answered = 0;
  auto nodeHit = [&](const SNode& n) {
    const uint32_t slot = GetSlot(n);
    for (size_t k = 0; k < answered; ++k) {
      if (answers[k].slot == slot) return answers[k].hit;
    }
    const SRegion& g = m_regions[slot];
    const bool h = hit(g.x0, g.y0, g.x1, g.y1);
    if (answered < answers.size()) answers[answered++] = {slot, h};
    return h;
  };
  // A region holding the segment's centre passes the test at once, and
  // holds its children's regions: every region above it passes too.
  const auto holdsCentre = [&s](const SRegion& g) {
    return s.cx >= static_cast<float>(g.x0) && s.cx < static_cast<float>(g.x1) && s.cy >= static_cast<float>(g.y0) &&
           s.cy < static_cast<float>(g.y1);
  };
  for (const uint32_t h : handles) {
    CPathRect* r = m_handleRects[h];
    if (!hit(r->x0, r->y0, r->x1, r->y1)) continue;
    SNode n = m_handleNodes[h];
    bool reached = true;
    while (reached && !holdsCentre(m_regions[GetSlot(n)])) {
      reached = nodeHit(n);
      if (n.level == 1) break;
      n = {n.level - 1, n.ix >> 1, n.iy >> 1};
    }
    if (reached) out.push_back(r);
  }
  return true;
}

void CPathRectQuadTree::CollectAll(std::vector<CPathRect*>& out) const {
  for (const auto& list : m_slots) {
    if (!list) continue;
    for (const SEntry& e : *list) out.push_back(e.rect);
  }
}
