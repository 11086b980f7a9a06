/*
 * Supplies the parts of the path grid that do not depend on how its cells are kept: a ray test
 * against figures, a range test, and the replacement of the running game's grid. The ray test
 * works on what a spatial query returns, not on sectors. The services record holds the grid as an
 * owning raw pointer, which the create function fills and the destroy function deletes and clears.
 */
#include "gd/world/GdPathGrid.h"

#include <cmath>

#include "gd/GdPlugins.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/world/GdSpatialQuery.h"

float IGdPathGrid::GetPathLengthBetween(const CGdEntityPositioned& a, const CGdEntityPositioned& b,
                                         uint32_t maximumSteps) {
  return GetPathLength({a.GetPosition().x, a.GetPosition().z}, {b.GetPosition().x, b.GetPosition().z},
                       maximumSteps);
}

float IGdPathGrid::FindFirstFigureOnRay(const CGdFigure& figure, const SGdPoint2& origin,
                                        const SGdPoint2& direction, CGdFigure*& hit) const {
  constexpr float kNone = 3.4028235e38f;
  constexpr float kInside = 1.1754944e-38f;
  hit = nullptr;
  const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
  // A direction too short to normalise stays as it is. For a zero one b is 0 and disc is -c, so
  // only an overlap at the origin can be reported.
  const SGdPoint2 u = length > 1.1920929e-7f ? SGdPoint2{direction.x / length, direction.y / length} : direction;
  const float own = figure.GetCylinderRadius();
  float best = kNone;
  CGdSpatialQuery query;
  query.QueryCircle(origin, 2.0f * own + length, SGdCategoryMask::Of(kGdCategoryFigure));
  while (CGdEntityPositioned* e = query.Next()) {
    auto* q = dynamic_cast<CGdFigure*>(e);
    if (!q || q == &figure || !q->IsAlive() || q->IsFlying() != figure.IsFlying()) continue;
    const CGeoVector3& at = q->GetPosition();
    const float r = q->GetCylinderRadius() + own;
    // |o + t u - c|^2 = r^2: t^2 + 2 b t + c = 0.
    const float ox = origin.x - at.x;
    const float oz = origin.y - at.z;
    const float b = ox * u.x + oz * u.y;
    const float c = ox * ox + oz * oz - r * r;
    // The origin lies inside the combined circle: this ends the search at once, whatever was hit
    // before.
    if (c < 0.0f) {
      hit = q;
      return kInside;
    }
    const float disc = b * b - c;
    if (disc < 0.0f) continue;
    // The smaller root is where the ray enters. From (0, 0) along (1, 0), a figure at (4, 0) with
    // radii summing to 1 gives b = -4, c = 15, disc = 1 and t = 3; one behind gives a negative t.
    const float t = -b - std::sqrt(disc);
    if (t > 0.0f && t < best) {
      best = t;
      hit = q;
    }
  }
  return best;
}

void GdDestroyPathGrid() {
  SGdServices& services = GdGetServices();
  delete services.pathGrid;
  services.pathGrid = nullptr;
}

void GdCreatePathGrid(uint32_t x, uint32_t y, const CGdBitGrid& blockMerged) {
  // The old grid goes first, so without a factory the pointer ends up null.
  GdDestroyPathGrid();
  if (GdPathGridFactory factory = GdGetPlugins().createPathGrid) {
    GdGetServices().pathGrid = factory(x, y, blockMerged).release();
  }
}

bool GdPathIsWithinRange(const SGdPoint2& a, const SGdPoint2& b, float minimum, float maximum, float radiusA,
                         float radiusB, bool tight) {
  const double dx = static_cast<double>(b.x) - static_cast<double>(a.x);
  const double dy = static_cast<double>(b.y) - static_cast<double>(a.y);
  const float d = static_cast<float>(std::sqrt(dx * dx + dy * dy));
  // Bounds that are not numbers differ, and then nothing is in range.
  if (minimum != maximum) return minimum <= d && d <= maximum;
  const float reach = radiusA + radiusB;
  // Equal bounds ask for closeness, whatever their value: radii of 0.5 each allow d up to 2.0, or
  // 1.8 when tight.
  return d <= reach + (tight ? 0.8f : 1.0f);
}
