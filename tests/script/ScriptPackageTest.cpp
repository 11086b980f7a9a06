// What scripts see of the runtime: the classes, their names, bases,
// constants and methods, ownership of what they hand over, and the calls
// that must fail.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/FsFileSystem.h"
#include "script/LuaBind.h"
#include "script/actions/ScriptAction.h"
#include "script/conditions/ScriptConditionLogic.h"
#include "support/ScriptTestGame.h"
#include "support/ScriptTestLua.h"

namespace {

// GoogleTest builds a new fixture for each test, so script globals such as m, a and t carry over
// between Run, Eval and Failure inside one test, but every test has to set up its own.
class ScriptPackageTest : public ::testing::Test {
 protected:
  // The script must store its answer in the global named result; the answer comes back as text, so
  // numbers are compared as strings.
  std::string Eval(const std::string& text) { return LuaResult(game.Lua(), text); }
  // Gives the error text of a script that fails, or "(no failure)" when it runs through, so the
  // same helper can also show that a call is allowed.
  std::string Failure(const std::string& text) { return LuaFailure(game.Lua(), text); }

  CScriptTestGame game;
};

// Only states and transitions answer tostring with their own name. A machine, a condition and an
// action answer "ok", even the machine that was created as 'm'.
TEST_F(ScriptPackageTest, ObjectsNameThemselves) {
  // No local here: the Eval calls below are separate scripts and reach m, a and t only as globals.
  game.Run("m = ScriptMain:CreateStateMachine('m', 0) a = m:AddState('Alpha') t = a:AddTransition('go', a)");
  const struct {
    const char* expression;
    const char* text;
  } cases[] = {
      {"tostring(m)", "ok"},
      {"tostring(a)", "Alpha"},
      {"tostring(t)", "go"},
      {"tostring(CScriptConditionUpdateInterval(2))", "ok"},
      {"tostring(CScriptConditionValue('', 'x', 1, 0))", "ok"},
      {"tostring(CScriptActionTimeStampSet('s'))", "ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(std::string("result = ") + c.expression), c.text) << c.expression;
}

// The row expecting "21" joins two constants as text, 2 and then 1; it is not a sum. Rows
// expecting "nil" pin names that scripts must not find. An unknown entity tag reads as 0 instead
// of raising an error, and a random range from 7 to 7 leaves one possible result.
TEST_F(ScriptPackageTest, ClassesConstantsAndNames) {
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"CScriptMain.Object", "3"},
      {"CScriptMain.Plattform", "0"},
      {"CScriptMain.Figure", "1"},
      {"CScriptMain.Building", "2"},
      {"type(CScriptActionHealthModify)", "table"},
      {"type(CScriptActionHealthManaModify)", "nil"},
      {"CScriptActionHealthModify.Subtract .. CScriptActionHealthModify.Mana", "21"},
      {"CScriptActionValueModify.Switch", "5"},
      {"CScriptActionCounterModify.Assign", "4"},
      {"CScriptConditionValue.Equal", "2"},
      {"type(CScriptActionAddLoot)", "nil"},
      {"ScriptMain:GetEntityX('nobody') + ScriptMain:GetEntityLevel('nobody')", "0"},
      {"ScriptMain:GdRandom(7, 7)", "7"},
      {"ScriptMain:IsSurianWithAvatar()", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(std::string("result = ") + c.expression), c.value) << c.expression;
  // The user folder differs between machines, so the expected path is asked from the file system
  // instead of being written out.
  EXPECT_EQ(Eval("result = ScriptMain:BuildDiagFilename('x.txt')"), CFsFileSystem::MakeUserFilePath("x.txt"));
}

// Tags are matched without regard to case, as 'SCOUT' finds "scout". Both coordinates are exact in
// binary floating point, so their text has no rounding digits.
TEST_F(ScriptPackageTest, EntityQueriesReadTheTaggedEntity) {
  CTestFigure* figure = game.Figure("scout", 12.5f, -3.25f);
  figure->SetLevel(7);
  CRPGData& human = game.Player("pl_Human");
  human.GetAvatar().SetFemale(1);
  human.SetSurianWithAvatar(1);
  EXPECT_EQ(Eval("result = ScriptMain:GetEntityX('SCOUT') .. ' ' .. ScriptMain:GetEntityY('scout') .. ' ' .. "
                 "ScriptMain:GetEntityDirection('scout') .. ' ' .. ScriptMain:GetEntityLevel('scout')"),
            "12.5 -3.25 0 7");
  // Three flags joined as text: 1 for the player's female avatar, 0 for the scout, which is a
  // plain figure, and 1 for the flag set on the player above.
  EXPECT_EQ(Eval("result = ScriptMain:AvatarIsFemale('pl_Human') .. ScriptMain:AvatarIsFemale('scout') .. "
                 "ScriptMain:IsSurianWithAvatar()"),
            "101");
}

// Adding an existing variable keeps its first value, so 'a' stays 1 after the second call with 2.
// The integer variable 'c' cuts 5.9 to 5 and does not round it to 6.
TEST_F(ScriptPackageTest, VariablesThroughScriptMain) {
  game.Run("ScriptMain:AddIntVariable('a', 1) ScriptMain:AddIntVariable('a', 2) ScriptMain:AddStringVariable('b', 'x') "
           "ScriptMain:AddVariable('c', 1, 5.9, 'text') ScriptMain:AddVariableMask('a') ScriptMain:ClearVariableMask()");
  const CRPGScriptData& v = game.Script().GetMapVariables();
  EXPECT_EQ(v.FindVariable("a")->GetIntegerValue(), 1);
  EXPECT_EQ(v.FindVariable("b")->GetStringValue(), "x");
  EXPECT_EQ(v.FindVariable("c")->GetIntegerValue(), 5);
}

TEST_F(ScriptPackageTest, SetUpdateIntervalBelongsToTheDelayedLuaBase) {
  for (const char* cls : {"CScriptConditionUpdateInterval(3)", "CScriptConditionValue('', 'x', 1, 0)"}) {
    SCOPED_TRACE(cls);
    // This is Lua's own message for calling a missing field, so neither the class nor a base it
    // inherits from offers the method to scripts.
    EXPECT_NE(Failure(std::string("local c = ") + cls + " c:SetUpdateInterval(5)")
                  .find("attempt to call method 'SetUpdateInterval' (a nil value)"),
              std::string::npos);
    EXPECT_EQ(Failure(std::string("local c = ") + cls + " c:ModeTypeSet(0)"), "(no failure)");
  }
}

// Handing an object over moves its ownership from Lua to the receiver: the condition goes to the
// NOT, the NOT and the action to the transition. The forced collection would destroy whatever Lua
// still owned and had no reference to.
TEST_F(ScriptPackageTest, HandedOverObjectsSurviveACollectionWithTheirOwner) {
  game.Run(
      "local m = ScriptMain:CreateStateMachine('m', 0) local a = m:AddState('A') t = a:AddTransition('t', a)\n"
      "inner = CScriptConditionUpdateInterval(2) t:AddCondition(CScriptConditionNOT(inner))\n"
      "t:AddAction(CScriptActionValueModify('', 'n', 1, CScriptActionValueModify.Add))\n"
      "collectgarbage('collect')");
  const CScriptTransition& t = game.Script().FindStateMachine("m")->GetState(0)->GetTransition(0);
  ASSERT_EQ(t.GetConditionCount(), 1u);
  ASSERT_EQ(t.GetActionCount(), 1u);
  EXPECT_TRUE(CLuaBindings::IsReferencedByLua(t));
  EXPECT_FALSE(CLuaBindings::IsOwnedByLua(t.GetAction(0)));
  game.Run("inner:ModeTypeSet(0)");  // a reference Lua keeps to a handed-over object
  // The mode set through inner shows up inside the NOT, so the NOT holds the very same object and
  // not a copy. The cast relies on the NOT being the only condition added.
  EXPECT_EQ(static_cast<const CScriptConditionNOT&>(t.GetCondition(0)).GetCondition().GetModeType(), 0u);
  game.StepTo(2);  // the interval holds on the first update, so its NOT on the second
  ASSERT_NE(game.Script().GetMapVariables().FindVariable("n"), nullptr);
  EXPECT_EQ(game.Script().GetMapVariables().FindVariable("n")->GetIntegerValue(), 1);

  // When the owner goes, Lua's references tell so.
  game.Script().DeleteStateMachine("m");
  // The message names both the class that declares the method and the actual class of the object.
  // Deleting the machine took the whole chain with it, from the transition through the NOT to the
  // inner condition.
  EXPECT_NE(Failure("inner:ModeTypeSet(1)").find("CScriptCondition:ModeTypeSet called on a "
                                                 "CScriptConditionUpdateInterval that was destroyed"),
            std::string::npos);
  EXPECT_NE(Failure("t:AddAction(CScriptActionTimeStampSet('x'))").find("that was destroyed"), std::string::npos);
}

TEST_F(ScriptPackageTest, CallsThatCannotWorkAreLuaErrors) {
  // All cases share these globals. The state in other belongs to a second machine, which is why it
  // is refused as a target for a transition of 'm'.
  game.Run("m = ScriptMain:CreateStateMachine('m', 0) a = m:AddState('A') t = a:AddTransition('t', a) "
           "other = ScriptMain:CreateStateMachine('other', 0):AddState('X')");
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"CScriptMain()", "scripts use the global ScriptMain"},
      {"CScriptCondition(8)", "CScriptCondition: scripts build its derived classes"},
      {"CScriptDelayedCondition(0)", "CScriptDelayedCondition: scripts build its derived classes"},
      {"CScriptAction(0)", "CScriptAction: scripts build its derived classes"},
      {"CScriptStateMachine()", "machines come from ScriptMain:CreateStateMachine"},
      {"a:AddTransition('x', nil)", "no overload of CScriptState:AddTransition takes (string, nil)"},
      {"a:AddTransition('x', other)", "is not a state of machine 'm'"},
      {"a:AddTransition('x', t)", "takes (string, CScriptTransition)"},
      {"t:AddAction(nil)", "no overload of CScriptTransition:AddAction takes (nil)"},
      {"t:AddCondition(CScriptActionTimeStampSet('x'))", "takes (CScriptActionTimeStampSet)"},
      {"local x = CScriptActionTimeStampSet('x') t:AddAction(x) t:AddAction(x)", "belongs to an owner already"},
      {"local c = CScriptConditionUpdateInterval(1) t:AddCondition(c) CScriptConditionNOT(c)",
       "belongs to an owner already"},
      {"local c = CScriptConditionUpdateInterval(1) CScriptConditionAND(c, c)", "was given twice"},
      {"CScriptConditionValue('', 'x', '5', 0)", "no overload of CScriptConditionValue takes (string, string, string, number)"},
      {"ScriptMain.CreateStateMachine('x', 0)", "must be called on a CScriptMain"},
      {"io.write('x')", "attempt to index global 'io' (a nil value)"},
      {"os.exit()", "attempt to index global 'os' (a nil value)"},
  };
  // The expected text needs to be only a part of the error. The streamed Failure call runs the
  // script a second time, but only when the expectation has failed. Some cases succeed partly
  // before their error, such as the first of two AddAction calls, so t grows along the table.
  for (const auto& c : cases) {
    EXPECT_NE(Failure(c.script).find(c.error), std::string::npos) << c.script << ": " << Failure(c.script);
  }
}

TEST_F(ScriptPackageTest, OfTheDebugLibraryScriptsGetTheTracebackOnly) {
  // Counting the entries proves that nothing else is left in the debug table; the comparison
  // proves that _TRACEBACK is that one remaining function.
  EXPECT_EQ(Eval("local n = 0 for k in pairs(debug) do n = n + 1 end result = n .. ' ' .. "
                 "tostring(_TRACEBACK == debug.traceback)"),
            "1 true");
  // The host's own handler still formats errors of its runs.
  EXPECT_NE(Failure("error('x')").find("\nstack traceback:\n--> "), std::string::npos);
}

// Creating a machine under a name already in use destroys the earlier one. The old reference then
// raises a Lua error, while the new one works.
TEST_F(ScriptPackageTest, AReplacedMachineLeavesItsReferencesDangling) {
  game.Run("first = ScriptMain:CreateStateMachine('m', 0) second = ScriptMain:CreateStateMachine('m', 0)");
  EXPECT_NE(Failure("first:AddState('x')").find("called on a CScriptStateMachine that was destroyed"),
            std::string::npos);
  EXPECT_EQ(Failure("second:AddState('x')"), "(no failure)");
}

TEST_F(ScriptPackageTest, DeclaringConstructorsPrepareTheirVariables) {
  CRPGData& human = game.Player("pl_Human");
  // None of these objects is added to a transition: constructing them is enough to declare their
  // variables. An empty tag means the map's variables, a player's tag means that player's.
  game.Run("CScriptConditionValue('pl_Human', 'kills', 'pl_Human', 'target', CScriptConditionValue.More) "
           "CScriptActionValueModify('', 'count', 1, 0) CScriptActionValueRandom('', 'dice', 1, 6) "
           "CScriptActionCounterModify('', 'a', 'pl_Human', 'b', 0)");
  // Six in all: kills and target from the condition, count, dice, and then a and b from the
  // counter action, which names a variable on both sides.
  EXPECT_EQ(game.Script().GetDeclaredVariables().size(), 6u);
  game.Script().CreateDeclaredVariables();
  EXPECT_NE(human.GetScriptData().FindVariable("kills"), nullptr);
  EXPECT_NE(human.GetScriptData().FindVariable("b"), nullptr);
  EXPECT_NE(game.Script().GetMapVariables().FindVariable("dice"), nullptr);
}

}  // namespace
