// A whole scripted game (the test game with the script runtime plugged in)
// runs alike every time, beside another game, and on from a savegame.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/BaseChecksum32.h"
#include "base/FsFileSystem.h"
#include "gd/core/GdScriptRuntime.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdEntity.h"
#include "script/ScriptMain.h"
#include "support/GdTestGame.h"
#include "content/GdTestPlugins.h"
#include "support/ScriptMapWriter.h"
#include "support/ScriptTestRuns.h"
#include "support/ScriptTestGame.h"
#include "content/TempFolder.h"

namespace {

constexpr const char* kMap = "maps\\det\\det.map";

// Machines that roll dice, wait for time stamps, count with intervals and
// logic, and watch the time of day; one value drawn while loading.
constexpr const char* kMapScript = R"(
local wait = 20 + math.random(10)
local m = CreateScriptStateMachine()
local idle = m:AddState("idle")
local busy = m:AddState("busy")
local roll = idle:AddTransition("roll", idle)
roll:AddCondition(CScriptConditionUpdateInterval(7))
roll:AddAction(CScriptActionValueRandom("", "dice", 1, 6))
roll:AddAction(CScriptActionValueModify("", "ticks", 1, CScriptActionValueModify.Add))
local go = idle:AddTransition("go", busy)
go:AddCondition(CScriptConditionValue("", "dice", 6, CScriptConditionValue.Equal))
go:AddAction(CScriptActionTimeStampSet("busy"))
local back = busy:AddTransition("back", idle)
back:AddCondition(CScriptConditionTimeElapsed("busy", wait))
back:AddAction(CScriptActionValueModify("", "sixes", 1, CScriptActionValueModify.Add))
back:AddAction(CScriptActionValueModify("", "dice", 0, CScriptActionValueModify.Assign))
for i = 1, 5 do
  local s = ScriptMain:CreateStateMachine("counter" .. i, 0):AddState("s")
  local c = s:AddTransition("count", s)
  c:AddCondition(CScriptConditionOR(CScriptConditionUpdateInterval(i + 2),
                                    CScriptConditionNOT(CScriptConditionValue("", "ticks", i * 10,
                                                                              CScriptConditionValue.Less))))
  c:AddAction(CScriptActionCounterModify("", "c" .. i, "", "dice", CScriptActionCounterModify.Add))
end
local day = ScriptMain:CreateStateMachine("day", 0)
local night = day:AddState("night")
local noon = day:AddState("noon")
night:AddTransition("rise", noon):AddCondition(CScriptConditionIsDaytimeBetween(10.02, 10.05))
noon:AddTransition("set", night):AddCondition(CScriptConditionNOT(CScriptConditionIsDaytimeBetween(10.02, 10.05)))
noon:AddTransition("stay", noon):AddAction(CScriptActionValueRandom("", "noon", 0, 1000))
)";

// Members are built in the order they are declared: the folder exists before `cwd` is given its
// path, and the script plug-ins are in place before the constructor body writes the map or a test
// creates a game. Destruction runs backwards, so `cwd` ends before the folder does.
class ScriptDeterminismTest : public ::testing::Test {
 protected:
  ScriptDeterminismTest() : cwd(folder.Path()), scripts(Plugins()) {
    CFsFileSystem::Instance()->GetUserFolder("Mythbinder2");
    CScriptMapWriter map(folder.Path(), kMap);
    map.CopyBaseLibrary(kTestBaseLibrary);
    map.WriteMapScript(kMapScript);
  }

  // Starts from a copy of the plug-in table in force and lets the script runtime register itself
  // there; `scripts` then holds the result for as long as the fixture lives.
  static SGdPlugins Plugins() {
    SGdPlugins plugins = GdGetPlugins();
    ScriptRegisterPlugins(plugins);
    return plugins;
  }
  static CTestGame::SOptions Seed(uint32_t seed) { return ScriptTestSeed(seed); }
  // Starts the map's scripts, as the world does after a map, and makes the
  // variables they declared, as the game's interface does then.
  static void StartScripts(CTestGame& game) {
    game.Main().MakeCurrent();
    // This is kMap without its ".map" ending, so the two have to change together.
    game.Main().GetScriptMain().PostScriptLoad("maps\\det\\det");
    static_cast<CScriptMain&>(game.Main().GetScriptMain()).CreateDeclaredVariables();
  }
  static uint32_t Step(CTestGame& game) { return ScriptTestStep(game); }
  // Element i of the result belongs to step i + 1, which is the numbering the failure messages
  // use.
  static std::vector<uint32_t> Run(CTestGame& game, uint32_t steps) { return ScriptTestRun(game, steps); }
  // The game is local to the call, so it is gone before the next run or a side-by-side game
  // begins.
  static std::vector<uint32_t> Alone(uint32_t seed, uint32_t steps) {
    CTestGame game(Seed(seed));
    StartScripts(game);
    return Run(game, steps);
  }

  CTestTempFolder folder{true};
  CTestWorkingFolder cwd;
  CTestPluginScope scripts;
};

TEST_F(ScriptDeterminismTest, AScriptedGameRunsAlikeTwice) {
  const std::vector<uint32_t> first = Alone(3, 2000);
  const std::vector<uint32_t> second = Alone(3, 2000);
  // The loop below indexes both vectors by the length of `first`, so equal sizes are asserted
  // before it.
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "step " << i + 1;
  // Another seed has to give other values within 50 steps. Without this check, a step value that
  // never changed would pass the comparison above.
  EXPECT_NE(Alone(4, 50), std::vector<uint32_t>(first.begin(), first.begin() + 50));

  // The scripts did run: dice were rolled and sixes waited for.
  CTestGame game(Seed(3));
  StartScripts(game);
  Run(game, 2000);
  const CRPGScriptData& v = static_cast<CScriptMain&>(game.Main().GetScriptMain()).GetMapVariables();
  EXPECT_GT(v.FindVariable("ticks")->GetIntegerValue(), 200);
  // `sixes` grows only on the transition back from "busy", so a value above 5 means the round
  // idle, busy, idle was completed at least six times. That transition also sets `dice` to 0;
  // otherwise the old 6 would still satisfy "go" on the return to "idle".
  EXPECT_GT(v.FindVariable("sixes")->GetIntegerValue(), 5);
}

TEST_F(ScriptDeterminismTest, TwoScriptedGamesSideBySideRunAsTheyDoAlone) {
  // Both reference runs are over before `a` and `b` exist, so they show each seed without a second
  // game beside it.
  const std::vector<uint32_t> aloneA = Alone(5, 2000);
  const std::vector<uint32_t> aloneB = Alone(9, 2000);
  CTestGame a(Seed(5));
  StartScripts(a);
  CTestGame b(Seed(9));
  StartScripts(b);
  for (size_t i = 0; i < aloneA.size(); ++i) {
    // The games take turns, one step each, so state shared between them, such as a common random
    // generator, would shift the values of at least one. Both runs have 2000 steps, which keeps
    // the index valid for `aloneB` too.
    ASSERT_EQ(Step(a), aloneA[i]) << "step " << i + 1;
    ASSERT_EQ(Step(b), aloneB[i]) << "step " << i + 1;
  }
}

TEST_F(ScriptDeterminismTest, ASavegameGoesOnLikeTheGameReseededAtItsStep) {
  CTestGame original(Seed(11));
  StartScripts(original);
  Run(original, 1000);
  const std::string save1000 = folder / "step1000.sav";
  original.Save(save1000, kGdModeSavegame);
  // A load reseeds the generator with the session's seed (0 for savegames).
  original.Main().GetGameSettings().GetRandom().Reseed(0);

  // StartScripts is not called for this game: its machines, their current states and the variables
  // have to come out of the savegame.
  CTestGame loaded(save1000, kGdModeSavegame, 0);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(Step(loaded), Step(original)) << "step " << 1001 + i;

  const std::string fromOriginal = folder / "original2000.sav";
  const std::string fromLoaded = folder / "loaded2000.sav";
  original.Save(fromOriginal, kGdModeSavegame);
  loaded.Save(fromLoaded, kGdModeSavegame);
  // Both games stand at step 2000 here. Comparing chunk 4000 of their savegames adds the written
  // data to the step values compared in the loop.
  EXPECT_EQ(GdTestReadChunks(fromLoaded).at(4000), GdTestReadChunks(fromOriginal).at(4000));
}

}  // namespace
