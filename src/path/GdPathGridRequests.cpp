// The searches of the path grid, the way points of rect paths, path lengths
// with their cache, and the straight-line test over rects.
#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <vector>

#include "base/DbgProfiler.h"
#include "base/GeoSegment2.h"
#include "gd/entity/GdEntityPositioned.h"
#include "path/AiPathGoalRectWeight.h"
#include "path/GdPathGrid.h"

namespace {

SPathPoint Cells(const SGdPoint2& p) { return CGdPathGrid::ToCell(p); }

// The goals' own per-run budget lets the run go to its end.
template <class Machine>
std::unique_ptr<Machine> RunNow(std::unique_ptr<Machine> m) {
  m->Run();
  return m;
}

}  // namespace

// --- Searches ---------------------------------------------------------------

std::unique_ptr<CGdPathMachineRect> CGdPathGrid::RequestRectPath(const SGdPoint2& start, const SGdPoint2& target,
                                                                 uint32_t clearanceClass,
                                                                 const CGdEntityPositioned* mover) {
  auto m = std::make_unique<CGdPathMachineRect>(
      CGdPathGoalRect(&m_rectMap, Cells(start), Cells(target), clearanceClass, 0, mover), &m_rectMap);
  m->SetProfileLabel(kDbgProfHLP);
  m_scheduler->AddMachine(m.get());
  return m;
}

std::unique_ptr<CGdPathMachineRectRange> CGdPathGrid::RequestRectRangePath(const SGdPoint2& start,
                                                                           const SGdPoint2& target, float minRange,
                                                                           float maxRange, uint8_t clearanceClass,
                                                                           const CGdEntityPositioned* mover) {
  auto m = std::make_unique<CGdPathMachineRectRange>(
      CGdPathGoalRectRange(&m_rectMap, Cells(start), Cells(target), minRange, maxRange, clearanceClass, 0, mover),
      &m_rectMap);
  m->SetProfileLabel(kDbgProfHLPRange);
  m_scheduler->AddMachine(m.get());
  return m;
}

std::unique_ptr<CGdPathMachineWalk> CGdPathGrid::FindWalkPath(const CGdFigure* figure, const SGdPoint2& start,
                                                              const SGdPoint2& target, uint8_t clearanceClass,
                                                              float radius, uint32_t maximumSteps) {
  CDbgProfileScope sample(kDbgProfLLP);
  ++m_immediateSearches;
  return RunNow(std::make_unique<CGdPathMachineWalk>(
      CGdPathGoalWalkToLLP(&m_walkMap, figure, start, target, clearanceClass, radius, maximumSteps), &m_walkMap));
}

std::unique_ptr<CGdPathMachineWalkRange> CGdPathGrid::FindWalkRangePath(
    const CGdFigure* figure, const SGdPoint2& start, const SGdPoint2& target, float minRange, float maxRange,
    const CGdEntityPositioned* targetEntity, uint8_t clearanceClass, float radius, float targetRadius,
    uint32_t maximumSteps) {
  CDbgProfileScope sample(kDbgProfLLPRange);
  ++m_immediateSearches;
  return RunNow(std::make_unique<CGdPathMachineWalkRange>(
      CGdPathGoalRangeLLP(&m_walkMap, figure, start, target, minRange, maxRange, targetEntity, clearanceClass, radius,
                          targetRadius, maximumSteps),
      &m_walkMap));
}

std::unique_ptr<CGdPathMachineFly> CGdPathGrid::FindFlyPath(const CGdFigure* figure, const SGdPoint2& start,
                                                            const SGdPoint2& target, float radius,
                                                            uint32_t maximumSteps) {
  CDbgProfileScope sample(kDbgProfLLP);
  ++m_immediateSearches;
  return RunNow(std::make_unique<CGdPathMachineFly>(
      CGdPathGoalAviaticGotoLLP(&m_flyMap, figure, start, target, radius, maximumSteps), &m_flyMap));
}

std::unique_ptr<CGdPathMachineFlyRange> CGdPathGrid::FindFlyRangePath(const CGdFigure* figure,
                                                                      const SGdPoint2& start, const SGdPoint2& target,
                                                                      float minRange, float maxRange,
                                                                      const CGdEntityPositioned* targetEntity,
                                                                      float radius, float targetRadius,
                                                                      uint32_t maximumSteps) {
  CDbgProfileScope sample(kDbgProfLLPRange);
  ++m_immediateSearches;
  return RunNow(std::make_unique<CGdPathMachineFlyRange>(
      CGdPathGoalAviaticRangeLLP(&m_flyMap, figure, start, target, minRange, maxRange, targetEntity, radius,
                                 targetRadius, maximumSteps),
      &m_flyMap));
}

namespace {

// A search asks the weight of a rect again each time it reaches the rect
// from another neighbour, while the weights stay as they are: the first
// answer for each rect's cells is kept for the rest of the search.
class CRectWeightOfSearch : public CAiPathGoalRectWeight {
 public:
  explicit CRectWeightOfSearch(const CAiPathGoalRectWeight& weight) : m_weight(weight) {
    m_slots.assign(kInitialSlots, SSlot{});
  }
  float GetCost(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1) const override {
    const uint64_t key = (uint64_t{x0} | uint64_t{y0} << 16 | uint64_t{x1} << 32 | uint64_t{y1} << 48) + 1;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = Slot(key, mask);; i = (i + 1) & mask) {
      SSlot& slot = m_slots[i];
      if (slot.key == key) return slot.cost;
      if (slot.key != 0) continue;
      const float cost = m_weight.GetCost(x0, y0, x1, y1);
      slot = {key, cost};
      if (2 * ++m_used > m_slots.size()) Grow();
      return cost;
    }
  }

 private:
  struct SSlot {
    uint64_t key = 0;  // the cells, plus one: 0 is a free slot
    float cost = 0.0f;
  };
  static constexpr size_t kInitialSlots = 512;
  static size_t Slot(uint64_t key, size_t mask) {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  }
  void Grow() const {
    std::vector<SSlot> old(2 * m_slots.size());
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const SSlot& s : old) {
      if (s.key == 0) continue;
      size_t i = Slot(s.key, mask);
      while (m_slots[i].key != 0) i = (i + 1) & mask;
      m_slots[i] = s;
    }
  }

  const CAiPathGoalRectWeight& m_weight;
  mutable std::vector<SSlot> m_slots;
  mutable size_t m_used = 0;
};

}  // namespace

void CGdPathGrid::FindPathAi(const SGdPoint2& start, const SGdPoint2& target, CGdPathWayPoints& out,
                             const CAiPathGoalRectWeight* weight) {
  CDbgProfileScope sample(kDbgProfCalcWayPointsAi);
  out.clear();
  // The search runs to its end here, with the weights as they are now.
  std::optional<CRectWeightOfSearch> kept;
  if (weight) kept.emplace(*weight);
  const auto m = RunNow(std::make_unique<CGdPathMachineRectAi>(
      CGdPathGoalRectAi(&m_rectMap, Cells(start), Cells(target), kept ? &*kept : nullptr, 1), &m_rectMap));
  if (m->IsPathFound()) BuildWayPoints(start, m->GetPath(), out, target, true);
}

// --- Way points -------------------------------------------------------------

void CGdPathGrid::BuildWayPoints(const SGdPoint2& start, const std::deque<CPathRect*>& rects, CGdPathWayPoints& out,
                                 const SGdPoint2& target, bool appendTarget) {
  CDbgProfileScope sample(kDbgProfCalcWayPoints);
  out.clear();
  constexpr float k = kGdPathCellSize;
  constexpr float inset = kWayPointInset;
  SPathPoint cur = GdPathCellPoint(start);
  for (size_t i = 0; rects.size() >= 2 && i + 1 < rects.size(); ++i) {
    const CPathRect& a = *rects[i];
    const CPathRect& b = *rects[i + 1];
    const float bx0 = b.x0, bx1 = b.x1, by0 = b.y0, by1 = b.y1;
    float wx = 0.0f;
    float wy = 0.0f;
    const bool touchBelow = a.y1 == b.y0;
    const bool touchAbove = a.y0 == b.y1;
    const uint16_t row = touchBelow ? a.y1 : a.y0;
    bool horizontal = true;
    if (a.x0 == b.x0) {
      wx = cur.x > bx1 ? bx1 * k - inset : cur.x * k;
    } else if (a.x1 == b.x1) {
      wx = bx0 > cur.x ? bx0 * k + inset : cur.x * k;
    } else if (a.x1 > b.x1 && (touchBelow || touchAbove)) {
      wx = cur.x > bx1 ? bx1 * k - inset : (bx0 > cur.x ? bx0 * k + inset : cur.x * k);
    } else if (a.x1 < b.x1 && (touchBelow || touchAbove)) {
      wx = bx0 > cur.x ? bx0 * k + inset : cur.x * k;
    } else {
      horizontal = false;
    }
    if (horizontal) {
      wy = static_cast<float>(row) * k;
      cur = {wx * kGdPathCellsPerMetre, static_cast<float>(row)};
    } else {
      const uint16_t column = a.x0 == b.x1 ? a.x0 : a.x1;
      if (a.y0 == b.y0) {
        wy = cur.y > by1 ? by1 * k - inset : cur.y * k;
      } else if (a.y1 == b.y1) {
        wy = by0 > cur.y ? by0 * k + inset : cur.y * k;
      } else if (a.y0 < b.y0) {
        wy = by0 > cur.y ? by0 * k + inset : (cur.y > by1 ? by1 * k - inset : cur.y * k);
      } else {
        wy = cur.y > by1 ? by1 * k - inset : cur.y * k;
      }
      wx = static_cast<float>(column) * k;
      cur = {static_cast<float>(column), wy * kGdPathCellsPerMetre};
    }
    if (!(appendTarget && wx == target.x && wy == target.y)) out.push_back({wx, wy});
  }
  if (appendTarget) out.push_back(target);
}

// --- Lengths ----------------------------------------------------------------

float CGdPathGrid::MeasurePath(const SGdPoint2& start, const std::deque<CPathRect*>& rects, const SGdPoint2& target) {
  CGdPathWayPoints points;
  BuildWayPoints(start, rects, points, target, false);
  // The last side point before the target's rect gives way to the target.
  if (!points.empty()) points.pop_back();
  points.push_back(target);
  float length = GdPathDistance(start, points.front());
  for (size_t i = 1; i < points.size(); ++i) length += GdPathDistance(points[i - 1], points[i]);
  return length;
}

bool CGdPathGrid::IsOnGrid(const SGdPoint2& point) const {
  const SPathPoint cell = GdPathCellPoint(point);
  // Every comparison with not-a-number is false: such a point is off the grid.
  return cell.x >= 0.0f && cell.y >= 0.0f && cell.x < static_cast<float>(m_world.GetWidth()) &&
         cell.y < static_cast<float>(m_world.GetHeight());
}

CPathRect* CGdPathGrid::RectAt(const SPathPoint& cell) const { return m_world.GetRect(Guard(cell)); }

size_t CGdPathGrid::SAskedLengthHash::operator()(const SAskedLength& k) const {
  uint64_t h = 0x9E3779B97F4A7C15ull;
  for (const uint32_t b : k.bits) h = (h ^ b) * 0x100000001B3ull;
  return static_cast<size_t>(h ^ (h >> 29));
}

template <class Measure>
float CGdPathGrid::AskLength(const SAskedLength& key, Measure&& measure) {
  if (auto it = m_asked.find(key); it != m_asked.end()) return it->second;
  const float length = measure();
  if (m_asked.size() >= kMostAskedLengths) m_asked.clear();
  m_asked.emplace(key, length);
  return length;
}

float CGdPathGrid::GetPathLength(const SGdPoint2& start, const SGdPoint2& target, uint32_t maximumSteps) {
  CDbgProfileScope sample(kDbgProfCalcPathLength);
  const SPathPoint a = Cells(start);
  const SPathPoint b = Cells(target);
  const CPathRect* ra = RectAt(a);
  const CPathRect* rb = RectAt(b);
  const RectPair key{ra ? ra->GetSerial() : 0, rb ? rb->GetSerial() : 0};
  if (auto it = m_lengths.find(key); it != m_lengths.end()) return it->second;
  const SAskedLength asked{{1, std::bit_cast<uint32_t>(start.x), std::bit_cast<uint32_t>(start.y),
                            std::bit_cast<uint32_t>(target.x), std::bit_cast<uint32_t>(target.y), maximumSteps, 0}};
  return AskLength(asked, [&] {
    if (SectorAt(a) == 0 || SectorAt(b) == 0) return kNoPathLength;
    const auto m = RunNow(std::make_unique<CGdPathMachineRect>(
        CGdPathGoalRect(&m_rectMap, a, b, 1, maximumSteps, nullptr), &m_rectMap));
    const float length = m->IsPathFound() ? MeasurePath(start, m->GetPath(), target) : kNoPathLength;
    // A search the caller's maximum cut short says nothing about the rects:
    // only searches that ended on their own are kept.
    const bool cutShort = !m->IsPathFound() && maximumSteps != 0 && m->GetStepCount() >= maximumSteps;
    if (m->GetStepCount() >= kCacheThreshold && !cutShort) m_lengths[key] = length;
    return length;
  });
}

float CGdPathGrid::GetRangePathLength(float fromX, float fromZ, float toX, float toZ, float minimum, float maximum) {
  CDbgProfileScope sample(kDbgProfCalcPathLengthToBlockingObject);
  const SGdPoint2 start{fromX, fromZ};
  const SGdPoint2 target{toX, toZ};
  const SAskedLength asked{{2, std::bit_cast<uint32_t>(fromX), std::bit_cast<uint32_t>(fromZ),
                            std::bit_cast<uint32_t>(toX), std::bit_cast<uint32_t>(toZ),
                            std::bit_cast<uint32_t>(minimum), std::bit_cast<uint32_t>(maximum)}};
  return AskLength(asked, [&] {
    // The search would clamp such a point onto the grid's edge while the
    // length is measured to the point itself (not a number, or infinite):
    // a point the grid does not hold has no path.
    if (!IsOnGrid(start) || !IsOnGrid(target)) return 0.0f;
    const auto m = RunNow(std::make_unique<CGdPathMachineRectRange>(
        CGdPathGoalRectRange(&m_rectMap, Cells(start), Cells(target), minimum, maximum, 1, 0, nullptr), &m_rectMap));
    return m->IsPathFound() ? MeasurePath(start, m->GetPath(), target) : 0.0f;
  });
}

// --- The line test ----------------------------------------------------------

namespace {

// The smallest t >= 0 at which the ray enters the half-open rect, or -1.
float RayEntry(const SPathPoint& o, float dx, float dy, const CPathRect& r) {
  const float x0 = r.x0, y0 = r.y0, x1 = r.x1, y1 = r.y1;
  if (o.x >= x0 && o.x < x1 && o.y >= y0 && o.y < y1) return 0.0f;
  float best = -1.0f;
  auto consider = [&](float t, float other, float lo, float hi) {
    if (t > 0.0f && other >= lo && other < hi && (best < 0.0f || t < best)) best = t;
  };
  if (dx > 0.0f && o.x < x0) consider((x0 - o.x) / dx, o.y + dy * ((x0 - o.x) / dx), y0, y1);
  if (dx < 0.0f && o.x > x1) consider((x1 - o.x) / dx, o.y + dy * ((x1 - o.x) / dx), y0, y1);
  if (dy > 0.0f && o.y < y0) consider((y0 - o.y) / dy, o.x + dx * ((y0 - o.y) / dy), x0, x1);
  if (dy < 0.0f && o.y > y1) consider((y1 - o.y) / dy, o.x + dx * ((y1 - o.y) / dy), x0, x1);
  return best;
}

bool Admits(const CPathRect& r, uint8_t clearanceClass, uint32_t sector) {
  return r.GetSector() && r.GetSector()->GetId() == sector && r.clearance >= clearanceClass;
}

// At least a hundredth of a cell inside every side.
bool InsideRect(const CPathRect& r, const SPathPoint& p) {
  constexpr float kMargin = 0.01f;
  return p.x >= static_cast<float>(r.x0) + kMargin && p.x <= static_cast<float>(r.x1) - kMargin &&
         p.y >= static_cast<float>(r.y0) + kMargin && p.y <= static_cast<float>(r.y1) - kMargin;
}

bool Matches(float a, float b) { return 2.0f * std::fabs(a - b) <= CGdPathGrid::kLineTolerance * std::fabs(a + b); }

// Asked for every follower in every step: the lists keep their storage.
std::vector<CPathRect*>& CrossedRects() {
  thread_local std::vector<CPathRect*> crossed;
  return crossed;
}

// Whether the rects the segment from pa to pb crosses (in any order) all
// admit the mover and leave no gap: each one entered and left along the
// segment, the first entered at its start, the last left at its end, and
// each exit meeting the next entry.
bool AreRectsChained(const std::vector<CPathRect*>& crossed, const SPathPoint& pa, const SPathPoint& pb,
                     const SGeoCenteredSegment2& s, uint8_t clearanceClass, uint32_t sector) {
  if (crossed.empty()) return false;
  const float length = 2.0f * s.halfLength;
  thread_local std::vector<float> t;
  t.clear();
  for (const CPathRect* r : crossed) {
    if (!Admits(*r, clearanceClass, sector)) return false;
    const float enter = RayEntry(pa, s.dx, s.dy, *r);
    const float leave = RayEntry(pb, -s.dx, -s.dy, *r);
    if (enter < 0.0f || leave < 0.0f) return false;
    t.push_back(enter);
    t.push_back(length - leave);
  }
  std::sort(t.begin(), t.end());
  if (!Matches(t.front(), 0.0f) || !Matches(t.back(), length)) return false;
  // Each exit meets the next entry.
  for (size_t i = 1; i + 1 < t.size(); i += 2) {
    if (!Matches(t[i], t[i + 1])) return false;
  }
  return true;
}

}  // namespace

bool CGdPathGrid::IsLineWalkable(const SGdPoint2& a, const SGdPoint2& b, uint8_t clearanceClass,
                                 uint32_t sector) const {
  // Both ends well inside one rect: the segment crosses that rect alone, and
  // the traced test would find it entered at 0 and left at the full length.
  // The margin keeps rounding in the segment test from reaching a neighbour.
  const SPathPoint pa = Cells(a);
  const SPathPoint pb = Cells(b);
  if (const CPathRect* r = RectAt(pa); r && InsideRect(*r, pa) && InsideRect(*r, pb)) {
    return Admits(*r, clearanceClass, sector);
  }
  if (pa == pb) return IsLineWalkableTraced(a, b, clearanceClass, sector);
  // The crossed rects read from the cells along the segment where the cells
  // can tell, else from the walk over the tree: the same rects either way.
  const SGeoCenteredSegment2 s = SGeoCenteredSegment2::FromPoints(pa.x, pa.y, pb.x, pb.y);
  std::vector<CPathRect*>& crossed = CrossedRects();
  crossed.clear();
  if (!m_world.GetQuadTree().CollectRectsOnSegmentByCells(s, crossed)) {
    return IsLineWalkableTraced(a, b, clearanceClass, sector);
  }
  return AreRectsChained(crossed, pa, pb, s, clearanceClass, sector);
}

bool CGdPathGrid::IsLineWalkableTraced(const SGdPoint2& a, const SGdPoint2& b, uint8_t clearanceClass,
                                       uint32_t sector) const {
  const SPathPoint pa = Cells(a);
  const SPathPoint pb = Cells(b);
  if (pa == pb) {
    // No direction to follow: the rect at the point decides.
    const CPathRect* r = RectAt(pa);
    return r && Admits(*r, clearanceClass, sector);
  }
  const SGeoCenteredSegment2 s = SGeoCenteredSegment2::FromPoints(pa.x, pa.y, pb.x, pb.y);
  std::vector<CPathRect*>& crossed = CrossedRects();
  crossed.clear();
  m_world.GetQuadTree().CollectRectsOnSegment(s, crossed);
  return AreRectsChained(crossed, pa, pb, s, clearanceClass, sector);
}
