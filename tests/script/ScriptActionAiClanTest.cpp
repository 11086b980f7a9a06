// The computer-clan actions: their records, checksums and texts by type.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "script/ScriptFactory.h"
#include "script/actions/ScriptActionAiClan.h"
#include "script/ScriptMain.h"
#include "script/ScriptStateMachine.h"
#include "support/ScriptTestGame.h"
#include "support/TestTextOutput.h"

namespace {

// Checks that computer-clan actions written to a byte record are rebuilt by the script factory
// with the same bytes and checksum, and that the Lua constructors yield the right types. The two
// helpers turn an action into comparable strings: one writes the type id and then calls Save,
// because the factory needs that id first to pick the class, the other collects what ToString
// prints. The first test builds its actions in C++, one per table row; the second runs a script
// and inspects the actions on its only transition.
std::string AiClanActionRecord(const CScriptAction& a) {
  CBaseMemoryStreamOutput out;
  StreamWrite<uint32_t>(out, a.GetType());
  a.Save(out, 2);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

std::string AiClanActionText(const CScriptAction& a) {
  CTestTextOutput out;
  a.ToString(out);
  return out.Text();
}

TEST(ScriptActionAiClanTest, RecordsHoldTheFieldsOfTheirTypeAndReadBack) {
  struct SCase {
    uint32_t type;
    std::string enemy;
    uint32_t a, b;
    // A string takes a u32 length plus its characters and a number four bytes: 'gd_X' gives 4 + 4
    // = 8, one u32 gives 4.
    size_t fieldBytes;  // after the tag "npc"
    std::string text;
  };
  // The type decides which members reach the record: 67 writes both a and b (8 bytes), 70 only b
  // (4 bytes), and 96 and 97 nothing after the tag.
  const SCase cases[] = {
      {96, "", 0, 0, 0, "(Player = 'npc')"},
      {64, "", 0, 0, 0, "AiClearEnemyList(Player = 'npc')"},
      {66, "gd_X", 0, 0, 8, "AiAddEnemy(Player = 'npc', Enemy = 'gd_X')"},
      {65, "gd_X", 0, 0, 8, "AiRemoveEnemy(Player = 'npc', Enemy = 'gd_X')"},
      {67, "", 7, 40, 8, "AiClanParameterGeneric(Player = 'npc', Parametertype = 7, Value = 40)"},
      {70, "", 0, 55, 4, "AiClanParameterMilitaryOffensive(Player = 'npc', Value = 55)"},
      {97, "", 0, 0, 0, "(Player = 'npc')"},
      // The quotes stand as they always did; Upgrade is signed.
      {98, "", 14, 0xFFFFFFFF, 8, "(Player = 'npc', Type = '14, Upgrade = '-1')"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.type);
    CScriptActionAiClan action(c.type, "npc", c.enemy, c.a, c.b);
    action.SetStateMachineId(3);
    const std::string bytes = AiClanActionRecord(action);
    // id, base block (5), class version, tag (4 + 3), fields.
    EXPECT_EQ(bytes.size(), 4u + 5u + 1u + 7u + c.fieldBytes);
    EXPECT_EQ(AiClanActionText(action), c.text);

    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    const auto read = CreateScriptActionFromStream(in);
    // The factory must take exactly the bytes Save wrote; a leftover byte would be read as the
    // start of whatever follows in a longer stream.
    EXPECT_TRUE(in.IsEof());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(AiClanActionRecord(*read), bytes);
    CBaseChecksum32 crcA, crcB;
    action.WriteCrc(crcA);
    read->WriteCrc(crcB);
    EXPECT_EQ(crcA.GetValue(), crcB.GetValue());
  }
}

TEST(ScriptActionAiClanTest, ScriptsBuildEveryClassWithItsArguments) {
  CScriptTestGame game;
  game.Run(R"(
local m = ScriptMain:CreateStateMachine("ai", 0)
local a = m:AddState("A")
local t = a:AddTransition("t", a)
t:AddAction(CScriptActionAiDeActivateClan("npc"))
t:AddAction(CScriptActionAiFullTechtree("npc"))
t:AddAction(CScriptActionAiAddToTechtree("npc", 14, 1))
t:AddAction(CScriptActionAiSetClanParameterGeneric("npc", 7, 40.9))
t:AddAction(CScriptActionAiClearEnemyList("npc"))
t:AddAction(CScriptActionAiRemoveEnemy("npc", "gd_X"))
t:AddAction(CScriptActionAiAddEnemy("npc", "gd_X"))
t:AddAction(CScriptActionAiSetClanParameterAttackFrequency("npc", 1))
t:AddAction(CScriptActionAiSetClanParameterTroupsize("npc", 2))
t:AddAction(CScriptActionAiSetClanParameterMilitaryOffensive("npc", 3))
t:AddAction(CScriptActionAiSetClanParameterConstructionOffensive("npc", 4))
t:AddAction(CScriptActionAiSetClanParameterLevel("npc", 5))
)");
  CScriptStateMachine* machine = game.Script().FindStateMachine("ai");
  ASSERT_NE(machine, nullptr);
  const CScriptState& state = *machine->GetStates().begin()->second;
  ASSERT_EQ(state.GetTransitionCount(), 1u);
  const CScriptTransition& t = state.GetTransition(0);
  // In the order of the AddAction calls, not in numeric order: entry 3 is the generic parameter
  // (67) and entry 11 the level (72), the two whose texts are checked below.
  const uint32_t types[] = {96, 97, 98, 67, 64, 65, 66, 68, 69, 70, 71, 72};
  ASSERT_EQ(t.GetActionCount(), std::size(types));
  for (size_t i = 0; i < std::size(types); ++i) {
    const auto& action = dynamic_cast<const CScriptActionAiClan&>(t.GetAction(i));
    EXPECT_EQ(action.GetType(), types[i]);
    EXPECT_EQ(action.GetPlayer(), "npc");
  }
  // Numbers are truncated.
  EXPECT_EQ(AiClanActionText(t.GetAction(3)), "AiClanParameterGeneric(Player = 'npc', Parametertype = 7, Value = 40)");
  EXPECT_EQ(AiClanActionText(t.GetAction(11)), "AiClanParameterLevel(Player = 'npc', Value = 5)");
}

}  // namespace
