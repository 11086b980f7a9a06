/*
 * Supplies a flying cell search with its start cells, its goal test and the zones it must keep out
 * of. The base constructor fixes the start and target cells and the target position; the derived
 * constructors then collect the zones, which depend on that position. The goto goal ends at one
 * fixed cell, while the range goal accepts whichever cell first passes its distance test and
 * records it as the target.
 */
#include "path/GdPathGoalAviaticLLP.h"

#include "path/GdPathGoalLLP.h"

CGdPathGoalAviaticLLP::CGdPathGoalAviaticLLP(const CGdPathAviaticLLPMap* map, const CGdFigure* mover,
                                             const SGdPoint2& startPoint, const SGdPoint2& targetPoint, float radius,
                                             uint32_t maximumSteps)
    : mover(mover), radius(radius), map(map) {
  maxSteps = maximumSteps;
  start = GdPathCellOf(GdPathCellPoint(startPoint));
  // Also hands targetPosition to the cell choice, so this must run before any CollectBlockers
  // call, which uses it.
  target = FindTargetCell(targetPoint);
  heuristicCell = target;
}

CGdGridVector2 CGdPathGoalAviaticLLP::FindTargetCell(const SGdPoint2& point) {
  return GdPathChooseTargetCell(
      point, [&](const CGdGridVector2& c) { return map->IsInside(c); }, targetPosition);
}

void CGdPathGoalAviaticLLP::GetStartNodes(std::vector<SPathNode<CGdGridVector2>>& out) const {
  const CGdGridVector2 s = start;
  for (const CGdGridVector2& c : {s, CGdGridVector2{s.x + 1, s.y}, CGdGridVector2{s.x, s.y + 1},
                                  CGdGridVector2{s.x + 1, s.y + 1}}) {
    // Start (4,7) offers (4,7), (5,7), (4,8) and (5,8), less those outside the grid. Zones aren't
    // tested, so a mover already inside one can still start.
    if (map->IsInside(c)) out.push_back({c, s, GetHeuristic(c), 0.0f, kPathNodeOpen});
  }
}

bool CGdPathGoalAviaticLLP::IsInZone(const CGdGridVector2& cell) const {
  if (cell == target) return false;
  const SGdPoint2 p = GdPathCellPosition(cell);
  for (const SGdPathCircle& z : zones) {
    const float dy = p.y - z.y;
    const float dx = p.x - z.x;
    // Compares the squared distance with the sum of the squared radii: radii 0.5 and 1.0 give
    // 1.25, so a distance of 1.0 is in the zone and 1.2 is not.
    if (radius * radius + z.radius * z.radius - (dy * dy + dx * dx) > 0.0f) return true;
  }
  return false;
}

void CGdPathGoalAviaticLLP::CollectBlockers(const SGdPoint2& point) {
  GdPathCollectStandingFigures(point, mover, nullptr, true, radius, targetPosition, zones);
}

CGdPathGoalAviaticGotoLLP::CGdPathGoalAviaticGotoLLP(const CGdPathAviaticLLPMap* map, const CGdFigure* mover,
                                                     const SGdPoint2& startPoint, const SGdPoint2& targetPoint,
                                                     float radius, uint32_t maximumSteps)
    : CGdPathGoalAviaticLLP(map, mover, startPoint, targetPoint, radius, maximumSteps) {
  CollectBlockers(startPoint);
}

CGdPathGoalAviaticRangeLLP::CGdPathGoalAviaticRangeLLP(const CGdPathAviaticLLPMap* map, const CGdFigure* mover,
                                                       const SGdPoint2& startPoint, const SGdPoint2& targetPoint,
                                                       float minRange, float maxRange,
                                                       const CGdEntityPositioned* targetEntity, float radius,
                                                       float targetRadius, uint32_t maximumSteps)
    : CGdPathGoalAviaticLLP(map, mover, startPoint, targetPoint, radius, maximumSteps),
      minRange(minRange),
      maxRange(maxRange),
      targetRadius(targetRadius),
      targetEntity(targetEntity) {
  // Called here and not in the base constructor, where the call would not reach this class's
  // override and targetEntity would not be set yet.
  CollectBlockers(startPoint);
}

bool CGdPathGoalAviaticRangeLLP::IsGoal(const SPathNode<CGdGridVector2>& record) {
  const float d = GdPathDistance(GdPathCellPosition(record.node), targetPosition);
  if (!GdPathIsInRange(d, minRange, maxRange, map->cellSize, radius, targetRadius, false)) return false;
  // Moves the zone exemption of IsInZone to the accepted cell; heuristicCell stays, so the
  // estimates don't change.
  target = record.node;
  return true;
}

void CGdPathGoalAviaticRangeLLP::CollectBlockers(const SGdPoint2& point) {
  GdPathCollectStandingFigures(point, mover, targetEntity, true, radius, targetPosition, zones);
}
