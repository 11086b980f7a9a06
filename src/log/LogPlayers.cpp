/*
 * Connects the game logic session to the players and scripts of the current game, holding no state
 * of its own. Each call looks up the registry, the plug-in record or the current game afresh, and
 * most answer null, 0 or false when these are missing.
 */
#include "log/LogPlayers.h"

#include "gd/GdMain.h"
#include "gd/GdPlugins.h"
#include "gd/core/GdScriptRuntime.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayer.h"
#include "rpg/RPGData.h"

CGdPlayerBase* LogCreateHumanPlayer(uint32_t globalPlayer, uint32_t type, uint32_t fraction, uint8_t team,
                                    uint8_t color, const CRPGData& rpg) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  // Tested before the player is built, so that nothing is allocated that no registry would take.
  if (!registry) return nullptr;
  auto* player = new CGdPlayer(globalPlayer, type, fraction, team, color, rpg);
  registry->RegisterEntity(player);
  return player;
}

CGdPlayerBase* LogCreateComputerPlayer(const std::string& teamName, const CRPGData& rpg, uint32_t fraction,
                                       uint8_t team, uint8_t color) {
  const GdComputerClanCreator create = GdGetPlugins().createComputerClan;
  if (!create || !GetGdIdAdministration()) return nullptr;
  // Unlike the human player, the clan is not registered here; that is left to the creator.
  return create(teamName.c_str(), rpg, fraction, team, color);
}

CGdPlayerBase* LogGetPlayer(uint32_t id) { return id == 0 ? nullptr : CGdPlayerBase::GetPlayerById(id); }

CGdPlayerBase* LogGetPlayerByGlobalPlayer(uint32_t globalPlayer) {
  return CGdPlayerBase::GetPlayerByGlobalPlayer(globalPlayer);
}

// The cast gives null both for a player without data and for data of another class.
CRPGData* LogGetRPGData(CGdPlayerBase& player) { return dynamic_cast<CRPGData*>(player.GetRPGData()); }

uint32_t LogGetOwner(uint32_t entityId) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdEntity* e = registry ? registry->GetEntity(entityId) : nullptr;
  return e ? e->GetOwner() : 0;
}

bool LogFindStartLocation(const std::string& name, SGdPoint2& at) {
  const GdStartLocationFinder find = GdGetPlugins().findStartLocation;
  float x = 0.0f, y = 0.0f;
  // The finder runs last and writes to locals, so the caller's point changes only on success.
  if (!find || !GetGdIdAdministration() || !find(name.c_str(), x, y)) return false;
  at = {x, y};
  return true;
}

CGdScriptRuntime* LogGetScripts() {
  CGdMain* game = CGdMain::GetCurrent();
  return game ? &game->GetScriptMain() : nullptr;
}
