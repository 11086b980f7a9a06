/*
 * Answers the computer player's questions about the running game by reading live entities, the
 * path grid and the script variables. Most queries go through two helpers: ForEach walks one
 * registry category and hands over entities of the wanted class, and ById resolves a single id to
 * a class or null. Results are copied into plain structs, with the world's x and z as the two
 * plane coordinates. Queries that find nothing return false or an empty list, except FindAiPath,
 * which falls back to the base class.
 */
#include "ai/AiWorldSeamGame.h"

#include "ai/AiClan.h"
#include "gd/aspect/GdAspectRallyPoint.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityArea.h"
#include "gd/entity/GdEntityPositionList.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdObjectResource.h"
#include "path/GdPathGrid.h"
#include "rpg/RPGScriptData.h"
#include "script/ScriptMain.h"

namespace {
template <class T, class Fn>
void ForEach(uint32_t category, Fn&& fn) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return;
  CGdEntityIterator it(*registry, category);
  while (CGdEntity* e = it.Next()) {
    // The category narrows the walk and the dynamic_cast confirms the class, so an entity of
    // another class in the same category is skipped.
    if (auto* t = dynamic_cast<T*>(e)) fn(*t);
  }
}

template <class T>
T* ById(uint32_t id) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? dynamic_cast<T*>(registry->GetEntity(id)) : nullptr;
}
}  // namespace

std::vector<SAiDeposit> CAiWorldSeamGame::GetDeposits() const {
  std::vector<SAiDeposit> out;
  ForEach<CGdObjectResource>(kGdCategoryObjectResource, [&out](CGdObjectResource& d) {
    out.push_back({d.GetId(), d.GetWorldPosition().x, d.GetWorldPosition().z, d.GetGood(),
                   d.GetResourceAmountCurrent(), d.GetResourceAmountFree()});
  });
  return out;
}

bool CAiWorldSeamGame::IsInNoBuildArea(float x, float z) const {
  bool inside = false;
  ForEach<CGdEntityAreaNoBuild>(kGdCategoryAreaNoBuild, [&](CGdEntityAreaNoBuild& a) {
    const float dx = x - a.GetWorldPosition().x, dz = z - a.GetWorldPosition().z;
    // Comparing squares avoids a root, and the strict test puts the edge outside. With radius 5,
    // an offset of (3, 4) gives 25 < 25, which is false.
    if (dx * dx + dz * dz < a.GetRadius() * a.GetRadius()) inside = true;
  });
  return inside;
}

std::vector<SGdEntityRef> CAiWorldSeamGame::GetDefenseAreas(const std::string& name) const {
  std::vector<SGdEntityRef> out;
  ForEach<CGdEntityAreaDefense>(kGdCategoryAreaDefense, [&](CGdEntityAreaDefense& a) {
    if (a.GetName() == name) out.push_back(a.GetRef());
  });
  return out;
}

bool CAiWorldSeamGame::GetDefenseAreaValues(uint32_t areaId, int32_t& priority, uint32_t& troupsize) const {
  const auto* area = ById<CGdEntityAreaDefense>(areaId);
  // On failure the output arguments keep the caller's values, so they may be used only after a
  // true result.
  if (!area) return false;
  priority = static_cast<int32_t>(area->GetPriority());
  troupsize = area->GetTroupsize();
  return true;
}

bool CAiWorldSeamGame::GetRallyPoint(uint32_t buildingId, SAiPoint& point) const {
  const auto* building = ById<CGdBuilding>(buildingId);
  // The cast depends on the aspect type id naming this class; a missing building or aspect ends in
  // the null test below.
  const auto* rally =
      building ? static_cast<const CGdAspectRallyPoint*>(building->GetAspectConst(kGdAspectTypeRallyPoint)) : nullptr;
  if (!rally) return false;
  point = {rally->GetRallyPoint().x, rally->GetRallyPoint().z};
  return true;
}

std::vector<SAiPoint> CAiWorldSeamGame::GetPositionPoints(uint32_t buildingId) const {
  std::vector<SAiPoint> out;
  const auto* building = ById<CGdBuilding>(buildingId);
  if (!building) return out;
  for (const CGdEntityPositionList::SPosition& p : building->GetPositionList().GetPositions()) {
    if (!p.HasTransform(1)) {
      // A position without this transform still gets a default point, so index n in the result
      // matches position n of the building. Skipping it would shift the later points.
      out.push_back({});
      continue;
    }
    const CGeoVector3 t = p.GetTransform(1).translation;
    out.push_back({t.x, t.z});
  }
  return out;
}

bool CAiWorldSeamGame::FindDeposit(uint32_t id, SAiDeposit& deposit) const {
  const auto* d = ById<CGdObjectResource>(id);
  if (!d) return false;
  deposit = {d->GetId(), d->GetWorldPosition().x, d->GetWorldPosition().z, d->GetGood(), d->GetResourceAmountCurrent(),
             d->GetResourceAmountFree()};
  return true;
}

bool CAiWorldSeamGame::GetDeliveryPoint(uint32_t buildingId, uint8_t sizeClass, uint32_t sector,
                                        SAiPoint& point) const {
  const auto* building = ById<CGdBuilding>(buildingId);
  if (!building) return false;
  const CGdEntityPositionList::SPosition p = building->GetPositionList().GetFirstPosition(sizeClass, sector);
  // The position is requested by size class and sector, but it may lack a transform for that size,
  // so this must be tested before GetTransform.
  if (!p.HasTransform(sizeClass)) return false;
  const CGeoVector3 t = p.GetTransform(sizeClass).translation;
  point = {t.x, t.z};
  return true;
}

float CAiPathGoalRectWeightClan::GetCost(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1) const {
  // The arguments are reordered, not passed straight through: a rect (1, 2, 3, 4) reaches the clan
  // as (2, 3, 4, 1).
  return m_clan.GetPathGoalRectWeight(y0, x1, y1, x0);
}

bool CAiWorldSeamGame::HasScriptVariable(const std::string& name) const {
  CScriptMain* script = ScriptGetMain();
  return script && script->GetMapVariables().FindVariable(name) != nullptr;
}

std::vector<SAiPoint> CAiWorldSeamGame::FindAiPath(const SAiPoint& from, const SAiPoint& to, uint32_t clanId) const {
  CGdPathGrid* grid = CGdPathGrid::Get();
  const auto* clan = ById<CAiClan>(clanId);
  if (!grid || !clan) return IAiWorldSeam::FindAiPath(from, to, clanId);
  // The weight only refers to the clan and lives on the stack, so it is valid for this search and
  // must not be kept beyond it.
  const CAiPathGoalRectWeightClan weight(*clan);
  CGdPathWayPoints points;
  grid->FindPathAi({from.x, from.z}, {to.x, to.z}, points, &weight);
  std::vector<SAiPoint> out;
  out.reserve(points.size());
  // The grid works in two dimensions, so its y is the world's z on the way in and out.
  for (const SGdPoint2& p : points) out.push_back({p.x, p.y});
  return out;
}
