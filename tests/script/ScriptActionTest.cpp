// The action base, the value, counter, text and time-stamp actions, the
// health action, their texts and records, and the action factory.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdBuildingListener.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureListener.h"
#include "script/ScriptFactory.h"
#include "script/actions/ScriptActionHealthManaModify.h"
#include "script/actions/ScriptActionValueModify.h"
#include "support/ScriptTestGame.h"
#include "support/TestTextOutput.h"

namespace {

// Covers the action base class and the small actions on variables, time stamps and health, then
// their texts and records. Tests that execute actions use a fixture with a game of its own and
// look at the map's variables, a player's campaign data or the health of an entity. Record, Read,
// Crc and Text work as a set: an action is written with its type id in front, rebuilt by the
// factory and compared with the first one. Bytes passes an explicit length because stream data
// holds zero bytes.
std::string Bytes(const CBaseMemoryStreamOutput& out) {
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

// The type id is written here and not by Save; the factory needs it first to choose the class.
std::string Record(const CScriptAction& a) {
  CBaseMemoryStreamOutput out;
  StreamWrite<uint32_t>(out, a.GetType());
  a.Save(out, 2);
  return Bytes(out);
}

uint32_t Crc(const CScriptAction& a) {
  CBaseChecksum32 crc;
  a.WriteCrc(crc);
  return crc.GetValue();
}

std::unique_ptr<CScriptAction> Read(const std::string& bytes) {
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  auto a = CreateScriptActionFromStream(in);
  EXPECT_TRUE(in.IsEof());
  return a;
}

std::string Text(const CScriptAction& a) {
  CTestTextOutput out;
  a.ToString(out);
  return out.Text();
}

class ScriptActionTest : public ::testing::Test {
 protected:
  CRPGScriptData& Map() { return game.Script().GetMapVariables(); }
  // The variable must exist. This reads the integer field, which can differ from the number in the
  // variable's text.
  int32_t IntegerOf(const std::string& name) { return Map().FindVariable(name)->GetIntegerField(); }

  CScriptTestGame game;
};

TEST(ScriptActionBaseTest, TheBaseBlockIsAVersionAndTheMachineId) {
  // A class without fields adds only its version byte: six bytes after the id.
  class CNoFields : public CScriptAction {
   public:
    CNoFields() : CScriptAction(77) {}
    void Save(CBaseStreamOutput& out, uint32_t mode) const override {
      CScriptAction::Save(out, mode);
      StreamWrite<uint8_t>(out, 0);
    }
  } action;
  action.SetStateMachineId(0x01020304);
  // Numbers are little-endian: 77 is 4d in four bytes, then come the base version 0, the machine
  // id as 04 03 02 01 and the class version 0. The length 10 is given because the literal has
  // zeros inside.
  EXPECT_EQ(Record(action), std::string("\x4d\0\0\0\0\x04\x03\x02\x01\0", 10));
  EXPECT_EQ(Text(action), "CameraTrackBegin");
  EXPECT_STREQ(ScriptActionTypeName(31), "");
  EXPECT_STREQ(ScriptActionTypeName(134), "FigureSetCorpseRot");
  EXPECT_STREQ(ScriptActionTypeName(153), "");
}

TEST_F(ScriptActionTest, ValueModifyAppliesItsOperatorWithWrapAround) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // Switch turns a positive value into 0 and the others into 1, so -3 gives 1. Arithmetic wraps at
  // 32 bits: 65536 x 65536 is 2 to the power 32, which leaves 0. Division drops the fraction (-7 /
  // 2 = -3), ignores a divisor of 0, and keeps the minimum when divided by -1, as the true
  // quotient does not fit. Operator 6 matches no case and changes nothing.
  const struct {
    int32_t start;
    uint8_t op;
    int32_t value;
    int32_t expected;
  } cases[] = {
      {5, kScriptOperatorSwitch, 9, 0},       {0, kScriptOperatorSwitch, 9, 1},
      {-3, kScriptOperatorSwitch, 9, 1},      {7, kScriptOperatorAdd, 5, 12},
      {kMax, kScriptOperatorAdd, 1, kMin},    {kMin, kScriptOperatorSubtract, 1, kMax},
      {-7, kScriptOperatorDivide, 2, -3},     {7, kScriptOperatorDivide, 0, 7},
      {kMin, kScriptOperatorDivide, -1, kMin}, {65536, kScriptOperatorMultiply, 65536, 0},
      {4, kScriptOperatorAssign, -9, -9},     {4, 6, 1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " op " + std::to_string(c.op) + " " + std::to_string(c.value));
    Map().SetVariableFromText("x", std::to_string(c.start));
    CScriptActionValueModify("", "x", c.value, c.op).Execute();
    EXPECT_EQ(IntegerOf("x"), c.expected);
  }
  // A missing variable starts at 0; a text variable keeps its text.
  CScriptActionValueModify("", "fresh", 3, kScriptOperatorSubtract).Execute();
  EXPECT_EQ(IntegerOf("fresh"), -3);
  Map().AddVariable("text", CRPGScriptVariable("text", "5"));
  // The addition works on the integer field, 5 to 6, and leaves the string alone; GetIntegerValue
  // still answers 5 because it takes the number from the text.
  CScriptActionValueModify("", "text", 1, kScriptOperatorAdd).Execute();
  EXPECT_EQ(Map().FindVariable("text")->GetIntegerField(), 6);
  EXPECT_EQ(Map().FindVariable("text")->GetStringValue(), "5");
  EXPECT_EQ(Map().FindVariable("text")->GetIntegerValue(), 5);
  // A tag that names no player changes nothing anywhere.
  CScriptActionValueModify("nobody", "ghost", 1, kScriptOperatorAdd).Execute();
  EXPECT_EQ(Map().FindVariable("ghost"), nullptr);
}

TEST_F(ScriptActionTest, VariablesOfAPlayerTagLiveInItsCampaignData) {
  CRPGData& human = game.Player("pl_Human");
  CScriptActionValueModify("pl_Human", "kills", 2, kScriptOperatorAdd).Execute();
  CScriptActionStringVariableSet("pl_Human", "name", "Anna").Execute();
  // The name comes before the player tag here, the reverse of the two actions above, and the tag
  // finds its player whatever the case of its letters.
  CScriptActionTimeStampSet("met", "PL_HUMAN").Execute();
  EXPECT_EQ(human.GetScriptData().FindVariable("kills")->GetIntegerValue(), 2);
  EXPECT_EQ(human.GetScriptData().FindVariable("name")->GetIntegerValue(), 0);
  EXPECT_NE(human.GetScriptData().FindTimeStamp("met"), nullptr);
  EXPECT_TRUE(Map().GetVariables().empty());
  // An entity that is no player has no variables.
  game.Figure("guard");
  CScriptActionStringVariableSet("guard", "name", "x").Execute();
  CScriptActionValueModify("guard", "name", 1, kScriptOperatorAdd).Execute();
  EXPECT_TRUE(Map().GetVariables().empty());
}

TEST_F(ScriptActionTest, ValueRandomScalesOneDrawOfTheGamesGenerator) {
  // The draw, 0 to 65535, is scaled to the width of the range and rounded to the nearest number.
  // For 10 to 20, 3276 x 10 / 65535 is just under 0.5 and gives 10, while 3277 lands just over and
  // gives 11. With equal bounds the width is 0 and the draw does not matter.
  EXPECT_EQ(CScriptActionValueRandom::Scale(32767, 0, 1), 0);
  EXPECT_EQ(CScriptActionValueRandom::Scale(32768, 0, 1), 1);
  EXPECT_EQ(CScriptActionValueRandom::Scale(0, 3, 3), 3);
  EXPECT_EQ(CScriptActionValueRandom::Scale(65535, 3, 3), 3);
  EXPECT_EQ(CScriptActionValueRandom::Scale(65535, 10, 20), 20);
  EXPECT_EQ(CScriptActionValueRandom::Scale(3276, 10, 20), 10);
  EXPECT_EQ(CScriptActionValueRandom::Scale(3277, 10, 20), 11);

  game.Script().AddIntVariable("r", 0);
  // A copy of the generator predicts the draws without advancing the game's own.
  CGtRandom expected = *GetGdRandom();
  CScriptActionValueRandom("", "r", 100, 200).Execute();
  EXPECT_EQ(IntegerOf("r"), CScriptActionValueRandom::Scale(expected.Next(0xFFFF), 100, 200));
  // A missing map variable stays missing; the draw is made all the same.
  CScriptActionValueRandom("", "missing", 1, 2).Execute();
  // Keeps the copy level with the draw made for the missing variable; if that draw were skipped,
  // the two generators would disagree in the last comparison.
  expected.Next(0xFFFF);
  EXPECT_EQ(Map().FindVariable("missing"), nullptr);
  EXPECT_EQ(GetGdRandom()->Next(0xFFFF), expected.Next(0xFFFF));
  // A player's variable is written as text.
  CRPGData& human = game.Player("pl_Human");
  // Equal bounds make the result certain. Unlike on the map, the variable does not have to exist
  // beforehand.
  CScriptActionValueRandom("pl_Human", "r", 7, 7).Execute();
  EXPECT_EQ(human.GetScriptData().FindVariable("r")->GetIntegerValue(), 7);
}

TEST_F(ScriptActionTest, CounterModifyCombinesTwoVariables) {
  game.Script().AddIntVariable("target", 10);
  game.Script().AddIntVariable("source", 4);
  CScriptActionCounterModify("", "target", "", "source", kScriptOperatorSubtract).Execute();
  EXPECT_EQ(IntegerOf("target"), 6);
  CScriptActionCounterModify("", "target", "", "source", kScriptOperatorSwitch).Execute();
  EXPECT_EQ(IntegerOf("target"), 4);
  EXPECT_EQ(IntegerOf("source"), 6);
  // Switch exchanges only the integers; a text variable keeps its text.
  Map().AddVariable("words", CRPGScriptVariable("words", "12"));
  // The source gets 12, the number of the text variable, which later makes the last sum 4 + 12 =
  // 16.
  CScriptActionCounterModify("", "words", "", "source", kScriptOperatorSwitch).Execute();
  EXPECT_EQ(Map().FindVariable("words")->GetStringValue(), "12");
  EXPECT_EQ(IntegerOf("source"), 12);
  // Division by 0 and a missing side change nothing; a source tag without a
  // player reads the map's variables.
  game.Script().AddIntVariable("zero", 0);
  CScriptActionCounterModify("", "target", "", "zero", kScriptOperatorDivide).Execute();
  CScriptActionCounterModify("", "target", "", "missing", kScriptOperatorAssign).Execute();
  EXPECT_EQ(IntegerOf("target"), 4);
  // Neither tag names a player, and both sides fall back to the map, where
  // CScriptActionValueModify would do nothing.
  CScriptActionCounterModify("nobody", "target", "nobody", "source", kScriptOperatorAdd).Execute();
  EXPECT_EQ(IntegerOf("target"), 16);
}

TEST_F(ScriptActionTest, StringVariableSetReadsTheNumberOfItsText) {
  CScriptActionStringVariableSet set("", "v", "12abc");
  set.Execute();
  const CRPGScriptVariable* v = Map().FindVariable("v");
  EXPECT_EQ(v->GetType(), CRPGScriptVariable::kInteger);
  EXPECT_EQ(v->GetIntegerField(), 12);
  EXPECT_EQ(v->GetStringValue(), "");
  // The first run created the variable with the number 12 and no text. The second finds it and
  // stores the text as well, while the type stays integer.
  set.Execute();
  EXPECT_EQ(v->GetType(), CRPGScriptVariable::kInteger);
  EXPECT_EQ(v->GetStringValue(), "12abc");
}

TEST_F(ScriptActionTest, TimeStampsAreSetAtTheCurrentStepAndReset) {
  game.StepTo(5);
  CScriptActionTimeStampSet("t", "").Execute();
  CRPGScriptData::SRPGScriptTimeStamp* stamp = Map().FindTimeStamp("t");
  ASSERT_NE(stamp, nullptr);
  EXPECT_EQ(stamp->Time, 5u);
  game.StepTo(9);
  // A reset clears Enabled and leaves Time alone; the next set writes both in the same entry,
  // which is why the pointer found above still shows the change.
  CScriptActionTimeStampReset("t", "").Execute();
  EXPECT_EQ(stamp->Enabled, 0u);
  EXPECT_EQ(stamp->Time, 5u);
  CScriptActionTimeStampSet("t", "").Execute();
  EXPECT_EQ(stamp->Enabled, 1u);
  EXPECT_EQ(stamp->Time, 9u);

  // A reset record of class version 0 holds only the name.
  CBaseMemoryStreamOutput out;
  StreamWrite<uint32_t>(out, kScriptActionTimeStampReset);
  StreamWrite<uint8_t>(out, 0);
  StreamWrite<uint32_t>(out, 3);
  StreamWrite<uint8_t>(out, 0);
  StreamWriteString(out, "t");
  // With no player tag in the record, the reset goes to the map. The stamp was enabled just
  // before, so the 0 must come from this action.
  Read(Bytes(out))->Execute();
  EXPECT_EQ(stamp->Enabled, 0u);
}

// What the figure's and the building's listeners hear of the action: a hit
// by nobody (attacker 0, kind 1, one damage entry (1, 0), flag 0).
struct SHealthHeard : CGdFigureListener, CGdBuildingListener {
  void OnHealthChanged(CGdFigure*, uint32_t attacker, uint32_t kind, const SGdDamageList& damage,
                       uint32_t flag) override {
    Note(attacker, kind, damage, flag);
  }
  void OnBuildingDamaged(CGdBuilding*, uint32_t attacker, uint32_t kind, const SGdDamageList& damage,
                         uint32_t flag) override {
    Note(attacker, kind, damage, flag);
  }
  // Both callbacks end here, so figures and buildings must report the same arguments; the damage
  // amount is 0 whatever the change in health.
  void Note(uint32_t attacker, uint32_t kind, const SGdDamageList& damage, uint32_t flag) {
    ++heard;
    EXPECT_EQ(attacker, 0u);
    EXPECT_EQ(kind, 1u);
    EXPECT_EQ(damage.damage, (std::vector<SGdDamage>{{1, 0.0f}}));
    EXPECT_EQ(flag, 0u);
  }
  int heard = 0;
};

TEST_F(ScriptActionTest, HealthModifyWorksInPercentOfTheMaximum) {
  CTestFigure* figure = game.Figure("hero");
  SHealthHeard figureHeard;
  figure->AddListener(static_cast<CGdFigureListener*>(&figureHeard), "test");
  auto* health = new CGdAspectHealth(figure, 200.0f, 0.0f, 0.0f);
  auto* mana = new CGdAspectMana(figure, 50.0f, 0.0f, 0.0f);
  using A = CScriptActionHealthManaModify;
  // 150 percent of 200 is 300, and assigning does not stop at the maximum. The tag is found
  // regardless of case.
  A("HERO", A::kAssign, 150, A::kHealth).Execute();
  EXPECT_FLOAT_EQ(health->GetCurrent(), 300.0f);  // unclamped
  A("hero", A::kAdd, 150, A::kHealth).Execute();
  // Adding does stop at the maximum: 300 + 300 is cut to 200. The next steps take 25 percent of
  // 200, which is 50, and 10 percent of 50 mana, which is 5.
  EXPECT_FLOAT_EQ(health->GetCurrent(), 200.0f);
  A("hero", A::kSubtract, 25, A::kHealth).Execute();
  EXPECT_FLOAT_EQ(health->GetCurrent(), 150.0f);
  A("hero", A::kSubtract, 10, A::kMana).Execute();
  EXPECT_FLOAT_EQ(mana->GetCurrent(), 45.0f);
  A("hero", 7, 10, A::kHealth).Execute();  // no such operator
  A("hero", A::kAssign, 10, 2).Execute();  // no such attribute
  figure->alive = false;
  A("hero", A::kAssign, 10, A::kHealth).Execute();
  EXPECT_FLOAT_EQ(health->GetCurrent(), 150.0f);
  EXPECT_FLOAT_EQ(mana->GetCurrent(), 45.0f);
  // Every health change of the living figure, also the one no operator made.
  EXPECT_EQ(figureHeard.heard, 4);
  // The listener is a local that is destroyed before the fixture's game, so it must be detached
  // first.
  figure->RemoveListener(static_cast<CGdFigureListener*>(&figureHeard));

  game.Main();
  auto* building = GdTestSpawn<CTestBuilding>(CGeoVector3(5.0f, 0.0f, 5.0f));
  SHealthHeard buildingHeard;
  building->AddListener(static_cast<CGdBuildingListener*>(&buildingHeard), "test");
  // Gives the building the tag by which the action finds it; 30 percent of 1000 then leaves 700.
  new CGdAspectNPCTag(building, "tower");
  auto* walls = new CGdAspectHealth(building, 1000.0f, 0.0f, 0.0f);
  A("tower", A::kSubtract, 30, A::kHealth).Execute();
  A("tower", A::kSubtract, 30, A::kMana).Execute();  // buildings have health only
  EXPECT_FLOAT_EQ(walls->GetCurrent(), 700.0f);
  EXPECT_EQ(buildingHeard.heard, 1);
  building->RemoveListener(static_cast<CGdBuildingListener*>(&buildingHeard));
}

TEST(ScriptActionTextTest, TextsFollowTheirLabels) {
  using A = CScriptActionHealthManaModify;
  // An empty player tag drops the Player part from the value and counter texts, while TimeStampSet
  // prints the label regardless. For an unknown operator the value action prints an empty name,
  // and the counter text ends after its label. The health action prints its operator as a
  // character, so 'A' shows as A.
  const struct {
    std::unique_ptr<CScriptAction> action;
    const char* text;
  } cases[] = {
      {std::make_unique<CScriptActionValueModify>("pl", "x", -4, kScriptOperatorDivide),
       "ValueModify(Player = 'pl', Name = 'x', Operator = 'divide', Value = -4)"},
      {std::make_unique<CScriptActionValueModify>("", "x", 1, 9), "ValueModify(Name = 'x', Operator = '', Value = 1)"},
      {std::make_unique<CScriptActionValueRandom>("", "r", 1, 6), "ValueRandom(Name = 'r', MinValue = 1, MaxValue = 6)"},
      {std::make_unique<CScriptActionCounterModify>("pl", "a", "", "b", kScriptOperatorSwitch),
       "CounterModify(Player = 'pl', Name = 'a', Variable = 'b', Operator = 'switch')"},
      {std::make_unique<CScriptActionCounterModify>("", "a", "", "b", 8), "CounterModify(Name = 'a', Variable = 'b', Operator = "},
      {std::make_unique<CScriptActionStringVariableSet>("pl", "n", "t"), "StringVariableSet(Name = 'n', String = 't')"},
      {std::make_unique<CScriptActionTimeStampSet>("s", ""), "TimeStampSet( Player = , Name = 's')"},
      {std::make_unique<CScriptActionTimeStampReset>("s", "pl"), "TimeStampReset(Name = 's')"},
      {std::make_unique<A>("tag", 'A', 50, A::kMana), "HealthManaModify(Tag = 'tag', Operator = A, Percent = 50, Type = 6)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(*c.action), c.text);
}

TEST(ScriptActionRecordTest, EveryClassReadsBackWhatItWrote) {
  using A = CScriptActionHealthManaModify;
  std::unique_ptr<CScriptAction> actions[] = {
      std::make_unique<CScriptActionValueModify>("pl", "x", -4, kScriptOperatorDivide),
      std::make_unique<CScriptActionValueRandom>("", "r", 1, 6),
      std::make_unique<CScriptActionCounterModify>("pl", "a", "src", "b", kScriptOperatorSwitch),
      std::make_unique<CScriptActionStringVariableSet>("pl", "n", "t"),
      std::make_unique<CScriptActionTimeStampSet>("s", "pl"),
      std::make_unique<CScriptActionTimeStampReset>("s", "pl"),
      std::make_unique<A>("tag", A::kAdd, 50, A::kMana),
  };
  for (auto& a : actions) {
    SCOPED_TRACE(Text(*a));
    // An id other than 0 shows that the record carries it and, at the end of the loop, that the
    // checksum depends on it.
    a->SetStateMachineId(9);
    const std::string bytes = Record(*a);
    const std::unique_ptr<CScriptAction> read = Read(bytes);
    EXPECT_EQ(read->GetType(), a->GetType());
    EXPECT_EQ(read->GetStateMachineId(), 9u);
    EXPECT_EQ(Record(*read), bytes);
    EXPECT_EQ(Crc(*read), Crc(*a));
    EXPECT_EQ(Text(*read), Text(*a));
    read->SetStateMachineId(10);
    EXPECT_NE(Crc(*read), Crc(*a));
  }
  // The time-stamp setter feeds a 0 where its record has its version.
  CScriptActionTimeStampSet set("s", "p");
  CBaseMemoryStreamOutput crc;
  set.WriteCrc(crc);
  // Nineteen bytes: type 3 and machine id 0 in four bytes each, the single 0, then two strings,
  // each a four-byte length and one letter, 2 x 5.
  EXPECT_EQ(Bytes(crc), std::string("\x03\0\0\0\0\0\0\0\0\x01\0\0\0s\x01\0\0\0p", 19));
}

TEST(ScriptActionRecordTest, TheFactoryEndsTheLoadAtIdsWithoutABuiltClass) {
  for (const uint32_t id : {93u, 94u, 52u, 92u, 164u}) {
    SCOPED_TRACE(id);
    CBaseMemoryStreamOutput out;
    StreamWrite<uint32_t>(out, id);
    // The base class alone writes a well-formed base block for these ids, so the id itself is what
    // the factory refuses, by an exception that passes through Read.
    CScriptAction(id).Save(out, 2);
    try {
      Read(Bytes(out));
      ADD_FAILURE() << "read";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "CreateScriptActionFromStream: no class to read type id " + std::to_string(id));
    }
  }
}

}  // namespace
