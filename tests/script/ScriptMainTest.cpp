// The runtime's own services: variables, the countdown, cut-scene lines,
// listeners and the tutorial hook, and what it keeps of tagged figures.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/DbgLogger.h"
#include "gd/aspect/GdAspectLoot.h"
#include "gd/aspect/GdAspectPlayerKit.h"
#include "script/conditions/ScriptConditionValue.h"
#include "support/ScriptTestGame.h"
#include "support/ScriptTestLua.h"

namespace {

class ScriptMainTest : public ::testing::Test {
 protected:
  CScriptMain& Main() { return game.Script(); }
  // Looks the name up anew at each call and gives null when it is missing, so a check made after a
  // restart or load holds no pointer into the earlier store.
  const CRPGScriptVariable* Variable(const std::string& name) { return Main().GetMapVariables().FindVariable(name); }

  CScriptTestGame game;
};

TEST_F(ScriptMainTest, AddingNeverOverwritesAndSetVariableTakesTheText) {
  Main().AddIntVariable("x", 1);
  Main().AddIntVariable("x", 5);
  EXPECT_EQ(Variable("x")->GetIntegerValue(), 1);
  // Replaces the value of an existing variable: the text is kept as given and the integer field is
  // read from it.
  Main().SetVariable("x", "7", "");
  EXPECT_EQ(Variable("x")->GetIntegerField(), 7);
  EXPECT_EQ(Variable("x")->GetStringValue(), "7");
  Main().AddStringVariable("s", "text");
  EXPECT_EQ(Variable("s")->GetType(), CRPGScriptVariable::kText);
  EXPECT_EQ(Variable("s")->GetIntegerField(), 0);
  Main().AddVariable("g", 2, 4, "9");
  EXPECT_EQ(Variable("g")->GetIntegerValue(), 9);
  // A name not yet known is created as an integer, and the leading number of the text counts:
  // "-12x" gives -12.
  Main().SetVariable("new", "-12x", "");
  EXPECT_EQ(Variable("new")->GetType(), CRPGScriptVariable::kInteger);
  EXPECT_EQ(Variable("new")->GetIntegerField(), -12);

  // A tag without a player entity changes nothing.
  game.Figure("guard");
  // The first tag belongs to a figure that is no player, the second to nobody. Neither may fall
  // back to the map's variables, which is why y is looked up there.
  Main().SetVariable("y", "1", "guard");
  Main().SetVariable("y", "1", "nobody");
  EXPECT_EQ(Variable("y"), nullptr);
  CRPGData& human = game.Player("pl_Human");
  // The tag is matched without regard to case, and the value goes to the player's own store.
  Main().SetVariable("y", "3", "PL_HUMAN");
  EXPECT_EQ(human.GetScriptData().FindVariable("y")->GetIntegerValue(), 3);
  // The session reaches the same through the core's interface.
  static_cast<CGdScriptRuntime&>(Main()).SetVariable("z", "4", "");
  EXPECT_EQ(Variable("z")->GetIntegerValue(), 4);
}

TEST_F(ScriptMainTest, DeclaredVariablesAppearOnceTheMapIsLoaded) {
  CRPGData& human = game.Player("pl_Human");
  // Declares a for the map and b for the player. The declarations wait in the runtime until
  // CreateDeclaredVariables turns them into variables.
  CScriptConditionValue("", "a", "pl_Human", "b", 0).DeclareVariables(Main());
  Main().DeclareVariable("a", "pl_Human");  // the first declaration stays
  Main().DeclareVariable("c", "nobody");
  // Gives a its value before the declared ones are made; creating them must not set it back to 0.
  Main().AddIntVariable("a", 9);
  Main().CreateDeclaredVariables();
  EXPECT_EQ(Variable("a")->GetIntegerValue(), 9);
  EXPECT_EQ(human.GetScriptData().FindVariable("b")->GetIntegerValue(), 0);
  // A declaration for a tag that no player carries is dropped, and the list is emptied along with
  // the others, so it is not tried again later.
  EXPECT_EQ(Variable("c"), nullptr);
  EXPECT_TRUE(Main().GetDeclaredVariables().empty());
}

TEST_F(ScriptMainTest, VariableMasksListMatchingNamesInEveryStore) {
  CRPGData& human = game.Player("pl_Human");
  human.GetScriptData().AddVariable("q_gold", CRPGScriptVariable("q_gold", 1));
  Main().AddIntVariable("q_one", 1);
  Main().AddIntVariable("other", 1);
  // One mask fills a separate watch list in the map's store and in the player's, each from its own
  // names; "other" does not match.
  Main().AddVariableMask("q_");
  EXPECT_EQ(Main().GetMapVariables().GetWatchList(), std::vector<std::string>{"q_one"});
  EXPECT_EQ(human.GetScriptData().GetWatchList(), std::vector<std::string>{"q_gold"});
  Main().ClearVariableMask();
  EXPECT_TRUE(Main().GetMapVariables().GetWatchList().empty());
  EXPECT_TRUE(human.GetScriptData().GetWatchList().empty());
}

TEST_F(ScriptMainTest, TheCountdownTicksItsSecondsAndStopsAfterItsEnd) {
  CRecordingScriptListener listener;
  Main().AddListener(&listener, "test");
  game.StepTo(100);
  Main().StartVisualTimer(3);
  Main().StartVisualTimer(9);  // ignored while it runs
  game.StepTo(132);
  std::vector<std::string> expected{"started 3"};
  // Three seconds are thirty steps, and a tick reports the whole seconds left after it: 101 to 110
  // give 2, 111 to 120 give 1, 121 to 130 give 0. The stop follows as a call of its own, after the
  // last tick.
  for (int step = 101; step <= 130; ++step) expected.push_back("tick " + std::to_string(step <= 110 ? 2 : step <= 120 ? 1 : 0));
  expected.push_back("stopped 0");
  EXPECT_EQ(listener.calls, expected);
  EXPECT_EQ(Main().GetVisualTimer().stamp.Enabled, 0u);
  // The listener is a local and goes before the fixture's game does, so it has to be taken out of
  // the runtime first.
  Main().RemoveListener(&listener);
}

TEST_F(ScriptMainTest, ACutSceneLineHoldsTheLongerCountdown) {
  Main().NotifyCutSceneSayStarted(2.5f);
  // Seconds become steps at ten a second: 2.5 gives 25. The shorter line (10 steps) and the
  // negative one below leave the longer countdown standing.
  EXPECT_EQ(Main().GetCutSceneSayCountdown(), 25u);
  Main().NotifyCutSceneSayStarted(1.0f);
  EXPECT_EQ(Main().GetCutSceneSayCountdown(), 25u);
  Main().NotifyCutSceneSayStarted(-3.0f);
  EXPECT_EQ(Main().GetCutSceneSayCountdown(), 25u);
  // Pending is a mark and not a count: three lines were started, yet it is taken once and then
  // reads 0.
  EXPECT_EQ(Main().TakeCutSceneSayPending(), 1u);
  EXPECT_EQ(Main().TakeCutSceneSayPending(), 0u);
  // 24 steps off 25 leave 1. Stepping on past the end has to hold at 0, since the countdown is
  // unsigned and would wrap.
  game.StepTo(24);
  EXPECT_EQ(Main().GetCutSceneSayCountdown(), 1u);
  game.StepTo(30);
  EXPECT_EQ(Main().GetCutSceneSayCountdown(), 0u);
}

// The skip command's mark: the line on screen and every later one count 0
// until the next cut-scene begins; a savegame keeps mark and countdown.
TEST_F(ScriptMainTest, TheSkipMarkZeroesTheLinesUntilTheNextCutSceneBegins) {
  Main().NotifyCutSceneSayStarted(2.5f);
  Main().OnSkipCutscene();
  EXPECT_EQ(Main().GetCutSceneSayCountdown(), 0u);
  // The mark outlasts the line that was skipped: without it this line would count 40 steps.
  Main().NotifyCutSceneSayStarted(4.0f);
  EXPECT_EQ(Main().GetCutSceneSayCountdown(), 0u);
  EXPECT_EQ(Main().TakeCutSceneSayPending(), 1u) << "the line still ends";
  const std::string path = game.Folder() / "skip.sav";
  game.Save(path);
  game.Load(path);
  // Read after the load, so the mark came from the savegame; the new cut-scene then clears it.
  EXPECT_EQ(Main().IsCutSceneSkipped(), 1u);
  Main().CutSceneBegin("");
  EXPECT_EQ(Main().IsCutSceneSkipped(), 0u);
  Main().NotifyCutSceneSayStarted(4.0f);
  EXPECT_EQ(Main().GetCutSceneSayCountdown(), 40u);
  game.Save(path);
  game.Load(path);
  EXPECT_EQ(Main().GetCutSceneSayCountdown(), 40u);
  EXPECT_EQ(Main().IsCutSceneSkipped(), 0u);
}

// Removes a listener (itself or another) when told.
class CRemovingListener : public CRecordingScriptListener {
 public:
  // The victim is kept as a pointer and may be the listener itself, whose address is handed in
  // while it is still being built; it is merely stored here.
  CRemovingListener(CScriptMain& main, CScriptMainListener* victim) : m_main(main), m_victim(victim) {}
  void OnFadeIn() override {
    // Noted before the removal, so the call is on record even when the listener removes itself.
    Add("fade in");
    m_main.RemoveListener(m_victim);
  }

 private:
  CScriptMain& m_main;
  CScriptMainListener* m_victim;
};

TEST_F(ScriptMainTest, BroadcastsReachListenersInOrderAndSkipTheRemoved) {
  CRecordingScriptListener twice;
  CRecordingScriptListener later;
  CRemovingListener remover(Main(), &later);
  Main().AddListener(&twice, "twice");
  Main().AddListener(&twice, "twice again");
  // The remover stands ahead of its victim in the list, so the removal happens in the middle of
  // the broadcast, before the victim's turn.
  Main().AddListener(&remover, "remover");
  Main().AddListener(&later, "later");
  Main().FadeIn();
  EXPECT_EQ(twice.calls, (std::vector<std::string>{"fade in", "fade in"}));
  EXPECT_EQ(remover.calls.size(), 1u);
  EXPECT_TRUE(later.calls.empty());  // removed before its turn
  Main().QuestSolved();
  EXPECT_EQ(twice.calls.size(), 4u);
  // Takes out one of the two entries. The next broadcast therefore adds one call to the four, and
  // a second removal is needed further down.
  Main().RemoveListener(&twice);
  // The remover asks again for the removal of a listener that is already gone, which must do
  // nothing.
  Main().FadeIn();
  EXPECT_EQ(twice.calls.size(), 5u);  // one entry is left
  Main().RemoveListener(&twice);
  Main().RemoveListener(&remover);

  // One that removes itself is told once and gone.
  CRemovingListener removesItself(Main(), &removesItself);
  Main().AddListener(&removesItself, "itself");
  Main().FadeIn();
  // The second broadcast no longer finds the listener, so its count stays at 1.
  Main().FadeIn();
  EXPECT_EQ(removesItself.calls.size(), 1u);
}

TEST_F(ScriptMainTest, TutorialStatesAreTheRuntimesAndTheHookIsOnlyTold) {
  class CTutorial : public CScriptTutorialListener {
   public:
    // Would answer 1 for "on" if it were asked; the runtime's 0 below therefore shows that it
    // answers from its own states.
    int IsStateSet(const std::string& state) override { return state == "on" ? 1 : 0; }
    void SetState(const std::string& state) override { heard.push_back("set " + state); }
    void ResetState(const std::string& state) override { heard.push_back("reset " + state); }
    std::vector<std::string> heard;
  } tutorial;
  Main().SetTutorialListener(&tutorial);
  // The interface's view is told of changes only; it is never asked.
  EXPECT_EQ(Main().TutorialIsStateSet("on"), 0);
  Main().TutorialSetState("on");
  // Setting a state that is already set changes nothing, so the hook hears one "set on" for the
  // two calls. The doubled reset below works the same way.
  Main().TutorialSetState("on");
  EXPECT_EQ(Main().TutorialIsStateSet("on"), 1);
  Main().TutorialResetState("on");
  Main().TutorialResetState("on");
  EXPECT_EQ(Main().TutorialIsStateSet("on"), 0);
  EXPECT_EQ(tutorial.heard, (std::vector<std::string>{"set on", "reset on"}));
  // The hook is a local of this test, so the runtime has to let go of it before it is destroyed.
  Main().SetTutorialListener(nullptr);
}

TEST_F(ScriptMainTest, UnitInformationIsKeptByTheUpperCasedTagAndFollowsTheTeam) {
  CTestFigure* boss = game.Figure("Boss", 3.0f, 4.0f);
  boss->SetTeam(5);
  boss->SetLevel(12);
  boss->SetUnit(77, 1);
  new CGdAspectPlayerKit(boss, "pk_kit1");
  auto* loot = new CGdAspectLoot(boss);
  loot->AddLootEntry({50, 1, 900, 0, 0});
  // Copies team, level, unit, kit and loot from the figure as it stands, so all of them have to be
  // set before this call.
  Main().RecordUnitInformation("Boss", *boss);
  for (const char* tag : {"BOSS", "boss", "Boss"}) ASSERT_NE(Main().FigureRespawn(tag), nullptr) << tag;
  const CScriptMain::SUnitInformation& info = *Main().FigureRespawn("boss");
  EXPECT_EQ(info.team, 5u);
  EXPECT_EQ(info.level, 12u);
  EXPECT_EQ(info.unitId.GetID(), 77u);
  EXPECT_EQ(info.playerkit, "pk_kit1");
  ASSERT_EQ(info.loot.size(), 1u);
  EXPECT_EQ(info.loot[0].item, 900u);

  // A second record of the tag keeps the first; a team change is followed.
  boss->SetLevel(20);
  Main().RecordUnitInformation("BOSS", *boss);
  // The figure is at level 20 by now, but the tag was already on record, so the second call left
  // the 12 in place.
  EXPECT_EQ(Main().FigureRespawn("boss")->level, 12u);
  // The figure's team is still 5 here, so nothing changes. The second call passes the same 5 and
  // yet the record ends at 9: the new team is read from the figure, which must be switched before
  // the runtime is told.
  Main().OnTeamChanged(boss, 5);
  boss->SetTeam(9);
  Main().OnTeamChanged(boss, 5);
  EXPECT_EQ(Main().FigureRespawn("boss")->team, 9u);
}

TEST_F(ScriptMainTest, AFigureThatWasNotPlacedCannotBeRespawned) {
  // The log is shared by the whole process; clearing it keeps a line left by an earlier test from
  // satisfying the search.
  CDbgLogger::Instance()->ClearHistory();
  EXPECT_EQ(Main().FigureRespawn("spawned_1"), nullptr);
  bool logged = false;
  for (size_t i = 0; i < CDbgLogger::Instance()->GetHistoryCount(); ++i) {
    const std::string line = CDbgLogger::Instance()->GetHistoryLine(i);
    logged |= line.find("FigureRespawn: ScriptTag spawned_1 can not be respawned, missing UnitInformation. Unit is "
                        "probably not placed on map. Script-spawned units cannot be respawned!") != std::string::npos;
  }
  EXPECT_TRUE(logged);
  Main().AddLoot("spawned_1", 10, 1, 2, 3);  // changes nothing, breaks nothing
  EXPECT_TRUE(Main().GetUnitInformation().empty());
}

TEST_F(ScriptMainTest, LootIsAddedUpTo255SlotsAndRemovedInOrder) {
  CTestFigure* guard = game.Figure("guard");
  Main().RecordUnitInformation("guard", *guard);
  Main().AddLoot("guard", 100, 1, 7, 3);
  Main().AddLoot("guard", 100, 3, 8, 1);
  // Three slots of item 7 and one of item 8 make four. Taking one 7 leaves 7, 7, 8: the matching
  // entry goes and the rest keep their order.
  Main().RemoveLoot("GUARD", 1, 7, 1);
  const auto& loot = Main().FigureRespawn("guard")->loot;
  ASSERT_EQ(loot.size(), 3u);
  EXPECT_EQ(loot[0].item, 7u);
  EXPECT_EQ(loot[2].item, 8u);
  Main().RemoveLoot("guard", 1, 7, 0);  // every match
  EXPECT_EQ(Main().FigureRespawn("guard")->loot.size(), 1u);
  // One slot is left by now, so 254 of the 1000 fit and the remainder is dropped without an error.
  Main().AddLoot("guard", 1, 1, 1, 1000);
  EXPECT_EQ(Main().FigureRespawn("guard")->loot.size(), 255u);
}

TEST_F(ScriptMainTest, RestartingForgetsWhatTheScriptsBuiltAndRunsThemAgain) {
  CScriptMapWriter map = game.MapWriter("maps\\m01.map");
  map.CopyBaseLibrary(MB2_DATA_DIR "/base/script/GDS/GdsBase.lua");
  map.WriteMapScript("ScriptMain:AddIntVariable('runs', 1) CreateScriptStateMachine():AddState('s')");
  Main().PostScriptLoad("maps\\m01");
  CRecordingScriptListener listener;
  Main().AddListener(&listener, "test");
  // The variable, the machine and the Lua global that follow are made from outside the map script,
  // so running it again does not bring them back.
  Main().AddIntVariable("extra", 1);
  Main().CreateStateMachine("extra", 0)->AddState("s");
  game.Run("leftover = 1");
  Main().RestartScripts();
  EXPECT_EQ(Variable("extra"), nullptr);
  EXPECT_EQ(Main().FindStateMachine("extra"), nullptr);
  EXPECT_NE(Main().FindStateMachine("_m01"), nullptr);
  // With "extra" gone the store was emptied, so "runs" being there means that the map script ran
  // again and added it anew.
  EXPECT_EQ(Variable("runs")->GetIntegerValue(), 1);
  EXPECT_EQ(LuaResult(game.Lua(), "result = leftover"), "nil");
  Main().FadeIn();
  EXPECT_EQ(listener.calls.size(), 1u);  // the interface stays attached
  Main().RemoveListener(&listener);
}

// The last game's logs go at the new runtime's first step, not before: a
// game built for a load that is then refused leaves them.
TEST_F(ScriptMainTest, TheLastGamesLogsGoAtTheFirstStepAndOneThatCannotGoStopsNothing) {
  const std::string vars = "Documents/Mythbinder2/Diag/ScriptLogVars.txt";
  game.Folder().WriteFile(vars, "0;gold;5\n");
  // A folder in the log's place cannot be deleted as a file.
  game.Folder().WriteFile("Documents/Mythbinder2/Diag/ScriptLog.txt/keep", "x");
  CScriptMain another;
  // Building the runtime has left the file alone; the deletion hangs on the first step trigger.
  EXPECT_TRUE(std::filesystem::exists(game.Folder() / vars));
  EXPECT_NO_THROW(another.Trigger(CScriptMain::kReasonStep));
  // The log that could not be deleted must neither throw nor keep the other one from going.
  EXPECT_FALSE(std::filesystem::exists(game.Folder() / vars));
}

TEST_F(ScriptMainTest, StoredPositionsAreTakenOnce) {
  Main().StoreFigurePosition("Hero", {1.0f, 2.0f});
  // Unlike the unit information, these tags are compared with their case. A miss takes nothing, so
  // "Hero" is still there for the next call.
  EXPECT_FALSE(Main().TakeStoredPosition("hero").has_value());  // exact tags
  EXPECT_EQ(Main().TakeStoredPosition("Hero"), (SGdPoint2{1.0f, 2.0f}));
  EXPECT_FALSE(Main().TakeStoredPosition("Hero").has_value());
}

}  // namespace
