#pragma once
// The game logic session's test kit: a clock per peer, stand-in players and
// script runtime for the session's plug-ins, a recorder of the game-data
// command functions, a map writer (the test game's generated world with team
// setups and a description), and a session harness that starts a map,
// gives commands at chosen steps, records the checksum after every step and
// can record and play back replays.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gd/command/GdCommands.h"
#include "log/LogClock.h"
#include "log/LogGameSetup.h"
#include "gd/core/GdScriptRuntime.h"
#include "log/LogTeamSetup.h"
#include "rpg/RPGData.h"
#include "content/GdTestGameData.h"
#include "content/GdTestPlugins.h"

class CGdMain;
class CLogCmdSender;
class CLogGameStart;
struct SGdPlugins;

// A clock that moves only when told.
class CTestClock : public ILogClock {
 public:
  float GetTime() override { return time; }
  // Each update moves the clock by `updateStep` (the time-limited tick).
  void Update() override { time += updateStep; }
  float time = 0.0f;
  float updateStep = 0.0f;
};

// A script runtime that keeps the variables it is given and lists the other
// calls; its checksum covers the variables.
class CTestLogScripts : public CGdScriptRuntime {
 public:
  // The variables go into savegames (chunk 4000), so a loaded game sums alike.
  static constexpr uint16_t kChunk = 4000;
  CTestLogScripts() = default;
  CTestLogScripts(CCnkFileInput& container, uint32_t mode);
  void Save(CCnkFileOutput& container, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void SetVariable(const std::string& name, const std::string& value, const std::string& tag) override;
  void RestartScripts() override { calls.push_back("restart"); }
  void SetQuestState(const std::string& tag, const std::string& quest, uint8_t state) override;
  void ModifyValue(const std::string& tag, const std::string& name, int32_t value, uint8_t op) override;
  void SetMachineState(const std::string& machine, const std::string& state) override {
    calls.push_back("state " + machine + " " + state);
  }

  std::map<std::string, std::string> variables;  // "tag/name" -> value
  std::vector<std::string> calls;
};

// The runtime of the current game when it is the test one, else null.
CTestLogScripts* LogTestScripts();

// Installs while it lives: the test runtime as every game's script runtime,
// and computer clans (human players of category 11 until the computer
// players have their class).
class CTestLogPluginScope {
 public:
  explicit CTestLogPluginScope(CTestPluginScope& plugins);
};

// Hears every game-data command function called on this thread.
class CTestCommandsRecorder : public CGdCommandsObserver {
 public:
  CTestCommandsRecorder() : m_previous(CGdCommands::SetObserver(this)) {}
  ~CTestCommandsRecorder() override { CGdCommands::SetObserver(m_previous); }
  void OnCommand(const std::string& call) override { calls.push_back(call); }
  std::vector<std::string> calls;

 private:
  CGdCommandsObserver* m_previous;
};

// The slots of the test maps: the standard teams, team "left" with a human
// slot ("pl_Human", kit "kit1") and a computer slot ("pl_AI", kit "kit2").
CLogTeamSetup LogTestTeamSetup();

// Writes a map file: the test game's generated world and actors (with the
// given seed), a player-kit entity and portal point for "kit1", the team
// setups (chunk 9000, unless `teams` is null) and a description (chunk 9010,
// unless `description` is false). With `populate` the map holds the test's
// own entities instead of the fighting figures: `populate` adds them after
// the player kit. The stand-in actors, which spawn figures and order fights
// whatever the map holds, stay unless `standIns` is false (a quiet world,
// where nothing the test did not add moves or fights).
void LogTestWriteMap(const std::string& path, uint32_t seed, const CLogTeamSetupList* teams,
                     bool description = true, uint16_t side = 32,
                     const std::function<void(CGdMain&)>& populate = {}, bool standIns = true);

// A game setup for the test maps: one human player (global player 100) in
// slot 0 of team "left", and a computer player in slot 1 when asked.
SGameSetup LogTestGameSetup(uint32_t gameMode = 1, bool computer = false);

// A running session on a test map. Commands are given by step: those listed
// for step s are sent before the tick that runs step s, so they run in it.
class CTestLogSession {
 public:
  using Command = std::function<void(CLogCmdSender&)>;

  // The game data and content classes stay installed while it lives. The
  // script runtime is the test one, unless `scripts` installs another (the
  // game's own, for tests that link it).
  explicit CTestLogSession(void (*scripts)(SGdPlugins&) = nullptr);
  ~CTestLogSession();

  // A new game on `mapPath`; records to `moviePath` unless empty.
  void StartMap(const std::string& mapPath, const SGameSetup& setup, const std::string& moviePath = "");
  void StartReplay(const std::string& replayPath);
  void QuickLoad(const std::string& path, const SGameSetup& setup);
  void Save(const std::string& path);

  void At(uint32_t step, Command command) { m_commands[step].push_back(std::move(command)); }
  // Runs `steps` steps, one per tick, and returns the checksum after each.
  std::vector<uint32_t> Run(uint32_t steps);
  uint32_t Checksum();

  CLogGameStart& Game() { return *m_game; }
  // Hands the running game out, or takes one made elsewhere (a campaign load
  // or map switch) to run it with this session's commands.
  std::unique_ptr<CLogGameStart> ReleaseGame();
  void Adopt(std::unique_ptr<CLogGameStart> game);
  CTestClock& Clock() { return m_clock; }

 private:
  CTestGameData m_data;
  CTestPluginScope m_plugins;
  CTestLogPluginScope m_log;
  CTestClock m_clock;
  std::map<uint32_t, std::vector<Command>> m_commands;
  std::unique_ptr<CLogGameStart> m_game;
};
