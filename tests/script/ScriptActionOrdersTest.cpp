// The figure order and object placement actions: records, texts, the goto
// list that no longer grows, and the positions teleports remember.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "gd/entity/GdScriptGroup.h"
#include "script/ScriptFactory.h"
#include "script/ScriptStateMachine.h"
#include "script/actions/ScriptActionOrders.h"
#include "script/actions/ScriptActionPlacement.h"
#include "support/ScriptTestGame.h"
#include "support/TestTextOutput.h"

namespace {

// Tests the actions that give figures orders or move and place things, with most weight on what
// becomes of their target. A target can be given as coordinates or as the tag of an entity, and a
// tag isn't turned into a position while the script builds the action. Records, texts and
// checksums are therefore compared on actions that haven't run, while the later tests set up their
// entities first, execute through Mutable and look at way points, stored positions and created
// objects. Older goto layouts are written by hand.
std::string OrderRecord(const CScriptAction& a) {
  CBaseMemoryStreamOutput out;
  StreamWrite<uint32_t>(out, a.GetType());
  a.Save(out, 2);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

std::string OrderText(const CScriptAction& a) {
  CTestTextOutput out;
  a.ToString(out);
  return out.Text();
}

std::unique_ptr<CScriptAction> OrderRead(const std::string& bytes) {
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  auto action = CreateScriptActionFromStream(in);
  EXPECT_TRUE(in.IsEof());
  return action;
}

// Returns the first transition of the first state, the only ones the fixed Lua prologue creates,
// so a body should add its actions to t and not set up states of its own.
const CScriptTransition& OrderActions(CScriptTestGame& game, const std::string& body) {
  game.Run(
      "local m = ScriptMain:CreateStateMachine('o', 0)\nlocal a = m:AddState('A')\nlocal t = a:AddTransition('t', "
      "a)\n" +
      body);
  return game.Script().FindStateMachine("o")->GetStates().begin()->second->GetTransition(0);
}

// The transition gives out const references only, but running an action needs one that may change.
CScriptAction& Mutable(const CScriptTransition& t, size_t i) { return const_cast<CScriptAction&>(t.GetAction(i)); }

TEST(ScriptActionOrdersTest, EveryClassSavesLoadsAndSavesTheSameBytes) {
  CScriptTestGame game;
  // The arguments pick the constructor: FigureCastSpell starts with a tag or directly with spell
  // 12, and FigureLookAt takes a tag or an angle as its target. Both forms are listed, since they
  // fill different fields of the same kind of record.
  const CScriptTransition& t = OrderActions(game, R"(
local g = CScriptActionCommandGoto("gd_F", "gd_Goal", CScriptActionCommandGoto.Crusade, 1, 0)
g:AddGotoPoint(3.5, 4)
g:AddGotoEntity("gd_Mid")
t:AddAction(g)
t:AddAction(CScriptActionCommandGoto("gd_F", 257, 1, 5, 6, 1))
t:AddAction(CScriptActionAttack("gd_F", "gd_E", 1))
t:AddAction(CScriptActionFigureFollow("gd_F", "gd_L"))
t:AddAction(CScriptActionHoldPosition("gd_F"))
t:AddAction(CScriptActionFigureStopJob("gd_F"))
t:AddAction(CScriptActionFigureJobTalk("gd_F"))
t:AddAction(CScriptActionFigureCastSpell("gd_F", 12, 1.5, "", 10, 20))
t:AddAction(CScriptActionFigureCastSpell(12, 2, "tm_Red", "gd_E", 0, 0))
t:AddAction(CScriptActionFigureLookAt("gd_F", "gd_E"))
t:AddAction(CScriptActionFigureLookAt("gd_F", 1.25))
t:AddAction(CScriptActionPlayOneTimeAnim("gd_F", "wave.ska"))
t:AddAction(CScriptActionFigureTeleport("gd_F", 7, 8, 1))
t:AddAction(CScriptActionFigureTeleport("gd_F", "gd_E", 0))
t:AddAction(CScriptActionTeleport2StoredPosition("gd_F"))
t:AddAction(CScriptActionPlaceObject(44, 1, 2, 0.5, "ob_New"))
t:AddAction(CScriptActionPlaceObject(44, "gd_Where", 0.5, "ob_New"))
t:AddAction(CScriptActionChangeObject("ob_Old", 45, 1, 2, 3))
t:AddAction(CScriptActionResurrect("pl_A", "Verdin"))
t:AddAction(CScriptActionKillAllRTSUnits("pl_A", 10, 20, 15))
t:AddAction(CScriptActionKillAllRTSUnits("pl_A", "gd_Centre", 15))
)");
  // Forms built with a target tag show 0.00 as coordinates: FigureTeleport to gd_E and
  // KillAllRTSUnits around gd_Centre hold no position yet.
  const std::string texts[] = {
      "CommandGoto",
      "CommandGoto",
      "Attack(Source = 'gd_F, Target = gd_E, ForceAttack = 1')",
      "FigureFollow(Source = 'gd_F, Target = gd_L')",
      "HoldPosition(Tag = 'gd_F')",
      "FigureStopJob(Tag = 'gd_F')",
      "FigureJobTalk(Tag = 'gd_F')",
      "FigureCastSpell(Tag = 'gd_F', TargetTag = '', Power = 1.50, Spell = 12, Team = , X = 10.00, Y = 20.00)",
      "FigureCastSpell(Tag = '', TargetTag = 'gd_E', Power = 2.00, Spell = 12, Team = tm_Red, X = 0.00, Y = 0.00)",
      "FigureLookAt(Tag = 'gd_F', TargetTag = 'gd_E', Angle = 0.00)",
      "FigureLookAt(Tag = 'gd_F', TargetTag = '', Angle = 1.25)",
      "PlayOneTimeAnim(Tag = 'gd_F', Anim = wave.ska)",
      "FigureTeleport(Tag = 'gd_F', X = 7.00, Y = 8.00 , AtTargetFiguresBlocking = 1)",
      "FigureTeleport(Tag = 'gd_F', X = 0.00, Y = 0.00 , AtTargetFiguresBlocking = 0)",
      "Teleport2StoredPosition(Tag = 'gd_F')",
      "PlaceObject(Tag = 'ob_New', X = 1.00, Y = 2.00, Angle = 0.50, ID = 44, TargetTag = '')",
      "PlaceObject(Tag = 'ob_New', X = 0.00, Y = 0.00, Angle = 0.50, ID = 44, TargetTag = 'gd_Where')",
      "ChangeObject(Tag = 'ob_Old', X = 1.00, Y = 2.00, Angle = 3.00, ID = 45)",
      "(Player = 'pl_A', Hero = 'Verdin')",
      "KillAllRTSUnits(Player = 'pl_A Coord = 10.00/20.00 Range = 15.00')",
      "KillAllRTSUnits(Player = 'pl_A Coord = 0.00/0.00 Range = 15.00')",
  };
  ASSERT_EQ(t.GetActionCount(), std::size(texts));
  for (size_t i = 0; i < std::size(texts); ++i) {
    SCOPED_TRACE(i);
    const CScriptAction& action = t.GetAction(i);
    EXPECT_EQ(OrderText(action), texts[i]);
    const std::string bytes = OrderRecord(action);
    const auto read = OrderRead(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(OrderRecord(*read), bytes);
    CBaseChecksum32 a, b;
    action.WriteCrc(a);
    read->WriteCrc(b);
    EXPECT_EQ(a.GetValue(), b.GetValue());
  }
  // The u8 walk mode keeps 257 modulo 256.
  const auto* second = dynamic_cast<const CScriptActionCommandGoto*>(&t.GetAction(1));
  ASSERT_NE(second, nullptr);
  // The walk mode is followed by two u32 values, 2 * 4 = 8 bytes, so it is the ninth byte from the
  // end. Counting from the back avoids the tags and points in front, whose length varies.
  EXPECT_EQ(OrderRecord(*second)[OrderRecord(*second).size() - 9], '\x01');
}

TEST(ScriptActionOrdersTest, AGotoWalksItsPointsThenTheEntityAndItsListNeverGrows) {
  CScriptTestGame game;
  game.Figure("gd_F", 1.0f, 1.0f);
  game.Figure("gd_Goal", 20.0f, 24.0f);
  const CScriptTransition& t = OrderActions(game, R"(
local g = CScriptActionCommandGoto("gd_F", "gd_Goal", CScriptActionCommandGoto.Normal, 0, 0)
g:AddGotoPoint(5, 6)
g:AddGotoPoint(7, 8)
t:AddAction(g)
)");
  auto& go = dynamic_cast<CScriptActionCommandGoto&>(Mutable(t, 0));
  // Two listed points plus the position of gd_Goal give three: (5, 6), (7, 8), (20, 24). The goal
  // goes into the result, not into the action's own entries.
  const std::vector<SGdPoint2> points = go.ResolveWayPoints();
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].x, 5.0f);
  EXPECT_EQ(points[1].y, 8.0f);
  EXPECT_EQ(points[2].x, 20.0f);
  EXPECT_EQ(points[2].y, 24.0f);
  const std::string before = OrderRecord(go);
  for (int i = 0; i < 3; ++i) go.Execute();
  // If each run appended the goal to the entries, three runs would leave 2 + 3 = 5 of them, and
  // the saved record would grow with every run.
  EXPECT_EQ(go.GetEntries().size(), 2u);
  EXPECT_EQ(OrderRecord(go), before);
}

TEST(ScriptActionOrdersTest, OlderGotoRecordsLoadAsWritten) {
  // Version 0 stores one point and no count, version 1 a u32 count followed by that many points.
  // The x values are 1 and then 2, so the last entry shows how far the reader got.
  for (uint8_t version : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(version);
    CBaseMemoryStreamOutput out;
    StreamWrite<uint32_t>(out, 2);
    StreamWrite<uint8_t>(out, 0);
    StreamWrite<uint32_t>(out, 0);
    StreamWrite<uint8_t>(out, version);
    StreamWriteString(out, "gd_F");
    StreamWriteString(out, "");
    if (version == 1) StreamWrite<uint32_t>(out, 2);
    for (int i = 0; i < (version == 1 ? 2 : 1); ++i) {
      StreamWrite<float>(out, 1.0f + static_cast<float>(i));
      StreamWrite<float>(out, 2.0f);
    }
    // After the points come the one-byte walk mode and two u32 values, the same tail as in the
    // current layout.
    StreamWrite<uint8_t>(out, 5);
    StreamWrite<uint32_t>(out, 1);
    StreamWrite<uint32_t>(out, 0);
    const auto read = OrderRead(std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize()));
    const auto& go = dynamic_cast<const CScriptActionCommandGoto&>(*read);
    EXPECT_EQ(go.GetEntries().size(), version == 1 ? 2u : 1u);
    EXPECT_EQ(go.GetEntries().back().x, version == 1 ? 2.0f : 1.0f);
  }
}

TEST(ScriptActionOrdersTest, TeleportsRememberFiguresButNotGroupsAndKeepTheirTarget) {
  CScriptTestGame game;
  game.Player("pl_A");
  game.Figure("gd_F", 3.0f, 4.0f);
  // The group holds the very figure that the first action teleports, so the checks can tell a
  // position stored for the figure from one stored under the group's tag.
  auto* group = GdTestSpawn<CGdScriptGroup>("grp_G");
  group->AddTag("gd_F");
  const CScriptTransition& t = OrderActions(game, R"(
t:AddAction(CScriptActionFigureTeleport("gd_F", "pl_A", 0))
t:AddAction(CScriptActionFigureTeleport("grp_G", 9, 9, 0))
t:AddAction(CScriptActionPlaceObject(44, "nobody", 0, "ob_New"))
t:AddAction(CScriptActionKillAllRTSUnits("pl_A", "nobody", 15))
)");
  for (size_t i = 0; i < t.GetActionCount(); ++i) Mutable(t, i).Execute();
  // A player is neither figure nor object: the target keeps (0, 0).
  const auto& teleport = dynamic_cast<const CScriptActionRecord&>(t.GetAction(0));
  EXPECT_EQ(teleport.F(2), 0.0f);
  EXPECT_TRUE(game.Script().TakeStoredPosition("gd_F").has_value());
  // The second action names grp_G itself, yet nothing is stored under that tag.
  EXPECT_FALSE(game.Script().TakeStoredPosition("grp_G").has_value());
  // 'nobody' names no entity, so PlaceObject has to end without creating anything and must not
  // fall back to an object at (0, 0).
  EXPECT_EQ(game.Registry().GetEntityByScriptTag("ob_New"), nullptr);
}

}  // namespace
