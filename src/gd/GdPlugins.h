#pragma once
// The classes and runtimes that subsystems above the simulation core plug into
// it: the entity, aspect, spell, ability, job chain, job and path-follower
// classes the factories build, the figure class and the parts of a figure's
// life that later subsystems own, the script runtime, the computer players,
// the path grid and the players' role-playing records.
// The record is the process's; the application fills it once at start-up,
// before the first game, and tests install their own sets through a scope.
// It holds code, never game state, so games in one process share it safely.
// A slot left empty means the core goes without: no figures are made, no
// scripts run, computer players do nothing, the world has no path grid; only
// players cannot go without their role-playing records (GdPlayerBase.h).

#include <cstdint>
#include <memory>
#include <vector>

#include "gd/ability/GdAbilityFactory.h"
#include "gd/aspect/GdAspectFactory.h"
#include "gd/entity/GdEntityFactory.h"
#include "gd/entity/GdRPGRecord.h"
#include "gd/job/GdJobFactory.h"
#include "gd/spell/GdSpellFactory.h"

class CCnkFileInput;
class CGdAbilityBase;
class CGdAspect;
class CGdBitGrid;
class CGdComputerPlayers;
class CGdEntity;
class CGdFigure;
class CGdJobChain;
class CGdListenerLoadSaveLoad;
class CGdPlayerBase;
class CGdScriptRuntime;
class CGdTarget;
class CGtAttack;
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

// The parts of a figure's life that other layers own: the core fills some
// (GdCorePlugins), the job system, the aspects and the visual world theirs
// when the game installs them. A slot left empty (a test of one layer) is
// done without (see each use).
// A new idle chain for the figure, not yet started.
using GdIdleChainCreator = std::unique_ptr<CGdJobChain> (*)(CGdFigure& figure);
// Hands a figure whose health is gone to the job system: its death handling
// (kind 1, died of damage), then a die chain given with force. Without it the
// figure is only marked dead.
using GdFigureKillHook = void (*)(CGdFigure& figure);
// The combat aspect of a new figure, entered into it.
using GdCombatAspectCreator = CGdAspect* (*)(CGdEntity* owner);
// The ranged (6), cast-spell (7) and rod (17) chains that the combat aspect
// hands to a figure for its decision; null, and nothing starts, while none
// is plugged in.
using GdCombatChainCreator = std::unique_ptr<CGdJobChain> (*)(uint32_t type, CGdFigure& figure,
                                                              const CGdTarget& target, const CGtAttack& attack,
                                                              uint32_t spell, bool changeJobChain);
// Starts the shadowing of a new figure with the shadow-creature ability.
using GdShadowingStarter = void (*)(CGdFigure& figure);
// A death-summoning ability summons at its dying owner.
using GdDeathSummoner = void (*)(CGdAbilityBase& ability, CGdFigure& figure);
// The pet aspect of a figure made for a summoning spell's caster, entered
// into the pet; without it pets go without.
using GdPetAspectCreator = CGdAspect* (*)(CGdFigure& pet, uint32_t spellId, uint32_t ownerId);
// A salvo ability adds the ids of the targets around the victim of a spell
// (its id) or of a shot (spell id 0); none for a spell cast on the ground.
using GdSalvoTargetCollector = void (*)(CGdAbilityBase& ability, CGdEntity* victim, uint32_t spellId,
                                        std::vector<uint32_t>& targets);
// Shows an effect file on a figure's visual twin (the display's business;
// the simulation only asks; the visual world fills it).
using GdFigureEffectAttacher = void (*)(CGdFigure& figure, const char* effectFile);

// What scripts ask of a computer clan (the entity of category 11 a script
// tag names); the enemy is the entity another tag names (AddEnemy and
// RemoveEnemy only).
enum class EGdClanScriptCommand : uint32_t {
  kDeactivate,
  kSetParameter,   // a = index, b = value
  kClearEnemies,
  kAddEnemy,
  kRemoveEnemy,
  kFullTechtree,
  kAddToTechtree,  // a = id, b = upgrade flag
  kActivate,
};
using GdClanScriptCommand = void (*)(CGdEntity& clan, EGdClanScriptCommand command, uint32_t a, uint32_t b,
                                     const CGdEntity* enemy);
struct SGdPlugins {
  CGdEntityFactory::Table entities{};
  CGdAspectFactory::Table aspects{};
  CGdSpellFactory::Table spells{};
  CGdAbilityFactory::Table abilities{};
  CGdJobFactory::ChainTable chains{};
  CGdJobFactory::JobTable jobs{};
  CGdJobFactory::FollowerTable pathFollowers{};
  GdFigureCreator createFigure = nullptr;
  GdIdleChainCreator createIdleChain = nullptr;
  GdFigureKillHook killFigure = nullptr;
  GdCombatAspectCreator createCombatAspect = nullptr;
  GdShadowingStarter startShadowing = nullptr;
  GdCombatChainCreator createCombatChain = nullptr;
  GdDeathSummoner deathSummon = nullptr;
  GdPetAspectCreator createPetAspect = nullptr;
  GdSalvoTargetCollector collectSalvoTargets = nullptr;
  GdFigureEffectAttacher attachFigureEffect = nullptr;
  GdScriptRuntimeCreator createScriptRuntime = nullptr;
  GdScriptRuntimeLoader loadScriptRuntime = nullptr;
  GdComputerPlayersCreator createComputerPlayers = nullptr;
  GdPathGridFactory createPathGrid = nullptr;
  GdLifeStealerEffectCreator createLifeStealerEffect = nullptr;
  GdRPGRecordCreator createRPGRecord = nullptr;
  GdRPGRecordLoader loadRPGRecord = nullptr;
  // Without them no computer clan is made and no start location is found.
  GdComputerClanCreator createComputerClan = nullptr;
  // Without it the clan commands of scripts do nothing.
  GdClanScriptCommand clanScriptCommand = nullptr;
  GdStartLocationFinder findStartLocation = nullptr;
};

// The core's own classes: the world, human players, player kits and figures,
// the aspects and abilities of the core, the idle, goto, die and critical-hit
// chains with their jobs, and a figure's death.
// Every set starts from these.
SGdPlugins GdCorePlugins();

// The installed set, which the factories and the game root read. Until
// something is installed it is the core's own.
const SGdPlugins& GdGetPlugins();
// Replaces the installed set. Never while a game runs: games look classes up
// as they load and step.
void GdInstallPlugins(const SGdPlugins& plugins);
