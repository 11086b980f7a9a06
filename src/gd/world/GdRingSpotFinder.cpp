/*
 * Walks outward over rings of candidate points and returns the next one that passes the world,
 * path grid and figure tests. GetSpot records the flying state, size class and radius, which
 * NextRingSpot and IsSpotFree then read, so calling those directly uses the settings of the last
 * GetSpot. Ring and index live in members, one pair for walkers and one for fliers, so each search
 * resumes where it stopped.
 */
#include "gd/world/GdRingSpotFinder.h"

#include <algorithm>
#include <cmath>

#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdSpatialQuery.h"
#include "gd/world/GdWorld.h"
#include "res/ResUnitBase.h"

namespace {
constexpr float kRingSpotFinderTwoPi = 6.2831855f;
// Sets the ring spacing of fliers, whatever size class GetSpot is given.
constexpr uint8_t kFlySizeClass = 3;
}  // namespace

CGdRingSpotFinder::CGdRingSpotFinder(const SGdPoint2& centre, uint32_t sector, const SGdPoint2& range,
                                     uint8_t sizeClass, const std::vector<uint32_t>& members, uint32_t anySector)
    : m_sizeClass(sizeClass),
      m_radius(SizeClassToRadius(sizeClass)),
      m_flyRadius(SizeClassToRadius(kFlySizeClass)),
      m_sector(sector),
      m_centre(centre),
      m_anySector(anySector) {
  // Fixed here from the constructor's size class; GetSpot changes the radius but not this count. A
  // maximum of 5 with a radius of 0.5 gives 10 rings.
  m_maxRing = std::floor(range.y / m_radius);
  CGdIdAdministration* registry = GetGdIdAdministration();
  for (uint32_t id : members) {
    // Ids that are unknown or belong to no figure are dropped. The kept pointers are only
    // compared, never dereferenced.
    if (const auto* f = dynamic_cast<const CGdFigure*>(registry ? registry->GetEntity(id) : nullptr)) {
      m_members.push_back(f);
    }
  }
}

SGdPoint2 CGdRingSpotFinder::GetSpot(uint32_t flying, uint8_t sizeClass) {
  m_flying = flying;
  m_sizeClass = sizeClass;
  m_radius = SizeClassToRadius(sizeClass);
  uint32_t& first = flying ? m_flyFirst : m_walkFirst;
  if (first) {
    // Cleared before the test, so the centre is tried once per kind of movement even when it is
    // taken.
    first = 0;
    if (IsSpotFree(m_centre)) return m_centre;
  }
  return NextRingSpot();
}

SGdPoint2 CGdRingSpotFinder::NextRingSpot() {
  const float r0 = m_flying ? m_flyRadius : m_radius;
  float& k = m_flying ? m_flyRing : m_walkRing;
  float& j = m_flying ? m_flyIndex : m_walkIndex;
  while (m_maxRing >= k) {
    const float r = r0 * 2.0f * k + 0.5f;
    // Ring 1 has n = 8, so j runs from 0 to 8 and the last point falls on the first again.
    const float a = std::atan(1.0f / k);
    const float n = kRingSpotFinderTwoPi / a;
    while (n >= j) {
      const SGdPoint2 p{std::cos(a * j) * r + m_centre.x, std::sin(a * j) * r + m_centre.y};
      // Advanced before the test, so the next call starts past a spot already returned.
      j += 1.0f;
      if (IsSpotFree(p)) return p;
    }
    j = 0.0f;
    k += 1.0f;
  }
  return {};
}

bool CGdRingSpotFinder::IsSpotFree(const SGdPoint2& p) {
  if (!GdIsInsideWorldMargin(p)) return false;
  if (!m_flying) {
    const IGdPathGrid* grid = GetGdPathGrid();
    if (grid) {
      const CGeoVector3 p3{p.x, 0.0f, p.y};
      const uint32_t sector = grid->GetSector(p3);
      if (m_anySector ? sector == 0 : sector != m_sector) return false;
      if (grid->GetClearance(p3) < m_sizeClass) return false;
    }
  }
  CGdSpatialQuery query;
  query.QueryCircle(p, m_radius, SGdCategoryMask::Of(kGdCategoryFigure));
  while (CGdEntityPositioned* e = query.Next()) {
    const auto* other = dynamic_cast<const CGdFigure*>(e);
    if (!other) continue;
    if (std::find(m_members.begin(), m_members.end(), other) != m_members.end()) return true;
    // Fliers ignore figures on the ground, while walkers are blocked by both kinds.
    if (m_flying && !other->IsFlying()) continue;
    const CGeoVector3& o = other->GetPosition();
    const float dx = p.x - o.x;
    const float dy = p.y - o.z;
    if (m_radius + other->GetCylinderRadius() > std::sqrt(dx * dx + dy * dy)) return false;
  }
  return true;
}
