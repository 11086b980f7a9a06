#pragma once
// Goals of flying searches over cells. Flying figures ignore the ground:
// every cell inside the grid may be entered, except the zones of other
// flying figures that stand still near the mover. CGdPathGoalAviaticGotoLLP
// flies to a point; CGdPathGoalAviaticRangeLLP into a distance band around a
// target. A restarted flying search keeps its cells and zones.

#include <cstdint>
#include <vector>

#include "gd/core/GdPoint2.h"
#include "path/GdPathCell.h"
#include "path/GdPathFigures.h"
#include "path/GdPathLLPMap.h"
#include "path/core/PathGoal.h"

class CGdEntityPositioned;
class CGdFigure;

class CGdPathGoalAviaticLLP : public CPathGoalBase<CGdGridVector2> {
 public:
  // Points in metres.
  CGdPathGoalAviaticLLP(const CGdPathAviaticLLPMap* map, const CGdFigure* mover, const SGdPoint2& startPoint,
                        const SGdPoint2& targetPoint, float radius, uint32_t maximumSteps);

  bool IsGoal(const SPathNode<CGdGridVector2>& record) override { return record.node == heuristicCell; }
  // Inside cells among the start cell and its neighbours to +x and +y; none
  // inside: no start.
  void GetStartNodes(std::vector<SPathNode<CGdGridVector2>>& out) const;
  virtual void CollectBlockers(const SGdPoint2& point);

  // The nearest of the four cells around the point inside the grid.
  CGdGridVector2 FindTargetCell(const SGdPoint2& point);
  // The target cell never is.
  bool IsInZone(const CGdGridVector2& cell) const;
  bool IsPassable(const CGdGridVector2& cell, bool ignoreZones) const {
    return map->IsInside(cell) && (ignoreZones || !IsInZone(cell));
  }

  float GetHeuristic(const CGdGridVector2& c) const { return heuristicWeight * GdPathCellDistance(c, heuristicCell); }
  float GetStepCost(const CGdGridVector2& a, const CGdGridVector2& b) const { return GdPathCellDistance(a, b); }

  const CGdFigure* mover;
  float radius;
  float heuristicWeight = 1.3f;
  CGdGridVector2 heuristicCell;
  SGdPoint2 targetPosition;
  std::vector<SGdPathCircle> zones;
  const CGdPathAviaticLLPMap* map;
};

class CGdPathGoalAviaticGotoLLP : public CGdPathGoalAviaticLLP {
 public:
  CGdPathGoalAviaticGotoLLP(const CGdPathAviaticLLPMap* map, const CGdFigure* mover, const SGdPoint2& startPoint,
                            const SGdPoint2& targetPoint, float radius, uint32_t maximumSteps);
};

class CGdPathGoalAviaticRangeLLP : public CGdPathGoalAviaticLLP {
 public:
  CGdPathGoalAviaticRangeLLP(const CGdPathAviaticLLPMap* map, const CGdFigure* mover, const SGdPoint2& startPoint,
                             const SGdPoint2& targetPoint, float minRange, float maxRange,
                             const CGdEntityPositioned* targetEntity, float radius, float targetRadius,
                             uint32_t maximumSteps);

  bool IsGoal(const SPathNode<CGdGridVector2>& record) override;
  void CollectBlockers(const SGdPoint2& point) override;

  float minRange;
  float maxRange;
  float targetRadius;
  const CGdEntityPositioned* targetEntity;
};
