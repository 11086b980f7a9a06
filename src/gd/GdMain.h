#pragma once
// The root of the simulation of one running game. The game session creates it
// for a new game or from a map file or savegame, advances it one step at a
// time, saves it and destroys it when the map is left.
//
// It owns the game's simulation objects: scheduler, entity registry (which
// owns the world and every entity), weather, game settings with the game's
// random generator, script runtime and computer players; the world adds the
// spatial index and the path grid. Simulation code finds them through the
// thread's service set (GdServices.h), the only current game there is. Every
// entry into a game (its constructors, Step, Save and its destructor) makes it
// the current game of its thread: it installs its objects there and takes
// back what the world added. So two games in one process stay apart: each
// finds its own objects while it runs, and the last one entered stays current
// for the commands the session executes between steps. A game's destructor
// leaves another game that was current as it was.
//
// Every entry also sets the floating-point mode of the simulation.

#include <cstdint>
#include <memory>
#include <string>

#include "gd/core/GdGameValues.h"
#include "gd/core/GdServices.h"

class CCnkFileInput;
class CCnkFileOutput;
class CGdComputerPlayers;
class CGdEntity;
class CGdIdAdministration;
class CGdScriptRuntime;
class CGdTriggerManager;
class CGdWeatherManager;
class CGdWorld;
class CGtGameSettings;
class CGtLoadProgressListener;

class CGdMain {
 public:
  // The script runtime and the computer players come from the plug-in record
  // (GdPlugins.h); without them a game runs no scripts and its computer
  // players do nothing.

  // The file that switches the computer players off, for testing maps alone.
  static constexpr const char* kAiOffFile = ".\\ai.off";

  // A new game on a world of width × height cells. The computer players can
  // be switched off by kAiOffFile in single player only: in a network game
  // the file would exist on one peer alone and split the game.
  CGdMain(uint16_t width, uint16_t height, bool networked);
  // A map file (mode 1) or savegame (mode 2). The map's scripts are started
  // for maps unless `skipScripts` is set; the game's generator is reseeded
  // with `seed` in both modes. Errors of the loaders pass through; what was
  // built is destroyed first. `networkedScripts` is given to the script
  // runtime before any script runs: in a game of several humans (and its
  // replay) a failing or chatty load-time script asks nobody.
  CGdMain(CCnkFileInput& container, uint32_t mode, uint32_t skipScripts, CGtLoadProgressListener* progress,
          uint16_t seed, bool networkedScripts = false);
  virtual ~CGdMain();
  CGdMain(const CGdMain&) = delete;
  CGdMain& operator=(const CGdMain&) = delete;

  // Runs the step; a step that does not advance by 0 or 1 first moves every
  // overdue trigger to the step after it. Always true.
  bool Step(uint32_t step);
  // Mode 1 writes a map file, mode 2 a savegame (with the listener links).
  void Save(CCnkFileOutput& container, uint32_t mode);

  // Co-operative games (game mode 2) with n >= 2 human players: hostile
  // tagged figures get (2n - 2) times their health, other hostile non-workers
  // n - 1 copies, hostile buildings n times (2n - 2 for the strongholds).
  // Called once by the game set-up.
  void ScaleHostilesForPlayers();
  // Rolls the loot of every figure, then every object; figures whose roll
  // comes out empty lose their loot. Called after a map was set up.
  void RollInitialLoot(uint8_t value);

  uint32_t IsDesynced() const { return m_desynced; }
  void SetDesynced() { m_desynced = 1; }

  // The computer players, created on first use.
  CGdComputerPlayers* GetAiMain();
  // Registered with the registry, which owns them.
  CGdWorld* CreateWorld(uint16_t width, uint16_t height);
  CGdEntity* CreatePlayerKit(const std::string& name);

  // Makes this the current game of the thread (every entry does).
  void MakeCurrent();
  // The game that entered last on this thread, or null.
  static CGdMain* GetCurrent() { return GdGetServices().game; }

  CGdTriggerManager& GetTriggerManager() { return *m_triggers; }
  CGdIdAdministration& GetIdAdministration() { return *m_ids; }
  CGdWeatherManager& GetWeatherManager() { return *m_weather; }
  CGtGameSettings& GetGameSettings() { return *m_settings; }
  CGdScriptRuntime& GetScriptMain() { return *m_script; }
  SGdGameValues& GetGameValues() { return m_values; }
  CGdWorld* GetWorld() const;

 private:
  class CEntry;

  void CreateTriggerManager(std::unique_ptr<CGdTriggerManager> triggers);
  void CreateIdAdministration();
  void CreateWeatherManager(std::unique_ptr<CGdWeatherManager> weather);
  void CreateRandom(std::unique_ptr<CGtGameSettings> settings);
  void Teardown();

  uint32_t m_desynced = 0;
  SGdServices m_services;
  SGdGameValues m_values;
  std::unique_ptr<CGdTriggerManager> m_triggers;
  std::unique_ptr<CGdIdAdministration> m_ids;
  std::unique_ptr<CGdWeatherManager> m_weather;
  std::unique_ptr<CGtGameSettings> m_settings;
  std::unique_ptr<CGdScriptRuntime> m_script;
  std::unique_ptr<CGdComputerPlayers> m_ai;
};
