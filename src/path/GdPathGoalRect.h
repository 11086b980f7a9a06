#pragma once
// The game's goals of searches over rects: reach the target's rect from a
// start that may follow a moving entity (CGdPathGoalRect), reach a rect
// within a distance band of the target point (CGdPathGoalRectRange), or
// reach the target's rect with the computer player's extra costs
// (CGdPathGoalRectAi). Points are cell points.

#include <cstdint>

#include "path/core/PathGoalRect.h"

class CAiPathGoalRectWeight;
class CGdEntityPositioned;

class CGdPathGoalRect : public CPathGoalRect {
 public:
  // With a mover, a restarted search starts from where the mover stands.
  CGdPathGoalRect(const CPathRectWorldMap* map, const SPathPoint& startPoint, const SPathPoint& targetPoint,
                  uint32_t clearanceClass, uint32_t maximumSteps, const CGdEntityPositioned* mover);

  void Refresh() override;

  const CGdEntityPositioned* mover;
};

class CGdPathGoalRectRange : public CGdPathGoalRect {
 public:
  // Ranges in metres; {0, 0} is taken as {1, 1}.
  CGdPathGoalRectRange(const CPathRectWorldMap* map, const SPathPoint& startPoint, const SPathPoint& targetPoint,
                       float minRange, float maxRange, uint8_t clearanceClass, uint32_t maximumSteps,
                       const CGdEntityPositioned* mover);

  // A rect some of which lies within the band; it becomes the target rect.
  bool IsGoal(const SPathNode<CPathRect*>& record) override;

  float minRange;
  float maxRange;
};

class CGdPathGoalRectAi : public CPathGoalRect {
 public:
  CGdPathGoalRectAi(const CPathRectWorldMap* map, const SPathPoint& startPoint, const SPathPoint& targetPoint,
                    const CAiPathGoalRectWeight* weight, uint32_t clearanceClass);

  // Into the target rect, centre to the target point; otherwise centre to
  // centre plus the weight of the rect entered.
  float GetStepCost(const CPathRect* from, const CPathRect* to) const;

  const CAiPathGoalRectWeight* weight;
};
