/*
 * Decides when a search over rects has arrived and what a step between rects costs the computer
 * player. Rects and points are in cells but the range limits are in metres, so distances are
 * scaled by kGdPathCellSize before they are compared. Arrival in the range goal overwrites target,
 * which later IsGoal calls read.
 */
#include "path/GdPathGoalRect.h"

#include <algorithm>
#include <cmath>

#include "gd/entity/GdEntityPositioned.h"
#include "path/AiPathGoalRectWeight.h"
#include "path/GdPathCell.h"

CGdPathGoalRect::CGdPathGoalRect(const CPathRectWorldMap* map, const SPathPoint& startPoint,
                                 const SPathPoint& targetPoint, uint32_t clearanceClass, uint32_t maximumSteps,
                                 const CGdEntityPositioned* mover)
    : CPathGoalRect(map, startPoint, targetPoint, clearanceClass, maximumSteps), mover(mover) {}

void CGdPathGoalRect::Refresh() {
  if (mover) {
    const CGeoVector3& p = mover->GetPosition();
    // The ground plane is x and z, so height is left out. This precedes the base refresh so that
    // it finds the new start.
    startPoint = GdPathCellPoint(p.x, p.z);
  }
  CPathGoalRect::Refresh();
}

CGdPathGoalRectRange::CGdPathGoalRectRange(const CPathRectWorldMap* map, const SPathPoint& startPoint,
                                           const SPathPoint& targetPoint, float minRange, float maxRange,
                                           uint8_t clearanceClass, uint32_t maximumSteps,
                                           const CGdEntityPositioned* mover)
    : CGdPathGoalRect(map, startPoint, targetPoint, clearanceClass, maximumSteps, mover),
      minRange(minRange),
      maxRange(maxRange) {
  if (minRange == 0.0f && maxRange == 0.0f) {
    // The parameters hide the members of the same name; without this-> only the parameter would
    // change.
    this->minRange = 1.0f;
    this->maxRange = 1.0f;
  }
}

bool CGdPathGoalRectRange::IsGoal(const SPathNode<CPathRect*>& record) {
  CPathRect* r = record.node;
  const float k = kGdPathCellSize;
  const float tx = targetPoint.x;
  const float ty = targetPoint.y;
  auto corner = [&](uint16_t x, uint16_t y) {
    const float dx = tx - static_cast<float>(x);
    const float dy = ty - static_cast<float>(y);
    return std::sqrt(dx * dx + dy * dy);
  };
  const float d[4] = {corner(r->x0, r->y0), corner(r->x0, r->y1), corner(r->x1, r->y0), corner(r->x1, r->y1)};
  const float nearest = *std::min_element(d, d + 4);
  const float farthest = *std::max_element(d, d + 4);
  if (r == target && farthest * k >= minRange) return true;
  bool goal = false;
  // Corners alone can miss a rect. For x and y from 10 to 20 and a target point at (25, 15), the
  // nearest corner is 7.07 cells or 4.95 m away, yet the side is only 3.5 m away. With a maximum
  // of 4 this test fails and the side distances below accept the rect.
  if (farthest * k > minRange && maxRange > nearest * k) {
    goal = true;
  } else {
    // Side distances, positive where the target point lies on the inner side.
    const float sides[4] = {(tx - static_cast<float>(r->x0)) * k, (static_cast<float>(r->x1) - tx) * k,
                            (ty - static_cast<float>(r->y0)) * k, (static_cast<float>(r->y1) - ty) * k};
    // A point cannot lie beyond two opposite sides of a rect whose ends are in order, so at most
    // two entries are filled.
    float negative[4];
    uint32_t n = 0;
    for (float s : sides) {
      if (s < 0.0f) negative[n++] = s;
    }
    switch (4 - n) {
      case 2:  // beyond a corner
        goal = maxRange >= std::sqrt(negative[0] * negative[0] + negative[1] * negative[1]);
        break;
      case 3:  // beside one side
        goal = maxRange >= std::fabs(negative[0]);
        break;
      case 4:  // inside
        // The nearest point of the rect is the target point itself, so only the far end of the
        // rect is held against the band.
        goal = farthest * k >= minRange;
        break;
      default:
        break;
    }
  }
  if (goal) target = r;
  return goal;
}

CGdPathGoalRectAi::CGdPathGoalRectAi(const CPathRectWorldMap* map, const SPathPoint& startPoint,
                                     const SPathPoint& targetPoint, const CAiPathGoalRectWeight* weight,
                                     uint32_t clearanceClass)
    : CPathGoalRect(map, startPoint, targetPoint, clearanceClass, 0), weight(weight) {}

float CGdPathGoalRectAi::GetStepCost(const CPathRect* from, const CPathRect* to) const {
  if (to == target) return PathRectDistanceTo(from, targetPoint);
  // Only the rect entered is weighed, so the two directions can differ: a centre distance of 12
  // into a rect of weight 5 costs 17. Without a weight object the plain distance remains.
  const float extra = weight ? weight->GetCost(to->x0, to->y0, to->x1, to->y1) : 0.0f;
  return PathRectCentreDistance(from, to) + extra;
}
