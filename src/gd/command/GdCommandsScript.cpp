/*
 * Carries out script commands that spawn units, steer computer clans and change the world. A
 * command typically turns a script tag or team name into an entity or number through the id
 * administration, checks the category or aspect it needs, and then acts; a failed lookup ends it
 * without an exception. Clan commands all pass through one helper that hands them to a plugin
 * hook, while the global switches go to the running game's settings or values. Tags, kits, loot
 * and dialogs are aspects created with a plain new on their entity, and no pointer is kept here,
 * so the code counts on the entity to hold them.
 */
#include "gd/command/GdCommandsScript.h"

#include "base/GeoTransform.h"
#include "gd/aspect/GdAspectDialog.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/aspect/GdAspectLever.h"
#include "gd/aspect/GdAspectPortal.h"
#include "gd/command/GdCommandsScriptCommon.h"
#include "gd/core/GdWeatherManager.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdEntityFactory.h"
#include "gd/entity/GdEntityImpostor.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/job/GdJobChainTalk.h"
#include "gd/job/GdJobManager.h"
#include "gd/world/GdEntityZone.h"

#include "base/DbgLogger.h"
#include "gd/GdPlugins.h"
#include "gd/aspect/GdAspectLoot.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/aspect/GdAspectPlayerKit.h"
#include "gd/core/GdGameValues.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdFreeSpot.h"
#include "res/ResMain.h"

namespace {
constexpr uint32_t kTaskWorker = 1;
constexpr uint32_t kTaskUnit = 4;
constexpr float kSpawnRange = 10.0f;
// Bit of a unit record's flags for flying units.
constexpr uint8_t kUnitFlagFlying = 2;
}  // namespace

// The ids count only for RTS records: 82 is a worker, 84 is not. A worker unit absent from this
// list is spawned with task 4 like a fighter.
bool IsWorkerUnit(uint32_t rtsUnitId) {
  switch (rtsUnitId) {
    case 69:
    case 82:
    case 83:
    case 125:
    case 126:
    case 158:
    case 188:
      return true;
    default:
      return false;
  }
}

const CResUnitBase* GdSpawnUnitRecord(const CResUnitID& unit, uint32_t& task) {
  const CResMain* data = CResMain::Instance();
  // Set before any check, so the caller gets a defined task even when the result is null.
  task = kTaskUnit;
  if (!data) return nullptr;
  // Existence is asked first because the getters hand back a reference and have no way to report a
  // missing record.
  if (unit.GetKind() == CResUnitID::kKindRTS && data->UnitExistsRTS(unit.GetID())) {
    if (IsWorkerUnit(unit.GetID())) task = kTaskWorker;
    return &data->UnitGetRTS(unit.GetID());
  }
  // The worker list is not consulted here: NPC 69 keeps task 4, while RTS unit 69 gets task 1.
  if (unit.GetKind() == CResUnitID::kKindNPC && data->UnitExistsNPC(unit.GetID())) return &data->UnitGetNPC(unit.GetID());
  return nullptr;
}

namespace gdscript {

CGdPlayerBase* FindPlayer(const std::string& tag, bool playersOnly) {
  CGdEntity* entity = TaggedEntity(tag);
  if (!entity) return nullptr;
  const uint32_t category = entity->GetCategory();
  // A player passes on the first test. A clan fails it, and then playersOnly decides: false lets
  // the clan through, true gives null.
  if (category != kGdCategoryPlayer && (playersOnly || category != kGdCategoryAiClan)) return nullptr;
  return dynamic_cast<CGdPlayerBase*>(entity);
}

CGdEntity* TaggedEntity(const std::string& tag) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? registry->GetEntityByScriptTag(tag) : nullptr;
}

uint8_t TeamNumber(const std::string& name) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? registry->GetTeamManager()->GetTeamByName(name).number : 0;
}

// Deletes the figure, so it must have been made with new, and the caller's reference is dead
// afterwards. The job chains are aborted while the figure still exists.
void RemoveFigure(CGdFigure& figure) {
  CGdFigureToolBox::KillFigure(figure, 2);
  figure.GetJobManager().AbortJobChains();
  delete &figure;
}

void VanishFigure(CGdFigure& figure) {
  // The counts are adjusted first because they need the live figure, which RemoveFigure deletes.
  GdFigureRemoveFromPlayerCounts(&figure);
  RemoveFigure(figure);
}

void ClearAllHate(CGdEntity& entity) {
  // The aspect type asked for is what makes the static_cast valid, here and in the other commands,
  // so the constant and the class must change together.
  auto* hate = static_cast<CGdAspectHate*>(entity.GetAspect(kGdAspectTypeHate));
  if (!hate) return;
  // Hate runs in two directions: this call takes the entity out of the lists of others, the next
  // empties its own. An entity without a hate aspect gets neither.
  CGdAspectHate::RemoveFromAllHateLists(entity.GetRef());
  hate->ClearHate();
}

}  // namespace gdscript

// Everything that can end in null is tried before the figure is set up, so a null result leaves no
// half-equipped figure behind.
CGdFigure* CGdCommandsScript::DoCmdScriptSpawnUnit(const CResUnitID& unit, const std::string& teamName,
                                                   const SGdPoint2& position, const std::string& npcTag,
                                                   const std::string& playerKit, uint16_t level,
                                                   const std::vector<SGdLootEntry>& loot, uint32_t placed) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return nullptr;
  uint32_t task = kTaskUnit;
  const CResUnitBase* record = GdSpawnUnitRecord(unit, task);
  if (!record) return nullptr;

  SGdPoint2 spot;
  const bool flying = (record->GetFlags() & kUnitFlagFlying) != 0;
  // The search uses the record's size class and whether the unit flies, so the same position may
  // suit one unit and fail for another. The spot is filled in only for use after success.
  if (!FindFreeSpotForUnitType(position, 0, {0.0f, kSpawnRange}, record->GetSizeClass(), 0.0f, flying, spot, true)) {
    return nullptr;
  }
  SGdFigureCreateInfo info;
  info.x = spot.x;
  // The ground point's y is the world's z: a spot of (12, 30) puts the figure at x 12, z 30.
  info.z = spot.y;
  info.unit = record;
  info.task = task;
  info.team = registry->GetTeamManager()->GetTeamByName(teamName).number;
  CGdFigure* figure = CreateGdFigure(info);
  if (!figure) return nullptr;
  // The level goes in first, so the unit record is applied to a figure that already has it.
  figure->SetLevel(level);
  figure->ApplyUnitRecord();
  // This comes before the tag, kit and loot below are attached, so a listener must not count on
  // finding them on the figure.
  figure->NotifyFigurePlaced(1, placed);

  if (!npcTag.empty()) new CGdAspectNPCTag(figure, npcTag);
  if (!playerKit.empty()) {
    // An unknown kit is only logged. The aspect is still created with that name.
    if (!registry->GetEntityByScriptTag(playerKit)) {
      CDbgLogger::Instance()->LogFormatted(
          kLogWarn, "GD",
          "[%i] CGdCommandsScript::DoCmdScriptSpawnUnit: PlayerKit not found! (Unit: %u, %u / PlayerKit: %s)",
          static_cast<int>(GdCurrentStep()), unit.GetID(), unit.GetKind(), playerKit.c_str());
    }
    new CGdAspectPlayerKit(figure, playerKit);
  }
  if (!loot.empty()) {
    auto* aspect = new CGdAspectLoot(figure);
    // The rows must be added before CreateLoot rolls them, and only after the roll can IsEmpty
    // tell whether the aspect is worth keeping.
    aspect->AddLootEntries(loot);
    aspect->CreateLoot(registry->GetHumanPlayerRPGByte());
    if (aspect->IsEmpty()) delete aspect;
  }
  return figure;
}

void CGdCommandsScript::DoCmdScriptCombatTurnOffAll(uint32_t value) {
  if (SGdGameValues* values = GetGdGameValues()) values->combatTurnOffAll = value;
}

uint32_t CGdCommandsScript::GetCombatTurnOffAll() {
  const SGdGameValues* values = GetGdGameValues();
  return values ? values->combatTurnOffAll : 0;
}

namespace {
// Hands the command to the computer players when the tag names a clan.
void ClanCommand(const std::string& tag, EGdClanScriptCommand command, uint32_t a, uint32_t b,
                 const std::string* enemyTag) {
  // The meaning of a and b depends on the command: index and value for a parameter, id and upgrade
  // for the tech tree, and 0 for the rest.
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return;
  CGdEntity* clan = registry->GetEntityByScriptTag(tag);
  if (!clan) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "GD", "NPC Tag %s not valid", tag.c_str());
    return;
  }
  if (clan->GetCategory() != kGdCategoryAiClan) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "GD", "NPC Tag %s not clan", tag.c_str());
    return;
  }
  // A null enemyTag means the command takes no enemy, and the hook receives null. A given tag that
  // names nothing drops the command without a log line, so the hook is not left to mistake it for
  // the first case.
  const CGdEntity* enemy = nullptr;
  if (enemyTag) {
    enemy = registry->GetEntityByScriptTag(*enemyTag);
    if (!enemy) return;
  }
  // The hook is optional. Without one the tag checks and their warnings still happen, but no clan
  // is changed.
  if (const GdClanScriptCommand hook = GdGetPlugins().clanScriptCommand) hook(*clan, command, a, b, enemy);
}
}  // namespace

void CGdCommandsScript::DoCmdScriptActivateClan(const std::string& tag) {
  ClanCommand(tag, EGdClanScriptCommand::kActivate, 0, 0, nullptr);
}
void CGdCommandsScript::DoCmdScriptAiDeActivateClan(const std::string& tag) {
  ClanCommand(tag, EGdClanScriptCommand::kDeactivate, 0, 0, nullptr);
}
void CGdCommandsScript::DoCmdScriptAiSetClanParameter(const std::string& tag, uint32_t index, uint32_t value) {
  ClanCommand(tag, EGdClanScriptCommand::kSetParameter, index, value, nullptr);
}
void CGdCommandsScript::DoCmdScriptAiClearEnemyList(const std::string& tag) {
  ClanCommand(tag, EGdClanScriptCommand::kClearEnemies, 0, 0, nullptr);
}
void CGdCommandsScript::DoCmdScriptAiAddEnemy(const std::string& tag, const std::string& enemyTag) {
  // The address is used only during the call, so passing a pointer to the caller's string is
  // enough.
  ClanCommand(tag, EGdClanScriptCommand::kAddEnemy, 0, 0, &enemyTag);
}
void CGdCommandsScript::DoCmdScriptAiRemoveEnemy(const std::string& tag, const std::string& enemyTag) {
  ClanCommand(tag, EGdClanScriptCommand::kRemoveEnemy, 0, 0, &enemyTag);
}
void CGdCommandsScript::DoCmdScriptAiFullTechtree(const std::string& tag) {
  ClanCommand(tag, EGdClanScriptCommand::kFullTechtree, 0, 0, nullptr);
}
void CGdCommandsScript::DoCmdScriptAiAddToTechtree(const std::string& tag, uint32_t id, uint32_t upgrade) {
  ClanCommand(tag, EGdClanScriptCommand::kAddToTechtree, id, upgrade, nullptr);
}

// --- the world -----------------------------------------------------------------------

void CGdCommandsScript::DoCmdScriptWeatherSet(const std::string& weather, uint32_t lock, uint32_t duration) {
  if (CGdWeatherManager* manager = GetGdWeatherManager()) manager->SetWeather(weather, lock, duration);
}

void CGdCommandsScript::DoCmdScriptTeamSetCommonSight(const std::string& teamName, uint32_t on) {
  const uint8_t team = gdscript::TeamNumber(teamName);
  // A team number other than 0 also proves that the registry exists, since TeamNumber answers 0
  // without one. That is why it is used here without a null check.
  if (team != 0) GetGdIdAdministration()->GetTeamManager()->SetCommonSight(team, on);
}

void CGdCommandsScript::DoCmdScriptPlatformTravelEnable(uint32_t on) {
  // The value is handed on as it came, whereas the next two switches reduce it to 0 or 1, so 5
  // becomes 1 there.
  if (CGtGameSettings* settings = GetGdGameSettings()) settings->SetPlatformTravelEnabled(on);
}

void CGdCommandsScript::DoCmdScriptShadowRenderEnableByScript(uint32_t on) {
  if (CGtGameSettings* settings = GetGdGameSettings()) settings->SetShadowRenderByScript(on != 0 ? 1 : 0);
}

void CGdCommandsScript::DoCmdScriptDragonCall(uint32_t on) {
  if (CGtGameSettings* settings = GetGdGameSettings()) settings->SetDragonCall(on != 0 ? 1 : 0);
}

void CGdCommandsScript::DoCmdScriptAtmoZoneChangeType(const std::string& zoneTag, const std::string& firstType,
                                                      const std::string& secondType) {
  CGdEntity* entity = gdscript::TaggedEntity(zoneTag);
  if (!entity || entity->GetCategory() != kGdCategoryAtmoZone) return;
  // The category and the class must both fit; a failed cast gives null and the zone stays as it
  // was.
  if (auto* zone = dynamic_cast<CGdEntityAtmoZone*>(entity)) zone->SetAtmoTypes(firstType, secondType);
}

void CGdCommandsScript::DoCmdScriptImpostorModify(const std::string& tag, uint8_t flag) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return;
  // Walks the impostors and compares their NPC tag aspects directly instead of asking the registry
  // for the tag. The walk ends at the first match, so further impostors with the same tag keep
  // their state.
  CGdEntityIterator it(*registry, kGdCategoryImpostor);
  while (CGdEntity* e = it.Next()) {
    const auto* npcTag = static_cast<const CGdAspectNPCTag*>(e->GetAspect(kGdAspectTypeNPCTag));
    auto* impostor = dynamic_cast<CGdEntityImpostor*>(e);
    // The null tests stand before GetTag, so an impostor without a tag aspect is passed over.
    if (!npcTag || !impostor || npcTag->GetTag() != tag) continue;
    impostor->SetVisible(flag != 0 ? 1 : 0);
    return;
  }
}

using gdscript::TaggedEntity;

namespace {
// Dialog 2: the one that marks an important conversation.
constexpr uint32_t kDialogImportant = 2;
}  // namespace

void CGdCommandsScript::DoCmdScriptDialogEnable(const std::string& tag, uint32_t on) {
  CGdEntity* entity = TaggedEntity(tag);
  if (!entity) return;
  auto* dialog = static_cast<CGdAspectDialog*>(entity->GetAspect(kGdAspectTypeDialog));
  // The aspect is made even when the command switches the dialog off, so there is one to disable
  // and a later DoCmdScriptSetDialog finds it and only changes its type.
  if (!dialog) dialog = new CGdAspectDialog(entity, kDialogImportant);
  if (on) {
    dialog->Enable();
  } else {
    dialog->Disable();
  }
}

void CGdCommandsScript::DoCmdScriptSetDialog(const std::string& tag, uint32_t dialogType) {
  CGdEntity* entity = TaggedEntity(tag);
  if (!entity) return;
  // An existing aspect is kept and given the new type, so an entity does not collect a second
  // dialog. Neither branch calls Enable or Disable.
  if (auto* dialog = static_cast<CGdAspectDialog*>(entity->GetAspect(kGdAspectTypeDialog))) {
    dialog->SetType(dialogType);
  } else {
    new CGdAspectDialog(entity, dialogType);
  }
}

void CGdCommandsScript::DoCmdScriptRequestDialogBegin(const std::string& playerTag, const std::string& partnerTag) {
  CGdEntity* partner = TaggedEntity(partnerTag);
  CGdPlayerBase* player = gdscript::FindPlayer(playerTag);
  if (!partner || !player) return;
  // The registry needs no check here, because finding the player already went through it. The
  // avatar may still be missing, or not be a figure, and then no talk starts.
  auto* avatar = dynamic_cast<CGdFigure*>(GetGdIdAdministration()->GetEntity(player->GetAvatarFigure()));
  if (!avatar) return;
  // The job manager takes over the chain through the unique_ptr. The partner is passed as an id,
  // not as a pointer.
  avatar->GetJobManager().SetNextJobChain(std::make_unique<CGdJobChainTalk>(avatar, partner->GetId(), 0, 1), false);
}

void CGdCommandsScript::DoCmdScriptLeverEnable(const std::string& tag, uint32_t on) {
  CGdEntity* entity = TaggedEntity(tag);
  auto* lever = entity ? static_cast<CGdAspectLever*>(entity->GetAspect(kGdAspectTypeLever)) : nullptr;
  // Unlike the dialog command, this one creates nothing: an entity without a lever aspect is left
  // alone.
  if (!lever) return;
  if (on) {
    lever->Enable();
  } else {
    lever->Disable();
  }
}

void CGdCommandsScript::DoCmdScriptLeverSwitchState(const std::string& tag, uint32_t state) {
  CGdEntity* entity = TaggedEntity(tag);
  if (auto* lever = entity ? static_cast<CGdAspectLever*>(entity->GetAspect(kGdAspectTypeLever)) : nullptr) {
    lever->SetSwitchState(state);
  }
}

namespace {
// Reaches the members of a script group as well. The return inside the lambda skips one entity,
// not the rest of the walk, so a group may mix portals with other things.
template <class Fn>
void ForEachPortal(const std::string& tag, Fn&& fn) {
  gdscript::ForEachTagged(tag, [&](CGdEntity& entity) {
    if (entity.GetCategory() != kGdCategoryObject) return;
    if (auto* portal = static_cast<CGdAspectPortal*>(entity.GetAspect(kGdAspectTypePortal))) fn(*portal);
  });
}

// Registered at the position on the ground; null for a type the data lacks.
CGdObject* CreateObject(uint32_t type, const SGdPoint2& position, float yaw) {
  const CResMain* data = CResMain::Instance();
  CGdIdAdministration* registry = GetGdIdAdministration();
  // The type is looked up before construction, so an object is not built for a type without data.
  if (!data || !registry || data->GetObjectTable().count(type) == 0) return nullptr;
  // The ground point's y becomes the world's z and the height is 0, so (5, 8) turns into (5, 0,
  // 8).
  auto* object = new CGdObject(type, CGeoVector3(position.x, 0.0f, position.y), yaw);
  try {
    registry->RegisterEntity(object);
  } catch (...) {
    // Until registration succeeds, this function alone holds the object, so it frees it before
    // passing the exception on.
    delete object;
    throw;
  }
  return object;
}

// A new object (tagged when the tag is not empty) moves the walking figures
// that no longer fit out of its way, tag or not: the tag only lets scripts
// name the object later, while a figure left standing on the ground it
// blocks could never walk out again.
void SettlePlacedObject(CGdObject& object, const std::string& tag) {
  if (!tag.empty()) new CGdAspectNPCTag(&object, tag);
  // The object's transform is applied to its box, so position and yaw both decide which figures
  // stand in the way.
  CGdFigureToolBox::MoveStuckFigures(BoundingBoxTransform(object.GetBoundingBox(), object.GetTransform()));
}
}  // namespace

void CGdCommandsScript::DoCmdScriptPortalDisable(const std::string& tag) {
  ForEachPortal(tag, [](CGdAspectPortal& portal) { portal.Disable(); });
}

void CGdCommandsScript::DoCmdScriptPortalEnable(const std::string& tag) {
  ForEachPortal(tag, [](CGdAspectPortal& portal) { portal.Enable(); });
}

void CGdCommandsScript::DoCmdScriptPlaceObject(uint32_t objectType, const SGdPoint2& position, float yaw,
                                               const std::string& tag) {
  if (objectType == 0) return;
  CGdObject* object = CreateObject(objectType, position, yaw);
  if (object) SettlePlacedObject(*object, tag);
}

// The type chooses between three results. For an object of type 50, the command with 50 only turns
// it and ignores the position, 0 removes it, and 51 replaces it at the given position under the
// same tag.
void CGdCommandsScript::DoCmdScriptChangeObject(const std::string& tag, uint32_t objectType,
                                                const SGdPoint2& position, float yaw) {
  CGdEntity* entity = TaggedEntity(tag);
  auto* object = entity && entity->GetCategory() == kGdCategoryObject ? dynamic_cast<CGdObject*>(entity) : nullptr;
  if (!object) return;
  if (objectType == object->GetType()) {
    object->SetAngle(yaw, false);
    return;
  }
  // The old object goes first, so it no longer takes up ground or the tag when its successor is
  // settled. From here on the pointers object and entity must not be used.
  delete object;
  if (objectType == 0) return;
  if (CGdObject* created = CreateObject(objectType, position, yaw)) SettlePlacedObject(*created, tag);
}
