/*
 * Answers three questions about figures for path finding: which may be walked through, which
 * standing ones a search must go round, and which one a ray touches first. The collecting function
 * filters through GdPathIsPassableFigure, so a figure that may be swapped with does not become an
 * obstacle. Distances are measured in the ground plane, with world x and z as the plane's x and y.
 */
#include "path/GdPathFigures.h"

#include <cmath>

#include "base/GeoRay.h"
#include "base/GeoSphere.h"
#include "gd/aspect/GdAspect.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdSpatialQuery.h"
#include "res/ResUnitBase.h"

namespace {

// Without a mover the team is given as 255, and without a team manager the relation is 0.
uint8_t RelationOf(const CGdFigure& figure, const CGdFigure* mover) {
  const CGdIdAdministration* ids = GetGdIdAdministration();
  const CGdTeamManager* teams = ids ? ids->GetTeamManager() : nullptr;
  return teams ? teams->GetRelation(figure.GetTeam(), mover ? mover->GetTeam() : 255) : 0;
}

bool HasEnabledDialog(const CGdFigure& figure) {
  const CGdAspect* dialog = figure.GetAspect(kGdAspectTypeDialog);
  if (!dialog) return false;
  // A dialog aspect that cannot say counts as enabled.
  const auto* state = dynamic_cast<const IGdDialogState*>(dialog);
  return !state || state->IsEnabled() != 0;
}

}  // namespace

bool GdPathIsPassableFigure(const CGdFigure& figure, const CGdFigure* mover) {
  const uint32_t flags = figure.GetFlags();
  if ((flags & (kGdPathFlagIdleJob | kGdPathFlagGotoJob)) == 0 || (flags & kGdPathFlagNeverSwapped) != 0) return false;
  if (GdIsHostileRelation(RelationOf(figure, mover))) return false;
  if (figure.HasAspect(kGdAspectTypeMerchant)) return false;
  return !HasEnabledDialog(figure);
}

void GdPathCollectStandingFigures(const SGdPoint2& point, const CGdFigure* mover, const CGdEntityPositioned* skip,
                                  bool flying, float radius, const SGdPoint2& targetPosition,
                                  std::vector<SGdPathCircle>& out) {
  // Asked for every cell search: the query's storage is kept for the next.
  thread_local CGdSpatialQuery t_standing;
  CGdSpatialQuery& query = t_standing;
  // The query still holds the last call's results on this thread, so it must be emptied first.
  query.Clear();
  query.QueryCircle(point, kGdPathBlockerRange, SGdCategoryMask::Of(kGdCategoryFigure));
  while (CGdEntityPositioned* e = query.Next()) {
    const auto* q = static_cast<const CGdFigure*>(e);
    if (!q->IsAlive() || q->IsFlying() != flying || q == mover || e == skip) continue;
    if (q->GetWalkSpeedCurrent() != 0.0f || GdPathIsPassableFigure(*q, mover)) continue;
    const float rq = q->GetCylinderRadius();
    const CGeoVector3& p = q->GetPosition();
    // The limit is the sum of the squares, not the square of the sum: radii 3 and 4 give 25, so a
    // figure is left out when its centre lies nearer than 5 to the target.
    const float s = radius * radius + rq * rq;
    const float dx = targetPosition.x - p.x;
    const float dz = targetPosition.y - p.z;
    if (s > dx * dx + dz * dz) continue;  // it covers the target position
    out.push_back({p.x, p.z, rq});
  }
}

float GdPathFindFirstFigureOnRay(const CGdFigure& figure, const SGdPoint2& origin, const SGdPoint2& direction,
                                 CGdFigure*& hit) {
  const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
  // A direction too short to normalise is used as it stands, which avoids dividing by almost zero.
  const SGdPoint2 unit = length > 1.1920929e-7f ? SGdPoint2{direction.x / length, direction.y / length} : direction;
  float best = 3.4028235e38f;
  hit = nullptr;
  const float own = figure.GetCylinderRadius();
  CGdSpatialQuery query;
  query.QueryCircle(origin, 2.0f * own + length, SGdCategoryMask::Of(kGdCategoryFigure));
  const CGeoRay ray({origin.x, 0.0f, origin.y}, {unit.x, 0.0f, unit.y});
  while (CGdEntityPositioned* e = query.Next()) {
    auto* q = static_cast<CGdFigure*>(e);
    if (q == &figure || !q->IsAlive() || q->IsFlying() != figure.IsFlying()) continue;
    // The neighbour's sphere is widened by the figure's own radius, so the figure itself can be
    // treated as a point moving along the ray. Heights are set to 0.
    const CGeoSphere sphere(SizeClassToRadius(q->GetSizeClass()) + own, {q->GetPosition().x, 0.0f, q->GetPosition().z});
    const SGeoHit h = ray.IntersectSphere(sphere);
    if (!h.IsHit()) continue;
    const float t = h.GetT();
    if (!std::isfinite(t)) {
      hit = q;
      return 1.1754944e-38f;
    }
    // Hits at or behind the origin do not count, and of equal distances the first found stays.
    if (t > 0.0f && t < best) {
      best = t;
      hit = q;
    }
  }
  return best;
}
