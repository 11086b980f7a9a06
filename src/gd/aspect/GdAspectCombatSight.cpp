// Whether a combat aspect's owner perceives another entity: close enough to
// hear, or a straight line free of terrain and of blocking entities. Two
// combat aspects share a confirmed line for 20 steps through their caches,
// so that two fighters watching each other test it at most once.

#include <algorithm>
#include <bit>
#include <cmath>

#include "base/GeoRay.h"
#include "gd/aspect/GdAspectCollision.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdSpatialQuery.h"
#include "gd/world/GdWorld.h"
#include "geo/TrnHeightField.h"

namespace {
// Below this, the line still goes past the start of the one tested against.
constexpr float kHitEnd = 1.0f;

const CGdAspectCollisionBase* Collision(const CGdEntity& entity) {
  return static_cast<const CGdAspectCollisionBase*>(entity.GetAspect(kGdAspectTypeCollision));
}

CGdAspectCombat* CombatOf(CGdEntity& entity) {
  return static_cast<CGdAspectCombat*>(entity.GetAspect(kGdAspectTypeCombat));
}

// Steps from `step` to `now`; an entry from the future counts as fresh.
uint32_t Age(uint32_t now, uint32_t step) { return now > step ? now - step : 0; }
}  // namespace

bool CGdAspectCombat::CheckSight(CGdEntityPositioned& owner, CGdEntityPositioned& other, float radius,
                                 float hearRadius, uint32_t mask, uint32_t mask2) {
  if (&other == &owner || !Collision(other)) return false;
  // Outside a refresh (the shadow ability's scan) ages count from now.
  const uint32_t now = m_refreshStep ? m_refreshStep : GdCurrentStep();
  CGdAspectCombat* otherCombat = CombatOf(other);
  uint32_t* mine = m_sightCache.Find(other.GetId());
  uint32_t* theirs = otherCombat ? otherCombat->m_sightCache.Find(owner.GetId()) : nullptr;
  if (mine && theirs) {
    const uint32_t older = std::min(*mine, *theirs);
    if (Age(now, older) <= kSightAge) {
      *mine = older;
      *theirs = older;
      return true;
    }
    m_sightCache.Erase(other.GetId());
    otherCombat->m_sightCache.Erase(owner.GetId());
  } else if (mine && !otherCombat) {
    if (Age(now, *mine) <= kSightAge) return true;
    m_sightCache.Erase(other.GetId());
  } else if (theirs) {
    if (Age(now, *theirs) <= kSightAge) {
      m_sightCache.Set(other.GetId(), *theirs);
      return true;
    }
    otherCombat->m_sightCache.Erase(owner.GetId());
  }
  const CGdAspectCollisionBase* own = Collision(owner);
  const CGeoVector3 from = owner.GetWorldPosition() + (own ? own->GetTargetPointHeight() : CGeoVector3());
  const CGeoVector3 to = other.GetWorldPosition() + Collision(other)->GetEyeHeight();
  const bool heard = (to - from).LengthSquared() <= hearRadius * hearRadius;
  if (!heard && !GdHasLineOfFireToEntity(owner, other, radius, mask, mask2, &LineMemoFor(other.GetId()))) {
    return false;
  }
  m_sightCache.Set(other.GetId(), now);
  if (otherCombat) otherCombat->m_sightCache.Set(owner.GetId(), now);
  return true;
}

SGdLineOfFireMemo& CGdAspectCombat::LineMemoFor(uint32_t id) {
  auto it = std::lower_bound(m_lineMemos.begin(), m_lineMemos.end(), id,
                             [](const auto& e, uint32_t key) { return e.first < key; });
  if (it != m_lineMemos.end() && it->first == id) return it->second;
  // Entities come and go: past a bound the memos start again.
  if (m_lineMemos.size() >= kLineMemoLimit) {
    m_lineMemos.clear();
    it = m_lineMemos.end();
  }
  return m_lineMemos.insert(it, {id, SGdLineOfFireMemo{}})->second;
}

bool GdHasLineOfFire(const CGdEntityPositioned* from, const CGdEntityPositioned* to, const CGeoVector3& a,
                     const CGeoVector3& b, float range, uint32_t mask, uint32_t mask2, SGdLineOfFireMemo* memo) {
  const CGeoVector3 delta = b - a;
  const float d2 = delta.LengthSquared();
  float limit = range;
  if (to && to->GetCategory() == kGdCategoryBuilding) limit += 15.0f;
  limit *= limit;
  if (limit > 0.0f && d2 > limit) return false;
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (const CGdWorld* world = registry ? registry->GetWorld() : nullptr) {
    const STrnRayHit hit = world->GetHeightField().IntersectRay(CGeoRay(a, delta));
    if (hit.hit && (hit.point - a).LengthSquared() < d2) return false;
  }
  const SGdCategoryMask categories{mask, mask2};
  if (!(d2 > 0.0f)) return !(to && categories.Selects(to->GetCategory()));
  const float length = std::sqrt(d2);
  const CGeoRay ray(a, delta * (1.0f / length));
  const float reach = 1.2f * length;
  // The entities' half reads the line, its ends and what the index's stamp
  // covers: the entries and bodies of the seldom moving categories (the
  // bodies of figures would need every turn counted).
  const CGdSpatialIndex* index = GetGdSpatialIndex();
  if (!index || !CGdSpatialIndex::OnlySlow(categories)) memo = nullptr;
  uint32_t key[10] = {from ? from->GetId() : 0u, to ? to->GetId() : 0u, mask, mask2};
  uint64_t stamp = 0;
  if (memo) {
    for (int i = 0; i < 3; ++i) {
      key[4 + i] = std::bit_cast<uint32_t>(a[i]);
      key[7 + i] = std::bit_cast<uint32_t>(b[i]);
    }
    stamp = index->ChangeStamp(categories);
    if (memo->known && memo->index == index && memo->stamp == stamp && memo->from == from && memo->to == to &&
        std::equal(key, key + 10, memo->key)) {
      return memo->clear;
    }
  }
  auto answer = [&](bool clear) {
    if (memo) {
      memo->index = index;
      memo->stamp = stamp;
      memo->from = from;
      memo->to = to;
      std::copy(key, key + 10, memo->key);
      memo->known = true;
      memo->clear = clear;
    }
    return clear;
  };
  // The test runs for every pair of fighters that look at each other.
  CGdReusedSpatialQuery reused;
  CGdSpatialQuery& query = *reused;
  query.QueryRay(ray, reach, categories);
  if (query.Count() == 0) return answer(!(to && categories.Selects(to->GetCategory())));
  while (CGdEntityPositioned* e = query.Next()) {
    if (e == from || e == to) continue;
    auto* collision = static_cast<CGdAspectCollisionBase*>(e->GetAspect(kGdAspectTypeCollision));
    if (!collision) continue;
    SGdCollisionHit hit;
    collision->IntersectRay(hit, a, delta);
    if (hit.hit && hit.denominator != 0.0f && hit.numerator / hit.denominator < kHitEnd) return answer(false);
  }
  return answer(true);
}

bool GdHasLineOfFireToEntity(const CGdEntityPositioned& from, const CGdEntityPositioned& to, float range,
                             uint32_t mask, uint32_t mask2, SGdLineOfFireMemo* memo) {
  const CGdAspectCollisionBase* a = Collision(from);
  const CGdAspectCollisionBase* b = Collision(to);
  const CGeoVector3 start = from.GetWorldPosition() + (a ? a->GetTargetPointHeight() : CGeoVector3());
  const CGeoVector3 end = to.GetWorldPosition() + (b ? b->GetEyeHeight() : CGeoVector3());
  return GdHasLineOfFire(&from, &to, start, end, range, mask, mask2, memo);
}
