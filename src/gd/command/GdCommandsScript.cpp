#include "gd/command/GdCommandsScript.h"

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
  task = kTaskUnit;
  if (!data) return nullptr;
  if (unit.GetKind() == CResUnitID::kKindRTS && data->UnitExistsRTS(unit.GetID())) {
    if (IsWorkerUnit(unit.GetID())) task = kTaskWorker;
    return &data->UnitGetRTS(unit.GetID());
  }
  if (unit.GetKind() == CResUnitID::kKindNPC && data->UnitExistsNPC(unit.GetID())) return &data->UnitGetNPC(unit.GetID());
  return nullptr;
}

CGdFigure* CGdCommandsScript::DoCmdScriptSpawnUnit(const CResUnitID& unit, const std::string& teamName,
                                                   const SGdPoint2& position, const std::string& npcTag,
                                                   const std::string& playerKit, uint16_t level,
                                                   const std::vector<SGdLootEntry>& loot, uint32_t /*placed*/) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return nullptr;
  uint32_t task = kTaskUnit;
  const CResUnitBase* record = GdSpawnUnitRecord(unit, task);
  if (!record) return nullptr;

  SGdPoint2 spot;
  const bool flying = (record->GetFlags() & kUnitFlagFlying) != 0;
  if (!FindFreeSpotForUnitType(position, 0, {0.0f, kSpawnRange}, record->GetSizeClass(), 0.0f, flying, spot, true)) {
    return nullptr;
  }
  SGdFigureCreateInfo info;
  info.x = spot.x;
  info.z = spot.y;
  info.unit = record;
  info.task = task;
  info.team = registry->GetTeamManager()->GetTeamByName(teamName).number;
  CGdFigure* figure = CreateGdFigure(info);
  if (!figure) return nullptr;
  figure->SetLevel(level);
  figure->ApplyUnitRecord();

  if (!npcTag.empty()) new CGdAspectNPCTag(figure, npcTag);
  if (!playerKit.empty()) {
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
  const CGdEntity* enemy = nullptr;
  if (enemyTag) {
    enemy = registry->GetEntityByScriptTag(*enemyTag);
    if (!enemy) return;
  }
  if (const GdClanScriptCommand hook = GdGetPlugins().clanScriptCommand) hook(*clan, command, a, b, enemy);
}
}  // namespace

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
