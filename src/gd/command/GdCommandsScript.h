#pragma once
// The command functions that scripts call (and the game core, for the
// co-operative scaling of hostile forces). So far: spawning a unit and the
// combat switch-off value.

#include <cstdint>
#include <string>
#include <vector>

#include "gd/core/GdPoint2.h"
#include "res/ResUnitID.h"

class CGdFigure;
class CResUnitBase;
struct SGdLootEntry;

class CGdCommandsScript {
 public:
  // Spawns a figure of the unit (an RTS record for kind 2, an NPC record for
  // kind 1) for the named team at a free spot within 10 m of `position`, with
  // the level, script tag, player kit and loot rows given (empty: none).
  // The loot is rolled at once and dropped again when nothing drops. Returns
  // the figure, or null when the record is missing, no spot is free or no
  // figure class is plugged in.
  static CGdFigure* DoCmdScriptSpawnUnit(const CResUnitID& unit, const std::string& teamName,
                                         const SGdPoint2& position, const std::string& npcTag,
                                         const std::string& playerKit, uint16_t level,
                                         const std::vector<SGdLootEntry>& loot, uint32_t placed);

  // The running game's switch that stops all fighting; outside a game
  // setting it does nothing and it reads 0.
  static void DoCmdScriptCombatTurnOffAll(uint32_t value);
  static uint32_t GetCombatTurnOffAll();

  // The computer clan of the script tag: a tag that names no entity logs
  // "NPC Tag %s not valid", one that names no clan "NPC Tag %s not clan",
  // and nothing happens. AddEnemy and RemoveEnemy do nothing when the
  // enemy's tag names no entity.
  static void DoCmdScriptAiDeActivateClan(const std::string& tag);
  static void DoCmdScriptAiSetClanParameter(const std::string& tag, uint32_t index, uint32_t value);
  static void DoCmdScriptAiClearEnemyList(const std::string& tag);
  static void DoCmdScriptAiAddEnemy(const std::string& tag, const std::string& enemyTag);
  static void DoCmdScriptAiRemoveEnemy(const std::string& tag, const std::string& enemyTag);
  static void DoCmdScriptAiFullTechtree(const std::string& tag);
  static void DoCmdScriptAiAddToTechtree(const std::string& tag, uint32_t id, uint32_t upgrade);
};

// RTS units that work (Task 1) rather than fight.
bool IsWorkerUnit(uint32_t rtsUnitId);
// The record a spawned unit takes (an RTS record for kind 2, an NPC record
// for kind 1) and its Task (1 for a worker unit, else 4); null when the
// data lacks it.
const CResUnitBase* GdSpawnUnitRecord(const CResUnitID& unit, uint32_t& task);
