// The work and economy orders: gathering, building and repairing, upgrades,
// production and rally points, and destroying the player's own buildings
// and figures. Each acts only on what the acting player owns.
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "base/DbgLogger.h"
#include "base/GeoVector3.h"
#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/aspect/GdAspectRallyPoint.h"
#include "gd/aspect/GdAspectUnitProductionRTS.h"
#include "gd/aspect/GdAspectUnitUpgrade.h"
#include "gd/command/GdCommands.h"
#include "gd/command/GdCommandsCommon.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityPositionList.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/job/GdJobChainBuildHouse.h"
#include "gd/job/GdJobChainCollectResource.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/world/GdFreeSpot.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdWorld.h"
#include "res/ResMain.h"

namespace {
using gdcommands::FigureById;
using gdcommands::HandOver;
using gdcommands::OwnFigure;
using gdcommands::Trace;

// Used as the search range when a gathering figure looks for a building to deliver to.
constexpr float kEconomyDropOffRange = 9999.0f;
constexpr float kRallySpawnRange = 10.0f;
constexpr float kKillDamage = 300000.0f;
constexpr uint32_t kDamageHoly = 3;
constexpr uint32_t kAttackMelee = 1;
// Either of these two spells on a figure bars its owner from destroying it, see
// CheckCmdKillFigure.
constexpr uint32_t kSpellCharm = 168;
constexpr uint32_t kSpellCharmLater = 319;

// Gives null when there is no registry or when the entity is not a T, so callers need to test only
// the one pointer.
template <class T>
T* EntityAs(uint32_t id) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  return dynamic_cast<T*>(registry ? registry->GetEntity(id) : nullptr);
}

// The actor's own building of the id, or null.
CGdBuilding* OwnBuilding(uint32_t actor, uint32_t id) {
  CGdBuilding* building = EntityAs<CGdBuilding>(id);
  return building && building->GetOwner() == actor ? building : nullptr;
}

// The cast is unchecked: TAspect must be the class that belongs to the type constant, so the two
// have to be changed together at each call. A null entity passes through as null, which lets
// callers nest OwnBuilding or EntityAs directly and test only the aspect.
template <class TAspect>
TAspect* AspectOf(CGdEntity* entity, uint16_t type) {
  return entity ? static_cast<TAspect*>(entity->GetAspect(type)) : nullptr;
}

// Compares on the ground plane, x and z. Without a path grid all places count as one sector, so
// the checks built on this do not refuse for that reason.
bool SameSector(const CGeoVector3& a, const CGeoVector3& b) {
  const IGdPathGrid* grid = GetGdPathGrid();
  return !grid || grid->AreInSameSector({a.x, a.z}, {b.x, b.z});
}

// Members that cannot serve the target walk to it.
void WalkRest(uint32_t actor, const CGdCommands::Ids& rest, uint32_t target) {
  CGdEntity* entity = EntityAs<CGdEntity>(target);
  // The callers put only the actor's own figures in the list. Nobody left over, or a target that
  // no longer exists, means no walk order at all.
  if (rest.empty() || !entity) return;
  CGdTarget where = entity->GetTarget();
  CGdCommands::DoCmdGroupGoto(actor, rest, {where.GetPosition(true)}, kGdGotoUndisturbed, 1, 0);
}

// The text says x,y but the values are the ground coordinates x and z; the height is not logged.
void LogBuildHouse(const char* what, const CGeoVector3& p, uint16_t type, uint32_t player) {
  CDbgLogger::Instance()->LogFormatted(kLogInfo, "GD", "[%i] CGdControllerBase::CheckCmdBuildHouse: %s (x,y,t,p %.2f,%.2f, %u, %u)",
                                       static_cast<int>(GdCurrentStep()), what, static_cast<double>(p.x),
                                       static_cast<double>(p.z), unsigned(type), player);
}
}  // namespace

// --- gathering ---------------------------------------------------------------------------

int CGdCommands::CheckCmdCollectResource(uint32_t figureId, uint32_t depositId) {
  const CGdFigure* figure = FigureById(figureId);
  const auto* deposit = EntityAs<CGdObjectResource>(depositId);
  // The order of the tests matters: the task is read only after IsCommandable has accepted the
  // figure.
  if (!IsCommandable(figure) || figure->GetTask() != CGdFigure::kTaskWorker || !deposit) return 0;
  SGdPoint2 spot;
  const SGdPoint2 at{deposit->GetPosition().x, deposit->GetPosition().z};
  // Only the existence of a spot counts. The spot itself is dropped, and the job chain is later
  // given the deposit's position instead.
  if (FindFreeSpotForFigure(*figure, figure->GetCylinderRadius(), at, {1.0f, 1.0f}, spot, false)) return 1;
  CDbgLogger::Instance()->LogFormatted(kLogWarn, "GD", "[%i] CGdCommands::CheckCmdCollectResource: cant work in different sector",
                                       static_cast<int>(GdCurrentStep()));
  return 0;
}

// One able member is enough, and an empty list gives 0. Ownership is not looked at here, since no
// player is passed; DoCmdGroupCollectResource filters the members by owner itself.
int CGdCommands::CheckCmdGroupCollectResource(const Ids& members, uint32_t deposit) {
  for (uint32_t id : members) {
    if (CheckCmdCollectResource(id, deposit)) return 1;
  }
  return 0;
}

void CGdCommands::DoCmdFigureCollectResource(uint32_t actor, uint32_t figureId, uint32_t depositId) {
  CGdFigure* figure = OwnFigure(actor, figureId);
  // Once the check has passed, the deposit is known to exist, so the lookup below is used without
  // another null test.
  if (!figure || !CheckCmdCollectResource(figureId, depositId)) return;
  const auto* deposit = EntityAs<CGdObjectResource>(depositId);
  // The reset comes before the search for a drop-off. A figure whose owner has nowhere to deliver
  // therefore loses its former activity and gets no new chain, only the notice to the player. This
  // is also why HandOver, which does reset and new chain in one go, is not used here.
  ResetFigureActivity(*figure, 1);
  const CGeoVector3& at = figure->GetPosition();
  const auto good = static_cast<uint8_t>(deposit->GetGood());
  // The search starts from where the figure stands, not from the deposit.
  if (!FindNearestDropOff(at.x, at.z, good, figure->GetOwner(), kEconomyDropOffRange)) {
    if (CGdPlayerBase* player = GdGetPlayerById(figure->GetOwner())) player->NotifyCollectResourceFailed(figure);
    return;
  }
  // SGdPoint2 is a ground point: its second coordinate holds the world's z.
  const SGdPoint2 target{deposit->GetPosition().x, deposit->GetPosition().z};
  figure->GetJobManager().SetNextJobChain(std::make_unique<CGdJobChainCollectResource>(figure, target, good), false);
  figure->NotifyWorkCommand();
}

void CGdCommands::DoCmdGroupCollectResource(uint32_t actor, const Ids& members, uint32_t deposit) {
  Trace("DoCmdGroupCollectResource", actor, members, deposit);
  // When no member can gather, the whole order ends here and nobody walks to the deposit either.
  if (!CheckCmdGroupCollectResource(members, deposit) || !EntityAs<CGdObjectResource>(deposit)) return;
  Ids rest;
  // The loop runs over a copy, so it stays valid even if an order given inside it changes the list
  // the caller passed by reference.
  for (uint32_t id : Ids(members)) {
    if (!OwnFigure(actor, id)) continue;
    if (CheckCmdCollectResource(id, deposit)) {
      DoCmdFigureCollectResource(actor, id, deposit);
    } else {
      rest.push_back(id);
    }
  }
  // With two able workers and one fighter, all owned by the actor, the workers gather and the
  // fighter just walks to the deposit.
  WalkRest(actor, rest, deposit);
}

// --- building and repairing ----------------------------------------------------------------

int CGdCommands::CheckCmdFigureWorkAtBuilding(uint32_t figureId, uint32_t buildingId) {
  const CGdFigure* figure = FigureById(figureId);
  const CGdBuilding* building = EntityAs<CGdBuilding>(buildingId);
  if (!figure || !building || figure->GetOwner() != building->GetOwner() || !building->IsAlive()) return 0;
  // An unfinished building can be worked on, and so can a finished one that is damaged; a finished
  // and undamaged one offers no work.
  if (building->IsComplete() && !building->IsDamaged()) return 0;
  uint8_t index = CGdEntityPositionList::kNone;
  const CGdEntityPositionList::SPosition position = building->GetPositionList().FindPosition(*figure, false, index, false);
  // A place may lack a transform for this figure's radius class. This must be tested before
  // GetTransform is called for that class below.
  if (index == CGdEntityPositionList::kNone || !position.HasTransform(figure->GetRadiusClass())) return 0;
  if (!IsCommandable(figure) || figure->GetTask() != CGdFigure::kTaskWorker) return 0;
  // The sector is compared with the work place the figure would take, not with the building's own
  // position.
  return SameSector(figure->GetPosition(), position.GetTransform(figure->GetRadiusClass()).translation) ? 1 : 0;
}

void CGdCommands::DoCmdFigureWorkAtBuilding(uint32_t actor, uint32_t figureId, uint32_t building) {
  CGdFigure* figure = OwnFigure(actor, figureId);
  // OwnFigure ties the figure to the actor and the check ties the building to the figure's owner,
  // so together they make sure the building is the actor's too.
  if (!figure || !CheckCmdFigureWorkAtBuilding(figureId, building)) return;
  HandOver(*figure, std::make_unique<CGdJobChainBuildHouse>(figure, building), 1);
  figure->NotifyWorkCommand();
}

// Counts only members the actor owns; one of them that can work is enough. An empty group is
// logged as an error before it is refused.
bool CGdCommands::CheckCmdGroupStartWorkAtBuilding(uint32_t actor, const Ids& members, uint32_t building) {
  if (members.empty()) {
    CDbgLogger::Instance()->LogFormatted(
        kLogError, "GD", "[%i] CGdFigureToolBox::CheckCmdGroupStartWorkAtBuilding: Check failed, group has no members (Building %u)",
        static_cast<int>(GdCurrentStep()), building);
    return false;
  }
  for (uint32_t id : members) {
    if (OwnFigure(actor, id) && CheckCmdFigureWorkAtBuilding(id, building)) return true;
  }
  return false;
}

void CGdCommands::DoCmdGroupStartWorkAtBuilding(uint32_t actor, const Ids& members, uint32_t building) {
  Trace("DoCmdGroupStartWorkAtBuilding", actor, members, building);
  // There is no group check first, unlike in DoCmdGroupCollectResource: if no member can work, for
  // example at a finished and undamaged building, all the actor's members walk there.
  Ids rest;
  for (uint32_t id : Ids(members)) {
    if (!OwnFigure(actor, id)) continue;
    // Check and order alternate member by member, so each figure is judged with the orders of
    // those before it already given.
    if (CheckCmdFigureWorkAtBuilding(id, building)) {
      DoCmdFigureWorkAtBuilding(actor, id, building);
    } else {
      rest.push_back(id);
    }
  }
  WalkRest(actor, rest, building);
}

int CGdCommands::CheckCmdBuildHouse(uint32_t player, const Ids& members, const CGeoVector3& position, float rotation,
                                    uint16_t buildingType) {
  if (members.empty()) return 0;
  // Outside input: refused before anything is rasterised or looked up.
  const CResMain& data = *CResMain::Instance();
  const auto record = data.GetBuildingRTSTable().find(buildingType);
  // NaN makes ordered comparisons false and could slip through a range test, so finiteness is
  // tested before the world bounds. The table entry is read only after this block has ruled out an
  // unknown type.
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
      !std::isfinite(rotation) || !GdIsInsideWorld({position.x, position.z}) ||
      record == data.GetBuildingRTSTable().end()) {
    return 0;
  }
  const CGdPlayerBase* owner = GdGetPlayerById(player);
  if (!owner) return 0;
  if (!owner->CheckRequirements(record->second.GetRequirements())) {
    LogBuildHouse("dependent check failed", position, buildingType, player);
    return 0;
  }
  if (!CGdBuilding::CanPlaceBuilding(player, position, rotation, buildingType, false)) {
    LogBuildHouse("failed to placing building", position, buildingType, player);
    return 0;
  }
  // Asks only for a commandable member in the sector of the site. Which members really build is
  // decided later for each figure by DoCmdFigureWorkAtBuilding.
  for (uint32_t id : members) {
    const CGdFigure* figure = FigureById(id);
    if (IsCommandable(figure) && SameSector(figure->GetPosition(), position)) return 1;
  }
  return 0;
}

void CGdCommands::DoCmdGroupBuildHouse(uint32_t actor, const Ids& members, const CGeoVector3& position, float rotation,
                                       uint16_t buildingType) {
  // The type is widened because a uint16_t converts equally well to the uint32_t and the float
  // overload of AppendTrace, which would make the call ambiguous.
  Trace("DoCmdGroupBuildHouse", actor, members, position, rotation, uint32_t{buildingType});
  if (!CheckCmdBuildHouse(actor, members, position, rotation, buildingType)) return;
  // Not null here: the check has just found this same player.
  const CGdPlayerBase* owner = GdGetPlayerById(actor);
  CGdBuilding* building =
      CGdBuilding::PlaceBuilding(actor, position, rotation, buildingType, false, owner->GetTeam(), false, true);
  if (!building) return;
  const uint32_t id = building->GetId();
  // Members that cannot work on the new building are passed over and keep what they were doing;
  // they are not sent walking as in DoCmdGroupStartWorkAtBuilding.
  for (uint32_t member : Ids(members)) DoCmdFigureWorkAtBuilding(actor, member, id);
}

// --- upgrades, production, rally points --------------------------------------------------------

int CGdCommands::CheckCmdBuildingUpgrade(uint32_t building, uint32_t upgrade) {
  // An unknown id, an entity that is no building and a building without the aspect all end as a
  // null aspect and give 0. Ownership is left to the execution.
  const auto* aspect = AspectOf<CGdAspectBuildingUpgrade>(EntityAs<CGdBuilding>(building), kGdAspectTypeBuildingUpgrade);
  return aspect && aspect->CanUpgrade(upgrade) ? 1 : 0;
}

void CGdCommands::DoCmdBuildingUpgrade(uint32_t actor, uint32_t building, uint16_t upgrade) {
  Trace("DoCmdBuildingUpgrade", actor, building, uint32_t{upgrade});
  auto* aspect = AspectOf<CGdAspectBuildingUpgrade>(OwnBuilding(actor, building), kGdAspectTypeBuildingUpgrade);
  if (aspect && CheckCmdBuildingUpgrade(building, upgrade)) aspect->DoCmdBuildingUpgrade(upgrade);
}

void CGdCommands::DoCmdCancelBuildingUpgrade(uint32_t actor, uint32_t building) {
  Trace("DoCmdCancelBuildingUpgrade", actor, building);
  auto* aspect = AspectOf<CGdAspectBuildingUpgrade>(OwnBuilding(actor, building), kGdAspectTypeBuildingUpgrade);
  // An upgrader id of 0 means that nothing is running, so there is nothing to cancel.
  if (aspect && aspect->GetRunningUpgrader() != 0) aspect->CancelUpgrade();
}

int CGdCommands::CheckCmdUnitUpgrade(uint32_t buildingId, uint32_t upgrade) {
  CGdBuilding* building = EntityAs<CGdBuilding>(buildingId);
  const auto* aspect = AspectOf<CGdAspectUnitUpgrade>(building, kGdAspectTypeUnitUpgrade);
  // A found aspect also proves that the building exists, which is why its owner can be read next
  // without a test.
  if (!aspect || aspect->GetRunningUpgrader() != 0) return 0;
  const CGdPlayerBase* owner = GdGetPlayerById(building->GetOwner());
  const CResUnitUpgrade* record = GdFindUnitUpgrade(upgrade);
  if (!owner || !record || owner->HasUnitUpgrade(upgrade)) return 0;
  const uint32_t condition = record->GetConditionID();
  // Refuses only while the owner has the condition upgrade in state 0. If the owner lacks it, the
  // test passes and the state is not read; with any other state it passes as well.
  if (owner->HasUnitUpgrade(condition) && owner->GetUnitUpgradeState(condition) == 0) return 0;
  if (!GdPlayerHasCosts(*owner, CGdAspectUnitUpgrade::CostsFor(*owner, *record))) return 0;
  if (!owner->CheckRequirements(record->GetRequirements())) return 0;
  const auto* upgrades = AspectOf<CGdAspectBuildingUpgrade>(building, kGdAspectTypeBuildingUpgrade);
  // The conditional applies to the whole "or": a building without the building-upgrade aspect
  // gives 1, one with the aspect gives 1 only while it is idle.
  return !upgrades || upgrades->GetRunningUpgrader() == 0 ? 1 : 0;
}

void CGdCommands::DoCmdUnitUpgrade(uint32_t actor, uint32_t building, uint32_t upgrade) {
  Trace("DoCmdUnitUpgrade", actor, building, upgrade);
  auto* aspect = AspectOf<CGdAspectUnitUpgrade>(OwnBuilding(actor, building), kGdAspectTypeUnitUpgrade);
  // Despite the method's name this goes to the unit-upgrade aspect, not to
  // CGdAspectBuildingUpgrade.
  if (aspect && CheckCmdUnitUpgrade(building, upgrade)) aspect->DoCmdBuildingUpgrade(upgrade);
}

void CGdCommands::DoCmdCancelUnitUpgrade(uint32_t actor, uint32_t building) {
  Trace("DoCmdCancelUnitUpgrade", actor, building);
  auto* aspect = AspectOf<CGdAspectUnitUpgrade>(OwnBuilding(actor, building), kGdAspectTypeUnitUpgrade);
  if (aspect && aspect->GetRunningUpgrader() != 0) aspect->CancelUpgrade();
}

void CGdCommands::DoCmdProduceUnit(uint32_t actor, uint32_t building, const CResUnitID& unit, uint8_t queueValue) {
  Trace("DoCmdProduceUnit", actor, building, unit, uint32_t{queueValue});
  auto* aspect = AspectOf<CGdAspectUnitProductionRTS>(OwnBuilding(actor, building), kGdAspectTypeUnitProductionRTS);
  // Unit and queue value are handed on as they came; this function itself decides only on
  // ownership and the aspect.
  if (aspect) aspect->Produce(unit, queueValue);
}

void CGdCommands::DoCmdCancelUnitProduction(uint32_t actor, uint32_t building, uint8_t queueIndex) {
  Trace("DoCmdCancelUnitProduction", actor, building, uint32_t{queueIndex});
  auto* aspect = AspectOf<CGdAspectUnitProductionRTS>(OwnBuilding(actor, building), kGdAspectTypeUnitProductionRTS);
  if (aspect) aspect->CancelProduction(queueIndex);
}

namespace {
// The player's producing buildings the rally order is for: all of them, or
// the one building.
std::vector<CGdBuilding*> RallyBuildings(uint32_t player, uint32_t building, uint32_t all) {
  std::vector<CGdBuilding*> found;
  const CGdPlayerBase* owner = GdGetPlayerById(player);
  if (!owner) return found;
  // With `all` set, the `building` argument is ignored. The ids are held in a set of their own, so
  // the result has no duplicates and runs in ascending id order.
  const std::set<uint32_t> ids = all ? owner->GetAllBuildings() : std::set<uint32_t>{building};
  for (uint32_t id : ids) {
    // Applied to both cases, so a single building named in the order must also belong to the
    // player.
    CGdBuilding* b = OwnBuilding(player, id);
    if (b && b->HasAspect(kGdAspectTypeUnitProductionRTS)) found.push_back(b);
  }
  return found;
}

// A free spot near the building's spawn point in the rally point's sector.
bool CanRallyTo(const CGdBuilding& building, const SGdPoint2& point) {
  const CResBuildingBase* record = building.GetRecord();
  if (!record) return false;
  const CResBuildingBase::Transform spawn = record->GetSpawnPosition();
  // Elements 9 and 11 serve as the x and z offset of the spawn point: a building at (100, 200)
  // with offsets 3 and -4 gives the centre (103, 196).
  const SGdPoint2 centre{building.GetPosition().x + spawn[9], building.GetPosition().z + spawn[11]};
  SGdPoint2 spot;
  if (!FindFreeSpotForUnitType(centre, 0, {0.0f, kRallySpawnRange}, 1, 0.0f, false, spot, true)) return false;
  const IGdPathGrid* grid = GetGdPathGrid();
  // The sector is taken from the free spot found, since that is where the walk to the rally point
  // would begin.
  return !grid || grid->AreInSameSector(spot, point);
}
}  // namespace

// With `all` set, a single building that can reach the point is enough for 1, so a caller must not
// conclude that every building can.
int CGdCommands::CheckCmdSetRallyPoint(uint32_t player, uint32_t building, const SGdPoint2& point, uint32_t all) {
  if (!GdIsInsideWorld(point)) return 0;
  for (const CGdBuilding* b : RallyBuildings(player, building, all)) {
    if (CanRallyTo(*b, point)) return 1;
  }
  return 0;
}

void CGdCommands::DoCmdSetRallyPoint(uint32_t actor, uint32_t building, const SGdPoint2& point, uint32_t all) {
  Trace("DoCmdSetRallyPoint", actor, building, point, all);
  if (!CheckCmdSetRallyPoint(actor, building, point, all)) return;
  for (CGdBuilding* b : RallyBuildings(actor, building, all)) {
    auto* rally = AspectOf<CGdAspectRallyPoint>(b, kGdAspectTypeRallyPoint);
    // Each building is checked again on its own, with `all` as 0, because the check above passes
    // when just one can reach the point. With two producers of which one is cut off from the
    // point, only the other gets the new rally point.
    if (rally && CheckCmdSetRallyPoint(actor, b->GetId(), point, 0)) rally->SetRallyPoint(point.x, point.y);
  }
}

// --- destroying own things ---------------------------------------------------------------------

void CGdCommands::DoCmdKillBuilding(uint32_t actor, uint32_t building) {
  Trace("DoCmdKillBuilding", actor, building);
  CGdBuilding* b = OwnBuilding(actor, building);
  // A building that is already dead is left alone, so a repeated order does not kill it twice.
  if (b && b->IsAlive()) b->Kill(false);
}

int CGdCommands::CheckCmdKillFigure(uint32_t player, uint32_t figureId) {
  const CGdFigure* figure = FigureById(figureId);
  if (!figure || !figure->IsAlive() || figure->GetOwner() != player) return 0;
  // A figure under either charm spell is refused even though the player is its current owner.
  if (figure->HasSpell(kSpellCharm) || figure->HasSpell(kSpellCharmLater)) return 0;
  const uint32_t task = figure->GetTask();
  return task != CGdFigure::kTaskAvatar && task != CGdFigure::kTaskHero ? 1 : 0;
}

int CGdCommands::CheckCmdGroupKill(uint32_t player, const Ids& members) {
  for (uint32_t id : members) {
    if (CheckCmdKillFigure(player, id)) return 1;
  }
  return 0;
}

void CGdCommands::DoCmdKillFigure(uint32_t actor, uint32_t figureId) {
  Trace("DoCmdKillFigure", actor, figureId);
  // The check also guarantees that the figure exists, so the lookup at the end is used without a
  // null test.
  if (!CheckCmdKillFigure(actor, figureId)) return;
  SGdDamageList damage;
  damage.damage.push_back({kDamageHoly, kKillDamage});
  // Figures die through the damage path, by one very large hit, whereas DoCmdKillBuilding calls
  // Kill directly.
  FigureById(figureId)->TakeDamage(0, kAttackMelee, damage);
}

void CGdCommands::DoCmdGroupKill(uint32_t actor, const Ids& members) {
  Trace("DoCmdGroupKill", actor, members);
  // Each member is checked by DoCmdKillFigure, so those that may not be killed are skipped and the
  // rest still die. That function also traces itself: an order for three members gives the
  // observer four lines.
  for (uint32_t id : Ids(members)) DoCmdKillFigure(actor, id);
}
