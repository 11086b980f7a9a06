#pragma once
// The generic goal of a search over rects: reach the rect of the target
// point from the rect of the start point, for movers of a clearance class.
// Points are in cell units. The helpers measure as every rect goal does.

#include <cmath>
#include <cstdint>
#include <vector>

#include "path/core/PathGoal.h"
#include "path/core/PathRect.h"
#include "path/core/PathRectWorldMap.h"
#include "path/core/PathTypes.h"

// Distance from the rect's integer centre to a point, in float.
inline float PathRectDistanceTo(const CPathRect* r, const SPathPoint& p) {
  const float dx = r->GetCentreX() - p.x;
  const float dy = r->GetCentreY() - p.y;
  return std::sqrt(dx * dx + dy * dy);
}
inline float PathRectCentreDistance(const CPathRect* a, const CPathRect* b) {
  return PathRectDistanceTo(a, {b->GetCentreX(), b->GetCentreY()});
}

class CPathGoalRect : public CPathGoalBase<CPathRect*> {
 public:
  CPathGoalRect(const CPathRectWorldMap* map, const SPathPoint& startPoint, const SPathPoint& targetPoint,
                uint32_t clearanceClass, uint32_t maximumSteps)
      : clearanceClass(clearanceClass), targetPoint(targetPoint), startPoint(startPoint), map(map) {
    maxSteps = maximumSteps;
    start = map->FindRect(startPoint);
    target = map->FindRect(targetPoint);
  }

  void Refresh() override {
    start = map->FindRect(startPoint);
    target = map->FindRect(targetPoint);
  }
  void GetStartNodes(std::vector<SPathNode<CPathRect*>>& out) const {
    if (start) out.push_back({start, start, GetHeuristic(start), 0.0f, kPathNodeOpen});
  }

  uint32_t GetClearanceClass() const { return clearanceClass; }
  float GetHeuristic(const CPathRect* r) const { return heuristicWeight * PathRectDistanceTo(r, targetPoint); }
  // Centre to centre; into the target rect, centre to the target point.
  float GetStepCost(const CPathRect* from, const CPathRect* to) const {
    return to == target ? PathRectDistanceTo(from, targetPoint) : PathRectCentreDistance(from, to);
  }

  float heuristicWeight = 1.3f;
  uint32_t clearanceClass;
  SPathPoint targetPoint;
  SPathPoint startPoint;
  const CPathRectWorldMap* map;
};
