#include "log/LogPlayers.h"

#include "gd/GdMain.h"
#include "gd/GdPlugins.h"
#include "gd/core/GdScriptRuntime.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayer.h"
#include "res/ResMain.h"
#include "rpg/RPGData.h"

CGdPlayerBase* LogCreateHumanPlayer(uint32_t globalPlayer, uint32_t type, uint32_t fraction, uint8_t team,
                                    uint8_t color, const CRPGData& rpg) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return nullptr;
  auto* player = new CGdPlayer(globalPlayer, type, fraction, team, color, rpg);
  registry->RegisterEntity(player);
  return player;
}

CGdPlayerBase* LogCreateComputerPlayer(const std::string& teamName, const CRPGData& rpg, uint32_t fraction,
                                       uint8_t team, uint8_t color) {
  const GdComputerClanCreator create = GdGetPlugins().createComputerClan;
  if (!create || !GetGdIdAdministration()) return nullptr;
  return create(teamName.c_str(), rpg, fraction, team, color);
}

CGdPlayerBase* LogGetPlayer(uint32_t id) { return id == 0 ? nullptr : CGdPlayerBase::GetPlayerById(id); }

CGdPlayerBase* LogGetPlayerByGlobalPlayer(uint32_t globalPlayer) {
  return CGdPlayerBase::GetPlayerByGlobalPlayer(globalPlayer);
}

CRPGData* LogGetRPGData(CGdPlayerBase& player) { return dynamic_cast<CRPGData*>(player.GetRPGData()); }

uint32_t LogGetOwner(uint32_t entityId) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdEntity* e = registry ? registry->GetEntity(entityId) : nullptr;
  return e ? e->GetOwner() : 0;
}

bool LogFindStartLocation(const std::string& name, SGdPoint2& at) {
  const GdStartLocationFinder find = GdGetPlugins().findStartLocation;
  float x = 0.0f, y = 0.0f;
  if (!find || !GetGdIdAdministration() || !find(name.c_str(), x, y)) return false;
  at = {x, y};
  return true;
}

CGdEntity* LogSpawnPartyFigure(CGdPlayerBase& player, const SGdPoint2& at, uint16_t figureIndex, uint32_t respawn,
                               uint32_t value) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  CRPGData* rpg = LogGetRPGData(player);
  if (!registry || !rpg || !CResMain::HasInstance()) return nullptr;
  const bool avatar = figureIndex == 0;
  const uint16_t hero = static_cast<uint16_t>(figureIndex - 1);
  if (!avatar && (hero >= CGdPlayerBase::kHeroCount || !rpg->HasHero(hero))) return nullptr;
  const uint32_t unitId = avatar ? rpg->GetAvatar().GetTemplate() : rpg->GetHero(hero).GetTemplate();
  const auto& units = CResMain::Instance()->GetUnitNPCTable();
  const auto unit = units.find(unitId);
  if (unit == units.end()) return nullptr;
  // The party's old figure of that place goes first.
  const uint32_t old = avatar ? player.GetAvatarFigure() : player.GetHeroFigure(hero);
  if (CGdEntity* e = old ? registry->GetEntity(old) : nullptr) delete e;

  SGdFigureCreateInfo info;
  info.x = at.x;
  info.z = at.y;
  info.owner = player.GetId();
  info.unit = &unit->second;
  info.task = avatar ? 3 : 2;
  info.team = player.GetTeam();
  info.heroPosition = avatar ? 0 : hero;
  CGdFigure* figure = CreateGdFigure(info);
  if (!figure) return nullptr;
  if (avatar) {
    player.SetAvatarFigure(figure->GetId());
    player.NotifyAvatarSpawned(figure, respawn);
  } else {
    player.SetHeroFigure(hero, figure->GetId());
    player.NotifyHeroSpawned(figure, respawn);
  }
  (void)value;  // passed to the figure's listeners once figures announce their spawn
  return figure;
}

CGdScriptRuntime* LogGetScripts() {
  CGdMain* game = CGdMain::GetCurrent();
  return game ? &game->GetScriptMain() : nullptr;
}
