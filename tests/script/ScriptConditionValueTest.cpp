// Conditions on variables, time stamps and the hour of the day, as a running
// game evaluates them.

#include <gtest/gtest.h>

#include <string>

#include "base/BaseMemoryStream.h"
#include "script/ScriptFactory.h"
#include "script/conditions/ScriptConditionValue.h"
#include "support/ScriptTestGame.h"
#include "support/TestTextOutput.h"

namespace {

std::string ValueConditionText(const CScriptCondition& c) {
  CTestTextOutput out;
  c.ToString(out);
  return out.Text();
}

class ScriptConditionValueTest : public ::testing::Test {
 protected:
  // Returns a reference into the running game, so assigning to it replaces all map variables at
  // once.
  CRPGScriptData& Map() { return game.Script().GetMapVariables(); }
  // IsFulfilled only reports what the last Update left, so each check updates first. Where Update
  // keeps the old result, this returns that old result.
  uint32_t Holds(CScriptCondition& c) {
    c.Update();
    return c.IsFulfilled();
  }

  CScriptTestGame game;
};

TEST_F(ScriptConditionValueTest, AVariableIsComparedAsASignedInteger) {
  using C = CScriptConditionValue;
  // Text is read up to the first character that can't belong to a number: "12abc" gives 12, " -7x"
  // gives -7 and "abc" gives 0. More is strict, so 5 against 5 fails, and -1 is less than 0
  // because the sign counts.
  const struct {
    const char* text;
    int32_t value;
    uint8_t op;
    uint32_t holds;
  } cases[] = {
      {"5", 5, C::kMore, 0},     {"5", 5, C::kEqual, 1},  {"5", 6, C::kLess, 1},   {"-1", 0, C::kLess, 1},
      {"12abc", 12, C::kEqual, 1}, {"abc", 0, C::kEqual, 1}, {" -7x", -7, C::kEqual, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " op " + std::to_string(c.op) + " " + std::to_string(c.value));
    Map().AddVariable("t", CRPGScriptVariable("t", std::string(c.text)));
    C condition("", "t", c.value, c.op);
    EXPECT_EQ(Holds(condition), c.holds);
    // Each row adds its "t" to an empty set, so no value carries over from the row before.
    Map() = CRPGScriptData();
  }
  // An unknown operator keeps the last result; a missing variable holds not.
  Map().AddVariable("x", CRPGScriptVariable("x", 1));
  C odd("", "x", 1, 7);
  EXPECT_EQ(Holds(odd), 0u);
  // Compared with 0 on purpose: if a missing variable were read as 0, this would hold.
  C missing("", "y", 0, C::kEqual);
  EXPECT_EQ(Holds(missing), 0u);
}

TEST_F(ScriptConditionValueTest, ASecondVariableIsReadAtEachUpdate) {
  game.Script().AddIntVariable("have", 4);
  game.Script().AddIntVariable("need", 3);
  CScriptConditionValue enough("", "have", "", "need", CScriptConditionValue::kMore);
  EXPECT_EQ(Holds(enough), 1u);
  // 4 was more than 3 but is not more than 9. The condition fetches the second variable again at
  // every Update and keeps the number, which the text below prints.
  Map().SetVariableFromText("need", "9");
  EXPECT_EQ(Holds(enough), 0u);
  EXPECT_EQ(ValueConditionText(enough), "Value(Name = 'have', Variable = 'need', Operator = 'more', Value = 9)");
  // A second variable that is gone leaves the last value in place.
  Map() = CRPGScriptData();
  game.Script().AddIntVariable("have", 10);
  EXPECT_EQ(Holds(enough), 1u);
  // 10 would also be more than 0, so the result alone doesn't prove that the 9 was kept; this
  // does.
  EXPECT_EQ(enough.GetValue(), 9);
}

TEST_F(ScriptConditionValueTest, OnlyPlayersAndClansHaveVariables) {
  CRPGData& human = game.Player("pl_Human");
  human.GetScriptData().AddVariable("gold", CRPGScriptVariable("gold", 50));
  // The player is found although the case differs from its tag, and the text keeps the spelling
  // given here.
  CScriptConditionValue rich("PL_HUMAN", "gold", 40, CScriptConditionValue::kMore);
  EXPECT_EQ(Holds(rich), 1u);
  EXPECT_EQ(ValueConditionText(rich), "Value(Player = 'PL_HUMAN', Name = 'gold', Operator = 'more', Value = 40)");
  // A tagged entity of another category is no player.
  game.Figure("guard");
  // The map has a "gold" of 100, which would pass. The 0 shows that an unsuitable entity does not
  // fall back to the map's variables; the time stamp below is tested the same way.
  game.Script().AddIntVariable("gold", 100);
  CScriptConditionValue guard("guard", "gold", 40, CScriptConditionValue::kMore);
  EXPECT_EQ(Holds(guard), 0u);
  CScriptConditionTimeElapsed stamp("t", 0, "guard");
  Map().SetTimeStamp("t", 0);
  EXPECT_EQ(Holds(stamp), 0u);
}

TEST_F(ScriptConditionValueTest, ATimeStampCountsItsStepsOnceEnabled) {
  CScriptConditionTimeElapsed now("t", 0, "");
  CScriptConditionTimeElapsed later("t", 10, "");
  EXPECT_EQ(Holds(now), 0u);  // no stamp yet
  game.StepTo(5);
  Map().SetTimeStamp("t", 5);
  EXPECT_EQ(Holds(now), 1u);
  EXPECT_EQ(Holds(later), 0u);
  game.StepTo(15);
  // The limit is inclusive: 15 - 5 is exactly the 10 steps asked for.
  EXPECT_EQ(Holds(later), 1u);
  // After a reset the stamp no longer counts, not even for a wait of 0 steps.
  Map().FindTimeStamp("t")->Reset();
  EXPECT_EQ(Holds(now), 0u);
  // A stamp in the future counts as long elapsed.
  Map().SetTimeStamp("t", 1000);
  EXPECT_EQ(Holds(later), 1u);
  EXPECT_EQ(ValueConditionText(later), "TimeElapsed(Name = 't', Steps = 10)");
}

TEST_F(ScriptConditionValueTest, TheTimeElapsedRecordKeepsItsPlayerSinceVersionOne) {
  CRPGData& human = game.Player("pl_Human");
  human.GetScriptData().SetTimeStamp("met", 0);
  const CScriptConditionTimeElapsed saved("met", 0, "pl_Human");
  CBaseMemoryStreamOutput out;
  // The type goes first because the factory needs it to choose the class, and Save does not write
  // it.
  StreamWrite<uint32_t>(out, saved.GetType());
  saved.Save(out);
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  const std::unique_ptr<CScriptCondition> read = CreateScriptConditionFromStream(in, nullptr);
  // The reader must consume exactly what Save wrote, or whatever follows in a savegame would be
  // read from the wrong place.
  EXPECT_TRUE(in.IsEof());
  EXPECT_EQ(Holds(*read), 1u);  // reads the player's stamp, not the map's

  // A record of version 0 has no player and reads the map's stamps.
  CBaseMemoryStreamOutput old;
  StreamWrite<uint32_t>(old, kScriptConditionTimeElapsed);
  // A plain base object writes just the part common to all conditions. The version byte, the name
  // and the steps follow in the order the reader expects.
  CScriptCondition(kScriptConditionTimeElapsed).Save(old);
  StreamWrite<uint8_t>(old, 0);
  StreamWriteString(old, "met");
  StreamWrite<uint32_t>(old, 0);
  CBaseMemoryStreamInput oldIn(old.GetData(), old.GetSize(), false);
  const std::unique_ptr<CScriptCondition> mapStamp = CreateScriptConditionFromStream(oldIn, nullptr);
  // The player still has a "met" stamp here, so 0 proves that it is not consulted.
  EXPECT_EQ(Holds(*mapStamp), 0u);
  Map().SetTimeStamp("met", 0);
  EXPECT_EQ(Holds(*mapStamp), 1u);
}

TEST_F(ScriptConditionValueTest, TheHourOfTheDayLiesStrictlyBetweenStartAndEnd) {
  CScriptConditionIsDaytimeBetween morning(10.0f, 12.0f);
  CScriptConditionIsDaytimeBetween night(22.0f, 2.0f);
  // Both ends are excluded. An hour is 600 steps, so step 1200 is 12.0 o'clock and fails as well.
  EXPECT_EQ(Holds(morning), 0u);  // step 0 is 10.0 o'clock
  game.Step();
  EXPECT_EQ(Holds(morning), 1u);
  EXPECT_TRUE(morning.BecameFulfilled());  // it never sets Previous
  game.StepTo(1199);  // 11.99 o'clock
  EXPECT_EQ(Holds(morning), 1u);
  game.StepTo(1200);
  EXPECT_EQ(Holds(morning), 0u);
  // Samples one whole day, 24 * 600 = 14400 steps. No hour is both after 22 and before 2, so a
  // span across midnight never holds.
  for (uint32_t step = 1200; step < 1200 + 14400; step += 37) {
    // Sets the clock directly instead of running the game through all these steps.
    game.Main().GetTriggerManager().SetCurrentStep(step);
    ASSERT_EQ(Holds(night), 0u) << step;
  }
  EXPECT_EQ(ValueConditionText(morning), "IsDaytimeBetween(Start = '10, End = 12')");
  EXPECT_EQ(ValueConditionText(CScriptConditionIsDaytimeBetween(10.5f, 11.25f)), "IsDaytimeBetween(Start = '10.5, End = 11.25')");
}

}  // namespace
