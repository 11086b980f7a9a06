// The reward actions: records, texts and what they change when executed.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "gd/entity/GdPlayerBase.h"
#include "res/ResMain.h"
#include "rpg/RPGData.h"
#include "script/ScriptFactory.h"
#include "script/ScriptStateMachine.h"
#include "script/actions/ScriptActionReward.h"
#include "support/RPGTestGameData.h"
#include "support/ScriptTestGame.h"
#include "support/TestTextOutput.h"

namespace {

// Checks the reward actions as built by Lua, as byte records with checksums, and by what they
// change once executed. RewardRecord writes the type id and then the action's own data, the layout
// RewardRead hands to the factory, while RewardText gives the printed form. RewardTransition
// fetches the actions a script has just built. Two tests use that transition directly after
// running a script; the last one lets a game step fire it, with test game data loaded first.
std::string RewardRecord(const CScriptAction& a) {
  CBaseMemoryStreamOutput out;
  StreamWrite<uint32_t>(out, a.GetType());
  a.Save(out, 2);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

std::string RewardText(const CScriptAction& a) {
  CTestTextOutput out;
  a.ToString(out);
  return out.Text();
}

// Demands that the factory consumes the whole record: bytes left over would mean a loader that
// reads fewer fields than its saver wrote.
std::unique_ptr<CScriptAction> RewardRead(const std::string& bytes) {
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  auto action = CreateScriptActionFromStream(in);
  EXPECT_TRUE(in.IsEof());
  return action;
}

// Relies on the first entry of the machine's states holding the wanted transition at index 0. The
// reference points into the game's script data, so the game must outlive it.
const CScriptTransition& RewardTransition(CScriptTestGame& game, const std::string& machine) {
  const CScriptStateMachine* m = game.Script().FindStateMachine(machine);
  if (!m) throw std::runtime_error("no machine " + machine);
  return m->GetStates().begin()->second->GetTransition(0);
}

TEST(ScriptActionRewardTest, ScriptsBuildEveryClassAndItsRecordReadsBack) {
  CScriptTestGame game;
  game.Run(R"(
local m = ScriptMain:CreateStateMachine("r", 0)
local a = m:AddState("A")
local t = a:AddTransition("t", a)
t:AddAction(CScriptActionPlayerAddMoney("pl_A", 300))
t:AddAction(CScriptActionPlayerSubMoney("pl_A", 500))
t:AddAction(CScriptActionPlayerAddCP("pl_A", "pl_B"))
t:AddAction(CScriptActionPlayerTransferGood("pl_A", CScriptActionPlayerTransferGood.Silver, -200.7))
t:AddAction(CScriptActionTeamTransferGood("tm_Red", CScriptActionTeamTransferGood.Verdin, 30))
t:AddAction(ScriptActionGiveAvatarXP("pl_A", 1000))
t:AddAction(CScriptActionGiveAvatarSpell("pl_A", 42))
t:AddAction(CScriptActionPlayerGiveItem("pl_A", CScriptActionPlayerGiveItem.Misc, 7, 65541))
t:AddAction(CScriptActionPlayerTakeItem("pl_A", CScriptActionPlayerTakeItem.Equipment, 8, 2))
t:AddAction(CScriptActionPlayerGiveItemGeneric("pl_A", 3, 900, 4, 12, 1))
t:AddAction(CScriptActionPlayerGiveVariableItemGeneric("pl_A", "p", "i", "s", "l", 2))
t:AddAction(CScriptActionPlayerKillCountInc("pl_A", 55, 1))
)");
  struct SCase {
    uint32_t type;
    std::string text;
  };
  // One row for each AddAction of the script, in the same order. Two amounts change on the way in:
  // -200.7 loses its fraction and becomes -200, and 65541 keeps its low 16 bits, 65541 - 65536 =
  // 5.
  const SCase cases[] = {
      {29, "PlayerAddMoney(Player = 'pl_A', Silver = '300)"},
      {30, "PlayerSubMoney(Player = 'pl_A', Silver = '500)"},
      {31, "(Player1 = 'pl_A', Player2 = 'pl_B)"},
      {32, "PlayerTransferGood(Player = 'pl_A', Good = '4, Amount = -200)"},
      {162, "(Team = 'tm_Red', Good = '5, Amount = 30)"},
      {17, "GiveAvatarXP(Player = 'pl_A', XP = 1000)"},
      {151, "AddSpellAvatar(Player = 'pl_A', XP = 42)"},
      // Amount is a u16.
      {34, "PlayerGiveItem(Player = 'pl_A', ID = 7, Type = 3, Amount = 5)"},
      {35, "PlayerTakeItem(Player = 'pl_A', ID = 8, Type = 1, Amount = 2)"},
      {123, "PlayerGiveItemGeneric"},
      {136, "PlayerGiveVariableItemGeneric"},
      {109, "PlayerKillCountInc"},
  };
  const CScriptTransition& t = RewardTransition(game, "r");
  ASSERT_EQ(t.GetActionCount(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].type);
    const CScriptAction& action = t.GetAction(i);
    EXPECT_EQ(action.GetType(), cases[i].type);
    EXPECT_EQ(RewardText(action), cases[i].text);
    const std::string bytes = RewardRecord(action);
    const auto read = RewardRead(bytes);
    ASSERT_NE(read, nullptr);
    // Comparing bytes also covers fields the text leaves out; the generic gifts and the kill count
    // print nothing but their name.
    EXPECT_EQ(RewardRecord(*read), bytes);
    EXPECT_EQ(RewardText(*read), cases[i].text);
    CBaseChecksum32 a, b;
    action.WriteCrc(a);
    read->WriteCrc(b);
    EXPECT_EQ(a.GetValue(), b.GetValue());
  }
}

TEST(ScriptActionRewardTest, FieldsGoIntoRecordAndChecksumInTheirOrder) {
  CScriptActionReward transfer(kScriptActionPlayerTransferGood);
  // Slot 1 is given an unsigned value, so -5 goes in as 4294967291; its four bytes equal those of
  // the int32_t -5 expected below.
  transfer.Set(0, std::string("pl")).Set(1, static_cast<uint32_t>(-5)).Set(2, 4);
  transfer.SetStateMachineId(9);
  CBaseMemoryStreamOutput expected;
  StreamWrite<uint32_t>(expected, 32);
  StreamWrite<uint8_t>(expected, 0);
  StreamWrite<uint32_t>(expected, 9);
  StreamWrite<uint8_t>(expected, 0);
  StreamWriteString(expected, "pl");
  StreamWrite<int32_t>(expected, -5);
  StreamWrite<uint32_t>(expected, 4);
  EXPECT_EQ(RewardRecord(transfer), std::string(reinterpret_cast<const char*>(expected.GetData()), expected.GetSize()));

  CBaseChecksum32 actual, fed;
  transfer.WriteCrc(actual);
  // The checksum takes the same fields in the same order as the record, but without the two
  // version bytes.
  StreamWrite<uint32_t>(fed, 32);
  StreamWrite<uint32_t>(fed, 9);
  StreamWriteString(fed, "pl");
  StreamWrite<int32_t>(fed, -5);
  StreamWrite<uint32_t>(fed, 4);
  EXPECT_EQ(actual.GetValue(), fed.GetValue());
}

TEST(ScriptActionRewardTest, AGenericGiftOfVersionZeroLoadsWithoutAnId) {
  for (uint8_t version : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(version);
    CBaseMemoryStreamOutput out;
    StreamWrite<uint32_t>(out, 123);
    StreamWrite<uint8_t>(out, 0);
    StreamWrite<uint32_t>(out, 1);
    StreamWrite<uint8_t>(out, version);
    // Only version 0 gets fields here. With version 2 the record ends at the version byte, and the
    // load still has to return an action, with an empty tag and zeros.
    if (version == 0) {
      StreamWriteString(out, "pl_A");
      StreamWrite<uint32_t>(out, 3);
      StreamWrite<uint32_t>(out, 4);
      StreamWrite<uint16_t>(out, 12);
      StreamWrite<uint16_t>(out, 2);
    }
    const auto read = RewardRead(std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize()));
    ASSERT_NE(read, nullptr);
    const auto& gift = dynamic_cast<const CScriptActionReward&>(*read);
    EXPECT_EQ(gift.S(0), version == 0 ? "pl_A" : "");
    // Slot 4 receives the last u16 of the record, the 2; slot 5 has no source in version 0 and
    // stays 0.
    EXPECT_EQ(gift.U(4), version == 0 ? 2u : 0u);
    EXPECT_EQ(gift.U(5), 0u);
  }
}

TEST(ScriptActionRewardTest, ExecutedActionsChangeTheRecords) {
  CScriptTestGame game;
  CRPGData& a = game.Player("pl_A");
  game.Player("pl_B").AddCP(1000);
  a.AddCP(100);
  a.AddCoins(300);
  dynamic_cast<CGdPlayerBase&>(*game.Registry().GetEntityByScriptTag("pl_A")).AddGoodEntry(4, 150);
  // Two stacks of the same item, 3 and 4 pieces. Taking 5 empties slot 0 and takes the other 2
  // from slot 1, which keeps 4 - 2 = 2.
  a.GetInventory().GetItems().SetSlot(0, CResItemSlot(3, 7, CResGenericItemID(), 3));
  a.GetInventory().GetItems().SetSlot(1, CResItemSlot(3, 7, CResGenericItemID(), 4));
  game.Run(R"(
local m = ScriptMain:CreateStateMachine("r", 0)
local a = m:AddState("A")
local t = a:AddTransition("t", a)
t:AddAction(CScriptActionPlayerSubMoney("pl_A", 500))
t:AddAction(CScriptActionPlayerAddMoney("pl_A", 40))
t:AddAction(CScriptActionPlayerAddCP("pl_A", "pl_B"))
t:AddAction(CScriptActionPlayerTransferGood("pl_A", CScriptActionPlayerTransferGood.Silver, -500))
t:AddAction(CScriptActionPlayerTakeItem("pl_A", 3, 7, 5))
)");
  const CScriptTransition& t = RewardTransition(game, "r");
  // The transition hands out const references, hence the cast. Calling Execute by hand, in script
  // order, keeps the state machine out of the result.
  for (size_t i = 0; i < t.GetActionCount(); ++i) const_cast<CScriptAction&>(t.GetAction(i)).Execute();
  // The subtraction comes first and stops at 0 instead of wrapping: 300 - 500 gives 0, then 40 is
  // added. In the other order the result would be 0.
  EXPECT_EQ(a.GetCoins(), 40u);
  EXPECT_EQ(a.GetCP(), 100u + 360u);
  EXPECT_EQ(dynamic_cast<CGdPlayerBase&>(*game.Registry().GetEntityByScriptTag("pl_A")).GetGoodAmount(4), 0u);
  EXPECT_FALSE(a.GetInventory().GetItems().GetAllSlots().count(0));
  EXPECT_EQ(a.GetInventory().GetItems().GetSlot(1).Count, 2u);
}

// The map script's experience raises the avatar from 1 to 5 in one step: the
// campaign record lifts its heroes to the minimum of level 5, (9 x 5 + 2) / 10
// = 4, before it tells the game, so each hero figure, first set to that
// minimum, then takes its own level from the record and keeps what it was
// lifted to; a hero the record holds above the minimum keeps its own.
TEST(ScriptActionRewardTest, AvatarExperienceFromTheMapScriptLiftsTheHeroFiguresInTheStep) {
  CScriptTestGame game;
  // The data has to be in the folder before the resource singleton is destroyed and fetched again,
  // so that the new instance finds it there.
  rpgdata::WriteRPGTestGameData(game.Folder());
  CResMain::Destroy();
  CResMain::Instance();
  {
    CRPGData& rpg = game.Player("pl_A");
    auto& player = dynamic_cast<CGdPlayerBase&>(*game.Registry().GetEntityByScriptTag("pl_A"));
    rpg.GetAvatar().SetAvatarLevel(1, 1);
    rpg.AddHero(0, rpgdata::kHeroBran);
    rpg.AddHero(1, rpgdata::kHeroIlwen);
    rpg.GetHero(1).SetLevel(7);
    CTestFigure* avatar = game.Figure("av_A");
    player.SetAvatarFigure(avatar->GetId());
    CTestFigure* heroes[2] = {game.Figure("he_Bran", 3.0f), game.Figure("he_Ilwen", 5.0f)};
    for (uint16_t position = 0; position < 2; ++position) {
      // Both figures start at 1, so neither the 4 nor the 7 expected at the end can be a value
      // left over from here.
      heroes[position]->SetLevel(1);
      player.SetHeroFigure(position, heroes[position]->GetId());
    }
    game.Run(R"(
local m = ScriptMain:CreateStateMachine("xp", 0)
m:AddState("A"):AddTransition("t", m:AddState("B")):AddAction(ScriptActionGiveAvatarXP("pl_A", 700))
)");
    game.Step();
    EXPECT_EQ(rpg.GetAvatarLevel(), 5u);
    EXPECT_EQ(avatar->GetLevel(), 5u);
    EXPECT_EQ(rpg.GetHero(0).GetLevel(), 4u);
    EXPECT_EQ(heroes[0]->GetLevel(), 4u) << "the lifted hero keeps the minimum";
    EXPECT_EQ(heroes[1]->GetLevel(), 7u) << "a hero above the minimum keeps its own";
  }
  // Drops the instance built on the test data, so later tests in the same process do not work with
  // it.
  CResMain::Destroy();
}

}  // namespace
