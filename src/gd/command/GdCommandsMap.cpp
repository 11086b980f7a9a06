// Through a portal and along the world map's travel stones.

#include "base/StringConversion.h"
#include "gd/aspect/GdAspectPortal.h"
#include "gd/command/GdCommandsCommon.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdRPGInteraction.h"
#include "gd/job/GdJobChainIdle.h"
#include "gd/world/GdFreeSpot.h"
#include "gd/world/GdPortalPoint.h"
#include "gd/world/GdWorld.h"

using namespace gdcommands;

namespace {
// Shared by Teleport and the world map command, whose preliminary search must use the same range
// to predict whether Teleport will find a spot.
constexpr float kArrivalRange = 10.0f;

bool PlatformTravel() {
  const CGtGameSettings* settings = GetGdGameSettings();
  return settings && settings->GetPlatformTravelEnabled() != 0;
}

void Dismount(CGdPlayerBase& player) {
  if (IGdRPGInteraction* rpg = GdRPGInteraction(&player)) rpg->Dismount();
}

// Puts the avatar on a free spot within 10 m of the point; false when there
// is none. Its summoned pets are dismissed before it goes, and followers
// left behind in another sector stop walking after it.
bool Teleport(CGdPlayerBase& player, CGdFigure& avatar, const CGeoVector3& at) {
  SGdPoint2 spot;
  // The search comes before any change, so when it fails the summoned pets, the position and the
  // followers are left as they were.
  if (!FindFreeSpotForUnitType({at.x, at.z}, 0, {0.0f, kArrivalRange}, avatar.GetSizeClass(), 0.0f, avatar.IsFlying(),
                               spot, true)) {
    return false;
  }
  CGdFigureToolBox::EndSummonSpells(avatar);
  // The point is two-dimensional: its y holds the world's z, and the height is set to 0.
  avatar.SetPosition(CGeoVector3{spot.x, 0.0f, spot.y});
  player.NotifyFigureTeleported(&avatar);
  if (CGdIdAdministration* registry = GetGdIdAdministration()) registry->NotifyPlayerTeleport(&player);
  CGdFigureToolBox::StopBlockedFollowers(avatar);
  return true;
}

// Asks the player's side to change to another map arriving at `entry`; the
// registry's listeners (the visual world) see the player go.
void LeaveMap(CGdPlayerBase& player, const std::string& map, const std::string& entry) {
  player.NotifySwitchPlatform(map, entry);
  if (CGdIdAdministration* registry = GetGdIdAdministration()) registry->NotifyPlayerLeavesMap(&player);
}

std::string CurrentMap() {
  CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdWorld* world = registry ? registry->GetWorld() : nullptr;
  // An empty name stands for no registry or no world, so any non-empty map name then compares as
  // another map.
  return world ? world->GetMapName() : std::string();
}
}  // namespace

void CGdCommands::DoCmdChangeMap(uint32_t actor, uint32_t portalId) {
  Trace("DoCmdChangeMap", actor, portalId);
  CGdPlayerBase* player = CGdPlayerBase::GetPlayerById(actor);
  if (!player) return;
  // Happens before the avatar and portal are looked at, so a player is dismounted even if the
  // portal turns out to be disabled.
  Dismount(*player);
  CGdFigure* avatar = AvatarOf(player);
  CGdIdAdministration* registry = GetGdIdAdministration();
  auto* object = registry ? dynamic_cast<CGdObject*>(registry->GetEntity(portalId)) : nullptr;
  const auto* portal = object ? static_cast<const CGdAspectPortal*>(object->GetAspect(kGdAspectTypePortal)) : nullptr;
  if (!avatar || !portal || !portal->IsEnabled()) return;
  // The target point has two meanings: with a target map it is the entry on that map, without one
  // it names a portal point on the current map. With platform travel off, a portal to another map
  // does nothing.
  if (!portal->HasNoTargetMap()) {
    if (PlatformTravel()) LeaveMap(*player, portal->GetTargetMap(), portal->GetTargetPoint());
    return;
  }
  if (const CGdPortalPoint* point = CGdPortalPoint::FindByName(portal->GetTargetPoint())) {
    Teleport(*player, *avatar, point->GetWorldPosition());
  }
}

int CGdCommands::CheckCmdWorldMapTravel(uint32_t player, const std::string& mapName) {
  // Case is ignored, so "Map_A" and "MAP_A" are the same map. Travel within the current map is
  // allowed even when platform travel is off.
  const bool here = StringToUpper(mapName) == StringToUpper(CurrentMap());
  if (!here && !PlatformTravel()) return 0;
  const CGdFigure* avatar = AvatarOf(CGdPlayerBase::GetPlayerById(player));
  if (!avatar || !avatar->IsAlive()) return 0;
  const CGeoVector3& at = avatar->GetWorldPosition();
  // The safety test concerns the place the avatar leaves, not the one it travels to.
  return IsSpotSafeFromEnemies({at.x, at.z}, player) ? 1 : 0;
}

void CGdCommands::DoCmdWorldMapTravel(uint32_t actor, const std::string& mapName, const std::string& stoneName) {
  Trace("DoCmdWorldMapTravel", actor, mapName, stoneName);
  CGdPlayerBase* player = CGdPlayerBase::GetPlayerById(actor);
  if (!player || !CheckCmdWorldMapTravel(actor, mapName)) return;
  Dismount(*player);
  CGdFigure* avatar = AvatarOf(player);
  if (!avatar) return;
  if (StringToUpper(mapName) != StringToUpper(CurrentMap())) {
    if (PlatformTravel()) LeaveMap(*player, mapName, stoneName);
    return;
  }
  const CGdObject* stone = CGdObject::FindTravelStoneByName(stoneName);
  if (!stone) return;
  SGdPoint2 spot;
  const CGeoVector3& at = stone->GetWorldPosition();
  // Repeats the search Teleport makes, with the same arguments, so that the avatar keeps its
  // current job when there is no room at the stone.
  if (!FindFreeSpotForUnitType({at.x, at.z}, 0, {0.0f, kArrivalRange}, avatar->GetSizeClass(), 0.0f,
                               avatar->IsFlying(), spot, true)) {
    return;
  }
  ResetFigureActivity(*avatar, 1);
  // The old order is replaced by idling before the jump, so the avatar does not carry on with it
  // from the new place.
  avatar->GetJobManager().SetNextJobChain(std::make_unique<CGdJobChainIdle>(avatar), false);
  Teleport(*player, *avatar, at);
}
