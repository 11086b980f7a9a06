#pragma once
// Goals of walking searches over cells: the start and target cells, arrival,
// and a bitmap of the cells that standing figures near the mover cover, so
// that the search walks round them. CGdPathGoalWalkToLLP goes to a point;
// CGdPathGoalRangeLLP goes into a distance band around a target.

#include <cstdint>
#include <vector>

#include "gd/core/GdPoint2.h"
#include "path/GdPathCell.h"
#include "path/GdPathFigures.h"
#include "path/GdPathLLPMap.h"
#include "path/core/PathGoal.h"

class CGdEntityPositioned;
class CGdFigure;

class CGdPathGoalLLP : public CPathGoalBase<CGdGridVector2> {
 public:
  // Points in metres. The derived constructors choose the cells.
  CGdPathGoalLLP(const CGdPathLLPMap* map, const CGdFigure* mover, const SGdPoint2& startPoint,
                 const SGdPoint2& targetPoint, uint8_t clearanceClass, float radius, uint32_t maximumSteps);

  bool IsGoal(const SPathNode<CGdGridVector2>& record) override { return record.node == heuristicCell; }
  // Plans again from the same start point, round the figures standing now.
  void Refresh() override;
  void GetStartNodes(std::vector<SPathNode<CGdGridVector2>>& out) const;
  // The nearest of the four cells around the point that a class-1 mover may
  // enter; (0, 0) when none may (the target position then stays).
  virtual CGdGridVector2 FindTargetCell(const SGdPoint2& point);
  virtual void CollectBlockers(const SGdPoint2& point);

  // The target cell is never blocked; nor is a cell outside the bitmap.
  bool IsBlocked(const CGdGridVector2& cell) const;
  void BuildBlockerBitmap();

  float GetHeuristic(const CGdGridVector2& c) const { return heuristicWeight * GdPathCellDistance(c, heuristicCell); }
  float GetStepCost(const CGdGridVector2& a, const CGdGridVector2& b) const { return GdPathCellDistance(a, b); }

  const CGdFigure* mover;
  uint8_t clearanceClass;
  float radius;
  float heuristicWeight = 1.3f;
  CGdGridVector2 heuristicCell;
  SGdPoint2 startPoint;
  SGdPoint2 targetPoint;
  SGdPoint2 targetPosition;
  std::vector<SGdPathCircle> blockers;
  const CGdPathLLPMap* map;
  // Cell (bitmapX + x, bitmapY + y) is bit x % 32 of word y * stride + x / 32.
  int32_t bitmapX = 0;
  int32_t bitmapY = 0;
  uint32_t bitmapWidth = 0;
  uint32_t bitmapHeight = 0;
  std::vector<uint32_t> bitmap;

 protected:
  void Locate();
};

class CGdPathGoalWalkToLLP : public CGdPathGoalLLP {
 public:
  CGdPathGoalWalkToLLP(const CGdPathLLPMap* map, const CGdFigure* mover, const SGdPoint2& startPoint,
                       const SGdPoint2& targetPoint, uint8_t clearanceClass, float radius, uint32_t maximumSteps);
  // Candidates the mover's own class admits.
  CGdGridVector2 FindTargetCell(const SGdPoint2& point) override;
};

class CGdPathGoalRangeLLP : public CGdPathGoalLLP {
 public:
  // The target entity is kept only when the band starts at 0.
  CGdPathGoalRangeLLP(const CGdPathLLPMap* map, const CGdFigure* mover, const SGdPoint2& startPoint,
                      const SGdPoint2& targetPoint, float minRange, float maxRange,
                      const CGdEntityPositioned* targetEntity, uint8_t clearanceClass, float radius,
                      float targetRadius, uint32_t maximumSteps);

  // Within the band around the target position; the cell becomes the target.
  bool IsGoal(const SPathNode<CGdGridVector2>& record) override;
  // With a band, the nearest of the four cells untested.
  CGdGridVector2 FindTargetCell(const SGdPoint2& point) override;
  void CollectBlockers(const SGdPoint2& point) override;

  float minRange;
  float maxRange;
  float targetRadius;
  const CGdEntityPositioned* targetEntity;
};

// The range test of the walking and flying range goals at a distance d in
// metres: with min = max, d within a cell, or within the two radii plus 0.8
// of a target with a radius; otherwise the band less 1 m at both ends, and
// for bands narrower than 3 m (`narrow`) the band itself (less 0.5 m at both
// ends for a width of 2).
bool GdPathIsInRange(float d, float minRange, float maxRange, float cellSize, float radius, float targetRadius,
                     bool narrow);
