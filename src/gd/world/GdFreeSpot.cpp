#include "gd/world/GdFreeSpot.h"

#include <cmath>

#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdSpatialQuery.h"
#include "gd/world/GdWorld.h"
#include "res/ResUnitBase.h"

namespace {
constexpr float kTwoPi = 6.2831855f;

struct SSpotQuery {
  uint8_t sizeClass = 0;
  float step = 0.0f;
  float radius = 0.0f;
  uint32_t sector = 0;  // 0: any walkable sector
  bool flying = false;
  const CGdFigure* self = nullptr;  // never blocks its own spot
};

bool TestSpot(const SGdPoint2& p, const SSpotQuery& q, bool testFigures) {
  if (!GdIsInsideWorldMargin(p)) return false;
  // Flying figures ignore the ground; without a path grid every point is
  // walkable.
  if (!q.flying) {
    if (const IGdPathGrid* grid = GetGdPathGrid()) {
      const CGeoVector3 p3{p.x, 0.0f, p.y};
      const uint32_t sector = grid->GetSector(p3);
      if (q.sector != 0 ? sector != q.sector : sector == 0) return false;
      if (grid->GetClearance(p3) < q.sizeClass) return false;
    }
  }
  return !testFigures || !GdIsSpotTakenByFigure(p, q.radius, q.flying, q.self);
}

int Search(const SGdPoint2& centre, const SGdPoint2& range, const SSpotQuery& q, bool testFigures,
           SGdPoint2& result) {
  result = {};
  if (range.x == 0.0f && TestSpot(centre, q, testFigures)) {
    result = centre;
    return 1;
  }
  int rings = static_cast<int>(std::floor(range.y / q.step));
  if (rings < 1) rings = 1;
  for (int e = 1; e <= rings; ++e) {
    const float ringRadius = q.step * static_cast<float>(e) + 0.3f;
    const float angleStep = std::atan(1.0f / static_cast<float>(e));
    const float count = kTwoPi / angleStep;
    for (int k = 0; static_cast<float>(k) < count; ++k) {
      const float angle = static_cast<float>(k) * angleStep;
      const SGdPoint2 p{centre.x + ringRadius * std::cos(angle), centre.y + ringRadius * std::sin(angle)};
      if (TestSpot(p, q, testFigures)) {
        result = p;
        return 1;
      }
    }
  }
  return 0;
}

uint32_t SectorUnder(const CGdFigure& figure) {
  const IGdPathGrid* grid = GetGdPathGrid();
  return grid ? grid->GetSector(figure.GetPosition()) : 0;
}
}  // namespace

bool GdIsSpotTakenByFigure(const SGdPoint2& point, float radius, bool flying, const CGdFigure* ignore) {
  CGdSpatialQuery query;
  query.QueryCircle(point, radius, SGdCategoryMask::Of(kGdCategoryFigure));
  while (CGdEntityPositioned* e = query.Next()) {
    const auto* other = static_cast<const CGdFigure*>(e);
    if (other == ignore || !other->IsAlive() || other->IsFlying() != flying) continue;
    const CGeoVector3& o = other->GetPosition();
    if (GetCircleOverlap(point, {o.x, o.z}, radius, other->GetCylinderRadius(), 0.0f) > 0.0f) return true;
  }
  return false;
}

float GetCircleOverlap(const SGdPoint2& a, const SGdPoint2& b, float r1, float r2, float extra) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float overlap = r1 + r2 + extra - std::sqrt(dx * dx + dy * dy);
  return overlap > 0.0f ? overlap : 0.0f;
}

int FindFreeSpotForUnitType(const SGdPoint2& centre, uint32_t sector, const SGdPoint2& range, uint8_t sizeClass,
                            float step, bool flying, SGdPoint2& result, bool testFigures) {
  SSpotQuery q;
  q.sizeClass = sizeClass;
  q.radius = SizeClassToRadius(sizeClass);
  q.step = step == 0.0f ? q.radius : step;
  q.sector = sector;
  q.flying = flying;
  return Search(centre, range, q, testFigures, result);
}

int FindFreeSpotForFigure(const CGdFigure& figure, float step, const SGdPoint2& centre, const SGdPoint2& range,
                          SGdPoint2& result, bool testFigures) {
  SSpotQuery q;
  q.sizeClass = figure.GetRadiusClass();
  q.radius = figure.GetCylinderRadius();
  // A zero step would never leave the centre.
  if (!(step > 0.0f)) {
    result = {};
    return 0;
  }
  q.step = step;
  q.sector = SectorUnder(figure);
  q.flying = figure.IsFlying();
  q.self = &figure;
  return Search(centre, range, q, testFigures, result);
}

int FindFreeSpotAroundTarget(const CGdFigure& figure, const SGdPoint2& centre, float distance, SGdPoint2& result) {
  result = {};
  SSpotQuery q;
  q.sizeClass = figure.GetSizeClass();
  q.radius = figure.GetCylinderRadius();
  q.sector = SectorUnder(figure);
  q.flying = figure.IsFlying();
  q.self = &figure;
  const float r = figure.GetCylinderRadius() + distance;
  for (int k = 0; static_cast<float>(k) < 31.829714f; ++k) {
    const float angle = static_cast<float>(k) * 0.1974f;
    const SGdPoint2 p{centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)};
    if (TestSpot(p, q, true)) {
      result = p;
      return 1;
    }
  }
  return 0;
}
