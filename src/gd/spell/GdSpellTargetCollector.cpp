/*
 * Finds the entities an area spell can strike and holds the tests that pick them. Collect runs one
 * circle query, drops what the filter excludes, asks the virtual Accept of the concrete collector
 * about the rest, then sorts and cuts the caller's vector. The collectors keep only what they
 * compare against, such as a team, a caster or an angle. GdAtan2 gives the arc collector its
 * angles.
 */
#include "gd/spell/GdSpellTargetCollector.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "gd/aspect/GdAspect.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/world/GdSpatialIndex.h"
#include "gd/world/GdSpatialQuery.h"

namespace {
constexpr double kTargetCollectorPi = 3.14159265358979323846;

// atan on [-1, 1]: two halvings atan(t) = 2 atan(t / (1 + sqrt(1 + t^2)))
// bring |t| below 0.2, where the series to t^21 is exact to double rounding.
double AtanUnit(double t) {
  // Each pass halves the angle, so the two passes must match the factor 4 in the return. For t = 1
  // they give 0.4142, then 0.1989.
  for (int i = 0; i < 2; ++i) t = t / (1.0 + std::sqrt(1.0 + t * t));
  const double t2 = t * t;
  double sum = 0.0;
  // Horner form of 1 - t2/3 + t2^2/5 - ..., starting at the smallest term; the missing factor t
  // comes with the return.
  for (int n = 21; n >= 1; n -= 2) sum = 1.0 / n - t2 * sum;
  return 4.0 * t * sum;
}

uint8_t TargetCollectorRelation(uint8_t a, uint8_t b) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? registry->GetTeamManager()->GetRelation(a, b) : 0;
}

bool IsFlyingFigure(const CGdEntityPositioned& e) {
  return e.GetRef().category == kGdCategoryFigure && static_cast<const CGdFigure&>(e).IsFlying();
}
}  // namespace

float GdAtan2(float yf, float xf) {
  const double y = yf;
  const double x = xf;
  // With both zero the quotient below would be 0 / 0. Past this test the larger magnitude is the
  // divisor, so it is not zero and the quotient stays in [0, 1].
  if (x == 0.0 && y == 0.0) return 0.0f;
  const double ax = std::fabs(x);
  const double ay = std::fabs(y);
  // Angle in the first quadrant, then mirrored.
  double a = ay <= ax ? AtanUnit(ay / ax) : kTargetCollectorPi / 2 - AtanUnit(ax / ay);
  // Example: y = 1, x = -1 gives pi/4 first and 3 pi/4 after this mirroring.
  if (x < 0.0) a = kTargetCollectorPi - a;
  // The signbit test gives a y of -0.0 the negative side: with x = -1 the result is -pi, not pi.
  return static_cast<float>(y < 0.0 || (y == 0.0 && std::signbit(y)) ? -a : a);
}

namespace {
std::atomic<uint64_t> g_collectCalls{0};
}  // namespace

uint64_t GdSpellCollectCalls() { return g_collectCalls.load(std::memory_order_relaxed); }

void CGdSpellTargetCollector::Collect(const SGdPoint2& centre, float radius, uint32_t maximum,
                                      std::vector<SGdSpellTarget>& result, uint32_t maskLow, uint32_t maskHigh,
                                      const SFilter& filter) {
  // Relaxed order is enough, as the counter guards no other data.
  g_collectCalls.fetch_add(1, std::memory_order_relaxed);
  // Taken before anything is appended, since afterwards a non-empty result no longer tells whether
  // the caller put an entry in.
  const bool seeded = !result.empty();
  m_centre = centre;
  CGdReusedSpatialQuery reused;
  CGdSpatialQuery& query = *reused;
  query.QueryCircle(centre, radius, SGdCategoryMask{maskLow, maskHigh});
  result.reserve(result.size() + query.Count());
  for (CGdEntityPositioned* e : query.GetResults()) {
    if (filter.skipAbility442 && e->HasAbility(442)) continue;
    if (e->GetId() == filter.excludedId) continue;
    if (e->GetRef().category == kGdCategoryFigure) {
      const bool marked = IsFlyingFigure(*e);
      if ((filter.skipMarkedFigures && marked) || (filter.skipUnmarkedFigures && !marked)) continue;
    }
    const CGeoVector3& p = e->GetPosition();
    // The ground plane is x and z of the world, so z goes into the y of the 2D point.
    SGdPoint2 offset{centre.x - p.x, centre.y - p.z};
    if (!Accept(*e, offset)) continue;
    // Only the first entry is compared. Appending leaves it in front until the sort, so the test
    // holds for the whole loop.
    if (seeded && result.front().entity == e) continue;
    result.push_back({e, std::sqrt(offset.y * offset.y + offset.x * offset.x)});
  }
  // A seed is sorted like the others. With distance 0 it stays first, as a stable sort keeps it
  // ahead of equal distances; with a larger one it can move back and be cut.
  std::stable_sort(result.begin(), result.end(),
                   [](const SGdSpellTarget& a, const SGdSpellTarget& b) { return a.distance < b.distance; });
  if (maximum != 0 && result.size() > maximum) result.resize(maximum);
}

bool CCollectorEnemy::Accept(CGdEntityPositioned& entity, SGdPoint2& /*offset*/) {
  return entity.IsAlive() && GdIsHostileRelation(TargetCollectorRelation(entity.GetTeam(), m_team)) && entity.IsAttackable();
}

bool CCollectorFriend::Accept(CGdEntityPositioned& entity, SGdPoint2& /*offset*/) {
  return m_caster && entity.IsAlive() && GdIsAlliedRelation(TargetCollectorRelation(entity.GetTeam(), m_caster->GetTeam())) &&
         entity.HasAspect(kGdAspectTypeHealth);
}

CCollectorOwn::CCollectorOwn(const CGdEntity* owner) : m_owner(owner) {
  if (owner && (owner->GetRef().category == kGdCategoryFigure || owner->GetRef().category == kGdCategoryBuilding)) {
    m_hasOwner = true;
    // The player is read once here; a later change of the owner entity's player does not reach
    // this collector.
    m_ownerId = owner->GetOwner();
  }
}

bool CCollectorOwn::Accept(CGdEntityPositioned& entity, SGdPoint2& /*offset*/) {
  const uint32_t c = entity.GetRef().category;
  return m_hasOwner && entity.IsAlive() && (c == kGdCategoryFigure || c == kGdCategoryBuilding) &&
         entity.GetOwner() == m_ownerId;
}

bool CCollectorCorpse::Accept(CGdEntityPositioned& entity, SGdPoint2& /*offset*/) {
  // The category test must come before the cast to CGdFigure below.
  if (!entity.IsCorpse() || entity.GetRef().category != kGdCategoryFigure) return false;
  const uint32_t task = static_cast<const CGdFigure&>(entity).GetTask();
  if (task == CGdFigure::kTaskHero || task == CGdFigure::kTaskAvatar) return false;
  // Without a reference there is no team to compare, and m_friendly has no effect.
  if (!m_reference) return true;
  const uint8_t relation = TargetCollectorRelation(entity.GetTeam(), m_reference->GetTeam());
  return m_friendly ? GdIsAlliedRelation(relation) : GdIsHostileRelation(relation);
}

CCollectorArc::CCollectorArc(uint8_t team, const SGdPoint2& origin, const SGdPoint2& aim, float halfAngleDegrees,
                             bool friends)
    : m_team(team),
      m_friends(friends),
      m_origin(origin),
      m_referenceAngle(GdAtan2(aim.y - origin.y, aim.x - origin.x)),
      m_halfAngle(halfAngleDegrees * 0.017453292f) {}

bool CCollectorArc::Accept(CGdEntityPositioned& entity, SGdPoint2& offset) {
  if (!entity.IsAlive()) return false;
  const uint8_t relation = TargetCollectorRelation(entity.GetTeam(), m_team);
  if (m_friends ? !GdIsAlliedRelation(relation) : !(GdIsHostileRelation(relation) && entity.IsAttackable())) {
    return false;
  }
  const CGeoVector3& p = entity.GetPosition();
  // Replaces Collect's offset by the vector from the origin to the entity: its direction is needed
  // for the angle, and its length becomes the distance Collect sorts by. The query circle itself
  // still lies around Collect's centre.
  offset = {p.x - m_origin.x, p.z - m_origin.y};
  const float angle = GdAtan2(offset.y, offset.x) - m_referenceAngle;
  return angle >= -m_halfAngle && angle <= m_halfAngle;
}

bool CCollectorHypnosis::Accept(CGdEntityPositioned& entity, SGdPoint2& /*offset*/) {
  return GdIsHostileRelation(TargetCollectorRelation(entity.GetTeam(), m_team)) && entity.IsAttackable() &&
         entity.GetLevel() <= m_maximumLevel;
}
