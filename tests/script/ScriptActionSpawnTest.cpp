// The spawn actions: records of every class (and the old spawn record with a
// team name), texts, and the values an execution computes and keeps.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "gd/entity/GdTeamManager.h"
#include "script/LuaHost.h"
#include "script/ScriptFactory.h"
#include "script/ScriptStateMachine.h"
#include "script/actions/ScriptActionSpawn.h"
#include "support/ScriptTestGame.h"
#include "support/TestTextOutput.h"

namespace {

// Follows the spawn actions from the Lua call to record, text and execution. SpawnActions wraps a
// few AddAction lines in a one-state machine and returns the transition that holds the results;
// SpawnRecord, SpawnRead and SpawnText then serve to compare an action with its reloaded copy. One
// test feeds a hand-written record through the same reader, one checks that rejected calls leave
// nothing behind, and the last executes actions and looks at the levels they store.
std::string SpawnRecord(const CScriptAction& a) {
  CBaseMemoryStreamOutput out;
  StreamWrite<uint32_t>(out, a.GetType());
  a.Save(out, 2);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

std::string SpawnText(const CScriptAction& a) {
  CTestTextOutput out;
  a.ToString(out);
  return out.Text();
}

std::unique_ptr<CScriptAction> SpawnRead(const std::string& bytes) {
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  auto action = CreateScriptActionFromStream(in);
  EXPECT_TRUE(in.IsEof());
  return action;
}

// The body must add its actions to the Lua local t, which the prefix defines. With one machine of
// one state, begin() and transition 0 are the right place to look. The returned reference is good
// only while the game lives.
const CScriptTransition& SpawnActions(CScriptTestGame& game, const std::string& body) {
  game.Run(
      "local m = ScriptMain:CreateStateMachine('sp', 0)\nlocal a = m:AddState('A')\nlocal t = a:AddTransition('t', "
      "a)\n" +
      body);
  return game.Script().FindStateMachine("sp")->GetStates().begin()->second->GetTransition(0);
}

TEST(ScriptActionSpawnTest, EveryClassSavesLoadsAndSavesTheSameBytes) {
  CScriptTestGame game;
  const CScriptTransition& t = SpawnActions(game, R"(
t:AddAction(CScriptActionSpawnNPC("gd_N", 4, 301, 10, 20, "tm_Red"))
t:AddAction(CScriptActionSpawnNPC("gd_N", "pl_A", -5, 301, "gd_Where", "tm_Red"))
t:AddAction(CScriptActionSpawnNPC("gd_Old", 1.5, 2.5))
local r = CScriptActionSpawnRTS("gd_R", 69, 2, "pl_A", 3, 4)
r:SpawnEffectDisable()
t:AddAction(r)
t:AddAction(CScriptActionSpawnRTS("gd_R", 2, "gd_Where", 69, "pk_K"))
t:AddAction(CScriptActionSpawnRTSToPlayer(69, "pl_A", 5, 6, 3))
t:AddAction(CScriptActionSpawnHero("pl_A", "Verdin", 1, 2, 0.5))
t:AddAction(CScriptActionSpawnAvatar("pl_A", "gd_Where", 0.25))
t:AddAction(CScriptActionSpawnHQ(7, 30, 40, "tm_Red", "pk_K", "pl_A", 3))
)");
  // Rows follow the script's order. The argument list picks the form: a tag as target leaves X and
  // Y at 0.00, and the three-argument SpawnNPC yields type 56 instead of 54.
  const std::pair<uint32_t, std::string> cases[] = {
      {54, "SpawnNPC(Tag = 'gd_N', X = 10.00, Y = 20.00, TargetTag = '')"},
      {54, "SpawnNPC(Tag = 'gd_N', X = 0.00, Y = 0.00, TargetTag = 'gd_Where')"},
      {56, "RespawnNPC(Tag = 'gd_Old', X = 1.50, Y = 2.50, TargetTag = '')"},
      {55, "SpawnRTS(Tag = 'gd_R', X = 3.00, Y = 4.00, TargetTag = '')"},
      {55, "SpawnRTS(Tag = 'gd_R', X = 0.00, Y = 0.00, TargetTag = 'gd_Where')"},
      {138, "SpawnRTSToPlayer(Tag = '', X = 5.00, Y = 6.00, TargetTag = '')"},
      {82, "SpawnHero(Player = 'pl_A Hero = Verdin Coord = 1.00/2.00 Angle = 0.50')"},
      {88, "SpawnAvatar(Player = 'pl_A Coord = 0.00/0.00 Angle = 0.25')"},
      // Ends with the fraction.
      {157, "(Team = 'tm_Red', X = 30.00, Y = 40.00, PlayerKit = 'pk_K'), Player = 'pl_A, Fraction = '3"},
  };
  ASSERT_EQ(t.GetActionCount(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const CScriptAction& action = t.GetAction(i);
    EXPECT_EQ(action.GetType(), cases[i].first);
    EXPECT_EQ(SpawnText(action), cases[i].second);
    const std::string bytes = SpawnRecord(action);
    const auto read = SpawnRead(bytes);
    ASSERT_NE(read, nullptr);
    // The texts omit arguments such as the NPC's 301 and its team, so a field that is written but
    // not loaded back shows up here even when the text agrees.
    EXPECT_EQ(SpawnRecord(*read), bytes);
    CBaseChecksum32 a, b;
    action.WriteCrc(a);
    read->WriteCrc(b);
    EXPECT_EQ(a.GetValue(), b.GetValue());
  }
  // Index 3 is the spawn whose effect the script switched off before adding it. Index 5 got no kit
  // argument, so its kit name comes from the class itself.
  EXPECT_EQ(dynamic_cast<const CScriptActionSpawn&>(t.GetAction(3)).m_spawnEffect, 0u);
  EXPECT_EQ(dynamic_cast<const CScriptActionSpawn&>(t.GetAction(5)).m_info.playerkit, "pk_SpawnRTSDummyKit");
}

TEST(ScriptActionSpawnTest, AnOldSpawnRecordTurnsItsTeamNameIntoANumber) {
  CScriptTestGame game;
  game.Main();
  // The team has to be registered before the record is read, because loading looks the name up and
  // keeps the number, here 7.
  game.Registry().GetTeamManager()->AddTeam("tm_Red", SGdTeam{7});
  CBaseMemoryStreamOutput out;
  StreamWrite<uint32_t>(out, 5);
  StreamWrite<uint8_t>(out, 0);
  StreamWrite<uint32_t>(out, 0);
  StreamWrite<uint8_t>(out, 1);
  StreamWriteString(out, "gd_S");
  StreamWriteString(out, "");
  StreamWrite<float>(out, 1.0f);
  StreamWrite<float>(out, 2.0f);
  StreamWrite<uint32_t>(out, 301);
  StreamWrite<uint8_t>(out, 1);
  StreamWriteString(out, "tm_Red");
  StreamWriteString(out, "pk_K");
  StreamWrite<uint32_t>(out, 6);
  StreamWrite<float>(out, 0.5f);
  const auto read = SpawnRead(std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize()));
  const auto& spawn = dynamic_cast<const CScriptActionSpawn&>(*read);
  EXPECT_EQ(spawn.m_info.team, 7u);
  EXPECT_EQ(spawn.m_info.level, 6u);
  EXPECT_EQ(spawn.m_info.angle, 0.5f);
  EXPECT_EQ(spawn.m_info.playerkit, "pk_K");
  EXPECT_EQ(spawn.m_spawnEffect, 1u);
}

// A position that is NaN, infinite or beyond the float range (which the
// game's float would turn into an infinity) is a Lua error where the script
// builds the action: nothing is created (no action, no placeholder kit).
TEST(ScriptActionSpawnTest, APositionThatIsNotFiniteIsALuaError) {
  CScriptTestGame game;
  // Lua numbers are doubles: 0/0 gives NaN and 1/0 infinity. The largest float is about 3.4e38, so
  // -3.5e38 is just outside its range, while 1e300 is far beyond.
  const char* const calls[] = {
      "CScriptActionSpawnRTSToPlayer(69, 'pl_A', 0/0, 6, 3)",
      "CScriptActionSpawnRTSToPlayer(69, 'pl_A', 5, 1/0, 3)",
      "CScriptActionSpawnRTS('gd_R', 69, 2, 'pl_A', -1/0, 4)",
      "CScriptActionSpawnNPC('gd_N', 4, 301, 10, 0/0, 'tm_Red')",
      "CScriptActionSpawnHero('pl_A', 'h', 1, 2, 0/0)",
      // Finite doubles that no float holds, one per class that takes a position.
      "CScriptActionSpawnNPC('gd_N', 4, 301, 1e39, 20, 'tm_Red')",
      "CScriptActionSpawnRTS('pl_A', 69, 2, 'pl_A', 1e39, -1e39)",
      "CScriptActionSpawnRTSToPlayer(69, 'pl_A', 5, -3.5e38, 3)",
      "CScriptActionSpawnNPC('gd_Old', 1.5, 1e300)",
      "CScriptActionPlaceObject(7, 1e39, 2, 0, 'ob_O')",
      "CScriptActionFigureTeleport('gd_F', 1, -1e39, 0)",
      "CScriptActionFigureCastSpell('gd_F', 3, 1, '', 1e39, 2)",
      "CScriptActionSetStillCamera(1, 2, 3, 4, 5e38, 6)",
      "CScriptActionMinimapAlert(1, 1e39, 0)",
      "CScriptActionSpawnHQ(1, 1e39, 2, 'tm_Red', 'pk_K', 'pl_A', 0)",
  };
  int n = 0;
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    // The calls share one game, and the machine of a failed script stays in it, so each call gets
    // a name of its own: nan0, nan1 and so on.
    const std::string machine = "nan" + std::to_string(n++);
    try {
      // The chunk runs up to the failing call: machine, state and transition exist by then, but
      // the AddAction around the call is not reached.
      game.Run("local m = ScriptMain:CreateStateMachine('" + machine +
               "', 0)\nlocal a = m:AddState('A')\nlocal t = a:AddTransition('t', a)\nt:AddAction(" + call + ")\n");
      ADD_FAILURE() << "no Lua error";
    } catch (const CLuaException& e) {
      // Asks for this very message, so that another Lua error, such as a misspelled function name,
      // cannot pass as the expected one.
      EXPECT_NE(e.GetMessage().find("must be a finite number"), std::string::npos) << e.GetMessage();
    }
    const CScriptStateMachine* built = game.Script().FindStateMachine(machine);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->GetStates().begin()->second->GetTransition(0).GetActionCount(), 0u);
    // The numbers have to be checked before the kit is created. A kit left by one call would also
    // fail the calls after it, as the game is shared.
    EXPECT_EQ(game.Registry().GetEntityByScriptTag(CScriptActionSpawnRTSToPlayer::kDummyKit), nullptr);
  }
}

TEST(ScriptActionSpawnTest, ExecutionsKeepWhatTheyComputed) {
  CScriptTestGame game;
  // The avatar's level follows its experience: offset -5 stays below 1.
  const CRPGData& rpg = game.Player("pl_A");
  // The first action needs a sum that is not above 1: level 4 gives 4 - 5 = -1, which is raised to
  // 1, while level 7 would already give 2.
  ASSERT_LT(rpg.GetAvatarLevel(), 5);
  const CScriptTransition& t = SpawnActions(game, R"(
t:AddAction(CScriptActionSpawnNPC("gd_N", "pl_A", -5, 301, 10, 20, "tm_Red"))
t:AddAction(CScriptActionSpawnNPC("gd_N", "pl_A", 2, 301, 10, 20, "tm_Red"))
t:AddAction(CScriptActionSpawnNPC("gd_N", "nobody", 2, 301, 10, 20, "tm_Red"))
t:AddAction(CScriptActionSpawnRTSToPlayer(69, "pl_A", 5, 6, 0))
)");
  for (size_t i = 0; i < t.GetActionCount(); ++i) const_cast<CScriptAction&>(t.GetAction(i)).Execute();
  EXPECT_EQ(dynamic_cast<const CScriptActionSpawn&>(t.GetAction(0)).m_info.level, 1u);
  // The offset is added to the avatar's level, so an avatar at 1 gives 3.
  EXPECT_EQ(dynamic_cast<const CScriptActionSpawn&>(t.GetAction(1)).m_info.level, rpg.GetAvatarLevel() + 2u);
  // A tag that names no player gives level 1, not the bare offset 2.
  EXPECT_EQ(dynamic_cast<const CScriptActionSpawn&>(t.GetAction(2)).m_info.level, 1u);
}

}  // namespace
