// Building placement: the site test on a footprint, the costs, placing a
// construction site and applying an existing building's footprint.
#include <vector>

#include "gd/aspect/GdAspect.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdBuildingFootprint.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTerrain.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "gd/world/GdFreeSpot.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdSpatialQuery.h"
#include "gd/world/GdWorld.h"
#include "res/ResMain.h"

namespace {
// Own figures are moved off a new site to spots within this many metres.
constexpr float kClearRadius = 20.0f;
constexpr float kClearStep = 0.1f;

// Looks the type up in one of two separate tables, so the same number can name different records
// depending on npc. The result points into the game data and is not the caller's to delete; null
// means the type is not in that table.
const CResBuildingBase* Record(uint16_t type, bool npc) {
  const CResMain& data = *CResMain::Instance();
  if (npc) {
    const auto it = data.GetBuildingNPCTable().find(type);
    return it == data.GetBuildingNPCTable().end() ? nullptr : &it->second;
  }
  const auto it = data.GetBuildingRTSTable().find(type);
  return it == data.GetBuildingRTSTable().end() ? nullptr : &it->second;
}

// The footprint of the record at the position with its query; false when
// the game data lacks the record.
bool PrepareSite(const CGdPlayerBase& /*player*/, const CGeoVector3& position, float yaw, uint16_t type, bool npc,
                 CGdBuildingFootprint& footprint, CGdSpatialQuery& query) {
  const CResBuildingBase* record = Record(type, npc);
  if (!record) return false;
  // The mesh has to be set before the transform, since SetMesh discards the yaw and all cached
  // spans.
  footprint.SetMesh(record->GetModels().GetMainMesh());
  footprint.SetTransform(position, yaw);
  CGeoBox box;
  uint32_t filter = 0;
  // A footprint without cells leaves the query unrun. That still counts as prepared, because
  // CollectObstacles finds nothing for an empty span list.
  if (footprint.GetBounds(box, filter)) query.QueryBox(box, SGdCategoryMask{filter, 0});
  return true;
}

bool FigureBlocks(uint32_t player, const CGdFigure& figure) {
  const uint32_t task = figure.GetTask();
  const bool alive = figure.IsAlive();
  // Tested before the general rule for the dead below, which would let a building be placed over a
  // fallen hero or avatar.
  if (!alive && (task == CGdFigure::kTaskHero || task == CGdFigure::kTaskAvatar)) return true;
  // Loot blocks whether its figure is alive or dead, so this too has to come before the dead are
  // let through.
  if (figure.HasAspect(kGdAspectTypeLoot)) return true;
  if (!alive) return false;
  if (figure.GetOwner() != player) return true;
  const CGdJobChain* chain = figure.GetJobManager().GetCurrentJobChain();
  const CGdJob* job = chain ? chain->GetCurrentJob() : nullptr;
  // An own living figure without a chain or current job does not block, nor does one whose job can
  // be interrupted; PlaceBuilding tries to move such figures aside afterwards.
  return job && !job->IsInterruptible();
}

bool Blocks(uint32_t player, CGdEntityPositioned& e) {
  switch (e.GetCategory()) {
    case kGdCategoryFigure:
      return FigureBlocks(player, static_cast<const CGdFigure&>(e));
    case kGdCategoryObject:
      // An object blocks only through one of these five aspects. Others let the site pass, and
      // PlaceBuilding then decides which of them to delete.
      for (uint16_t type : {kGdAspectTypeLoot, kGdAspectTypeDialog, kGdAspectTypeLever, kGdAspectTypePortal,
                            kGdAspectTypeTravelStone}) {
        if (e.HasAspect(type)) return true;
      }
      return false;
    case kGdCategoryObjectResource:
    // The filter from GetBounds asks for no-build areas only when the footprint was made for a
    // computer player, so for other players a query prepared with it does not bring them here.
    case kGdCategoryAreaNoBuild:
      return true;
    default:
      return false;
  }
}
}  // namespace

// Applies three tests to three sizes of the footprint: the cells with margin 2 must be walkable,
// the exact cells dry, and the margin-1 cells clear of blocking entities. The footprint needs its
// mesh and transform, and the query must already have been run over the site. Without a path grid
// or a world the test that needs it is skipped rather than failed.
bool CGdBuilding::CheckSite(uint32_t player, CGdBuildingFootprint& footprint, CGdSpatialQuery& query) {
  if (const IGdPathGrid* grid = GetGdPathGrid()) {
    if (!grid->IsFootprintWalkable(footprint.GetFootprintMargin2(), footprint.GetOriginColumn(),
                                   footprint.GetOriginRow())) {
      return false;
    }
  }
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (const CGdWorld* world = registry ? registry->GetWorld() : nullptr) {
    const GdSpanList& exact = footprint.GetFootprint();
    if (!world->IsFootprintDry(exact.data(), static_cast<uint32_t>(exact.size()), footprint.GetOriginColumn(),
                               footprint.GetOriginRow(), CGdBuildingFootprint::kCellMetres)) {
      return false;
    }
  }
  for (CGdEntityPositioned* e : footprint.CollectObstacles(query)) {
    if (Blocks(player, *e)) return false;
  }
  return true;
}

bool CGdBuilding::HasCosts(const CGdPlayerBase& player, uint16_t type) {
  // The cast holds because passing false selects the RTS table; a record from the NPC table must
  // not reach it.
  const auto* record = static_cast<const CResBuildingRTS*>(Record(type, false));
  if (!record) return false;
  for (const SResCost& c : record->GetCosts()) {
    if (player.GetGoodAmount(c.Resource) < c.Amount) return false;
  }
  return true;
}

// Answers for the ground alone: costs are left to HasCosts, and the height in position plays no
// part, since the footprint reads only x and z. An unknown player or building type is refused.
bool CGdBuilding::CanPlaceBuilding(uint32_t player, const CGeoVector3& position, float yaw, uint16_t type, bool npc) {
  const CGdPlayerBase* owner = GdGetPlayerById(player);
  if (!owner) return false;
  CGdBuildingFootprint footprint(owner->IsComputerPlayer() ? 1 : 0);
  CGdSpatialQuery query;
  if (!PrepareSite(*owner, position, yaw, type, npc, footprint, query)) return false;
  return CheckSite(player, footprint, query);
}

CGdBuilding* CGdBuilding::PlaceBuilding(uint32_t player, const CGeoVector3& position, float yaw, uint16_t type,
                                        bool npc, uint8_t team, bool flattenExact, bool payCosts) {
  CGdPlayerBase* owner = GdGetPlayerById(player);
  if (!owner || !CanPlaceBuilding(player, position, yaw, type, npc)) return nullptr;
  // Both refusals come before the first change to the world, so a player who cannot pay leaves
  // objects and terrain untouched.
  if (payCosts && !HasCosts(*owner, type)) return nullptr;
  CGdBuildingFootprint footprint(owner->IsComputerPlayer() ? 1 : 0);
  CGdSpatialQuery query;
  // CanPlaceBuilding worked on a footprint and query of its own, so both are prepared again here.
  // The result needs no check, as the same record was found a moment ago.
  PrepareSite(*owner, position, yaw, type, npc, footprint, query);
  // A copy: deleting objects changes nothing of it, but the list is the
  // footprint's and could be made again.
  const std::vector<CGdEntityPositioned*> obstacles = footprint.CollectObstacles(query);
  std::vector<CGdFigure*> figures;
  for (CGdEntityPositioned* e : obstacles) {
    if (e->GetCategory() == kGdCategoryFigure) {
      auto* figure = static_cast<CGdFigure*>(e);
      // The site test has already refused foreign living figures, so the living ones left here are
      // the player's own. Dead figures that did not block stay where they are.
      if (figure->GetOwner() == player && figure->IsAlive()) figures.push_back(figure);
    } else if (e->GetCategory() == kGdCategoryObject && !e->HasAspect(kGdAspectTypeCollision) &&
               !e->HasAspect(kGdAspectTypeNPCTag)) {
      // The footprint's own obstacle list still holds this pointer, so after this loop only its
      // spans may be used.
      delete e;
    }
  }
  footprint.FlattenTerrain(flattenExact);
  // Read after the levelling, so that the building stands on the new ground and not at the height
  // before it.
  const float y = GdTerrainHeightAt(position.x, position.z);
  CGdBuilding* building = Create(CGeoVector3(position.x, y, position.z), yaw, type, false, owner->GetUnitLevel(),
                                 player, false, team);
  if (!building) return nullptr;
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (CGdWorld* world = registry ? registry->GetWorld() : nullptr) {
    const GdSpanList& margin = footprint.GetFootprintMargin1();
    world->ClearGrassUnderFootprint(margin.data(), static_cast<uint32_t>(margin.size()), footprint.GetOriginColumn(),
                                    footprint.GetOriginRow(), CGdBuildingFootprint::kCellMetres);
  }
  // Goods are taken only once the building exists, so a failed Create costs the player nothing;
  // the payment also carries the new building's id.
  if (payCosts) {
    if (const CResBuildingRTS* record = building->GetRecordRTS()) {
      for (const SResCost& c : record->GetCosts()) owner->TakeGood(c.Resource, c.Amount, 1, building->GetId());
    }
  }
  SGdPoint2 spot;
  if (!figures.empty() &&
      FindFreeSpotForUnitType({position.x, position.z}, 0, {1.0f, kClearRadius}, 1, 0.0f, false, spot, true)) {
    const IGdPathGrid* grid = GetGdPathGrid();
    // The first search finds one spot between 1 and 20 m from the site, and its sector then binds
    // the search for each figure, so those that are moved end up in the same sector. If no such
    // spot exists, the figures are not moved.
    const uint32_t sector = grid ? grid->GetSector(CGeoVector3(spot.x, 0.0f, spot.y)) : 0;
    for (CGdFigure* figure : figures) {
      SGdPoint2 p;
      // Each figure searches around its own position from distance 0, so it can stay close to
      // where it stood; one that finds no spot keeps its position.
      const SGdPoint2 at{figure->GetPosition().x, figure->GetPosition().z};
      if (FindFreeSpotForUnitType(at, sector, {0.0f, kClearRadius}, figure->GetRadiusClass(), kClearStep, false, p,
                                  true)) {
        figure->SetPosition(CGeoVector3(p.x, 0.0f, p.y));
      }
    }
  }
  return building;
}

void CGdBuilding::ApplyFootprint(CGdBuilding* building) {
  const CResBuildingBase* record = building ? building->GetRecord() : nullptr;
  if (!record) return;
  // A savegame holds the ground and grass as the buildings left them;
  // flattening again while it loads would change ground that neighbouring
  // buildings share, and the loaded game would differ from the saved one.
  const CGdIdAdministration* ids = GetGdIdAdministration();
  if (ids && ids->GetState() == kGdStateLoadingSavegame) return;
  // The computer player flag only changes the obstacle filter, and no obstacles are collected
  // here, so 0 serves for any owner.
  CGdBuildingFootprint footprint(0);
  footprint.SetMesh(record->GetModels().GetMainMesh());
  footprint.SetTransform(building->GetWorldPosition(), building->GetAngle().a1);
  const bool exact = (building->GetBuildingFlags() & kFlagExactFootprint) != 0;
  footprint.FlattenTerrain(exact);
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (CGdWorld* world = registry ? registry->GetWorld() : nullptr) {
    // Grass is cleared on the same cells that were just levelled: the exact ones with the flag
    // set, otherwise those of margin 1.
    const GdSpanList& spans = exact ? footprint.GetFootprint() : footprint.GetFootprintMargin1();
    world->ClearGrassUnderFootprint(spans.data(), static_cast<uint32_t>(spans.size()), footprint.GetOriginColumn(),
                                    footprint.GetOriginRow(), CGdBuildingFootprint::kCellMetres);
  }
}
