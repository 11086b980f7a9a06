#include "gd/world/GdFreeSpot.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdSpatialIndex.h"
#include "gd/world/GdSpatialQuery.h"
#include "gd/world/GdWorld.h"
#include "res/ResUnitBase.h"

namespace {
constexpr float kFreeSpotTwoPi = 6.2831855f;
// Widens a query that must hold every figure near a set of points, against
// rounding at its edges.
constexpr float kQueryMargin = 0.01f;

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
    const float count = kFreeSpotTwoPi / angleStep;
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

int FindSpotOnRing(const CGdFigure& figure, uint32_t sector, const SGdPoint2& centre, float distance,
                   SGdPoint2& result);

// A figure that may stand on points of a circle: the box the spatial index
// holds for it, its ground position and cylinder radius.
struct SDisc {
  const CGeoBox* box = nullptr;
  SGdPoint2 centre;
  float radius = 0.0f;
};
// Figures around a circle kept without allocating.
constexpr size_t kLocalDiscs = 48;

// The 32 directions of the circle around a target, at angles k x 0.1974 (k
// while below 31.829714), worked out once.
struct SRingDirections {
  std::array<float, 32> cos{};
  std::array<float, 32> sin{};
};
const SRingDirections& RingDirections() {
  static const SRingDirections directions = [] {
    SRingDirections d;
    for (int k = 0; static_cast<float>(k) < 31.829714f; ++k) {
      const float angle = static_cast<float>(k) * 0.1974f;
      d.cos[static_cast<size_t>(k)] = std::cos(angle);
      d.sin[static_cast<size_t>(k)] = std::sin(angle);
    }
    return d;
  }();
  return directions;
}

uint32_t SectorUnder(const CGdFigure& figure) {
  const IGdPathGrid* grid = GetGdPathGrid();
  return grid ? grid->GetSector(figure.GetPosition()) : 0;
}
}  // namespace

bool GdIsSpotTakenByFigure(const SGdPoint2& point, float radius, bool flying, const CGdFigure* ignore) {
  CGdReusedSpatialQuery reused;
  CGdSpatialQuery& query = *reused;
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
  return FindSpotOnRing(figure, SectorUnder(figure), centre, distance, result);
}

namespace {
int FindSpotOnRing(const CGdFigure& figure, uint32_t sector, const SGdPoint2& centre, float distance,
                   SGdPoint2& result) {
  result = {};
  SSpotQuery q;
  q.sizeClass = figure.GetSizeClass();
  q.radius = figure.GetCylinderRadius();
  q.sector = sector;
  q.flying = figure.IsFlying();
  q.self = &figure;
  const float r = figure.GetCylinderRadius() + distance;
  // Every figure that the spot test's query at a point of the circle takes
  // lies in the query around the circle grown by the figure's radius: one
  // query for all 32 points, each point then asking the boxes its own query
  // would. The figures are tested first, as a crowded target usually has no
  // point free of them, and the ground only where none stands.
  struct SDiscs {
    const CGdFigure* self;
    bool flying;
    SDisc local[kLocalDiscs];
    size_t count = 0;
    std::vector<SDisc> more;
  } discs{q.self, q.flying, {}, 0, {}};
  const CGdSpatialIndex* index = GetGdSpatialIndex();
  if (index) {
    index->VisitCylinderEntries(
        index->CircleCylinder(centre, r + q.radius + kQueryMargin), SGdCategoryMask::Of(kGdCategoryFigure),
        [](void* context, const SGdSpatialEntry& e) {
          auto& d = *static_cast<SDiscs*>(context);
          const auto* other = static_cast<const CGdFigure*>(e.entity);
          if (other == d.self || !other->IsAlive() || other->IsFlying() != d.flying) return;
          const CGeoVector3& o = other->GetPosition();
          const SDisc disc{&e.box, {o.x, o.z}, other->GetCylinderRadius()};
          if (d.count < kLocalDiscs) {
            d.local[d.count++] = disc;
          } else {
            d.more.push_back(disc);
          }
        },
        &discs);
  }
  auto takenBy = [&](const SGdPoint2& p, const SDisc& d, const CGeoCylinder& around) {
    // Clearly apart (the squares differ by far more than rounding): no
    // overlap, without the root.
    const float dx = p.x - d.centre.x;
    const float dz = p.y - d.centre.y;
    const float reach = q.radius + d.radius;
    if (dx * dx + dz * dz > reach * reach * 1.001f + 1e-6f) return false;
    return around.OverlapsBox(*d.box) && GetCircleOverlap(p, d.centre, q.radius, d.radius, 0.0f) > 0.0f;
  };
  const SRingDirections& directions = RingDirections();
  for (size_t k = 0; k < directions.cos.size(); ++k) {
    const SGdPoint2 p{centre.x + r * directions.cos[k], centre.y + r * directions.sin[k]};
    bool taken = false;
    if (discs.count != 0) {
      const CGeoCylinder around = index->CircleCylinder(p, q.radius);
      for (size_t i = 0; i < discs.count && !taken; ++i) taken = takenBy(p, discs.local[i], around);
      for (size_t i = 0; i < discs.more.size() && !taken; ++i) taken = takenBy(p, discs.more[i], around);
    }
    if (!taken && TestSpot(p, q, false)) {
      result = p;
      return 1;
    }
  }
  return 0;
}
}  // namespace

size_t CGdRingAnswers::SHash::operator()(const SKey& k) const {
  uint32_t radiusBits = 0;
  static_assert(sizeof(radiusBits) == sizeof(k.radius));
  std::memcpy(&radiusBits, &k.radius, sizeof(radiusBits));
  uint64_t h = (uint64_t{k.target} << 32) ^ (uint64_t{k.sector} * 0x9E3779B97F4A7C15ull) ^ radiusBits ^
               (uint64_t{k.sizeClass} << 8) ^ (k.flying ? 1u : 0u);
  h ^= h >> 29;
  return static_cast<size_t>(h * 0xBF58476D1CE4E5B9ull);
}

const bool* CGdRingAnswers::Find(uint32_t step, const SKey& key) {
  if (step != m_step) return nullptr;
  const auto it = m_answers.find(key);
  return it == m_answers.end() ? nullptr : &it->second;
}

void CGdRingAnswers::Store(uint32_t step, const SKey& key, bool full) {
  if (step != m_step) {
    m_answers.clear();
    m_step = step;
  }
  m_answers[key] = full;
}

bool GdIsRingAroundTargetFull(const CGdFigure& figure, uint32_t sector, uint32_t targetId, const SGdPoint2& centre,
                              float distance, CGdRingAnswers* answers) {
  SGdPoint2 spot;
  const float radius = figure.GetCylinderRadius();
  const CGeoVector3& p = figure.GetPosition();
  const float dx = p.x - centre.x;
  const float dz = p.z - centre.y;
  // Standing this far from the circle, the figure cannot take a point of it.
  const float apart = radius + distance + 2.0f * radius + kQueryMargin;
  if (!answers || dx * dx + dz * dz < apart * apart) return !FindSpotOnRing(figure, sector, centre, distance, spot);
  const CGdRingAnswers::SKey key{targetId, sector, radius, figure.GetSizeClass(), figure.IsFlying()};
  const uint32_t step = GdCurrentStep();
  if (const bool* known = answers->Find(step, key)) return *known;
  const bool full = !FindSpotOnRing(figure, sector, centre, distance, spot);
  answers->Store(step, key, full);
  return full;
}
