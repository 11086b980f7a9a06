// The range conditions: their records, texts and Lua constructors, the
// boundary of the circle and the rectangle, dead figures, followed targets
// and the lookups that find nobody.

#include <gtest/gtest.h>

#include <string>

#include "gd/entity/GdScriptGroup.h"
#include "script/conditions/ScriptConditionRange.h"
#include "support/ScriptConditionKit.h"
#include "support/ScriptRangeFixtures.h"

namespace {

TEST(ScriptConditionRangeTest, EveryClassSavesLoadsAndSavesTheSameBytes) {
  CScriptTestGame game;
  // Centre (12, 7) and range 4.5. The zone has to exist before the script builds its first
  // condition, which takes these values over.
  ScriptTestZone(game, "zn_Gate", 12.0f, 7.0f, 4.5f);
  const CScriptTransition& t = ScriptConditionsOf(game, R"(
t:AddCondition(CScriptConditionScriptTagInCircleRange("gd_A", "zn_Gate"))
t:AddCondition(CScriptConditionScriptTagInCircleRange("gd_A", 5, 1.5, 2.25))
t:AddCondition(CScriptConditionScriptTagInCircleRange("gd_A", "gd_T", 7.9))
t:AddCondition(CScriptConditionScriptTagInRectRange("gd_A", 10, 20, 0, 5))
t:AddCondition(CScriptConditionAnyFigureInCircleRange(3, 4, 5))
t:AddCondition(CScriptConditionRaceInCircleRange(65, 3, 4, 5))
t:AddCondition(CScriptConditionRaceInCircleRange(66.9, 3, "gd_T"))
t:AddCondition(CScriptConditionTeamInCircleRange("Blue", 3, 4, 5, -1))
t:AddCondition(CScriptConditionTeamInCircleRange("Blue", 3, "gd_T", 1))
t:AddCondition(CScriptConditionPlayerInCircleRange("pl_A", 3, 4, 5, 1))
t:AddCondition(CScriptConditionPlayerInCircleRange("pl_A", 3, "gd_T", 0))
t:AddCondition(CScriptConditionUnitInCircleRange(2, 77, 3, 4, 5))
t:AddCondition(CScriptConditionUnitInCircleRange("pl_A", 2, 77, 3, 4, 5))
t:AddCondition(CScriptConditionUnitInCircleRange(2, 0, 3, "gd_T"))
t:AddCondition(CScriptConditionUnitInCircleRange("pl_A", 1, 77, 3, "gd_T"))
t:AddCondition(CScriptConditionPlayerBuildingInCircleRange("pl_A", 2, 300, 3, 4, 5))
local last = CScriptConditionPlayerBuildingInCircleRange("pl_A", 2, 300, 3, "gd_T")
last:SetUpdateInterval(4)
last:ModeTypeSet(0)
t:AddCondition(last)
)");
  // One entry for each condition, in the order the script adds them. With a target tag the text
  // cuts the range to a whole number: 4.5 is shown as 4 and 7.9 as 7. The race 66.9 is cut to 66,
  // the letter B. The rectangle's corners come out sorted.
  const struct {
    uint32_t type;
    const char* text;
  } cases[] = {
      {0, "ScriptTagInCircleRange(Tag = 'gd_A', TargetTag = 'zn_Gate', Range = 4)"},
      {0, "ScriptTagInCircleRange(Tag = 'gd_A', X = 1.50, Y = 2.25, Range = 5.00)"},
      {0, "ScriptTagInCircleRange(Tag = 'gd_A', TargetTag = 'gd_T', Range = 7)"},
      {1, "ScriptTagInRectRange(Tag = 'gd_A', Left = 0.00, Top = 5.00, Right = 10.00, Bottom = 20.00)"},
      {2, "AnyFigureInCircleRange(X = 4.00, Y = 5.00, Range = 3.00)"},
      // The race is the byte itself: 65 is the letter A.
      {3, "RaceInCircleRange(Race = A, X = 4.00, Y = 5.00, Range = 3.00)"},
      {3, "RaceInCircleRange(Race = B, X = 0.00, Y = 0.00, Range = 3.00)"},
      {4, "TeamInCircleRange(Team = 'Blue', X = 4.00, Y = 5.00, Range = 3.00, ExcludeAvatar = -1)"},
      {4, "TeamInCircleRange(Team = 'Blue', X = 0.00, Y = 0.00, Range = 3.00, ExcludeAvatar = 1)"},
      {21, "PlayerInCircleRange(Player = 'pl_A', X = 4.00, Y = 5.00, Range = 3.00)"},
      {21, "PlayerInCircleRange(Player = 'pl_A', X = 0.00, Y = 0.00, Range = 3.00)"},
      {22, "UnitInCircleRange(UnitID = 77, UnitType = 2, X = 4.00, Y = 5.00, Range = 3.00)"},
      {22, "UnitInCircleRange(UnitID = 77, UnitType = 2, X = 4.00, Y = 5.00, Range = 3.00)"},
      {22, "UnitInCircleRange(UnitID = 0, UnitType = 2, X = 0.00, Y = 0.00, Range = 3.00)"},
      {22, "UnitInCircleRange(UnitID = 77, UnitType = 1, X = 0.00, Y = 0.00, Range = 3.00)"},
      {29, "PlayerBuildingInCircleRange(UnitID = 300, UnitType = 2, X = 4.00, Y = 5.00, Range = 3.00)"},
      {29, "PlayerBuildingInCircleRange(UnitID = 300, UnitType = 2, X = 0.00, Y = 0.00, Range = 3.00)"},
  };
  // An assertion, because the loop below uses the same index for both lists.
  ASSERT_EQ(t.GetConditionCount(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].text);
    const CScriptCondition& c = t.GetCondition(i);
    EXPECT_EQ(c.GetType(), cases[i].type);
    EXPECT_TRUE(c.IsDelayed());
    EXPECT_EQ(ScriptConditionText(c), cases[i].text);
    // Run for every class and constructor form, since the forms fill different fields of the
    // record.
    ScriptConditionRoundTrip(c);
  }
  // A zone is resolved when the condition is built: its centre and full range are copied in and no
  // target is followed. Only the text shortens the range to 4.
  const auto& zone = dynamic_cast<const CScriptConditionScriptTagInCircleRange&>(t.GetCondition(0));
  EXPECT_EQ(zone.GetX(), 12.0f);
  EXPECT_EQ(zone.GetY(), 7.0f);
  EXPECT_EQ(zone.GetRange(), 4.5f);
  EXPECT_EQ(zone.GetFollowTarget(), 0u);
  // Named by a tag that is not a zone's, the target is followed instead, so the centre is found
  // anew at updates.
  EXPECT_EQ(dynamic_cast<const CScriptConditionScriptTagInCircleRange&>(t.GetCondition(2)).GetFollowTarget(), 1u);
  // The delayed block keeps the interval and the mode its script gave.
  const auto read = ScriptConditionRead(ScriptConditionRecord(t.GetCondition(16)));
  // Index 16 is the last condition of the script, the one given an interval of 4 and mode 0. Both
  // are read from a saved and loaded copy, not from the original.
  EXPECT_EQ(dynamic_cast<const CScriptDelayedCondition&>(*read).GetUpdateInterval(), 4u);
  EXPECT_EQ(read->GetModeType(), 0u);
}

TEST(ScriptConditionRangeTest, VersionZeroRecordsEndBeforeTheirNewestField) {
  // Base record, delayed block, then the class block of version 0.
  auto record = [](uint32_t type, auto fields) {
    CBaseMemoryStreamOutput out;
    StreamWrite<uint32_t>(out, type);
    StreamWrite<uint8_t>(out, 1);
    StreamWrite<uint32_t>(out, 0);
    StreamWrite<uint32_t>(out, 1);
    StreamWrite<uint32_t>(out, 0);
    StreamWrite<uint8_t>(out, 0);
    StreamWrite<uint32_t>(out, 0);
    StreamWrite<uint32_t>(out, 0);
    // The class block starts here with its version byte, followed by range, x and y as 3, 4 and 5.
    // What the class adds after them comes from the caller.
    StreamWrite<uint8_t>(out, 0);
    StreamWrite<float>(out, 3.0f);
    StreamWrite<float>(out, 4.0f);
    StreamWrite<float>(out, 5.0f);
    fields(out);
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  };
  // Two tags and nothing more: the record stops before the field that says whether the target is
  // followed, so loading has to supply it.
  const auto tag = ScriptConditionRead(record(0, [](CBaseStreamOutput& out) {
    StreamWriteString(out, "gd_A");
    StreamWriteString(out, "gd_T");
  }));
  ASSERT_NE(tag, nullptr);
  // Such a condition follows its target.
  EXPECT_EQ(dynamic_cast<const CScriptConditionScriptTagInCircleRange&>(*tag).GetFollowTarget(), 1u);
  // The player's record ends after the tag and one integer. Loading has to accept the early end
  // and still give the centre and range read before it.
  const auto player = ScriptConditionRead(record(21, [](CBaseStreamOutput& out) {
    StreamWriteString(out, "pl_A");
    StreamWrite<int32_t>(out, 1);
  }));
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(ScriptConditionText(*player), "PlayerInCircleRange(Player = 'pl_A', X = 4.00, Y = 5.00, Range = 3.00)");
  // Saved again, both are today's records.
  ScriptConditionRoundTrip(*tag);
  ScriptConditionRoundTrip(*player);
}

TEST(ScriptConditionRangeTest, TheCircleOfATagCountsItsBoundaryAsInside) {
  CScriptTestGame game;
  // Offset (3, 4) from the centre (10, 10), so the distance is exactly 5 without any rounding
  // error.
  CTestFigure* f = ScriptTestPlace(game, {"gd_A", 13.0f, 14.0f});
  CScriptConditionScriptTagInCircleRange circle("gd_A", 5.0f, 10.0f, 10.0f);
  EXPECT_EQ(ScriptConditionAfterUpdate(circle), 1u);  // 3-4-5: exactly Range away
  f->SetWorldPosition(CGeoVector3(15.01f, 0.0f, 10.0f));
  EXPECT_EQ(ScriptConditionAfterUpdate(circle), 0u);  // Range + 0.01
  // The earlier success stays readable although the current result is 0.
  EXPECT_EQ(circle.WasFulfilled(), 1u);
  // A dead figure never counts; a living one of a group does.
  f->SetWorldPosition(CGeoVector3(10.0f, 0.0f, 10.0f));
  f->alive = false;
  // The figure stands on the very centre, so only its death can explain the result.
  EXPECT_EQ(ScriptConditionAfterUpdate(circle), 0u);
  CScriptConditionAnyFigureInCircleRange any(5.0f, 10.0f, 10.0f);
  // The circle for any figure asks for no tag and does not look at life: the dead figure, the only
  // one placed here, fulfils it.
  EXPECT_EQ(ScriptConditionAfterUpdate(any), 1u);
}

TEST(ScriptConditionRangeTest, TheRectangleIsStoredNormalisedAndHoldsOnItsEdge) {
  CScriptTestGame game;
  // The arguments are two opposite corners in the wrong order, x from 10 to 0 and y from 20 to 5.
  // Each pair is sorted on its own, so left is never greater than right, nor top greater than
  // bottom.
  CScriptConditionScriptTagInRectRange rect("gd_A", 10.0f, 20.0f, 0.0f, 5.0f);
  EXPECT_EQ(rect.GetLeft(), 0.0f);
  EXPECT_EQ(rect.GetTop(), 5.0f);
  EXPECT_EQ(rect.GetRight(), 10.0f);
  EXPECT_EQ(rect.GetBottom(), 20.0f);
  EXPECT_EQ(ScriptConditionAfterUpdate(rect), 0u);  // nobody of the tag
  // On the corner where the right and top edges meet, so both comparisons are tested at equality
  // at once.
  CTestFigure* f = ScriptTestPlace(game, {"gd_A", 10.0f, 5.0f});
  EXPECT_EQ(ScriptConditionAfterUpdate(rect), 1u);
  f->SetWorldPosition(CGeoVector3(10.01f, 0.0f, 5.0f));
  EXPECT_EQ(ScriptConditionAfterUpdate(rect), 0u);
}

TEST(ScriptConditionRangeTest, AVanishedTargetLeavesTheConditionUnfulfilledWithoutCountingTheUpdate) {
  CScriptTestGame game;
  ScriptTestPlace(game, {"gd_A", 20.0f, 20.0f});
  // One unit away from the watched figure, inside the range of 2.
  CTestFigure* target = ScriptTestPlace(game, {"gd_T", 21.0f, 20.0f});
  CScriptConditionScriptTagInCircleRange follow("gd_A", "gd_T", 2.0f);
  // With an interval of 1 the delay counter moves between 0 and 1, which makes it visible whether
  // an update was counted.
  follow.SetUpdateInterval(1);
  EXPECT_EQ(ScriptConditionAfterUpdate(follow), 1u);
  EXPECT_EQ(follow.GetX(), 21.0f);  // the centre followed the target
  EXPECT_EQ(follow.GetDelayCounter(), 1u);
  // The target goes without the condition being told, so the condition has to notice at its next
  // lookup that the tag finds nobody.
  delete target;
  // Evaluated but not counted: the next update is not due, the one after is.
  const uint32_t counters[] = {0, 1, 0, 1};
  for (uint32_t expected : counters) {
    // The result drops to 0 at the first update after the loss and stays there. The old centre,
    // still within range of the figure, must not be used as a substitute.
    EXPECT_EQ(ScriptConditionAfterUpdate(follow), 0u);
    EXPECT_EQ(follow.GetDelayCounter(), expected);
  }
  // Its last centre is kept.
  EXPECT_EQ(follow.GetX(), 21.0f);
}

TEST(ScriptConditionRangeTest, CircleQueriesTestRaceTeamOwnerAndUnit) {
  CScriptTestGame game;
  game.Player("pl_A");
  const uint32_t a = ScriptTestPlayerId(game, "pl_A");
  // A living avatar on the centre of the circles: race 3, team 2, owned by the player, unit 77 of
  // kind 2.
  ScriptTestPlace(game, {"", 10.0f, 10.0f, true, 3, 2, a, CGdFigure::kTaskAvatar, 77, 2});
  // Half a unit from the centre and so in range, but dead. Its race 4 and unit 78 occur nowhere
  // else, so the cases that ask for them can be met by this figure alone.
  ScriptTestPlace(game, {"", 10.5f, 10.0f, false, 4, 2, a, CGdFigure::kTaskUnit, 78, 2});
  // About 28 away from the other two, so a circle of range 2 around it holds neither.
  ScriptTestPlace(game, {"gd_T", 30.0f, 30.0f});
  struct SCase {
    const char* name;
    std::unique_ptr<CScriptCondition> condition;
    uint32_t holds;
  };
  // A target tag outranks the coordinates: with gd_T the circle moves away from (10, 10), and with
  // a missing target it does not fall back to them. An empty player tag accepts any owner and unit
  // 0 any unit. With the avatar excluded, only the dead figure is left, so the player is not
  // found.
  SCase cases[] = {
      {"race of the living", std::make_unique<CScriptConditionRaceInCircleRange>(3, 2.0f, 10.0f, 10.0f, ""), 1},
      {"race of the dead", std::make_unique<CScriptConditionRaceInCircleRange>(4, 2.0f, 10.0f, 10.0f, ""), 0},
      {"race far from the target",
       std::make_unique<CScriptConditionRaceInCircleRange>(3, 2.0f, 10.0f, 10.0f, "gd_T"), 0},
      {"race of a missing target",
       std::make_unique<CScriptConditionRaceInCircleRange>(3, 2.0f, 10.0f, 10.0f, "gd_None"), 0},
      {"unknown team", std::make_unique<CScriptConditionTeamInCircleRange>("NoSuchTeam", 2.0f, 10.0f, 10.0f, 0, ""),
       0},
      {"player", std::make_unique<CScriptConditionPlayerInCircleRange>("pl_A", 2.0f, 10.0f, 10.0f, 0, ""), 1},
      {"player without avatar",
       std::make_unique<CScriptConditionPlayerInCircleRange>("pl_A", 2.0f, 10.0f, 10.0f, 1, ""), 0},
      {"missing player", std::make_unique<CScriptConditionPlayerInCircleRange>("pl_B", 2.0f, 10.0f, 10.0f, 0, ""), 0},
      {"unit of any owner", std::make_unique<CScriptConditionUnitInCircleRange>("", 2, 77, 2.0f, 10.0f, 10.0f, ""),
       1},
      {"unit of any id", std::make_unique<CScriptConditionUnitInCircleRange>("", 2, 0, 2.0f, 10.0f, 10.0f, ""), 1},
      {"unit of a dead one", std::make_unique<CScriptConditionUnitInCircleRange>("", 2, 78, 2.0f, 10.0f, 10.0f, ""),
       0},
      {"unit of another kind",
       std::make_unique<CScriptConditionUnitInCircleRange>("", 1, 77, 2.0f, 10.0f, 10.0f, ""), 0},
      {"unit of the player",
       std::make_unique<CScriptConditionUnitInCircleRange>("pl_A", 2, 77, 2.0f, 10.0f, 10.0f, ""), 1},
      {"unit of a missing player",
       std::make_unique<CScriptConditionUnitInCircleRange>("pl_B", 2, 77, 2.0f, 10.0f, 10.0f, ""), 0},
  };
  for (SCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ScriptConditionAfterUpdate(*c.condition), c.holds);
  }
}

TEST(ScriptConditionRangeTest, APlayerCircleWithoutCentreNeverHolds) {
  CScriptTestGame game;
  game.Player("pl_A");
  // About 0.7 from the origin. If the condition used its stored centre (0, 0) with range 5, it
  // would hold; the figure is here to rule that out.
  ScriptTestPlace(game, {"", 0.5f, 0.5f, true, 0, 0, ScriptTestPlayerId(game, "pl_A")});
  CScriptConditionPlayerInCircleRange never("pl_A", 5.0f, 0.0f, 0.0f, 0, "gd_NeverThere");
  // Repeated, because a single update could not show that the condition stays unfulfilled and goes
  // on looking for its target.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ScriptConditionAfterUpdate(never), 0u);
  EXPECT_EQ(never.GetX(), 0.0f);
  EXPECT_EQ(never.GetY(), 0.0f);
  // No update was counted.
  EXPECT_EQ(never.GetDelayCounter(), 0u);
}

TEST(ScriptConditionRangeTest, TheFirstBuildingOfThePlayerDecides) {
  CScriptTestGame game;
  game.Player("pl_A");
  const uint32_t a = ScriptTestPlayerId(game, "pl_A");
  // The only building, standing on the centre of every circle below, so the results depend on the
  // unit numbers and not on the distance.
  ScriptTestBuilding(game, "", 10.0f, 10.0f, 300, 2, a);
  CScriptConditionPlayerBuildingInCircleRange flagged("pl_A", 2, 300, 3.0f, 10.0f, 10.0f, "");
  // Same place and player, but 1 instead of 2 and unit 0; the next condition asks for unit 301
  // instead of 300. Neither matches the building.
  CScriptConditionPlayerBuildingInCircleRange clear("pl_A", 1, 0, 3.0f, 10.0f, 10.0f, "");
  CScriptConditionPlayerBuildingInCircleRange other("pl_A", 2, 301, 3.0f, 10.0f, 10.0f, "");
  EXPECT_EQ(ScriptConditionAfterUpdate(flagged), 1u);
  EXPECT_EQ(ScriptConditionAfterUpdate(clear), 0u);
  EXPECT_EQ(ScriptConditionAfterUpdate(other), 0u);
  // Without its player the result stays.
  CScriptConditionPlayerBuildingInCircleRange missing("pl_B", 2, 300, 3.0f, 10.0f, 10.0f, "");
  // Set by hand, because a new condition could not show the difference between a result left alone
  // and one set to 0. The player's circle, by contrast, gives 0 for a missing player.
  missing.SetFulfilled(1);
  EXPECT_EQ(ScriptConditionAfterUpdate(missing), 1u);
}

}  // namespace

namespace {

// While the machines step, a tag's entities are resolved once and kept until
// an action runs: a figure spawned under the tag by one machine is seen by
// the machines after it (in name order) in the same step.
TEST(ScriptConditionRangeStepTest, TagsResolvedInAStepFollowTheActionsRunInIt) {
  CTestGameData data;
  CScriptTestGame game;
  // Machines a and c wait for the same tag in the same circle; b has no condition and spawns the
  // figure at its centre. So a looks the tag up while nobody has it, and c sees the figure only if
  // that empty answer was dropped when b's action ran.
  game.Run(R"(
ScriptMain:AddIntVariable("before", 0)
ScriptMain:AddIntVariable("after", 0)
local function on(name, action)
  local s = ScriptMain:CreateStateMachine(name, 0):AddState("s")
  local t = s:AddTransition("t", s)
  if name ~= "b" then t:AddCondition(CScriptConditionScriptTagInCircleRange("gd_New", 5, 10, 10)) end
  t:AddAction(action)
end
on("a", CScriptActionValueModify("", "before", 1, CScriptActionValueModify.Add))
on("b", CScriptActionSpawnNPC("gd_New", 1, 40, 10, 10, ""))
on("c", CScriptActionValueModify("", "after", 1, CScriptActionValueModify.Add))
)");
  // Exactly one step: in a second one a would find the figure too, and the two counters would no
  // longer show the order.
  game.Step();
  const auto value = [&](const char* name) {
    const CRPGScriptVariable* v = game.Script().GetMapVariables().FindVariable(name);
    // A missing variable gives -1, which cannot be mistaken for a counter that stayed at 0.
    return v ? v->GetIntegerValue() : -1;
  };
  // Without the spawned figure the values below would say nothing about the lookup.
  ASSERT_NE(game.Registry().GetEntityByScriptTag("gd_New"), nullptr);
  EXPECT_EQ(value("before"), 0);
  EXPECT_EQ(value("after"), 1);
}

}  // namespace

namespace {

// Resolved tags are kept from one step to the next, but only while no tag,
// group member or entity comes or goes: every such change between steps is
// seen by the next step's conditions.
TEST(ScriptConditionRangeStepTest, TagsKeptAcrossStepsFollowEveryChangeBetweenThem) {
  CTestGameData data;
  CScriptTestGame game;
  game.Main();
  // The group is watched by its own tag, which stands for the figures of its member tags.
  auto* group = GdTestSpawn<CGdScriptGroup>(std::string("gr_Watch"));
  group->AddTag("gd_Far");
  // Far outside the circle around (10, 10) with range 5, so this member never fulfils the
  // condition and the later changes alone decide.
  game.Figure("gd_Far", 50.0f, 50.0f);
  // The two transitions have opposite conditions and assign 1 or 0, so the variable is written
  // again in each step and cannot keep a stale answer.
  game.Run(R"(
ScriptMain:AddIntVariable("inside", 0)
local s = ScriptMain:CreateStateMachine("watch", 0):AddState("s")
local t = s:AddTransition("t", s)
t:AddCondition(CScriptConditionScriptTagInCircleRange("gr_Watch", 5, 10, 10))
t:AddAction(CScriptActionValueModify("", "inside", 1, CScriptActionValueModify.Assign))
local o = s:AddTransition("o", s)
o:AddCondition(CScriptConditionNOT(CScriptConditionScriptTagInCircleRange("gr_Watch", 5, 10, 10)))
o:AddAction(CScriptActionValueModify("", "inside", 0, CScriptActionValueModify.Assign))
)");
  // Each call runs one step before it reads, so a change made between two calls has to be picked
  // up by the very next step.
  const auto inside = [&] {
    game.Step();
    return game.Script().GetMapVariables().FindVariable("inside")->GetIntegerValue();
  };
  ASSERT_EQ(inside(), 0);
  // The second step runs with nothing changed, so from here on there is a kept answer that the
  // changes below have to displace.
  ASSERT_EQ(inside(), 0);

  // A member tag joins the group; its figure stood inside all along.
  game.Figure("gd_Near", 10.0f, 11.0f);
  // The figure is 1 away from the centre, but its tag is not in the group yet; a new entity alone
  // must not fulfil the condition.
  EXPECT_EQ(inside(), 0);
  // Only the group's list of tags changes here; no entity comes or goes in between.
  group->AddTag("gd_Near");
  EXPECT_EQ(inside(), 1);
  // It leaves the group again.
  group->RemoveTag("gd_Near");
  EXPECT_EQ(inside(), 0);
  // A member's figure comes into being under a tag the group already names.
  group->AddTag("gd_Later");
  // A member tag without an entity is allowed and counts as nobody.
  EXPECT_EQ(inside(), 0);
  // This time the group stays as it is and the entity is new, 1 away from the centre.
  CTestFigure* later = game.Figure("gd_Later", 9.0f, 10.0f);
  EXPECT_EQ(inside(), 1);
  // And goes.
  delete later;
  // The kept answer named the deleted figure, so it has to be dropped before this step's
  // conditions use it.
  EXPECT_EQ(inside(), 0);
}

}  // namespace
