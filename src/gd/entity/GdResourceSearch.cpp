/*
 * Picks a deposit by the lowest score, which is its distance plus a penalty for workers already
 * heading there. FindResourceDeposit queries growing circles around one point and stops once the
 * best score lies inside the circle just searched. FindResourceDepositForWorker tries the given
 * point first, then repeats that search around the owner's buildings, nearest to the worker first.
 * Without a path grid, straight distances stand in for path lengths and sectors are not checked.
 */
#include "gd/entity/GdResourceSearch.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityCast.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdSpatialQuery.h"
#include "res/ResFactionTables.h"

namespace {
// Also a ceiling: a deposit scoring this much or more is never chosen.
constexpr float kResourceSearchNoScore = 9999.0f;
// With 2 workers incoming, a deposit at distance 40 scores 2 * 15 + 40 = 70 and loses to an
// unvisited one at 60.
constexpr float kResourceSearchIncomingWeight = 15.0f;
constexpr float kResourceSearchReach = 5.0f;
// Tied to the 0.2 step in the loop: 5 * 0.2 reaches the full radius. A radius of 50 gives rings of
// 10, 20, 30, 40 and 50.
constexpr int kRings = 5;
constexpr float kBuildingRadiusCut = 30.0f;

float Straight(const SGdPoint2& a, const SGdPoint2& b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}
}  // namespace

CGdObjectResource* FindResourceDeposit(const SGdPoint2& point, float radius, uint32_t good) {
  IGdPathGrid* grid = GetGdPathGrid();
  CGdObjectResource* best = nullptr;
  float bestScore = kResourceSearchNoScore;
  // Each deposit is looked at once, though the rings find the inner ones
  // again: whether it can be reached and, if so, its distance then.
  struct SMeasured {
    uint32_t id;
    bool reachable;
    float distance;
  };
  std::vector<SMeasured> measured;  // by id
  CGdSpatialQuery query;
  for (int ring = 1; ring <= kRings; ++ring) {
    const float r = static_cast<float>(ring) * 0.2f * radius;
    query.Clear();
    query.QueryCircle(point, r, SGdCategoryMask::Of(kGdCategoryObjectResource));
    while (CGdEntityPositioned* e = query.Next()) {
      auto* deposit = GdAsExactFirst<CGdObjectResource>(e);
      if (!deposit || deposit->GetGood() != good || deposit->GetResourceAmountFree() < CGdObjectResource::kLoad) {
        continue;
      }
      const uint32_t id = deposit->GetId();
      // Inserting at the lower bound keeps the list sorted by id, which the next lookup depends
      // on.
      auto seen = std::lower_bound(measured.begin(), measured.end(), id,
                                   [](const SMeasured& m, uint32_t key) { return m.id < key; });
      if (seen == measured.end() || seen->id != id) {
        const SGdPoint2 at{deposit->GetPosition().x, deposit->GetPosition().z};
        SMeasured m{id, true, 0.0f};
        // An unreachable deposit is still recorded, so wider rings do not test its sector again.
        if (grid && (grid->GetSector(deposit->GetPosition()) == 0 || !grid->AreInSameSector(point, at))) {
          m.reachable = false;
        } else {
          m.distance = Straight(point, at);
          // The path is measured only if the straight distance could still win. Otherwise the
          // straight distance stays stored, which does no harm: bestScore only falls, so that
          // deposit cannot win later either.
          if (m.distance < bestScore && grid) {
            m.distance = grid->GetRangePathLength(point.x, point.y, at.x, at.y, 0.0f, kResourceSearchReach);
          }
        }
        seen = measured.insert(seen, m);
      }
      if (!seen->reachable) continue;
      const float distance = seen->distance;
      // The limit applies to the path, not just the circle: with radius 50, a deposit 40 away by
      // straight line but 55 by path is dropped. Written this way round, the test also rejects a
      // distance that is not a number.
      if (!(radius > distance)) continue;
      const float score = kResourceSearchIncomingWeight * static_cast<float>(deposit->GetIncoming()) + distance;
      if (score < bestScore) {
        bestScore = score;
        best = deposit;
      }
    }
    // With radius 50 and a best score of 26, ring 2 (20) goes on and ring 3 (30) ends the search.
    if (best && r > bestScore) break;
  }
  return best;
}

CGdObjectResource* FindResourceDepositForWorker(const CGdFigure& figure, const SGdPoint2& point, float radius,
                                                uint32_t good) {
  if (CGdObjectResource* deposit = FindResourceDeposit(point, radius, good)) return deposit;
  const CGdPlayerBase* owner = GdGetPlayerById(figure.GetOwner());
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (!owner || !registry) return nullptr;
  IGdPathGrid* grid = GetGdPathGrid();
  // Buildings are ranked by their distance from the worker, not from the search point.
  const SGdPoint2 at{figure.GetPosition().x, figure.GetPosition().z};
  struct SCandidate {
    CGdBuilding* building;
    float length;
  };
  std::vector<SCandidate> candidates;
  for (uint16_t type : {GetFactionTypeIdByKind(good, owner->GetFraction()), GetFactionTypeId09(owner->GetFraction())}) {
    if (type == 0) continue;
    for (uint32_t id : owner->GetBuildingsOfType(type)) {
      auto* b = dynamic_cast<CGdBuilding*>(registry->GetEntity(id));
      if (!b || !b->IsComplete()) continue;
      const CGeoVector3& p = b->GetPosition();
      float length = grid ? grid->GetRangePathLength(at.x, at.y, p.x, p.z, 0.0f, kResourceSearchReach) : Straight(at, {p.x, p.z});
      // A length that is not finite would break the order below: no path.
      if (!std::isfinite(length)) length = 0.0f;
      candidates.push_back({b, length});
    }
  }
  // A building without a path (length 0) is the last to try, not the first.
  std::stable_sort(candidates.begin(), candidates.end(), [](const SCandidate& a, const SCandidate& b) {
    // Lengths of 12, 0 and 7 are ordered 7, 12, 0. Two buildings without a path count as equal and
    // keep the order in which they were collected.
    const bool aNone = a.length == 0.0f;
    const bool bNone = b.length == 0.0f;
    if (aNone != bNone) return bNone;
    return a.length < b.length;
  });
  for (const SCandidate& c : candidates) {
    // A radius of 50 shrinks to 20 around an ordinary building, and one of 25 to the floor of 1,
    // since 25 - 30 would be negative.
    const float r = c.building->IsSpecialBuildingType() ? radius : std::max(radius - kBuildingRadiusCut, 1.0f);
    const CGeoVector3& p = c.building->GetPosition();
    // The first building with a deposit decides, even if a later one has a better scoring deposit.
    if (CGdObjectResource* deposit = FindResourceDeposit({p.x, p.z}, r, good)) return deposit;
  }
  return nullptr;
}
