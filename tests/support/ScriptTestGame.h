#pragma once
// A new game whose script runtime is the game's own, plugged in through the
// plug-in record, in a temporary folder that is the game folder, the working
// folder and the documents folder at once. It makes tagged figures and
// players with campaign variables, writes map scripts and steps the game.
// Header only: the shared test kit does not link the script runtime.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "base/FsFileSystem.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdRPGRecord.h"
#include "rpg/RPGScriptData.h"
#include "script/LuaHost.h"
#include "script/ScriptMain.h"
#include "script/ScriptWorld.h"
#include "rpg/RPGData.h"
#include "support/GdTestEntities.h"
#include "support/GdTestPlugins.h"
#include "support/ScriptMapWriter.h"
#include "support/TempFolder.h"

#ifdef MB2_DATA_DIR
// The base library the game ships, read from the repository.
inline constexpr const char* kTestBaseLibrary = MB2_DATA_DIR "/base/script/GDS/GdsBase.lua";
#endif

// Records the broadcasts that tests look at, one line each.
class CRecordingScriptListener : public CScriptMainListener {
 public:
  void OnVisualTimerStarted(uint32_t seconds) override { Add("started " + std::to_string(seconds)); }
  void OnVisualTimerTick(uint32_t seconds) override { Add("tick " + std::to_string(seconds)); }
  void OnVisualTimerStopped(uint32_t seconds) override { Add("stopped " + std::to_string(seconds)); }
  void OnQuestSolved() override { Add("quest solved"); }
  void OnFadeIn() override { Add("fade in"); }
  void OnFigureFreeze(const std::string& tag) override { Add("freeze " + tag); }
  void OnFigureHideWeapons(const std::string& tag, uint32_t flag) override {
    Add("hide weapons " + tag + " " + std::to_string(flag));
  }
  void OnFigureRenderOnly(const std::vector<std::string>& tags, uint32_t keepNPCs) override {
    std::string line = "render only";
    for (const std::string& tag : tags) line += " " + tag;
    Add(line + " " + std::to_string(keepNPCs));
  }
  void OnFigureRenderOnlyUnhide() override { Add("unhide"); }
  void OnFigureCopyEquipment(const std::string& source, const std::string& target) override {
    Add("copy equipment " + source + " " + target);
  }
  void OnSwitchMap(const std::string& a, const std::string& b, const std::string& c) override {
    Add("switch map " + a + " " + b + " " + c);
  }
  void OnEndGame() override { Add("end game"); }

  void Add(const std::string& line) { calls.push_back(line); }
  std::vector<std::string> calls;
};

class CScriptTestGame {
 public:
  static SGdPlugins Plugins(GdPathGridFactory pathGrid = nullptr) {
    SGdPlugins plugins = GdGetPlugins();
    ScriptRegisterPlugins(plugins);
    if (pathGrid) plugins.createPathGrid = pathGrid;
    return plugins;
  }

  // A path grid factory replaces the game's own (sectors set by a test).
  explicit CScriptTestGame(GdPathGridFactory pathGrid = nullptr)
      : m_folder(true), m_cwd(m_folder.Path()), m_plugins(Plugins(pathGrid)) {
    // As the application does at start-up: the user folder with "Diag".
    CFsFileSystem::Instance()->GetUserFolder("Mythbinder2");
    m_main = std::make_unique<CGdMain>(32, 32, false);
  }

  CGdMain& Main() {
    m_main->MakeCurrent();
    return *m_main;
  }
  CScriptMain& Script() { return static_cast<CScriptMain&>(Main().GetScriptMain()); }
  CLuaHost& Lua() { return Script().GetLua(); }
  CGdIdAdministration& Registry() { return Main().GetIdAdministration(); }
  uint32_t GetStep() { return Main().GetTriggerManager().GetCurrentStep(); }
  void Step() { m_main->Step(GetStep() + 1); }
  void StepTo(uint32_t step) {
    while (GetStep() < step) Step();
  }
  // Runs a chunk in the game's Lua state.
  void Run(const std::string& text) { Lua().RunString(text); }

  // A figure (with the tag, unless empty) standing at (x, z).
  CTestFigure* Figure(const std::string& tag, float x = 1.0f, float z = 1.0f) {
    Main();
    auto* figure = GdTestSpawn<CTestFigure>(CGeoVector3(x, 0.0f, z));
    if (!tag.empty()) new CGdAspectNPCTag(figure, tag);
    return figure;
  }
  // A player entity under the tag; its own role-playing record, where its
  // campaign variables live.
  CRPGData& Player(const std::string& tag) {
    Main();
    const CRPGData empty;
    auto* player = GdTestSpawn<CTestPlayer>(1u, &empty);
    new CGdAspectNPCTag(player, tag);
    return *static_cast<CRPGData*>(player->GetRPGData());
  }

  void Save(const std::string& path) {
    CCnkFileOutput out(path, 0, 1, false);
    Main().Save(out, kGdModeSavegame);
    if (!out.Close()) throw std::runtime_error("CScriptTestGame::Save: could not write " + path);
  }
  // Replaces the game by the savegame, loaded as the session loads one.
  void Load(const std::string& path, uint16_t seed = 0) {
    m_main.reset();
    CCnkFileInput in(path);
    m_main = std::make_unique<CGdMain>(in, kGdModeSavegame, 1, nullptr, seed);
  }

  CScriptMapWriter MapWriter(const std::string& mapPath) const { return CScriptMapWriter(m_folder.Path(), mapPath); }
  const CTestTempFolder& Folder() const { return m_folder; }

 private:
  CTestTempFolder m_folder;
  CTestWorkingFolder m_cwd;
  CTestPluginScope m_plugins;
  std::unique_ptr<CGdMain> m_main;
};
