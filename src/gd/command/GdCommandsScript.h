#pragma once
// The command functions that the mission scripts' actions call inside a
// simulation step (and the game core, for the co-operative scaling of hostile
// forces). They trust their caller: they check only that the named things
// exist and have the right category, and give orders to figures of any owner.
//
// Conventions: entities are named by script tag. A function that acts on
// "each tagged" entity walks CGdScriptTagIterator (a script group's tag
// stands for its members); a single entity is GetEntityByScriptTag's. A
// player argument is a script tag naming a player (category 7) or a computer
// clan (11); "players only" accepts category 7 alone. Anything else makes the
// function do nothing.
//
// The functions live in three files by subject: figures and entities
// (GdCommandsScriptFigures.cpp), players, teams and role-playing data
// (GdCommandsScriptPlayers.cpp), computer clans and the world
// (GdCommandsScript.cpp).

#include <cstdint>
#include <string>
#include <vector>

#include "gd/core/GdPoint2.h"
#include "res/ResUnitID.h"

class CGdFigure;
class CResGenericItemID;
class CResUnitBase;
struct SGdLootEntry;

// A script target: the tagged entity when the tag is not empty, else the
// world position (category 8).
struct SGdScriptTarget {
  std::string tag;
  SGdPoint2 position;
};

class CGdCommandsScript {
 public:
  // --- figures and entities ----------------------------------------------------

  // Spawns a figure of the unit (an RTS record for kind 2, an NPC record for
  // kind 1) for the named team at a free spot within 10 m of `position`, with
  // the level, script tag, player kit and loot rows given (empty: none); its
  // listeners hear OnFigurePlaced with 1 and `placed`. The loot is rolled at
  // once and dropped again when nothing drops. Returns the figure, or null
  // when the record is missing, no spot is free or no figure class is plugged in.
  static CGdFigure* DoCmdScriptSpawnUnit(const CResUnitID& unit, const std::string& teamName,
                                         const SGdPoint2& position, const std::string& npcTag,
                                         const std::string& playerKit, uint16_t level,
                                         const std::vector<SGdLootEntry>& loot, uint32_t placed);
  // Tagged figures leave their owner's counts, die (cause 2) and are deleted;
  // any other tagged entity is logged and stays.
  static void DoCmdScriptFigureVanish(const std::string& tag);
  // Replaces each tagged figure by one of the unit (same kind), keeping place,
  // task, owner, team, level (the old one for 0), health and mana percentages
  // and the NPC tag.
  static void DoCmdScriptFigureChangeUnit(const std::string& tag, uint32_t unitId, uint16_t level);
  static void DoCmdScriptFigureKill(const std::string& tag);
  static void DoCmdScriptKillBuilding(const std::string& tag);
  // The avatar with the lower rounded health percentage dies; on a tie B's.
  static void DoCmdScriptAvatarKill(const std::string& playerA, const std::string& playerB);
  static void DoCmdScriptFigureTeleport(const std::string& tag, const SGdPoint2& position, uint32_t searchFlag);
  static void DoCmdScriptFigureStopJob(const std::string& tag);
  static void DoCmdScriptHoldPosition(const std::string& tag);
  static void DoCmdScriptCommandGoto(const std::string& tag, const std::vector<SGdPoint2>& wayPoints, float spread,
                                     uint32_t mode, uint32_t runMode, uint32_t walkStraight);
  static void DoCmdScriptFigureFollow(const std::string& tag, const std::string& leaderTag);
  static void DoCmdScriptAttack(const std::string& tag, const std::string& targetTag, uint32_t option);
  static void DoCmdScriptAttach(const std::string& tag, const std::string& targetTag);
  // Cast at once, through the cast checks of GdCastSpell.
  static void DoCmdScriptFigureCastSpell(const std::string& casterTag, uint32_t spell, float power,
                                         const SGdScriptTarget& target);
  // The spell entity made directly for the team, without caster or checks.
  static void DoCmdScriptFigureCastSpell2(float power, uint32_t spell, const std::string& teamName,
                                          const SGdScriptTarget& target);
  static void DoCmdScriptFigureJobTalk(const std::string& tag, uint32_t talkValue);
  // Turns towards the target's entity for a tag, else takes the yaw.
  static void DoCmdScriptFigureLookAt(const std::string& tag, const SGdScriptTarget& target, float yaw);
  static void DoCmdScriptClearAllHate(const std::string& tag);
  static void DoCmdScriptCombatSwitch(uint32_t figureId, uint32_t on);
  // The running game's switch that stops all fighting; outside a game
  // setting it does nothing and it reads 0.
  static void DoCmdScriptCombatTurnOffAll(uint32_t value);
  static uint32_t GetCombatTurnOffAll();
  static void DoCmdScriptEntityAbilityAdd(const std::string& tag, uint32_t abilityType);
  static void DoCmdScriptEntityAbilityRemove(const std::string& tag, uint32_t abilityType);
  static void DoCmdScriptSetLevel(const std::string& tag, uint16_t level);
  static void DoCmdScriptFigureChangeTeam(const std::string& tag, const std::string& teamName);
  static void DoCmdScriptFigureChangePlayer(const std::string& tag, const std::string& playerTag);
  static void DoCmdScriptFigureModifyMana(const std::string& tag, float amount);
  static void DoCmdScriptFigureRoamingEnable(const std::string& tag, uint32_t on);
  static void DoCmdScriptFigureSetCorpseRot(const std::string& tag, uint32_t on);
  static void DoCmdScriptFigureSetUnswappable(const std::string& tag, uint32_t on);
  static void DoCmdScriptEntityLootAdd(const std::string& tag, const std::vector<SGdLootEntry>& loot);
  static void DoCmdScriptEntityLootRemove(const std::string& tag, uint32_t kind, uint32_t item, uint32_t all);
  static void DoCmdScriptFigureLootableDirectly(const std::string& tag);
  static void DoCmdScriptResurrect(const std::string& playerTag, const std::string& heroName);
  // No effect on the game data; answers 1.
  static uint32_t DoCmdScriptHealthCompare(const std::string& playerTag);
  // False when the tagged player's avatar figure exists and lives.
  static bool IsAvatarDead(const std::string& playerTag);

  // --- players, teams and role-playing data -------------------------------------

  static void DoCmdScriptSpawnAvatar(const std::string& playerTag, const SGdPoint2& position, float yaw,
                                     uint32_t value);
  static void DoCmdScriptSpawnHero(const std::string& playerTag, const std::string& heroName,
                                   const SGdPoint2& position, float yaw, uint32_t value);
  // Players only.
  static void DoCmdScriptGiveAvatarXP(const std::string& playerTag, uint32_t amount);
  static void DoCmdScriptAddSpellAvatar(const std::string& playerTag, uint32_t spell);
  static void DoCmdScriptPlayerAddMoney(const std::string& playerTag, uint32_t amount);
  static void DoCmdScriptPlayerSubMoney(const std::string& playerTag, uint32_t amount);
  // The CP catch-up of A against B (B naming nobody counts as 0 CP).
  static void DoCmdScriptPlayerAddCP(const std::string& playerA, const std::string& playerB);
  // The amount that PlayerAddCP adds to A's CP.
  static uint32_t ComputeCatchUpCP(uint32_t a, uint32_t b);
  static void DoCmdScriptPlayerTransferGood(const std::string& playerTag, uint32_t good, int32_t amount);
  static void DoCmdScriptTeamTransferGood(const std::string& teamName, uint32_t good, int32_t amount);
  static void DoCmdScriptPlayerGiveItem(const std::string& playerTag, uint32_t kind, uint32_t item, uint32_t count);
  static void DoCmdScriptPlayerGiveItemGeneric(const std::string& playerTag, const CResGenericItemID& generic,
                                               uint32_t count);
  static void DoCmdScriptPlayerTakeItem(const std::string& playerTag, uint32_t kind, uint32_t item, uint32_t count);
  // Condition PlayerHasItem (players only): 1 when the count is found over the
  // inventory, the mouse, then (flags) the avatar's and heroes 0-4's equipment.
  static uint32_t PlayerHasItem(const std::string& playerTag, uint32_t kind, uint32_t item, uint32_t count,
                                uint32_t alsoEquipment, uint32_t alsoHeroes);
  // Condition HeroHasItemEquipped (players only): the equipment of the hero
  // with that script tag, the avatar's when no hero has it (any letter case).
  static uint32_t HeroHasItemEquipped(const std::string& playerTag, const std::string& heroTag, uint32_t item);
  static void DoCmdScriptPlayerHeroAdd(const std::string& playerTag, uint32_t heroId);
  static void DoCmdScriptPlayerHeroRemove(const std::string& playerTag, const std::string& heroName);
  static void DoCmdScriptPlayerAddBuilding(const std::string& playerTag, uint32_t building);
  static void DoCmdScriptPlayerAddBuildingUpgrade(const std::string& playerTag, uint32_t upgrade);
  static void DoCmdScriptPlayerUnitUpgradeAdd(const std::string& playerTag, uint32_t unitUpgrade);
  static void DoCmdScriptPlayerKillCountInc(const std::string& tag, const CResUnitID& unit);
  static void DoCmdScriptSetQuestState(const std::string& playerTag, const std::string& questTag, uint32_t state);
  // Once per player: a player already game over is left alone.
  static void DoCmdScriptPlayerGameOver(const std::string& playerTag, const std::string& textA,
                                        const std::string& textB);
  // Every player of the team, also one already game over.
  static void DoCmdScriptTeamGameOver(const std::string& teamName);
  static void DoCmdScriptPlayerSwitchPlatform(const std::string& playerTag, const std::string& mapName,
                                              const std::string& pointName);
  static void DoCmdScriptIncreaseLevel();
  static void DoCmdScriptPlayerAddTravelStone(const std::string& playerTag, const std::string& stoneTag);
  static void DoCmdScriptPlayerChangeFraction(const std::string& playerTag, uint32_t fraction);
  static void DoCmdScriptSetSurianWithAvatar(uint32_t value);
  static void DoCmdScriptPlayerKitCreate(const std::string& kitName);
  static void DoCmdScriptTransferPlayerkit(const std::string& playerTag, const std::string& kitName);
  static void DoCmdScriptSpawnHQ(const std::string& teamName, const SGdPoint2& position, const std::string& kitTag,
                                 uint16_t unused, const std::string& ownerTag, uint16_t faction);
  static void DoCmdScriptPlayerChangeTeam(const std::string& playerTag, const std::string& teamName);
  static void DoCmdScriptPlayerVanishRTSUnitsAndBuildingChangeTeam(const std::string& playerTag,
                                                                   const std::string& teamName);
  static void DoCmdScriptBuildingChangeTeam(const std::string& tag, const std::string& teamName);

  // --- computer clans ------------------------------------------------------------
  // A tag that names no entity logs "NPC Tag %s not valid", one that names no
  // clan "NPC Tag %s not clan", and nothing happens. AddEnemy and RemoveEnemy
  // do nothing when the enemy's tag names no entity.

  static void DoCmdScriptActivateClan(const std::string& tag);
  static void DoCmdScriptAiDeActivateClan(const std::string& tag);
  static void DoCmdScriptAiSetClanParameter(const std::string& tag, uint32_t index, uint32_t value);
  static void DoCmdScriptAiClearEnemyList(const std::string& tag);
  static void DoCmdScriptAiAddEnemy(const std::string& tag, const std::string& enemyTag);
  static void DoCmdScriptAiRemoveEnemy(const std::string& tag, const std::string& enemyTag);
  static void DoCmdScriptAiFullTechtree(const std::string& tag);
  static void DoCmdScriptAiAddToTechtree(const std::string& tag, uint32_t id, uint32_t upgrade);

  // --- the world -------------------------------------------------------------------

  static void DoCmdScriptWeatherSet(const std::string& weather, uint32_t lock, uint32_t duration);
  static void DoCmdScriptTeamSetCommonSight(const std::string& teamName, uint32_t on);
  // The three switches of the running game's settings.
  static void DoCmdScriptPlatformTravelEnable(uint32_t on);
  static void DoCmdScriptShadowRenderEnableByScript(uint32_t on);
  static void DoCmdScriptDragonCall(uint32_t on);
  static void DoCmdScriptAtmoZoneChangeType(const std::string& zoneTag, const std::string& firstType,
                                            const std::string& secondType);
  // The first impostor whose NPC tag equals the tag.
  static void DoCmdScriptImpostorModify(const std::string& tag, uint8_t flag);
  // Makes a dialog aspect of dialog 2 when there is none.
  static void DoCmdScriptDialogEnable(const std::string& tag, uint32_t on);
  static void DoCmdScriptSetDialog(const std::string& tag, uint32_t dialog);
  static void DoCmdScriptRequestDialogBegin(const std::string& playerTag, const std::string& partnerTag);
  static void DoCmdScriptLeverEnable(const std::string& tag, uint32_t on);
  static void DoCmdScriptLeverSwitchState(const std::string& tag, uint32_t state);
  // Counted: two disables need two enables.
  static void DoCmdScriptPortalDisable(const std::string& tag);
  static void DoCmdScriptPortalEnable(const std::string& tag);
  static void DoCmdScriptPlaceObject(uint32_t objectType, const SGdPoint2& position, float yaw,
                                     const std::string& tag);
  static void DoCmdScriptChangeObject(const std::string& tag, uint32_t objectType, const SGdPoint2& position,
                                      float yaw);
};

// RTS units that work (Task 1) rather than fight.
bool IsWorkerUnit(uint32_t rtsUnitId);
// The record a spawned unit takes (an RTS record for kind 2, an NPC record
// for kind 1) and its Task (1 for a worker unit, else 4); null when the
// data lacks it.
const CResUnitBase* GdSpawnUnitRecord(const CResUnitID& unit, uint32_t& task);
