// The tutorial's actions and conditions: records, texts and Lua
// constructors, the answers of a tutorial listener passing through, and
// nothing at all without one or in a networked session.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "script/actions/ScriptAction.h"
#include "script/ScriptTutorialTable.h"
#include "script/conditions/ScriptConditionTutorial.h"
#include "support/ScriptConditionKit.h"
#include "support/ScriptTutorialFake.h"

namespace {

std::string TutorialActionRecord(const CScriptAction& a) {
  CBaseMemoryStreamOutput out;
  StreamWrite<uint32_t>(out, a.GetType());
  a.Save(out, 2);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

std::string TutorialActionText(const CScriptAction& a) {
  CTestTextOutput out;
  a.ToString(out);
  return out.Text();
}

std::unique_ptr<CScriptAction> TutorialActionRead(const std::string& bytes) {
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  auto action = CreateScriptActionFromStream(in);
  EXPECT_TRUE(in.IsEof());
  return action;
}

// Every condition and action of the tutorial, as a script builds them.
const char* const kTutorialScript = R"(
t:AddCondition(CScriptConditionTutorialFigureSelected("gd_A"))
t:AddCondition(CScriptConditionTutorialGroupContainsUnits(66, 77, 3))
t:AddCondition(CScriptConditionTutorialUnitAmountSelected(4))
t:AddCondition(CScriptConditionTutorialEquipmentDialogVisible(65))
t:AddCondition(CScriptConditionTutorialQuestbookDialogVisible(321))
t:AddCondition(CScriptConditionTutorialAvatarHasSkill("pl_Human", 100))
t:AddCondition(CScriptConditionTutorialAvatarHasMinLevel("pl_Human", 65537))
t:AddCondition(CScriptConditionTutorialAvatarHasItemEquipped("pl_Human", 12))
t:AddCondition(CScriptConditionTutorialAvatarIsCastingSpell("pl_Human", 1000))
t:AddCondition(CScriptConditionTutorialFigureIsFollowing("gd_F", "gd_T"))
t:AddCondition(CScriptConditionTutorialRallyPointInRange("pl_Human", 67, 1, 10, 2, 20))
t:AddCondition(CScriptConditionTutorialIsTextOnScreen(7))
t:AddCondition(CScriptConditionTutorialIsTextFinished(7))
t:AddCondition(CScriptConditionTutorialIsLootDialogVisible())
t:AddCondition(CScriptConditionTutorialIsCameraActive(CScriptConditionTutorialIsCameraActive.ThirdPerson))
t:AddCondition(CScriptConditionTutorialInventoryPageSelected(2))
t:AddCondition(CScriptConditionTutorialSpellMemorized("pl_Human", 1, 300))
t:AddCondition(CScriptConditionTutorialGetSkillPointsLeft("pl_Human", 0, 5))
t:AddCondition(CScriptConditionTutorialGetBuildingTypeSelected(12))
t:AddCondition(CScriptConditionTutorialGetBuildHouseMouseToolActive(70000))
t:AddCondition(CScriptConditionTutorialStateSet("kTutState_AvatarPortraitRMB"))
t:AddAction(CScriptActionTutorialSay(3, "tt_Tag", "hello", CScriptActionTutorialSay.Info + 65, 255))
t:AddAction(CScriptActionTutorialSetSolved(3))
t:AddAction(CScriptActionSetTutorialState("kTutState_FreezeIsoCamZoom"))
t:AddAction(CScriptActionResetTutorialState("kTutState_FreezeIsoCamZoom"))
t:AddAction(CScriptActionTutorialSetUIMarker(1.5, 2, 30, 40, "marker.tga"))
t:AddAction(CScriptActionTutorialResetUIMarker())
t:AddAction(CScriptActionItemDeleteButtonEnable(1))
)";

// What each condition asks, in the fake's words, and its text. The questions
// about the interface ask the runtime's table instead, under the key the
// tutorial-answer command names; those without a key are about game data,
// which the runtime answers itself (ScriptTutorialGameDataTest).
const struct {
  uint32_t type;
  const char* asks;
  const char* text;
  const char* key;
} kConditions[] = {
    {34, "IsFigureSelected gd_A", "TutorialFigureSelected(Tag = 'gd_A')", "0:0:0:0:gd_A"},
    {35, "GroupContainsUnits 66 77 3", "TutorialGroupContainsUnits(Group = 'B, Unit = 77, Amount = 3')",
     "1:66:77:3:"},
    {36, "IsUnitAmountSelected 4", "TutorialUnitAmountSelected(Amount = '4')", "2:4:0:0:"},
    {37, "IsEquipmentDialogVisible 65", "TutorialEquipmentDialogVisible(Dialog = 'A')", "3:65:0:0:"},
    // 321 keeps its low byte, 65.
    {38, "IsQuestbookDialogVisible 65", "TutorialQuestbookDialogVisible(Dialog = 'A')", "4:65:0:0:"},
    {40, "AvatarHasSkill pl_Human 100", "AvatarHasSkill(Player = 'pl_Human, Skill = 100')", nullptr},
    {39, "AvatarHasMinLevel pl_Human 1", "TutorialAvatarHasMinLevel(Player = 'pl_Human, Level = 1')", nullptr},
    {41, "AvatarHasItemEquipped pl_Human 12", "AvatarHasItemEquipped(Player = 'pl_Human, Item = 12')", nullptr},
    {42, "AvatarIsCastingSpell pl_Human 1000", "AvatarIsCastingSpell(Player = 'pl_Human, Spell = 1000')", nullptr},
    {43, "IsFigureFollowing gd_F gd_T", "FigureIsFollowing(Follower = 'gd_F, Target = gd_T')", nullptr},
    {44, "IsRallyPointInRange pl_Human 67 1 10 2 20",
     "RallyPointInRange(Player = 'pl_Human, BuildingType = C, Range = 20.00')", nullptr},
    {46, "IsTextOnScreen 7", "TutorialIsTextOnScreen(Id = '7')", "5:7:0:0:"},
    {47, "IsTextFinished 7", "TutorialIsTextFinished(Id = '7')", "6:7:0:0:"},
    {50, "IsLootDialogVisible", "TutorialIsLootDialogVisible", "7:0:0:0:"},
    {52, "IsCameraActive 4", "TutorialIsCameraActive", "8:4:0:0:"},
    {53, "IsInventoryPageSelected 2", "TutorialInventoryPageSelected", "9:2:0:0:"},
    // 300 keeps its low byte as the spell.
    {54, "IsSpellMemorized pl_Human 1 44", "TutorialSpellMemorized", nullptr},
    {55, "GetSkillPointsLeft pl_Human 0", "TutorialGetSkillPointsLeft", nullptr},
    {56, "IsBuildingTypeSelected 12", "TutorialGetBuildingTypeSelected", "10:12:0:0:"},
    {57, "IsBuildHouseMouseToolActive 4464", "TutorialGetBuildHouseMouseToolActive", "11:4464:0:0:"},
    // The portrait's state: the only state the command may set.
    {58, "IsStateSet kTutState_AvatarPortraitRMB", "TutorialStateSet", "255:0:0:0:kTutState_AvatarPortraitRMB"},
};

const struct {
  uint32_t type;
  const char* call;
  const char* text;
} kActions[] = {
    {99, "Say 3 tt_Tag hello 66 255", "TutorialSay(Id = '3, Tag = tt_Tag, Text = hello, Type = B, Color = 255')"},
    {100, "SetSolved 3", "TutorialSetSolved(Id = '3')"},
    {113, "SetState kTutState_FreezeIsoCamZoom", "SetTutorialState"},
    {114, "ResetState kTutState_FreezeIsoCamZoom", "ResetTutorialState"},
    {116, "SetUIMarker 1.5 2 30 40 marker.tga", "TutorialSetUIMarker"},
    {117, "ResetUIMarker", "TutorialResetUIMarker"},
    {108, "SetItemDeleteButtonEnabled 1", "ItemDeleteButtonEnable"},
};

class ScriptTutorialTest : public ::testing::Test {
 protected:
  // The conditions and actions read back from their records (so that the
  // test may update and execute them).
  void Build() {
    const CScriptTransition& t = ScriptConditionsOf(game, kTutorialScript);
    ASSERT_EQ(t.GetConditionCount(), std::size(kConditions));
    ASSERT_EQ(t.GetActionCount(), std::size(kActions));
    for (size_t i = 0; i < t.GetConditionCount(); ++i) {
      SCOPED_TRACE(kConditions[i].text);
      EXPECT_EQ(t.GetCondition(i).GetType(), kConditions[i].type);
      EXPECT_EQ(ScriptConditionText(t.GetCondition(i)), kConditions[i].text);
      conditions.push_back(ScriptConditionRoundTrip(t.GetCondition(i)));
    }
    for (size_t i = 0; i < t.GetActionCount(); ++i) {
      SCOPED_TRACE(kActions[i].text);
      const CScriptAction& a = t.GetAction(i);
      EXPECT_EQ(a.GetType(), kActions[i].type);
      EXPECT_EQ(TutorialActionText(a), kActions[i].text);
      const std::string bytes = TutorialActionRecord(a);
      actions.push_back(TutorialActionRead(bytes));
      EXPECT_EQ(TutorialActionRecord(*actions.back()), bytes);
    }
  }

  CScriptTestGame game;
  CTestTutorialListener fake;
  std::vector<std::unique_ptr<CScriptCondition>> conditions;
  std::vector<std::unique_ptr<CScriptAction>> actions;
};

TEST_F(ScriptTutorialTest, AnswersComeFromTheTableNeverTheListenerAndActionsReachTheListener) {
  Build();
  game.Script().SetTutorialListener(&fake);
  for (size_t i = 0; i < conditions.size(); ++i) {
    SCOPED_TRACE(kConditions[i].asks);
    fake.answers.clear();
    fake.calls.clear();
    const char* key = kConditions[i].key;
    fake.answers[kConditions[i].asks] = 1;
    // The local interface is never asked inside a step: only the command
    // changes the answer, or the game does.
    EXPECT_EQ(ScriptConditionAfterUpdate(*conditions[i]), 0u);
    EXPECT_TRUE(fake.calls.empty());
    if (!key) continue;
    game.Script().SetTutorialAnswer(1, key, 1);
    EXPECT_EQ(ScriptConditionAfterUpdate(*conditions[i]), 1u);
    EXPECT_TRUE(conditions[i]->BecameFulfilled());
    // The queries after the texts never write Previous: they report
    // BecameFulfilled at every evaluation that holds.
    ScriptConditionAfterUpdate(*conditions[i]);
    EXPECT_EQ(conditions[i]->BecameFulfilled(), kConditions[i].type >= 50);
  }
  fake.calls.clear();
  for (auto& a : actions) a->Execute();
  std::vector<std::string> expected;
  for (const auto& a : kActions) expected.push_back(a.call);
  EXPECT_EQ(fake.calls, expected);
  game.Script().SetTutorialListener(nullptr);
}

TEST_F(ScriptTutorialTest, WithoutAListenerOrInANetworkedSessionNothingHappens) {
  Build();
  // Without a listener every query answers 0 (this game has no players), IsTextFinished too.
  for (auto& c : conditions) {
    SCOPED_TRACE(c->GetType());
    c->SetFulfilled(1);
    EXPECT_EQ(ScriptConditionAfterUpdate(*c), 0u);
  }
  for (auto& a : actions) a->Execute();
  // Networked: the local interface is not asked, nor told.
  game.Script().SetTutorialListener(&fake);
  game.Script().SetNetworked(true);
  for (const auto& c : kConditions) fake.answers[c.asks] = 1;
  for (auto& c : conditions) EXPECT_EQ(ScriptConditionAfterUpdate(*c), 0u);
  for (auto& a : actions) a->Execute();
  EXPECT_TRUE(fake.calls.empty());
  game.Script().SetTutorialListener(nullptr);
}

TEST_F(ScriptTutorialTest, ARallyPointRecordLoads) {
  // Written by hand as a savegame holds it: base record, version 0, Player,
  // BuildingType, X, Y, Z, Range.
  CBaseMemoryStreamOutput out;
  StreamWrite<uint32_t>(out, 44);
  StreamWrite<uint8_t>(out, 1);
  StreamWrite<uint32_t>(out, 1);
  StreamWrite<uint32_t>(out, 1);
  StreamWrite<uint32_t>(out, 0);
  StreamWrite<uint8_t>(out, 0);
  StreamWriteString(out, "pl_Human");
  StreamWrite<uint8_t>(out, 9);
  for (float f : {1.0f, 10.0f, 2.0f, 20.0f}) StreamWrite<float>(out, f);
  const auto read = ScriptConditionRead(std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize()));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->IsFulfilled(), 1u);
  EXPECT_EQ(ScriptConditionText(*read), "RallyPointInRange(Player = 'pl_Human, BuildingType = \t, Range = 20.00')");
  // No such player here: the game answers no.
  EXPECT_EQ(ScriptConditionAfterUpdate(*read), 0u);
}

}  // namespace

namespace {

// The runtime's table: what a command may change, what a step may read, and
// its record.
TEST(ScriptTutorialTable, CommandsChangeOnlyKnownQuestionsAndThePortraitState) {
  CScriptTutorialTable table;
  SScriptTutorialQuery selected;
  selected.hook = EScriptTutorialHook::FigureSelected;
  selected.tag = "gd_A:1";
  EXPECT_EQ(table.Query(selected), 0u);
  const std::string key = selected.Key();
  EXPECT_EQ(key, "0:0:0:0:gd_A:1");

  EXPECT_FALSE(table.Apply("0:0:0:0:gd_B", 1));  // never asked: the table does not grow
  EXPECT_FALSE(table.Apply("255:0:0:0:kTutState_FreezeIsoCamZoom", 1));
  EXPECT_EQ(table.GetQueries().size(), 1u);
  EXPECT_TRUE(table.GetStates().empty());

  EXPECT_TRUE(table.Apply(key, 1));
  EXPECT_FALSE(table.Apply(key, 1));
  EXPECT_EQ(table.Query(selected), 1u);
  EXPECT_TRUE(table.Apply(CScriptTutorialTable::PortraitStateKey(), 1));
  EXPECT_TRUE(table.IsStateSet(kTutStateAvatarPortraitRMB));
  EXPECT_TRUE(table.Apply(CScriptTutorialTable::PortraitStateKey(), 0));
  EXPECT_FALSE(table.IsStateSet(kTutStateAvatarPortraitRMB));

  // Names are compared byte for byte.
  EXPECT_TRUE(table.SetState("kTutState_FreezeIsoCamZoom"));
  EXPECT_FALSE(table.SetState("kTutState_FreezeIsoCamZoom"));
  EXPECT_FALSE(table.IsStateSet("ktutstate_freezeisocamzoom"));
  EXPECT_FALSE(table.ResetState("kTutState_Other"));
}

TEST(ScriptTutorialTable, RecordBytesAndShortRecords) {
  CScriptTutorialTable table;
  SScriptTutorialQuery text;
  text.hook = EScriptTutorialHook::IsTextFinished;
  text.a = 7;
  table.Query(text);
  table.Apply(text.Key(), 1);
  table.SetState("ab");
  CBaseMemoryStreamOutput out;
  table.Save(out);
  const std::vector<uint8_t> bytes(out.GetData(), out.GetData() + out.GetSize());
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 0, 0, 'a', 'b',  // states
                                         1, 0, 0, 0, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
                                         0, 0, 0, 0}));  // hook 6, 7, 0, 0, answer 1, no tag

  CScriptTutorialTable back;
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  back.Load(in);
  EXPECT_TRUE(in.IsEof());
  EXPECT_TRUE(back.IsStateSet("ab"));
  EXPECT_EQ(back.Query(text), 1u);

  // A count past the bytes left, or a hook no question has: an error, and
  // the table keeps what it held.
  std::vector<uint8_t> many = bytes;
  many[10] = 0xFF;
  std::vector<uint8_t> hook = bytes;
  hook[14] = 12;
  for (const auto& bad : {many, hook}) {
    CBaseMemoryStreamInput badIn(bad.data(), static_cast<uint32_t>(bad.size()), false);
    EXPECT_ANY_THROW(back.Load(badIn));
    EXPECT_TRUE(back.IsStateSet("ab"));
    EXPECT_EQ(back.GetQueries().size(), 1u);
  }
}

}  // namespace
