#pragma once
// The classes and runtimes that subsystems above the simulation core plug into
// it: the entity, aspect, spell and ability classes the factories build, the
// figure class, the script runtime, the computer players, the path grid and
// the players' role-playing records.
// The record is the process's; the application fills it once at start-up,
// before the first game, and tests install their own sets through a scope.
// It holds code, never game state, so games in one process share it safely.
// A slot left empty means the core goes without: no figures are made, no
// scripts run, computer players do nothing, the world has no path grid; only
// players cannot go without their role-playing records (GdPlayerBase.h).

#include <memory>

#include "gd/ability/GdAbilityFactory.h"
#include "gd/aspect/GdAspectFactory.h"
#include "gd/entity/GdEntityFactory.h"
#include "gd/entity/GdRPGRecord.h"
#include "gd/spell/GdSpellFactory.h"

class CCnkFileInput;
class CGdBitGrid;
class CGdComputerPlayers;
class CGdFigure;
class CGdListenerLoadSaveLoad;
class CGdPlayerBase;
class CGdScriptRuntime;
class IGdPathGrid;
struct SGdFigureCreateInfo;

// Constructs a new figure and registers it.
using GdFigureCreator = CGdFigure* (*)(const SGdFigureCreateInfo& info);
using GdScriptRuntimeCreator = std::unique_ptr<CGdScriptRuntime> (*)();
// The game session's hooks into entities of later subsystems: a new
// registered computer clan (category 11) of the team's name, and the ground
// position of a named start location (a portal point, else a travel stone).
using GdComputerClanCreator = CGdPlayerBase* (*)(const char* teamName, const IGdRPGRecord& rpg, uint32_t fraction,
                                                  uint8_t team, uint8_t color);
using GdStartLocationFinder = bool (*)(const char* name, float& x, float& y);
// Recreates the runtime from the container (chunk 4000 in savegames).
using GdScriptRuntimeLoader = std::unique_ptr<CGdScriptRuntime> (*)(CCnkFileInput& container, uint32_t mode,
                                                                     CGdListenerLoadSaveLoad* load);
using GdComputerPlayersCreator = std::unique_ptr<CGdComputerPlayers> (*)();
// Builds the grid for a map of x × y world cells over its merged blocking
// grid, which the grid reads and does not own.
using GdPathGridFactory = std::unique_ptr<IGdPathGrid> (*)(uint32_t x, uint32_t y, const CGdBitGrid& blockMerged);

struct SGdPlugins {
  CGdEntityFactory::Table entities{};
  CGdAspectFactory::Table aspects{};
  CGdSpellFactory::Table spells{};
  CGdAbilityFactory::Table abilities{};
  GdFigureCreator createFigure = nullptr;
  GdScriptRuntimeCreator createScriptRuntime = nullptr;
  GdScriptRuntimeLoader loadScriptRuntime = nullptr;
  GdComputerPlayersCreator createComputerPlayers = nullptr;
  GdPathGridFactory createPathGrid = nullptr;
  GdLifeStealerEffectCreator createLifeStealerEffect = nullptr;
  GdRPGRecordCreator createRPGRecord = nullptr;
  GdRPGRecordLoader loadRPGRecord = nullptr;
  // Without them no computer clan is made and no start location is found.
  GdComputerClanCreator createComputerClan = nullptr;
  GdStartLocationFinder findStartLocation = nullptr;
};

// The core's own classes: the world, human players and player kits, and the
// aspects and abilities of the core. Every set starts from these.
SGdPlugins GdCorePlugins();

// The installed set, which the factories and the game root read. Until
// something is installed it is the core's own.
const SGdPlugins& GdGetPlugins();
// Replaces the installed set. Never while a game runs: games look classes up
// as they load and step.
void GdInstallPlugins(const SGdPlugins& plugins);
