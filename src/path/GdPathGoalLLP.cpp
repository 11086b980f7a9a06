/*
 * Prepares walking searches over cells: picks the start and target cells, marks the cells that
 * standing figures cover, and tells arrival. The constructor of a derived goal runs Locate, which
 * calls the virtual FindTargetCell and then the virtual CollectBlockers; Refresh takes the same
 * path again. GetStartNodes and IsBlocked read what that left behind. In the range goal, target
 * moves to the cell reached while heuristicCell stays.
 */
#include "path/GdPathGoalLLP.h"

#include <algorithm>
#include <cmath>

#include "path/core/PathTypes.h"

// Locate is left to the derived constructors: a virtual call from here would reach this class's
// FindTargetCell and CollectBlockers, not the overrides. Until Locate has run, the cells and the
// bitmap are not ready.
CGdPathGoalLLP::CGdPathGoalLLP(const CGdPathLLPMap* map, const CGdFigure* mover, const SGdPoint2& startPoint,
                               const SGdPoint2& targetPoint, uint8_t clearanceClass, float radius,
                               uint32_t maximumSteps)
    : mover(mover),
      clearanceClass(clearanceClass),
      radius(radius),
      startPoint(startPoint),
      targetPoint(targetPoint),
      map(map) {
  maxSteps = maximumSteps;
}

void CGdPathGoalLLP::Locate() {
  start = GdPathCellOf(GdPathCellPoint(startPoint));
  // Must come before CollectBlockers, because it also settles targetPosition, which the collection
  // of figures is given.
  target = FindTargetCell(targetPoint);
  heuristicCell = target;
  CollectBlockers(startPoint);
}

void CGdPathGoalLLP::Refresh() {
  blockers.clear();
  // Picks the target anew from targetPoint, so a cell that a range goal had stored in target is
  // dropped as well.
  Locate();
}

// Offers the start cell and its neighbours at x + 1 and y - 1: a start in (10, 20) tries (10, 20),
// (11, 20), (10, 19) and (11, 19). Those the class admits and no figure covers are appended. If
// none is left, the first admitted one is used, or else the start cell itself.
void CGdPathGoalLLP::GetStartNodes(std::vector<SPathNode<CGdGridVector2>>& out) const {
  const CGdGridVector2 s = start;
  const CGdGridVector2 candidates[4] = {s, {s.x + 1, s.y}, {s.x, s.y - 1}, {s.x + 1, s.y - 1}};
  auto record = [&](const CGdGridVector2& c) {
    return SPathNode<CGdGridVector2>{c, s, GetHeuristic(c), 0.0f, kPathNodeOpen};
  };
  // The vector may already hold nodes, so growth is tested rather than emptiness.
  const size_t before = out.size();
  const CGdGridVector2* fallback = nullptr;
  for (const CGdGridVector2& c : candidates) {
    if (!map->CanStep(c, c, clearanceClass, 0)) continue;
    if (!fallback) fallback = &c;
    if (!IsBlocked(c)) out.push_back(record(c));
  }
  // A walking search always starts, from a blocked cell too.
  if (out.size() == before) out.push_back(record(fallback ? *fallback : s));
}

CGdGridVector2 CGdPathGoalLLP::FindTargetCell(const SGdPoint2& point) {
  return GdPathChooseTargetCell(
      point, [&](const CGdGridVector2& c) { return map->CanStep(c, c, 1, 0); }, targetPosition);
}

void CGdPathGoalLLP::CollectBlockers(const SGdPoint2& point) {
  GdPathCollectStandingFigures(point, mover, nullptr, false, radius, targetPosition, blockers);
  BuildBlockerBitmap();
}

bool CGdPathGoalLLP::IsBlocked(const CGdGridVector2& cell) const {
  if (cell == target || bitmap.empty()) return false;
  // 64 bits keep the subtraction from overflowing for far cells. With bitmapX = 100 and a width of
  // 40, cell x = 135 gives x = 35: word 1, bit 3 of a row of two words.
  const int64_t x = int64_t{cell.x} - bitmapX;
  const int64_t y = int64_t{cell.y} - bitmapY;
  if (x < 0 || y < 0 || x >= int64_t{bitmapWidth} || y >= int64_t{bitmapHeight}) return false;
  const uint32_t stride = (bitmapWidth + 31) / 32;
  return (bitmap[static_cast<size_t>(y) * stride + static_cast<size_t>(x >> 5)] >> (x & 31)) & 1u;
}

// Passes over the blockers twice: first to find one box around all their cell boxes, then to set
// bits inside it. The memory thus follows the spread of the figures, not the size of the grid. An
// empty bitmap means that nothing is blocked.
void CGdPathGoalLLP::BuildBlockerBitmap() {
  bitmap.clear();
  bitmapWidth = bitmapHeight = 0;
  bitmapX = bitmapY = 0;
  if (blockers.empty()) return;
  // Each circle's cell box, grown by the mover's radius (taken as cells),
  // held within the grid: cells outside it are never entered anyway.
  const int64_t w = map->GetWidth(), h = map->GetHeight();
  struct SBox {
    int64_t x0, y0, x1, y1;
  };
  auto box = [&](const SGdPathCircle& c) {
    const float reach = c.radius + radius;
    const SPathPoint p = GdPathCellPoint(c.x, c.y);
    // The clamps give a box wholly outside the grid a lower end above its upper one: with 100
    // cells, 100 and 99 beyond the right edge, 0 and -1 beyond the left.
    auto lower = [](float v, int64_t limit) { return std::max<int64_t>(PathTruncClamp(std::floor(v), -1, limit), 0); };
    auto upper = [](float v, int64_t limit) {
      return std::min<int64_t>(PathTruncClamp(std::ceil(v), -1, limit), limit - 1);
    };
    return SBox{lower(p.x - reach, w), lower(p.y - reach, h), upper(p.x + reach, w), upper(p.y + reach, h)};
  };
  int64_t ox = 65535, oy = 65535, ex = 0, ey = 0;
  bool any = false;
  for (const SGdPathCircle& c : blockers) {
    const SBox b = box(c);
    // An empty box would otherwise stretch the common box to the grid's edge.
    if (b.x0 > b.x1 || b.y0 > b.y1) continue;
    any = true;
    ox = std::min(ox, b.x0);
    oy = std::min(oy, b.y0);
    ex = std::max(ex, b.x1);
    ey = std::max(ey, b.y1);
  }
  if (!any) return;
  bitmapX = static_cast<int32_t>(ox);
  bitmapY = static_cast<int32_t>(oy);
  bitmapWidth = static_cast<uint32_t>(ex - ox + 1);
  bitmapHeight = static_cast<uint32_t>(ey - oy + 1);
  const uint32_t stride = (bitmapWidth + 31) / 32;
  bitmap.assign(static_cast<size_t>(stride) * bitmapHeight, 0);
  for (const SGdPathCircle& c : blockers) {
    const SBox b = box(c);
    // Squared radii are added, not the radii: 0.6 m and 0.8 m give 0.36 + 0.64 = 1, so cells
    // closer than 1 m to the figure's centre are covered.
    const float limit = c.radius * c.radius + radius * radius;
    for (int64_t j = b.y0; j <= b.y1; ++j) {
      const float dy = kGdPathCellSize * static_cast<float>(j) - c.y;
      for (int64_t i = b.x0; i <= b.x1; ++i) {
        const float dx = kGdPathCellSize * static_cast<float>(i) - c.x;
        // A cell exactly at the limit stays free, and so does one whose distance is not a number.
        if (!(limit > dx * dx + dy * dy)) continue;
        const size_t bx = static_cast<size_t>(i - ox);
        bitmap[static_cast<size_t>(j - oy) * stride + (bx >> 5)] |= 1u << (bx & 31);
      }
    }
  }
}

CGdPathGoalWalkToLLP::CGdPathGoalWalkToLLP(const CGdPathLLPMap* map, const CGdFigure* mover,
                                           const SGdPoint2& startPoint, const SGdPoint2& targetPoint,
                                           uint8_t clearanceClass, float radius, uint32_t maximumSteps)
    : CGdPathGoalLLP(map, mover, startPoint, targetPoint, clearanceClass, radius, maximumSteps) {
  Locate();
}

CGdGridVector2 CGdPathGoalWalkToLLP::FindTargetCell(const SGdPoint2& point) {
  return GdPathChooseTargetCell(
      point, [&](const CGdGridVector2& c) { return map->CanStep(c, c, clearanceClass, 0); }, targetPosition);
}

CGdPathGoalRangeLLP::CGdPathGoalRangeLLP(const CGdPathLLPMap* map, const CGdFigure* mover,
                                         const SGdPoint2& startPoint, const SGdPoint2& targetPoint, float minRange,
                                         float maxRange, const CGdEntityPositioned* targetEntity,
                                         uint8_t clearanceClass, float radius, float targetRadius,
                                         uint32_t maximumSteps)
    : CGdPathGoalLLP(map, mover, startPoint, targetPoint, clearanceClass, radius, maximumSteps),
      minRange(minRange),
      maxRange(maxRange),
      targetRadius(targetRadius),
      targetEntity(minRange == 0.0f ? targetEntity : nullptr) {
  // Both overrides that Locate calls read the ranges or targetEntity, so those members have to be
  // set by now.
  Locate();
}

bool CGdPathGoalRangeLLP::IsGoal(const SPathNode<CGdGridVector2>& record) {
  const float d = GdPathDistance(GdPathCellPosition(record.node), targetPosition);
  if (!GdPathIsInRange(d, minRange, maxRange, map->cellSize, radius, targetRadius, true)) return false;
  // IsBlocked exempts target, so the reached cell counts as free from here on. heuristicCell is
  // left alone, so estimates keep their reference.
  target = record.node;
  return true;
}

CGdGridVector2 CGdPathGoalRangeLLP::FindTargetCell(const SGdPoint2& point) {
  // Only {0, 0} tests the cell for entry. With a band the target may stand on blocked ground,
  // since arrival goes by the distance to targetPosition.
  if (minRange == 0.0f && maxRange == 0.0f) return CGdPathGoalLLP::FindTargetCell(point);
  return GdPathChooseTargetCell(point, [](const CGdGridVector2&) { return true; }, targetPosition);
}

void CGdPathGoalRangeLLP::CollectBlockers(const SGdPoint2& point) {
  GdPathCollectStandingFigures(point, mover, targetEntity, false, radius, targetPosition, blockers);
  BuildBlockerBitmap();
}

bool GdPathIsInRange(float d, float minRange, float maxRange, float cellSize, float radius, float targetRadius,
                     bool narrow) {
  // With both ranges 0 and cells of 0.7 m, d = 0.5 passes. d = 1.5 needs a target radius: radii of
  // 0.5 and 0.5 allow up to 1.8. Equal ranges above the cell size fail at every distance.
  if (minRange == maxRange) {
    if (minRange > cellSize) return false;
    if (d <= cellSize) return true;
    if (targetRadius == 0.0f) return false;
    return d <= radius + targetRadius + 0.8f;
  }
  if (narrow) {
    const float width = maxRange - minRange;
    // Bands narrower than 3 m: their cells are goals, those of a 2 m band
    // half a metre in from its ends.
    if (width < 3.0f && minRange <= d && d <= maxRange) {
      return width != 2.0f || (minRange + 0.5f <= d && d <= maxRange - 0.5f);
    }
  }
  // A band of 2 to 8 admits 3 to 7. Distances outside a narrow band also end here and fail.
  // Without narrow, 2 to 3.5 admits nothing, as d would have to be at least 3 and at most 2.5.
  return minRange + 1.0f <= d && d <= maxRange - 1.0f;
}
