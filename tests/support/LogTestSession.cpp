/*
 * Supplies what a game logic session needs in a test: a script runtime that records, the plug-in
 * hooks that install it, a generated map on disk and a setup that fits it. CTestLogSession holds
 * one game at a time, started here or adopted. For each step, Run() sends the commands listed for
 * it, sets the manual clock to the moment the step is due, ticks and takes the checksum.
 */
#include "support/LogTestSession.h"

#include <stdexcept>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "gd/GdMain.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayer.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "log/LogTrigger.h"
#include "log/LogTypeBase.h"
#include "rpg/RPGPlugins.h"
#include "content/GdTestEntities.h"
#include "support/GdTestGame.h"

CTestLogScripts::CTestLogScripts(CCnkFileInput& container, uint32_t mode) {
  // In another mode, or from a container without the chunk, the runtime starts with no variables
  // instead of failing.
  if (mode != kGdModeSavegame || !container.FindChunk(kChunk, 0, 1)) return;
  CBaseMemoryStreamInput* in = container.GetChunk(kChunk, 0, 1);
  try {
    // Mirrors Save(): a count, then that many pairs of name and value.
    for (uint32_t n = StreamRead<uint32_t>(*in); n > 0; --n) {
      std::string name;
      std::string value;
      StreamReadString(*in, name);
      StreamReadString(*in, value);
      variables[name] = value;
    }
  } catch (...) {
    // The chunk is closed on the failing path too, before the error leaves the constructor.
    container.CloseChunk();
    throw;
  }
  container.CloseChunk();
}

void CTestLogScripts::Save(CCnkFileOutput& container, uint32_t mode, CGdListenerLoadSaveSave* /*save*/) {
  if (mode != kGdModeSavegame) return;
  CBaseMemoryStreamOutput* out = container.BeginChunk(kChunk, 0, 1);
  if (!out) return;
  StreamWrite<uint32_t>(*out, static_cast<uint32_t>(variables.size()));
  for (const auto& [name, value] : variables) {
    StreamWriteString(*out, name);
    StreamWriteString(*out, value);
  }
  container.EndChunk();
}

void CTestLogScripts::WriteCrc(CBaseStreamOutput& out) {
  // The map iterates in key order, so equal variables give equal bytes whatever order they were
  // set in. `calls` goes neither into the sum nor into savegames.
  for (const auto& [name, value] : variables) {
    StreamWriteString(out, name);
    StreamWriteString(out, value);
  }
}
void CTestLogScripts::SetVariable(const std::string& name, const std::string& value, const std::string& tag) {
  variables[tag + "/" + name] = value;
}
void CTestLogScripts::SetQuestState(const std::string& tag, const std::string& quest, uint8_t state) {
  calls.push_back("quest " + tag + " " + quest + " " + std::to_string(state));
}
void CTestLogScripts::ModifyValue(const std::string& tag, const std::string& name, int32_t value, uint8_t op) {
  calls.push_back("modify " + tag + " " + name + " " + std::to_string(value) + " " + std::to_string(op));
  // The value is stored as given and `op` is only logged: tag "a", name "x", value 5, op 1 logs
  // "modify a x 5 1" and sets "a/x" to "5".
  variables[tag + "/" + name] = std::to_string(value);
}

CTestLogScripts* LogTestScripts() {
  CGdMain* game = CGdMain::GetCurrent();
  return game ? dynamic_cast<CTestLogScripts*>(&game->GetScriptMain()) : nullptr;
}

CTestLogPluginScope::CTestLogPluginScope(CTestPluginScope& plugins) {
  plugins.Edit([](SGdPlugins& p) {
    RPGRegisterPlugins(p);
    p.createScriptRuntime = []() -> std::unique_ptr<CGdScriptRuntime> { return std::make_unique<CTestLogScripts>(); };
    p.loadScriptRuntime = [](CCnkFileInput& container, uint32_t mode,
                             CGdListenerLoadSaveLoad*) -> std::unique_ptr<CGdScriptRuntime> {
      return std::make_unique<CTestLogScripts>(container, mode);
    };
    p.createComputerClan = [](const char*, const IGdRPGRecord& rpg, uint32_t fraction, uint8_t team,
                              uint8_t color) -> CGdPlayerBase* {
      return GdTestSpawn<CGdPlayer>(uint32_t{kGdCategoryAiClan}, 0u, uint32_t{CGdPlayerBase::kTypeComputer},
                                    fraction, team, color, rpg);
    };
  });
}

CLogTeamSetup LogTestTeamSetup() {
  CLogTeamSetup setup("setup");
  const uint8_t left = setup.AddTeam("left", 1);
  setup.TeamGet(left).Slots.push_back(SLogTeamSlot{"pl_Human", 0, 1, 1, "kit1"});
  setup.TeamGet(left).Slots.push_back(SLogTeamSlot{"pl_AI", 0, 2, 2, "kit2"});
  return setup;
}

void LogTestWriteMap(const std::string& path, uint32_t seed, const CLogTeamSetupList* teams, bool description,
                     uint16_t side, const std::function<void(CGdMain&)>& populate, bool standIns) {
  CTestGame game(CTestGame::SOptions{
      .width = side, .height = side, .seed = seed, .actors = populate ? 0u : 12u, .standIns = standIns});
  game.Main().MakeCurrent();
  game.Main().CreatePlayerKit("kit1");
  if (populate) populate(game.Main());
  CCnkFileOutput out(path, 0, 1, false);
  game.Main().Save(out, 1);
  if (teams) teams->Save(out);
  if (description) {
    CLogMapDescription d;
    d.SetTitle("map_title");
    d.Save(out);
  }
  // Close() reports a failed write only through its result; throwing stops the test before it
  // starts a game on an incomplete map.
  if (!out.Close()) throw std::runtime_error("LogTestWriteMap: could not write " + path);
}

SGameSetup LogTestGameSetup(uint32_t gameMode, bool computer) {
  SGameSetup setup;
  setup.GameMode = gameMode;
  setup.TeamManager = LogTestTeamSetup().GetTeamManager();
  CRPGData rpg;
  setup.Players.emplace_back("Human", 100, 1, 4, 0, 1, 1, rpg);
  // The computer player shares global player 100 with the human; name and slot tell them apart.
  if (computer) setup.Players.emplace_back("AI1", 100, 2, 4, 1, 1, 2, rpg);
  return setup;
}

CTestLogSession::CTestLogSession(void (*scripts)(SGdPlugins&)) : m_log(m_plugins) {
  // m_log has already put the test runtime in place in the initializer list. Later edits overwrite
  // the hooks they set, which is why `scripts` comes last.
  m_plugins.Edit(&GdTestRegisterGameContent);
  // Players carry the real role-playing data, which the session reads (the
  // party, campaign start-ups), not the game content's stand-in.
  m_plugins.Edit(&RPGRegisterPlugins);
  if (scripts) m_plugins.Edit(scripts);
}

// Ends the game while the clock and the plug-ins it uses are still there.
CTestLogSession::~CTestLogSession() { m_game.reset(); }

void CTestLogSession::StartMap(const std::string& mapPath, const SGameSetup& setup, const std::string& moviePath) {
  // Destroys the old game before the new one is built; the assignment alone would have both alive
  // for a while. If the start throws, the session is left without a game.
  m_game.reset();
  m_game = CLogGameStart::StartMap(mapPath, setup, moviePath, &m_clock);
}

void CTestLogSession::StartReplay(const std::string& replayPath) {
  m_game.reset();
  m_game = CLogGameStart::StartReplay(replayPath, "", &m_clock);
}

void CTestLogSession::QuickLoad(const std::string& path, const SGameSetup& setup) {
  m_game.reset();
  m_game = CLogGameStart::QuickLoad(path, setup, &m_clock);
}

// Needs a running game, as do Run(), Checksum() and Game().
void CTestLogSession::Save(const std::string& path) { m_game->Save(path, 2); }

std::unique_ptr<CLogGameStart> CTestLogSession::ReleaseGame() { return std::move(m_game); }

void CTestLogSession::Adopt(std::unique_ptr<CLogGameStart> game) {
  // The adopted game keeps the clock it was made with, so Run() can drive it only if that was this
  // session's Clock().
  m_game.reset();
  m_game = std::move(game);
}

std::vector<uint32_t> CTestLogSession::Run(uint32_t steps) {
  std::vector<uint32_t> sums;
  CLogTypeBase& session = m_game->GetSession();
  for (uint32_t i = 0; i < steps; ++i) {
    // From step 20, Run(3) serves the commands listed for 21, 22 and 23. Commands for steps
    // already passed are not sent. The list is kept after use, so another game started in this
    // session gets the same commands at the same steps.
    const uint32_t next = m_game->GetTrigger().GetStep() + 1;
    session.GetGdMain()->MakeCurrent();
    if (auto it = m_commands.find(next); it != m_commands.end()) {
      for (const Command& c : it->second) c(*session.GetCmdSender());
    }
    // Exactly one step is due on the trigger's clock.
    float start = 0.0f, rate = 10.0f;
    // Asked for on each pass, so that a change of timing between steps moves the due time with it.
    m_game->GetTrigger().GetTiming(start, rate);
    m_clock.time = LogStepDueTime(start, rate, next);
    m_game->Tick();
    sums.push_back(Checksum());
  }
  return sums;
}

uint32_t CTestLogSession::Checksum() { return CTestGame::Checksum(*m_game->GetSession().GetGdMain()); }
