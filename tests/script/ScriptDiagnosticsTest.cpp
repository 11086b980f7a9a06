// What designers read of their scripts: the statistics and machine pages of
// the debug overlay, the graph file, and the console's dumps, all in the
// diagnostics folder.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "base/FsFileSystem.h"
#include "rpg/RPGData.h"
#include "support/ScriptTestRecords.h"

namespace {

// Reads the file in binary mode, so line ends are compared exactly as written. A file that cannot
// be opened gives "(none)", which lets a test tell a missing file from an empty one.
std::string Diag(const std::string& name) {
  const std::string path = CFsFileSystem::MakeUserFilePath(name);
  std::ifstream in(path, std::ios::binary);
  if (!in) return "(none)";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ScriptDiagnosticsTest, TheStatisticsCountWhatTheMachinesHold) {
  CScriptTestGame game;
  EXPECT_EQ(game.Script().GetStatisticsText(), "No scripts on this map!");
  game.Run(R"(
local m = ScriptMain:CreateStateMachine("a", 0)
local s = m:AddState("s")
local t = s:AddTransition("t", s)
t:AddCondition(CScriptConditionUpdateInterval(1))
t:AddAction(CScriptActionValueModify("", "n", 1, CScriptActionValueModify.Add))
t:AddAction(CScriptActionStopVisualTimer())
local x = ScriptMain:CreateStateMachine("b", 0):AddState("x")
x:AddTransition("again", x)
)");
  game.Step();
  // The figures are sums over both machines: "a" brings one state, one transition, one condition
  // and two actions, "b" one state and one transition. The single step takes "t", so both of its
  // actions count as executed.
  EXPECT_EQ(game.Script().GetStatisticsText(),
            "StateMachines: 2\nStates: 2\nTransitions: 2\nConditions: 1 (1 active)\nActions: 2 (2 executed)\n");
}

TEST(ScriptDiagnosticsTest, TheGraphOfAMachineIsItsDotTextInTheDiagnosticsFolder) {
  CScriptTestGame game;
  // Transition ids 1 to 4 go to a machine of their own.
  game.Run(R"(
local s = ScriptMain:CreateStateMachine("other", 0):AddState("o")
for i = 1, 4 do s:AddTransition("x", s) end
)");
  game.Run(R"(
local m = ScriptMain:CreateStateMachine("../up", 0)
local idle = m:AddState("idle")
local busy = m:AddState("busy")
idle:AddTransition("go", busy)
)");
  const CScriptStateMachine& m = *game.Script().FindStateMachine("../up");
  // The states got ids 1 and 2 after the other machine's state 0.
  ASSERT_EQ(m.GetStates().begin()->first, 1u);
  // A transition is a node of its own between two states, so "go" becomes the edges 1 -> t5 and t5
  // -> 2. States and transitions are numbered separately: the other machine used state 0 and
  // transitions 1 to 4, which leaves states 1 and 2 and transition 5 for this one. The empty part
  // after the bar in the label is there because "go" has neither conditions nor actions.
  EXPECT_EQ(CScriptMain::StateMachineGraphText(m),
            "digraph ../up\n{\n"
            "1 [peripheries=3,color=red,style=filled,label=\"idle\"];\n"
            "1 -> t5\n"
            "t5 -> 2\n"
            "t5 [shape=record,label=\"{Transition: 'go'|}\"];\n"
            "2 [peripheries=3,color=red,style=filled,label=\"busy\"];\n"
            "}\n");
  // Conditions and actions, each with a written "\n".
  game.Run(R"(
local m = ScriptMain:CreateStateMachine("full", 0)
local s = m:AddState("s")
local t = s:AddTransition("t", s)
t:AddCondition(CScriptConditionCutSceneSayEnded())
t:AddAction(CScriptActionFadeIn())
t:AddAction(CScriptActionStopVisualTimer())
)");
  const std::string full = CScriptMain::StateMachineGraphText(*game.Script().FindStateMachine("full"));
  // Conditions stand before the second bar and actions after it. The action part opens with a bare
  // line end because the fade-in has an empty text but still gets its line.
  EXPECT_NE(full.find("label=\"{Transition: 't'|CutSceneSayEnded()\\n|\\nStopVisualTimer()\\n}\"];\n"),
            std::string::npos)
      << full;

  // The name is cleaned: the file stays in the diagnostics folder.
  EXPECT_EQ(CScriptMain::GraphFileName("../up"), ".._up.dot");
  game.Script().DumpStateMachineGraph("../up");
  // A name without a machine writes no file, which the last check of this test sees as "(none)".
  game.Script().DumpStateMachineGraph("missing");
  EXPECT_EQ(Diag(".._up.dot"), CScriptMain::StateMachineGraphText(m));
  EXPECT_EQ(Diag("missing.dot"), "(none)");
}

TEST(ScriptDiagnosticsTest, AMachinePageNamesItsStateAndARemovedMachineGivesTheError) {
  CScriptTestGame game;
  game.Run(R"(
ScriptMain:CreateStateMachine("first", 0):AddState("start")
local s = ScriptMain:CreateStateMachine("second", 0):AddState("only")
s:AddTransition("t", s)
)");
  CScriptMain& main = game.Script();
  // The argument counts from 0 but the page counts from 1, so page 1 reads "2 of 2".
  EXPECT_EQ(main.GetStateMachinePageText(1),
            "second - SM: 2 of 2 - States: 1 - C&A: 0/0\n[" + std::to_string(game.GetStep()) +
                "] [only] State - Transitions: 1\n");
  main.DeleteStateMachine("first");
  // The deleted machine's page is not handed to "second": index 0 reports the loss, again counting
  // from 1. Index 2 lies past both machines and gives an empty text.
  EXPECT_EQ(main.GetStateMachinePageText(0), "\nError evaluating StateMachine 1. It was probably deleted...");
  EXPECT_EQ(main.GetStateMachinePageText(2), "");
  EXPECT_EQ(main.GetLogHistoryText(40), "");
  EXPECT_EQ(main.GetVariableHistoryText(), "");
}

TEST(ScriptDiagnosticsTest, TheConsoleDumpsVariablesAndQuestStatesAndStartsTheLogAfresh) {
  CScriptTestGame game;
  CScriptMain& main = game.Script();
  main.AddIntVariable("gold", 5);
  CGdPlayer* player = game.HumanPlayer("pl_A");
  auto* rpg = dynamic_cast<CRPGData*>(player->GetRPGData());
  ASSERT_NE(rpg, nullptr);
  rpg->GetScriptData().SetVariableFromText("mood", "3");
  main.DumpVars();
  // The map's variables come first and the player's own follow, so both stores end up in one file.
  EXPECT_EQ(Diag("ScriptLogVars.txt"), "0;gold;5\n0;mood;3\n");
  main.DumpSubVars("oo");
  // "oo" is matched inside the name: "mood" contains it, "gold" does not. The file is replaced
  // rather than extended, and its lines have another form than those of the full dump.
  EXPECT_EQ(Diag("ScriptLogVars.txt"), "mood == 3\n");

  main.DumpQuestStates("nobody");
  EXPECT_EQ(Diag("ScriptLogQuests.txt"), "(none)");
  main.DumpQuestStates("pl_A");
  // A known player without quest states still gets the heading, while the unknown one above left
  // no file.
  EXPECT_EQ(Diag("ScriptLogQuests.txt"), "[0] Begin Dumping Quest States :\n");

  game.Run(R"(
local s = ScriptMain:CreateStateMachine("m", 0):AddState("s")
s:AddTransition("t", s)
)");
  main.SetMachineLog("m", 1);
  game.Step();
  game.Step();
  // "t" has no condition and leads back to its own state, so it is taken on each step and logs one
  // line with the step's number.
  EXPECT_EQ(Diag("ScriptLog.txt"), "[1] m t\n[2] m t\n");
  main.SetMachineLog("m", 0);
  game.Step();
  main.SetMachineLog("missing", 1);
  // The two lines logged for "m" are gone once logging was switched on for a name no machine has.
  EXPECT_EQ(Diag("ScriptLog.txt"), "(none)") << "one log file for every machine";
}

}  // namespace
