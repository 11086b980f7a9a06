// A map script whose machines run the script commands of every action family
// (spawns, orders, figure and entity state, rewards, loot and kits, world
// objects, teams and game flow, the strategy-unit kill and a clan) on the
// test game's figures and players: it runs alike twice and goes on from a
// savegame as the game it was saved from. Objects placed or changed in a
// running game are left out: the test game reads every object record of a
// savegame as its stand-in actor (the game's own reader brings them back:
// ScriptCommandsTest).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/BaseChecksum32.h"
#include "base/FsFileSystem.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/core/GdScriptRuntime.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"
#include "script/ScriptMain.h"
#include "support/GdTestGame.h"
#include "content/GdTestPlugins.h"
#include "support/ScriptMapWriter.h"
#include "support/ScriptTestRuns.h"
#include "support/ScriptTestGame.h"
#include "content/TempFolder.h"

namespace {

constexpr const char* kFamiliesMap = "maps\\families\\families.map";

// One machine, one self-transition a family, each on an interval of its own
// (prime, so that they meet in ever other orders) and counting its runs. The
// test game's human player is "pl_Human", its clan "cl_Clan", two of its
// figures "gd_A" and "gd_B"; the script makes the rest.
constexpr const char* kScriptHead = R"(
local s = ScriptMain:CreateStateMachine("families", 0):AddState("run")
local function every(n, name)
  local t = s:AddTransition(name, s)
  t:AddCondition(CScriptConditionUpdateInterval(n))
  t:AddAction(CScriptActionValueModify("", name, 1, CScriptActionValueModify.Add))
  return t
end

)";

// A family a piece.
constexpr const char* kFamilies[] = {
    R"(local t = every(41, "spawns")
t:AddAction(CScriptActionSpawnNPC("gd_Beast", 2, 40, 12, 12, ""))
t:AddAction(CScriptActionSpawnNPC("gd_Wolf", "pl_Human", -1, 43, "gd_A", ""))
t:AddAction(CScriptActionSpawnRTS("gd_Warrior", 30, 1, "pl_Human", 14, 10))
t:AddAction(CScriptActionSpawnRTSToPlayer(30, "pl_Human", 8, 8, 2))
t:AddAction(CScriptActionSpawnNPC("gd_A", 1.5, 2.5))
)",
    R"(local t = every(23, "orders")
local g = CScriptActionCommandGoto("gd_Beast", "gd_B", CScriptActionCommandGoto.Normal, 0, 0)
g:AddGotoPoint(10, 16)
g:AddGotoPoint(16, 10)
t:AddAction(g)
t:AddAction(CScriptActionFigureFollow("gd_Warrior", "gd_A"))
t:AddAction(CScriptActionAttack("gd_Wolf", "gd_B", 1))
t:AddAction(CScriptActionFigureTeleport("gd_A", 10, 12, 0))
t:AddAction(CScriptActionFigureLookAt("gd_B", 1.25))
t:AddAction(CScriptActionHoldPosition("gd_Warrior"))
t:AddAction(CScriptActionFigureStopJob("gd_Wolf"))
)",
    R"(local t = every(31, "state")
t:AddAction(CScriptActionFigureModifyMana("gd_A", -2.5))
t:AddAction(CScriptActionSetLevel("gd_Warrior", 3))
t:AddAction(CScriptActionFigureChangeUnit("gd_Beast", 43, 0))
t:AddAction(CScriptActionCombatSwitch("gd_B", 0))
t:AddAction(CScriptActionCombatSwitch("gd_B", 1))
t:AddAction(CScriptActionEntityAbilityAdd("gd_A", 72))
t:AddAction(CScriptActionEntityAbilityRemove("gd_A", 72))
t:AddAction(CScriptActionFigureHideWeapons("gd_B"))
t:AddAction(CScriptActionClearAllHate("gd_Wolf"))
t:AddAction(CScriptActionFigureSetUnswappable("gd_Warrior", 1))
)",
    R"(local t = every(17, "rewards")
t:AddAction(CScriptActionPlayerAddMoney("pl_Human", 40))
t:AddAction(CScriptActionPlayerSubMoney("pl_Human", 15))
t:AddAction(CScriptActionPlayerTransferGood("pl_Human", CScriptActionPlayerTransferGood.Silver, 30))
t:AddAction(CScriptActionPlayerGiveItem("pl_Human", CScriptActionPlayerGiveItem.Misc, 501, 2))
t:AddAction(CScriptActionPlayerTakeItem("pl_Human", 3, 501, 1))
t:AddAction(CScriptActionGiveAvatarSpell("pl_Human", 2))
t:AddAction(CScriptActionPlayerKillCountInc("pl_Human", 40, 1))
)",
    R"(local t = every(29, "loot")
t:AddAction(CScriptActionEntityLootAdd("gd_Beast", 100, 3, 0, 3, 0, 0))
t:AddAction(CScriptActionEntityLootRemove("gd_Beast", 2, 9, 0))
t:AddAction(CScriptActionPlayerKitCreate("pk_Families"))
t:AddAction(CScriptActionTransferPlayerkit("pl_Human", "pk_Families"))
t:AddAction(CScriptActionPlayerAddBuilding("pl_Human", 118))
t:AddAction(CScriptActionPlayerUnitUpgradeAdd("pl_Human", 101))
)",
    R"(local t = every(37, "world")
t:AddAction(CScriptActionWeatherSet("rain", 1))
t:AddAction(CScriptActionAtmoZoneChangeType("gd_A", "fog", "dust"))
t:AddAction(CScriptActionPortalDisable("gd_B"))
)",
    R"(local t = every(53, "teams")
t:AddAction(CScriptActionCombatTurnOffAll(0))
t:AddAction(CScriptActionHealthCompare("pl_Human"))
t:AddAction(CScriptActionFigureChangeTeam("gd_Wolf", "tm_Unknown"))
t:AddAction(CScriptActionPlayerChangeFraction("pl_Human", 4))
t:AddAction(CScriptActionTeamSetCommonSight("tm_Unknown", 1))
)",
    R"(local t = every(97, "kills")
t:AddAction(CScriptActionKillAllRTSUnits("pl_Human", 14, 10, 3))
t:AddAction(CScriptActionFigureKill("gd_Beast"))
t:AddAction(CScriptActionFigureVanish("gd_Warrior"))
)",
    R"(local t = every(113, "clan")
t:AddAction(CScriptActionActivateClan("cl_Clan"))
t:AddAction(CScriptActionAiAddEnemy("cl_Clan", "gd_A"))
)",
};


// Names the entities the script works on, as a map's tags do.
void TagEntities(CGdMain& main) {
  main.MakeCurrent();
  CGdIdAdministration& registry = main.GetIdAdministration();
  if (CGdEntity* human = CGdEntityIterator(registry, kGdCategoryPlayer).Next()) new CGdAspectNPCTag(human, "pl_Human");
  if (CGdEntity* clan = CGdEntityIterator(registry, kGdCategoryAiClan).Next()) new CGdAspectNPCTag(clan, "cl_Clan");
  CGdEntityIterator figures(registry, kGdCategoryFigure);
  for (const char* tag : {"gd_A", "gd_B"}) {
    if (CGdEntity* figure = figures.Next()) new CGdAspectNPCTag(figure, tag);
  }
}

class ScriptFamiliesDeterminismTest : public ::testing::Test {
 protected:
  ScriptFamiliesDeterminismTest() : cwd(folder.Path()), scripts(CScriptTestGame::Plugins()) {
    CFsFileSystem::Instance()->GetUserFolder("Mythbinder2");
  }
  // The map script with the families whose names `leftOut` does not hold.
  void WriteScript(const std::vector<std::string>& leftOut = {}) const {
    std::string script = kScriptHead;
    for (const char* family : kFamilies) {
      bool out = false;
      for (const std::string& name : leftOut) out |= std::string(family).find('"' + name + '"') != std::string::npos;
      if (!out) script += family;
    }
    CScriptMapWriter map(folder.Path(), kFamiliesMap);
    map.CopyBaseLibrary(kTestBaseLibrary);
    map.WriteMapScript(script);
  }

  static CTestGame::SOptions Seed(uint32_t seed) { return ScriptTestSeed(seed); }
  static void Start(CTestGame& game) {
    TagEntities(game.Main());
    game.Main().GetScriptMain().PostScriptLoad("maps\\families\\families");
    static_cast<CScriptMain&>(game.Main().GetScriptMain()).CreateDeclaredVariables();
  }
  static uint32_t Step(CTestGame& game) { return ScriptTestStep(game); }
  static std::vector<uint32_t> Run(CTestGame& game, uint32_t steps) { return ScriptTestRun(game, steps); }
  static int64_t Runs(CTestGame& game, const char* family) {
    const CRPGScriptData& v = static_cast<CScriptMain&>(game.Main().GetScriptMain()).GetMapVariables();
    const auto* variable = v.FindVariable(family);
    return variable ? variable->GetIntegerValue() : 0;
  }

  CTestTempFolder folder{true};
  CTestWorkingFolder cwd;
  CTestPluginScope scripts;
};

TEST_F(ScriptFamiliesDeterminismTest, EveryFamilyRunsAlikeTwice) {
  WriteScript();
  std::vector<uint32_t> sums[2];
  for (std::vector<uint32_t>& run : sums) {
    CTestGame game(Seed(3));
    Start(game);
    run = Run(game, 2000);
    // Every family ran as often as its interval says.
    for (const auto& [family, interval] : {std::pair{"spawns", 41}, {"orders", 23}, {"state", 31}, {"rewards", 17},
                                           {"loot", 29}, {"world", 37}, {"teams", 53}, {"kills", 97}, {"clan", 113}}) {
      EXPECT_GE(Runs(game, family), 2000 / interval - 1) << family;
    }
    EXPECT_NE(game.Main().GetIdAdministration().GetEntityByScriptTag("gd_Wolf"), nullptr);
  }
  for (size_t i = 0; i < sums[0].size(); ++i) ASSERT_EQ(sums[0][i], sums[1][i]) << "step " << i + 1;
}

// Runs 1,000 steps, saves, loads, and runs both games 1,000 more.
void ExpectAGameThatGoesOnFromASavegame(CTestGame& original, uint32_t (*step)(CTestGame&), const CTestTempFolder& folder) {
  for (int i = 0; i < 1000; ++i) step(original);
  const std::string save = folder / "step1000.sav";
  original.Save(save, kGdModeSavegame);
  // A load reseeds the generator with the session's seed (0 for savegames).
  original.Main().GetGameSettings().GetRandom().Reseed(0);

  CTestGame loaded(save, kGdModeSavegame, 0);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(step(loaded), step(original)) << "step " << 1001 + i;

  const std::string fromOriginal = folder / "original2000.sav";
  const std::string fromLoaded = folder / "loaded2000.sav";
  original.Save(fromOriginal, kGdModeSavegame);
  loaded.Save(fromLoaded, kGdModeSavegame);
  EXPECT_EQ(GdTestReadChunks(fromLoaded).at(4000), GdTestReadChunks(fromOriginal).at(4000));
}

TEST_F(ScriptFamiliesDeterminismTest, ASavegameGoesOnAsTheGameItWasSavedFrom) {
  WriteScript({"state", "kills"});
  CTestGame original(Seed(11));
  Start(original);
  ExpectAGameThatGoesOnFromASavegame(original, &Step, folder);
}

// Every spawn makes another "gd_Beast", and the state and kill families
// replace and kill the one the tag resolves to: the lowest id carrying it, in
// the running game and after the load alike.
TEST_F(ScriptFamiliesDeterminismTest, ASavegameOfEveryFamilyGoesOnAsTheGameItWasSavedFrom) {
  WriteScript();
  CTestGame original(Seed(11));
  Start(original);
  ExpectAGameThatGoesOnFromASavegame(original, &Step, folder);
}

}  // namespace
