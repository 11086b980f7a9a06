// The Lua test condition: its modes, its failures, and its record in a
// savegame (chunk version 3) and in older chunks.

#include <gtest/gtest.h>

#include <string>

#include "script/LuaHost.h"
#include "script/conditions/ScriptConditionTestLuaFunction.h"
#include "support/ScriptConditionKit.h"
#include "support/ScriptTestLua.h"

namespace {

using C = CScriptConditionTestLuaFunction;

TEST(ScriptConditionTestLuaFunctionTest, EachModeAsksLuaAsItSays) {
  CScriptTestGame game;
  // Functions that return 0, 2.7 or a string let the checks below tell a result taken from Lua
  // apart from one the mode sets itself.
  game.Run(R"(
calls = 0
last = -1
function ForEachFigure(i) calls = calls + 1 last = i return 0 end
function ForAllFigures() allCalls = (allCalls or 0) + 1 return 0 end
function Decide(name) decided = name return 2.7 end
function Negative() return -1 end
function NoNumber() return "x" end
function Fails() error("broken") end
)");
  // The function runs 10000 times with the indexes 0 to 9999. Its return value of 0 does not
  // count: the condition still ends up as 1.
  C each("", C::kForEachFigure);
  EXPECT_EQ(ScriptConditionAfterUpdate(each), 1u);
  EXPECT_EQ(LuaResult(game.Lua(), "result = calls .. ' ' .. last"), "10000 9999");
  // This mode makes a single call, and again the result is 1 although the function returns 0.
  C all("", C::kForAllFigures);
  EXPECT_EQ(ScriptConditionAfterUpdate(all), 1u);
  EXPECT_EQ(LuaResult(game.Lua(), "result = allCalls"), "1");
  // The function gets its own name; 2.7 becomes 2.
  C decide("Decide", C::kFunction);
  EXPECT_EQ(ScriptConditionAfterUpdate(decide), 2u);
  EXPECT_EQ(LuaResult(game.Lua(), "result = decided"), "Decide");
  // No Lua function has this name, so the 1 can't come from a call.
  C named("anything", C::kNamed);
  EXPECT_EQ(ScriptConditionAfterUpdate(named), 1u);
  // Mode 9 matches no case and leaves the result at 0. A call to Decide would have given 2.
  C other("Decide", 9);
  EXPECT_EQ(ScriptConditionAfterUpdate(other), 0u);
  // Failures leave the result as it was.
  for (const char* name : {"NoNumber", "Fails", "NoSuchFunction"}) {
    SCOPED_TRACE(name);
    C failing(name, C::kFunction);
    // Starting from 1 makes a kept result visible; a failure that cleared it would read 0.
    failing.SetFulfilled(1);
    EXPECT_ANY_THROW(failing.Update());
    EXPECT_EQ(failing.IsFulfilled(), 1u);
  }
  // Previous is never written.
  EXPECT_EQ(decide.WasFulfilled(), 0u);
}

TEST(ScriptConditionTestLuaFunctionTest, ModeThreeHoldsWithoutLua) {
  // No game and no Lua state at all.
  C nothing("ForEachFigure", C::kNothing);
  EXPECT_EQ(ScriptConditionAfterUpdate(nothing), 1u);
  EXPECT_EQ(ScriptConditionText(nothing), "");
}

TEST(ScriptConditionTestLuaFunctionTest, TheConditionSurvivesASavegame) {
  {
    CScriptTestGame game;
    const CScriptTransition& t = ScriptConditionsOf(game, R"(
t:AddCondition(CScriptConditionTestLuaFunction("Decide", 1))
t:AddCondition(CScriptConditionNOT(CScriptConditionTestLuaFunction("", 3)))
)");
    ASSERT_EQ(t.GetConditionCount(), 2u);
    const auto read = ScriptConditionRoundTrip(t.GetCondition(0));
    ASSERT_NE(read, nullptr);
    // The cast to a reference throws if the stream gave back a condition of another class.
    EXPECT_EQ(dynamic_cast<const C&>(*read).GetFunctionName(), "Decide");
    EXPECT_EQ(dynamic_cast<const C&>(*read).GetTestMode(), 1u);
    // Take the record before loading: the comparison below needs the state from before the save,
    // and the transition is looked up afresh after the load.
    const std::string record = ScriptConditionRecord(t.GetCondition(0));
    const std::string path = game.Folder().Path() + "/game.sav";
    game.Save(path);
    game.Load(path);
    const CScriptStateMachine* machine = game.Script().FindStateMachine("s");
    ASSERT_NE(machine, nullptr);
    const CScriptTransition& loaded = machine->GetStates().begin()->second->GetTransition(0);
    ASSERT_EQ(loaded.GetConditionCount(), 2u);
    EXPECT_EQ(ScriptConditionRecord(loaded.GetCondition(0)), record);
    EXPECT_EQ(ScriptConditionText(loaded.GetCondition(1)), "NOT(  );");
  }
}

}  // namespace
