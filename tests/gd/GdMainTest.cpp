/*
 * Runs whole games through creation, stepping, saving and loading, with a fake script runtime and
 * fake computer players plugged in by the fixture. The fakes append what happens to them to one
 * shared log, which the tests compare as a list, so the order of calls is checked as well as their
 * presence. Saved files go to a temporary folder and are read back either as raw chunk headers or
 * as a second game, whose state is compared with values planted before the save. The global
 * getters follow the current game, so several tests check which game they answer for and that they
 * return null once it is gone.
 */
#include "gd/GdMain.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/BaseConstants.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "gd/core/GdComputerPlayers.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdScriptRuntime.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerKit.h"
#include "gd/entity/GdWorldSaveLoad.h"
#include "gd/world/GdSpatialIndex.h"
#include "gd/world/GdWorld.h"
#include "platform/PlatformFloat.h"
#include "res/ResMain.h"
#include "support/ChunkWriter.h"
#include "content/GdTestPlugins.h"
#include "support/GdTestStoredEntity.h"
#include "content/GdTestTrigger.h"
#include "content/TempFolder.h"

namespace {

// Global because the factories handed to the plugins are plain functions and carry no state. A
// test that builds several games clears it before each phase it compares.
std::vector<std::string> g_log;

// Records the registry's states while it is created.
class CStateRecorder : public CGdIdAdministrationListener {
 public:
  void OnStateChanged(uint32_t state, uint32_t) override { g_log.push_back("state " + std::to_string(state)); }
};

// A script runtime that keeps a listener list (saved with the links) and a
// marker in chunk 4000, and logs what the game asks of it.
class CFakeScriptMain : public CGdScriptRuntime {
 public:
  // The recorder joins the current registry here, so states set before the script runtime exists
  // are not logged. A new game logs 3 and 7, a loaded one just 7.
  CFakeScriptMain() {
    if (CGdIdAdministration* ids = GetGdIdAdministration()) ids->AddListener(&m_recorder, "script");
  }
  // The recorder is a member and dies with this object, so it must leave the registry's list
  // first. The check covers a registry that is already gone.
  ~CFakeScriptMain() override {
    if (CGdIdAdministration* ids = GetGdIdAdministration()) ids->RemoveListener(&m_recorder);
  }
  void PostScriptLoad(const std::string& basePath) override { g_log.push_back("post " + basePath); }
  // In map mode nothing is written, which is why a saved map has no script chunk.
  void Save(CCnkFileOutput& container, uint32_t mode, CGdListenerLoadSaveSave* save) override {
    if (mode != kGdModeSavegame) return;
    StreamWrite<uint32_t>(*container.BeginChunk(kGdChunkScript, 0, 1), 0x5C17);
    container.EndChunk();
    // The list is announced as a source before the links that start from it. Each link then names
    // the list and one listener, so loading can join the two again.
    save->SaveSourceInfo(&watchers, "script");
    for (const auto& e : watchers.GetEntries()) save->SaveLinkInfo(&watchers, e.listener, "script");
  }

  CGdListenerList<CGdEntityListener> watchers;

 private:
  CStateRecorder m_recorder;
};

std::unique_ptr<CGdScriptRuntime> CreateFakeScript() { return std::make_unique<CFakeScriptMain>(); }

// Mirrors Save: the same chunk and then the same source, in the same order. For a map the runtime
// starts out empty and the container is left untouched.
std::unique_ptr<CGdScriptRuntime> LoadFakeScript(CCnkFileInput& container, uint32_t mode, CGdListenerLoadSaveLoad* load) {
  auto script = std::make_unique<CFakeScriptMain>();
  if (mode == kGdModeSavegame) {
    g_log.push_back("script chunk " + std::to_string(StreamRead<uint32_t>(*container.GetChunk(kGdChunkScript, 0, 1))));
    container.CloseChunk();
    // Hands over the address of a list inside the new runtime. Returning the unique_ptr moves just
    // the pointer, so that address stays valid after this function ends.
    load->ReadSourcePointer(&script->watchers, "script");
  }
  return script;
}

// Computer players that keep one value in chunk 3000.
class CFakeAiMain : public CGdComputerPlayers {
 public:
  // Without the chunk the value keeps its initial 0.
  void Load(CCnkFileInput& container, uint32_t, CGdListenerLoadSaveLoad*) override {
    if (!container.FindChunk(kGdChunkAi, 0, 1)) return;
    value = StreamRead<uint32_t>(*container.GetChunk(kGdChunkAi, 0, 1));
    container.CloseChunk();
  }
  // Ignores the mode, so this chunk appears in maps and savegames alike.
  void Save(CCnkFileOutput& container, uint32_t, CGdListenerLoadSaveSave*) override {
    StreamWrite<uint32_t>(*container.BeginChunk(kGdChunkAi, 0, 1), value);
    container.EndChunk();
  }
  uint32_t value = 0;
};

class GdMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    // The fakes are set after the game classes are registered, so they replace whatever that call
    // put in the same places.
    plugins.Edit([](SGdPlugins& p) {
      GdTestRegisterGameClasses(p);
      p.createScriptRuntime = &CreateFakeScript;
      p.loadScriptRuntime = &LoadFakeScript;
      p.createComputerPlayers = []() -> std::unique_ptr<CGdComputerPlayers> {
        return std::make_unique<CFakeAiMain>();
      };
    });
  }
  // Runs before the fixture's members are destroyed, so the temporary folder and the working
  // folder are still in place while the singletons shut down.
  void TearDown() override {
    CResMain::Destroy();
    CDbgLogger::Destroy();
    CFsFileSystem::Destroy();
  }
  // The input is closed on return, so the game has to read all it needs in its constructor. By
  // default map scripts are skipped. An exception from loading passes through to the test.
  std::unique_ptr<CGdMain> Load(const std::string& name, uint32_t mode, uint32_t skipScripts = 1, uint16_t seed = 0) {
    CCnkFileInput in(temp / name);
    return std::make_unique<CGdMain>(in, mode, skipScripts, nullptr, seed);
  }
  // A failed ASSERT leaves just this helper; the calling test goes on.
  void Save(CGdMain& game, const std::string& name, uint32_t mode) {
    CCnkFileOutput out(temp / name, 0, 1, false);
    game.Save(out, mode);
    ASSERT_TRUE(out.Close());
  }

  // The working folder needs the path of the temporary one, so it is declared after it and is
  // destroyed before it.
  CTestTempFolder temp{true};
  CTestWorkingFolder cwd{temp.Path()};
  CTestPluginScope plugins;
};

TEST_F(GdMainTest, ANewGameBuildsItsWorldAndKitsAndIsTheCurrentGameUntilItGoes) {
  auto game = std::make_unique<CGdMain>(16, 16, false);
  EXPECT_EQ(g_log, (std::vector<std::string>{"state 3", "state 7"}));
  CGdIdAdministration& ids = game->GetIdAdministration();
  EXPECT_EQ(ids.GetState(), kGdStateRunning);
  ASSERT_NE(game->GetWorld(), nullptr);
  EXPECT_EQ(game->GetWorld()->GetId(), 1u);
  EXPECT_EQ(game->GetWorld()->GetWorldSizeX(), 16u);
  // The world takes id 1 and the two kits 2 and 3, so the next entity registered in a new game
  // gets 4. The loading test below relies on this.
  EXPECT_EQ(static_cast<CGdPlayerKit*>(ids.GetEntity(2))->GetName(), "pk_kit1");
  EXPECT_EQ(static_cast<CGdPlayerKit*>(ids.GetEntity(3))->GetName(), "pk_kit2");
  EXPECT_EQ(game->GetTriggerManager().GetCurrentStep(), 0u);
  EXPECT_EQ(game->GetGameSettings().GetRandom().GetWord1(), 43821u);
  EXPECT_EQ(CGdMain::GetCurrent(), game.get());
  EXPECT_EQ(GetGdIdAdministration(), &ids);
  EXPECT_EQ(GetGdRandom(), &game->GetGameSettings().GetRandom());
  EXPECT_EQ(GetGdGameSettings(), &game->GetGameSettings());
  EXPECT_NE(GetGdSpatialIndex(), nullptr);
  EXPECT_EQ(game->IsDesynced(), 0u);
  game->SetDesynced();
  EXPECT_EQ(game->IsDesynced(), 1u);
  game.reset();
  EXPECT_EQ(CGdMain::GetCurrent(), nullptr);
  EXPECT_EQ(GetGdIdAdministration(), nullptr);
  EXPECT_EQ(GetGdSpatialIndex(), nullptr);
  EXPECT_EQ(GetGdGameSettings(), nullptr);
}

TEST_F(GdMainTest, TwoGamesInOneThreadEachFindTheirOwnObjectsWhenEntered) {
  CGdMain a(16, 16, false);
  CGdMain b(32, 32, false);
  // Construction makes a game current, so the later one answers first.
  EXPECT_EQ(GetGdIdAdministration(), &b.GetIdAdministration());
  const CGdSpatialIndex* indexB = GetGdSpatialIndex();
  // Stepping switches to the stepped game, with no separate MakeCurrent.
  a.Step(1);
  EXPECT_EQ(GetGdIdAdministration(), &a.GetIdAdministration());
  EXPECT_EQ(GetGdIdAdministration()->GetWorld()->GetWorldSizeX(), 16u);
  EXPECT_EQ(GetGdTriggerManager()->GetCurrentStep(), 1u);
  EXPECT_NE(GetGdSpatialIndex(), indexB);
  // MakeCurrent switches without stepping, so b is still at step 0.
  b.MakeCurrent();
  EXPECT_EQ(GetGdTriggerManager()->GetCurrentStep(), 0u);
  EXPECT_EQ(GetGdSpatialIndex(), indexB);
}

TEST_F(GdMainTest, AStepThatJumpsMovesOverdueTriggersToTheStepAfterIt) {
  const struct {
    uint32_t to;
    uint32_t due;  // where the trigger due at 43 is afterwards
  } cases[] = {{42, 43}, {41, 43}, {45, 46}, {40, 43}};
  // The game stands at 41 with a trigger due at 43. Going to 42, staying at 41 or going back to 40
  // leaves 43 ahead and unchanged. Going to 45 passes it, so it moves to 46.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    CGdMain game(16, 16, false);
    game.Step(41);
    std::vector<std::string> log;
    CTestTrigger trigger("t", log, game.GetTriggerManager());
    game.GetTriggerManager().ScheduleAt(&trigger, 43, 5);
    game.Step(c.to);
    EXPECT_EQ(game.GetTriggerManager().GetObjectTriggers(&trigger), (std::vector<SGdObjectTrigger>{{c.due, 5}}));
    // A trigger that was jumped over is rescheduled, not fired on the way.
    EXPECT_TRUE(log.empty());
  }
}

TEST_F(GdMainTest, EveryEntrySetsTheFloatingPointMode) {
  const uint32_t saved = plat::GetFloatControl();
  const uint32_t towardZero = saved | 0x6000u;
  // Both bits of 0x6000 are set before each entry, so finding them clear afterwards shows that
  // this entry reset them. The second call is needed because creating the game has already changed
  // the mode.
  plat::SetFloatControl(towardZero);
  CGdMain game(16, 16, false);
  const uint32_t afterCreate = plat::GetFloatControl();
  plat::SetFloatControl(towardZero);
  game.Step(1);
  const uint32_t afterStep = plat::GetFloatControl();
  // Restored before the expectations, so a failure report and later tests run in the mode the test
  // started with.
  plat::SetFloatControl(saved);
  EXPECT_EQ(afterCreate & 0x6000u, 0u);
  EXPECT_EQ(afterStep & 0x6000u, 0u);
}

TEST_F(GdMainTest, TheAiOffFileSwitchesTheComputerPlayersOffInSinglePlayerOnly) {
  CFsFileSystem::Instance()->GetUserFolder(std::string(kUserFolderName));
  {
    CGdMain game(16, 16, false);
    EXPECT_EQ(game.GetAiMain()->GetState(), CGdComputerPlayers::kStateOn);
  }
  temp.WriteFile("ai.off", "");
  {
    // The third argument marks a multiplayer game here: the file exists, yet the computer players
    // stay on.
    CGdMain game(16, 16, true);
    EXPECT_EQ(game.GetAiMain()->GetState(), CGdComputerPlayers::kStateOn);
  }
  {
    CGdMain game(16, 16, false);
    EXPECT_EQ(game.GetAiMain()->GetState(), CGdComputerPlayers::kStateOff);
  }
  const std::string log = temp.ReadFile("Documents/Mythbinder2/Diag/log.txt");
  // Comparing the whole log also shows that the multiplayer game wrote no such message, since the
  // text appears once.
  EXPECT_EQ(log, "[INFO][GD]: [0] \n\n\t!! AI.OFF !!\n\n");
}

std::vector<uint16_t> ChunkOrder(const std::string& path) {
  CCnkFileInput in(path);
  std::vector<uint16_t> order;
  for (uint32_t i = 0; i < in.GetChunkCount(); ++i) order.push_back(in.GetChunkHeader(i).id);
  return order;
}

TEST_F(GdMainTest, SaveWritesTheChunksInTheirFixedOrder) {
  CGdMain game(16, 16, false);
  // One game is saved in both modes, so the two lists differ through the mode alone.
  Save(game, "map.cnk", kGdModeMap);
  Save(game, "save.cnk", kGdModeSavegame);
  std::vector<uint16_t> entities;
  for (const auto& c : kGdEntityChunks) entities.push_back(c.id);
  std::vector<uint16_t> map{1019, kGdChunkTeams};
  map.insert(map.end(), entities.begin(), entities.end());
  map.push_back(kGdChunkAi);
  EXPECT_EQ(ChunkOrder(temp / "map.cnk"), map);
  std::vector<uint16_t> save{1023, 1019, 900, kGdChunkScript, kGdChunkTeams};
  save.insert(save.end(), entities.begin(), entities.end());
  // The optional order chunks come last: older readers never look for them.
  save.insert(save.end(), {kGdChunkNextId, kGdChunkAi, kGdChunkListenerIds, kGdChunkListenerLinks,
                           CGdTriggerManager::kChunkOrder, CGdSpatialIndex::kChunkOrder});
  EXPECT_EQ(ChunkOrder(temp / "save.cnk"), save);
}

TEST_F(GdMainTest, LoadingRestoresTheStepTheScriptAndAiPartsAndRunsMapScriptsOnlyForMaps) {
  {
    CGdMain game(16, 16, false);
    game.Step(1);
    game.Step(77);
    // Raw pointer handed to the registry; the test does not delete it.
    auto* group = new CTestStoredEntity(kGdCategoryScriptGroup, 0, 9);
    game.GetIdAdministration().RegisterEntity(group);
    static_cast<CFakeScriptMain&>(game.GetScriptMain()).watchers.Add(group, "script");
    static_cast<CFakeAiMain*>(game.GetAiMain())->value = 31;
    // The file is there for its folder, into which the map is saved next.
    temp.WriteFile("maps/readme.txt", "");
    Save(game, "maps/Test.map", kGdModeMap);
    Save(game, "save.cnk", kGdModeSavegame);
  }
  g_log.clear();
  auto save = Load("save.cnk", kGdModeSavegame, 0, 0);
  // 23575 is the marker 0x5C17. There is no post-load entry although scripts are not skipped,
  // because that call belongs to maps.
  EXPECT_EQ(g_log, (std::vector<std::string>{"script chunk 23575", "state 7"}));
  EXPECT_EQ(save->GetTriggerManager().GetCurrentStep(), 77u);
  EXPECT_EQ(static_cast<CFakeAiMain*>(save->GetAiMain())->value, 31u);
  const auto& watchers = static_cast<CFakeScriptMain&>(save->GetScriptMain()).watchers.GetEntries();
  ASSERT_EQ(watchers.size(), 1u);
  // The link must lead to the new game's own entity 4, not merely to some listener.
  EXPECT_EQ(dynamic_cast<CGdEntity*>(watchers[0].listener), save->GetIdAdministration().GetEntity(4));
  // A savegame continues with the sequence of the seed it is given.
  EXPECT_EQ(save->GetGameSettings().GetRandom().GetWord2(), 1000u);
  // The game goes before the log is cleared, so nothing it might log on its way out is counted
  // below.
  save.reset();

  g_log.clear();
  auto map = Load("maps/Test.map", kGdModeMap, 0, 500);
  // The script gets the path without its extension, while the world keeps the full name. The step
  // starts at 0 again, not at the 77 the game had when the map was saved.
  EXPECT_EQ(g_log, (std::vector<std::string>{"post " + temp / "maps/Test", "state 7"}));
  EXPECT_EQ(map->GetTriggerManager().GetCurrentStep(), 0u);
  EXPECT_EQ(map->GetWorld()->GetMapName(), temp / "maps/Test.map");
  EXPECT_EQ(map->GetGameSettings().GetRandom().GetWord1(), 500u);
  // Without this reset the next game would be built while the old one still lived, since
  // assignment destroys the old one last.
  map.reset();
  g_log.clear();
  map = Load("maps/Test.map", kGdModeMap, 1, 500);
  EXPECT_EQ(g_log, (std::vector<std::string>{"state 7"}));
}

TEST_F(GdMainTest, AFailedLoadEndsWithTheErrorAndLeavesNothingBehind) {
  {
    CGdMain game(16, 16, false);
    game.GetIdAdministration().RegisterEntity(new CTestStoredEntity(kGdCategoryScriptGroup, 0, 9));
    game.GetIdAdministration().RegisterEntity(new CTestStoredEntity(kGdCategoryImpostor, 0, 9));
    Save(game, "save.cnk", kGdModeSavegame);
  }
  // Impostors come last: everything else is built when their class is missing.
  plugins.RegisterEntity(kGdCategoryImpostor, {});
  try {
    // The exception leaves the constructor, so the destructor of CGdMain does not run for this
    // game. The null checks below therefore test that the partly built game still withdraws its
    // global pointers.
    Load("save.cnk", kGdModeSavegame);
    ADD_FAILURE() << "loaded";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("(Category: 6)"), std::string::npos) << e.what();
  }
  EXPECT_EQ(CGdMain::GetCurrent(), nullptr);
  EXPECT_EQ(GetGdIdAdministration(), nullptr);
  EXPECT_EQ(GetGdSpatialIndex(), nullptr);
  EXPECT_EQ(GetGdGameSettings(), nullptr);
}

}  // namespace
