// The figure and entity state actions: records of every class, the odd
// fields (a byte level, a tag list, a widened checksum) and the broadcasts.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "gd/command/GdCommandsScript.h"
#include "script/ScriptFactory.h"
#include "script/ScriptStateMachine.h"
#include "script/actions/ScriptActionFigureState.h"
#include "script/actions/ScriptActionRecord.h"
#include "support/ScriptTestGame.h"
#include "support/TestTextOutput.h"

namespace {

// Covers actions that change the state of figures and entities, from the Lua constructor through
// record, text and checksum to the calls that listeners receive. StateActions builds one machine
// with one transition, StateRecord and StateText turn an action into strings, and StateRead feeds
// a record back through the factory and expects it to be used up. Much of the checking concerns
// fields whose width differs between places and defaults for fields that version 0 didn't have.
// Broadcasts go out during Execute, so the recording listener has to be registered before that.
std::string StateRecord(const CScriptAction& a) {
  CBaseMemoryStreamOutput out;
  StreamWrite<uint32_t>(out, a.GetType());
  a.Save(out, 2);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

std::string StateText(const CScriptAction& a) {
  CTestTextOutput out;
  a.ToString(out);
  return out.Text();
}

std::unique_ptr<CScriptAction> StateRead(const std::string& bytes) {
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  auto action = CreateScriptActionFromStream(in);
  EXPECT_TRUE(in.IsEof());
  return action;
}

// The body can use m, a and t, the Lua locals set up in front of it. The returned reference points
// into a machine held by the game, so the game has to outlive it. The machine name is fixed, so
// each test calls this once per game.
const CScriptTransition& StateActions(CScriptTestGame& game, const std::string& body) {
  game.Run(
      "local m = ScriptMain:CreateStateMachine('s', 0)\nlocal a = m:AddState('A')\nlocal t = a:AddTransition('t', "
      "a)\n" +
      body);
  return game.Script().FindStateMachine("s")->GetStates().begin()->second->GetTransition(0);
}

TEST(ScriptActionFigureStateTest, EveryClassSavesLoadsAndSavesTheSameBytes) {
  CScriptTestGame game;
  const CScriptTransition& t = StateActions(game, R"(
t:AddAction(CScriptActionFigureVanish("gd_F"))
t:AddAction(CScriptActionFigureKill("gd_F"))
t:AddAction(CScriptActionAvatarKill("anything", "pl_B"))
t:AddAction(CScriptActionHealthCompare("pl_A"))
t:AddAction(CScriptActionKillBuilding("bd_B"))
t:AddAction(CScriptActionFigureChangeUnit("gd_F", 77, 300))
t:AddAction(CScriptActionSetLevel("gd_F", 70000))
t:AddAction(CScriptActionFigureFreeze("gd_F"))
t:AddAction(CScriptActionFigureHideWeapons("gd_F"))
local r = CScriptActionFigureRenderOnly("gd_lower")
r:Add("gd_Second")
t:AddAction(r)
t:AddAction(CScriptActionFigureRenderOnlyUnhide())
t:AddAction(CScriptActionFigureCopyEquipment("gd_A", "gd_B"))
t:AddAction(CScriptActionFigureSetUnswappable("gd_F", 1))
t:AddAction(CScriptActionFigureSetCorpseRot("gd_F", 1))
t:AddAction(CScriptActionFigureRoamingEnable("gd_F", 1))
t:AddAction(CScriptActionFigureModifyMana("gd_F", -2.5))
t:AddAction(CScriptActionFigureLootableDirectly("gd_F"))
t:AddAction(CScriptActionCombatSwitch("gd_F", 0))
t:AddAction(CScriptActionCombatTurnOffAll(5))
t:AddAction(CScriptActionClearAllHate("gd_F"))
t:AddAction(CScriptActionEntityAbilityAdd("gd_F", 300))
t:AddAction(CScriptActionEntityAbilityRemove("gd_F", 4))
t:AddAction(CScriptActionImpostorModify("im_I", 0))
)");
  struct SCase {
    uint32_t type;
    std::string text;
  };
  // The texts aren't a full image of an action. AvatarKill is given 'anything' and 'pl_B' but
  // shows pl_Human1, and 107 and 122 show only a name, which is why the loop compares records and
  // checksums as well.
  const SCase cases[] = {
      {21, "FigureVanish(Tag = 'gd_F')"},
      {22, "FigureKill(Tag = 'gd_F')"},
      {23, "(Tag = 'pl_Human1')"},
      {24, "(Tag = 'pl_A')"},
      {75, "KillBuilding(Tag = 'bd_B')"},
      // Level 300 keeps its low byte, 44, shown as its character.
      {90, "FigureChangeUnit(Tag = 'gd_F Unit = 77 Level = ,')"},
      {141, ""},
      {101, "FigureFreeze(Tag = 'gd_F')"},
      {107, "FigureHideWeapons"},
      {110, "FigureRenderOnly"},
      {111, "FigureRenderOnlyUnhide"},
      {152, "CopyEquipment(Source Tag = 'gd_A')(Destination Tag = 'gd_B')"},
      {122, "FigureSetUnswappable"},
      {134, "FigureSetCorpseRot(Tag = 'gd_F', Enable = 1)"},
      {140, "FigureRoamingEnable"},
      {143, ""},
      {150, "FigureLootableDirectly"},
      {115, "(ScriptTag = 'gd_F, On = '0')"},
      {131, "(On = '5')"},
      {130, "ClearAllHate"},
      {83, "EntityAbilityAdd(Tag = 'gd_F Ability = 300')"},
      {84, "EntityAbilityRemove(Tag = 'gd_F Ability = 4')"},
      {145, ""},
  };
  ASSERT_EQ(t.GetActionCount(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].type);
    const CScriptAction& action = t.GetAction(i);
    EXPECT_EQ(action.GetType(), cases[i].type);
    EXPECT_EQ(StateText(action), cases[i].text);
    const std::string bytes = StateRecord(action);
    const auto read = StateRead(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(StateRecord(*read), bytes);
    CBaseChecksum32 a, b;
    action.WriteCrc(a);
    read->WriteCrc(b);
    EXPECT_EQ(a.GetValue(), b.GetValue());
  }
  const auto& renderOnly = dynamic_cast<const CScriptActionFigureRenderOnly&>(t.GetAction(9));
  // Tags from a script are held in upper case, the constructor's as well as the one from Add.
  // Loading leaves the spelling alone, as the version-0 test below shows.
  EXPECT_EQ(renderOnly.GetTags(), (std::vector<std::string>{"GD_LOWER", "GD_SECOND"}));
  // Offset 10, after type id, base block and class version, holds the number of tags in a single
  // byte.
  EXPECT_EQ(StateRecord(renderOnly)[4 + 5 + 1], '\x02');
  const auto& level = dynamic_cast<const CScriptActionRecord&>(t.GetAction(5));
  // 300 - 256 = 44. The value is already cut when the action is built, not only when it is saved.
  EXPECT_EQ(level.U(2), 44u);
  // The ability is a u16 in the record and a u32 in the checksum.
  const auto& ability = dynamic_cast<const CScriptActionRecord&>(t.GetAction(20));
  // 20 bytes, the last two for ability 300, which wouldn't fit the single byte that version 0
  // used.
  EXPECT_EQ(StateRecord(ability).size(), 4u + 5u + 1u + (4u + 4u) + 2u);
  CBaseChecksum32 actual, fed;
  ability.WriteCrc(actual);
  // The expected sum is fed by hand in the order WriteCrc uses: type, a zero u32, tag, ability.
  // Two bytes for the ability, as in the record, would be a different byte sequence, so the width
  // here must stay four.
  StreamWrite<uint32_t>(fed, 83);
  StreamWrite<uint32_t>(fed, 0);
  StreamWriteString(fed, "gd_F");
  StreamWrite<uint32_t>(fed, 300);
  EXPECT_EQ(actual.GetValue(), fed.GetValue());
}

TEST(ScriptActionFigureStateTest, VersionZeroRecordsTakeTheDefaults) {
  // Builds the header by hand to choose the class version freely: type id, the five-byte base
  // block as zeros, then the version under test. The callback adds just the fields which that
  // version had.
  auto record = [](uint32_t type, uint8_t version, auto write) {
    CBaseMemoryStreamOutput out;
    StreamWrite<uint32_t>(out, type);
    StreamWrite<uint8_t>(out, 0);
    StreamWrite<uint32_t>(out, 0);
    StreamWrite<uint8_t>(out, version);
    write(out);
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  };
  const auto tagOnly = [](CBaseStreamOutput& out) { StreamWriteString(out, "gd_F"); };
  const auto hide = StateRead(record(107, 0, tagOnly));
  // The flag missing from version 0 becomes 1, not 0, while the missing level of type 90 below
  // does become 0.
  EXPECT_EQ(dynamic_cast<const CScriptActionRecord&>(*hide).U(1), 1u);
  const auto unit = StateRead(record(90, 0, [](CBaseStreamOutput& out) {
    StreamWriteString(out, "gd_F");
    StreamWrite<uint32_t>(out, 77);
  }));
  EXPECT_EQ(dynamic_cast<const CScriptActionRecord&>(*unit).U(2), 0u);
  const auto ability = StateRead(record(83, 0, [](CBaseStreamOutput& out) {
    StreamWriteString(out, "gd_F");
    StreamWrite<uint8_t>(out, 9);
  }));
  EXPECT_EQ(dynamic_cast<const CScriptActionRecord&>(*ability).U(1), 9u);
  const auto render = StateRead(record(110, 0, [](CBaseStreamOutput& out) {
    StreamWrite<uint8_t>(out, 1);
    StreamWriteString(out, "gd_lower");
  }));
  const auto& r = dynamic_cast<const CScriptActionFigureRenderOnly&>(*render);
  EXPECT_EQ(r.GetTags(), std::vector<std::string>{"gd_lower"});
  EXPECT_EQ(r.GetKeepNPCs(), 0u);
  for (const CScriptAction* action : {hide.get(), unit.get(), ability.get(), render.get()}) {
    SCOPED_TRACE(action->GetType());
    // The comparison starts from the resaved bytes, because the version-0 input lacks fields or
    // widths that a save now writes.
    const std::string resaved = StateRecord(*action);
    EXPECT_EQ(StateRecord(*StateRead(resaved)), resaved);
  }
  for (uint32_t type : {107u, 90u, 83u, 110u}) {
    SCOPED_TRACE(type);
    const std::string bytes = record(type, 2, tagOnly);
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    EXPECT_THROW(CreateScriptActionFromStream(in), std::runtime_error);
  }
}

TEST(ScriptActionFigureStateTest, RenderOnlyRefusesThe256thTag) {
  CScriptActionFigureRenderOnly action("a", 0);
  // The constructor already stored one tag, so 254 more bring the list to 255, the largest number
  // its one-byte count can hold. After that Add returns false and leaves the list as it is.
  for (int i = 1; i < 255; ++i) EXPECT_TRUE(action.Add("t" + std::to_string(i)));
  EXPECT_FALSE(action.Add("one too many"));
  EXPECT_EQ(action.GetTags().size(), 255u);
}

TEST(ScriptActionFigureStateTest, BroadcastsReachTheListenersWithTheirValues) {
  CScriptTestGame game;
  CRecordingScriptListener listener;
  game.Script().AddListener(&listener, "test");
  const CScriptTransition& t = StateActions(game, R"(
t:AddAction(CScriptActionFigureFreeze("gd_F"))
t:AddAction(CScriptActionFigureHideWeapons("gd_F", 0))
local r = CScriptActionFigureRenderOnly("gd_a", 1)
r:Add("gd_b")
t:AddAction(r)
t:AddAction(CScriptActionFigureRenderOnlyUnhide())
t:AddAction(CScriptActionFigureCopyEquipment("gd_A", "gd_B"))
t:AddAction(CScriptActionSwitchMap("a", "b", "c"))
t:AddAction(CScriptActionEndGame())
t:AddAction(CScriptActionCombatTurnOffAll(5))
)");
  for (size_t i = 0; i < t.GetActionCount(); ++i) const_cast<CScriptAction&>(t.GetAction(i)).Execute();
  // Eight actions give seven calls: CombatTurnOffAll tells the listener nothing and leaves its
  // value in the command class, which is read below.
  EXPECT_EQ(listener.calls,
            (std::vector<std::string>{"freeze gd_F", "hide weapons gd_F 0", "render only GD_A GD_B 1", "unhide",
                                      "copy equipment gd_A gd_B", "switch map a b c", "end game"}));
  EXPECT_EQ(CGdCommandsScript::GetCombatTurnOffAll(), 5u);
  // The listener is declared after the game and so is destroyed first; removing it here keeps the
  // script from holding a pointer to a dead object.
  game.Script().RemoveListener(&listener);
}

}  // namespace
