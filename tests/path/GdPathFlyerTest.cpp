// The flying path followers on the game's path grid: legs, arrival, ranges,
// failures and records.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GdPathTestGrid.h"
#include "base/BaseMemoryStream.h"
#include "base/DbgLogger.h"
#include "gd/aspect/GdAspectCollision.h"
#include "gd/job/GdJobChainAttackRanged.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobFactory.h"
#include "gd/job/GdJobManager.h"
#include "path/GdPathFollowerFlyto.h"
#include "path/PathPlugins.h"
#include "content/GdTestEntities.h"
#include "content/GdTestGameData.h"
#include "content/GdTestSpells.h"
#include "content/TempFolder.h"
#include "support/TestTextOutput.h"

namespace {

// A world of 128 by 128 world cells (89.6 m a side).
CGdSimHarness::SOptions WideWorld() {
  CGdSimHarness::SOptions o = GdPathTestOptions();
  o.sizeX = 128;
  o.sizeY = 128;
  return o;
}

class GdPathFlyerTest : public GdPathGridFixture {
 protected:
  // The base fixture builds the world with these options before the plugins are registered in the
  // body.
  GdPathFlyerTest() : GdPathGridFixture(WideWorld()) { plugins.Edit(&PathRegisterPlugins); }

  CTestFigure* Flyer(float x, float z, float speed = 3.0f) {
    CTestFigure* f = Walker(x, z, speed);
    // Adds the flag to those already set. It is the only difference between a flyer and a walker
    // here.
    f->SetFlags(f->GetFlags() | CGdFigure::kFlagFlying);
    return f;
  }
  CTestFigure* Walker(float x, float z, float speed = 3.0f) {
    auto* f = sim.Spawn<CTestFigure>(CGeoVector3{x, 0.0f, z});
    f->SetWalkSpeedWalk(speed);
    f->SetWalkSpeedRun(speed);
    f->SetAcceleration(10.0f);
    f->SetRotationSpeed(20.0f);
    f->SetTeam(1);
    return f;
  }
  // A target figure with a collision cylinder.
  CTestFigure* Target(float x, float z) {
    CTestFigure* t = Walker(x, z);
    // Gives the target a radius of its own, which the range followers add to the figure's when
    // they decide on arrival. The aspect attaches itself to the figure.
    new CGdAspectCollisionCylinder(t, 0.5f, 2.0f);
    return t;
  }
  static SGdPoint2 At(const CGdFigure& f) { return {f.GetPosition().x, f.GetPosition().z}; }
  uint32_t Fly(IGdPathFollower& follower, int steps = 1000) {
    // If the steps run out first, this value is returned unchanged, so a check for arrival also
    // catches a flight that does not end.
    uint32_t r = kGdPathFollowRunning;
    for (int i = 0; i < steps && r == kGdPathFollowRunning; ++i) {
      // The world steps before the follower updates, so each update sees the figure in the state
      // the step left it in.
      sim.Step();
      r = follower.Update();
    }
    return r;
  }
  std::string Saved(IGdPathFollower& f) {
    CBaseMemoryStreamOutput out;
    f.Save(out, kGdModeSavegame);
    // The record is kept as a string of raw bytes, zero bytes included, so that tests can compare
    // it and overwrite single bytes.
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  }
  IGdPathFollower* Load(CGdFigure* figure, const std::string& bytes) {
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    // Returns a raw pointer that the caller has to delete.
    return CreatePathFollowerFromStream(figure, in, kGdModeSavegame);
  }
  static std::string LoadError(const std::function<void()>& load) {
    try {
      load();
    } catch (const std::runtime_error& e) {
      // Gives the message of a runtime error, or an empty string if the load went through. Other
      // kinds of exception are not caught and fail the test.
      return e.what();
    }
    return "";
  }

  CTestPluginScope plugins;
};

TEST_F(GdPathFlyerTest, LegsEndTwentyMetresAheadUntilTheGoalIsNear) {
  CTestFigure* f = Flyer(10.0f, 40.0f);
  CGdPathFollowerFlyto far(f, CGdTarget::AtPoint({35.0f, 40.0f}));
  // The goal is 25 m away, beyond the 20 m of one leg, so the leg ends at 10 + 20 = 30.
  EXPECT_EQ(far.GetWayPointHLP(), (SGdPoint2{30.0f, 40.0f}));
  EXPECT_EQ(far.GetLastStep(), 0u);
  EXPECT_FLOAT_EQ(far.GetRemainingPathLength(), 25.0f);
  CGdPathFollowerFlyto near(f, CGdTarget::AtPoint({25.0f, 40.0f}));
  // At 15 m the goal lies within one leg. The way point is the goal itself, and the leg is marked
  // as the last.
  EXPECT_EQ(near.GetWayPointHLP(), (SGdPoint2{25.0f, 40.0f}));
  EXPECT_EQ(near.GetLastStep(), 1u);
  // A range reaching the look-ahead point takes the goal itself.
  CTestFigure* t = Target(45.0f, 40.0f);
  CGdPathFollowerFlytoRangeOther ranged(f, t->GetTarget(), {0.0f, 16.0f});
  // The look-ahead point is x = 30, 15 m from the target and so inside the range of 16. The leg
  // therefore goes to the target at 45, although that is 35 m away.
  EXPECT_EQ(ranged.GetWayPointHLP(), (SGdPoint2{45.0f, 40.0f}));
  EXPECT_EQ(ranged.GetLastStep(), 1u);
}

TEST_F(GdPathFlyerTest, FiftyMetresAreFlownInLegsPlannedBeforeTheLastRunsOut) {
  // A wall means nothing to a flier.
  for (uint32_t y = 0; y < 128; ++y) Block(40, y);
  CTestFigure* f = Flyer(10.0f, 40.0f);
  CGdPathFollowerFlyto flight(f, CGdTarget::AtPoint({60.0f, 40.0f}));
  SGdPoint2 leg = flight.GetWayPointHLP();
  // Position and point count are kept from before each update, because a new leg replaces them
  // within the update that plans it.
  SGdPoint2 before = At(*f);
  size_t pointsBefore = flight.GetWayPointsLLP().size();
  int legs = 1;
  uint32_t r = kGdPathFollowRunning;
  for (int i = 0; i < 400 && r == kGdPathFollowRunning; ++i) {
    sim.Step();
    r = flight.Update();
    // A changed way point is the sign that a new leg has been planned.
    if (!(flight.GetWayPointHLP() == leg)) {
      ++legs;
      leg = flight.GetWayPointHLP();
      // Planned from where the figure stood, 20 m ahead, before the points
      // of the last leg ran out.
      if (flight.GetLastStep() == 0) {
        // Holds for the legs in between; the last one ends at the goal and may be shorter than 20
        // m.
        EXPECT_NEAR(GdPathDistance(before, leg), 20.0f, 1e-3f);
      }
      EXPECT_LE(pointsBefore, 14u);
      // More than two points were still left when the new leg was planned, so the figure does not
      // fly the old one to its end first.
      EXPECT_GT(pointsBefore, 2u);
    }
    // Checked after every update, so a stop between two legs would show, even one of a single
    // step.
    EXPECT_GT(f->GetWalkSpeedCurrent(), 0.0f) << "step " << i;
    before = At(*f);
    pointsBefore = flight.GetWayPointsLLP().size();
  }
  EXPECT_EQ(r, kGdPathFollowArrived);
  EXPECT_GE(legs, 3);
  EXPECT_EQ(flight.GetLastStep(), 1u);
  EXPECT_LT(GdPathDistance(At(*f), {60.0f, 40.0f}), 0.25f);
}

TEST_F(GdPathFlyerTest, AFailedLegEndsAtOnceWithOneLineNamingTheKind) {
  CTestFigure* f = Flyer(20.0f, 20.0f);
  CTestFigure* t = Target(30.0f, 20.0f);
  CTestTempFolder tmp{true};
  CTestWorkingFolder cwd{tmp.Path()};
  tmp.WriteFile("logconfig.xml",
                "<config><log><rules><rule module=\"*\" warnlevel=\"INFO\" output=\"CONSOLE\"/></rules></log></config>");
  // The logger is dropped after the config is in place; the instance made next starts with an
  // empty history, so the lines counted below come from this test.
  CDbgLogger::Destroy();
  CDbgLogger* log = CDbgLogger::Instance();
  // No cell of the world lies 100 m from the target.
  CGdPathFollowerFlytoRangeRange beyond(f, t->GetTarget(), {100.0f, 200.0f});
  // The farthest corner of the 89.6 m world is 59.6 m and 69.6 m from the target along the axes,
  // about 91.6 m in all, so the minimum of 100 m cannot be met.
  EXPECT_EQ(beyond.Update(), kGdPathFollowFailed);
  EXPECT_TRUE(f->GetFlags() & CGdFigure::kFlagStanding);
  // The failure is lasting: a further update gives the same result and, as the count below shows,
  // writes no second line.
  EXPECT_EQ(beyond.Update(), kGdPathFollowFailed);
  const std::string line = "] CGdPathFollowerFlytoRangeRange: No LLP Way found! Figure: " + std::to_string(f->GetId());
  int lines = 0;
  for (size_t i = 0; i < log->GetHistoryCount(); ++i) lines += log->GetHistoryLine(i).find(line) != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST_F(GdPathFlyerTest, RangeKindsArriveWithinTheirRadii) {
  struct SCase {
    uint8_t kind;
    float allowance;  // beyond the two radii
  } cases[] = {{kGdPathFollowerFlytoRangeMelee, 0.8f}, {kGdPathFollowerFlytoRangeRange, 1.0f}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(int(c.kind));
    // Flies at 1 m/s, not 3, so that one step covers little ground and the narrow window below can
    // hold.
    CTestFigure* f = Flyer(10.0f, 30.0f, 1.0f);
    CTestFigure* t = Target(30.0f, 30.0f);
    std::unique_ptr<IGdPathFollower> follower(CreatePathFollowerOfKind(c.kind, f, t->GetTarget(), {}));
    ASSERT_NE(follower, nullptr);
    // Both kinds in the table derive from the common range class, which makes the unchecked cast
    // valid.
    const auto& range = static_cast<CGdPathFollowerFlytoRange&>(*follower);
    const float radii = range.GetRadius() + range.GetTargetRadius();
    EXPECT_GT(range.GetTargetRadius(), 0.0f);
    EXPECT_EQ(Fly(*follower), kGdPathFollowArrived);
    const float d = GdPathDistance(At(*f), At(*t));
    EXPECT_LE(d, radii + c.allowance);
    // Together with the line above this leaves a window of 0.15 m: the flyer must arrive as soon
    // as it is in range and not fly on towards the target.
    EXPECT_GT(d, radii + c.allowance - 0.15f);
    // Marks both figures dead, as the next case spawns its own pair at the same places.
    f->alive = false;
    t->alive = false;
  }
}

TEST_F(GdPathFlyerTest, KindTenUsesItsRangeOnTheLastLegOnly) {
  CTestFigure* f = Flyer(10.0f, 40.0f);
  CTestFigure* t = Target(60.0f, 40.0f);
  CGdPathFollowerFlytoRangeOther other(f, t->GetTarget(), {1.0f, 5.0f});
  // The first leg flies to its point itself: its last cell lies beside it.
  sim.Step();
  ASSERT_EQ(other.Update(), kGdPathFollowRunning);
  // The target is 50 m away, so the first leg is not the last one.
  ASSERT_EQ(other.GetLastStep(), 0u);
  const auto& first = other.GetWayPointsLLP();
  ASSERT_GE(first.size(), 2u);
  EXPECT_EQ(first.back().world, other.GetWayPointHLP());
  // The point before the last is the last cell of the search. Had the range of 1 to 5 m been
  // applied to this leg, the cell could lie up to 5 m off.
  EXPECT_LT(GdPathDistance(first[first.size() - 2].world, other.GetWayPointHLP()), 3.0f);
  uint32_t r = kGdPathFollowRunning;
  // Stops at the update that plans the last leg, before the flyer has used up any more of its
  // points.
  for (int i = 0; i < 400 && r == kGdPathFollowRunning && other.GetLastStep() == 0; ++i) {
    sim.Step();
    r = other.Update();
  }
  ASSERT_EQ(other.GetLastStep(), 1u);
  // The last leg ends where the range begins to hold.
  const auto& last = other.GetWayPointsLLP();
  ASSERT_GE(last.size(), 2u);
  // Again the point before the last: the last cell the search reached, measured to the target's
  // centre.
  const float end = GdPathDistance(last[last.size() - 2].world, At(*t));
  EXPECT_GE(end, 1.0f);
  EXPECT_LE(end, 5.0f);
  EXPECT_GT(end, 2.5f);  // a leg to the goal itself would end within 2.2 m
  EXPECT_EQ(Fly(other), kGdPathFollowArrived);
  EXPECT_LE(GdPathDistance(At(*f), At(*t)), 5.0f);
}

TEST_F(GdPathFlyerTest, ATargetDeepInsideTheRangeNeverCountsAsMoved) {
  struct SCase {
    SGdRange range;
    float from, to;  // the target's x before and after, the flier at 10
    bool moved;
  } cases[] = {
      // Deep inside: (16 - 30) / 4 is negative (a walker would take 3.5 and re-plan).
      {{1.0f, 30.0f}, 20.0f, 26.0f, false},
      {{0.0f, 2.0f}, 40.0f, 46.0f, false},  // (36 - 2) / 4 = 8.5, moved only 6
      {{0.0f, 2.0f}, 30.0f, 36.0f, true},   // (26 - 2) / 4 = 6, moved 6
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.to);
    CTestFigure* f = Flyer(10.0f, 40.0f);
    CTestFigure* t = Target(c.from, 40.0f);
    CGdPathFollowerFlytoRangeOther follower(f, t->GetTarget(), c.range);
    // The threshold uses the distance after this move. In the second case it is 46 - 10 = 36,
    // which gives 8.5 against the 6 m moved; in the third it is 36 - 10 = 26, which gives exactly
    // 6, and reaching the threshold counts as moved.
    t->SetPosition({c.to, 0.0f, 40.0f});
    EXPECT_EQ(follower.HasTargetMoved(), c.moved);
    f->alive = false;
    t->alive = false;
  }
}

TEST_F(GdPathFlyerTest, StraightFlightStopsAQuarterMetreShortAndWaitsWhereItDoesNotFit) {
  CTestFigure* f = Flyer(10.0f, 40.0f);
  CGdPathFollowerFlytoSimple near(f, CGdTarget::AtPoint({10.2f, 40.0f}));
  // The goal is only 0.2 m away, inside the quarter metre, so the first update arrives and the
  // figure does not move at all.
  EXPECT_EQ(near.Update(), kGdPathFollowArrived);
  EXPECT_EQ(At(*f), (SGdPoint2{10.0f, 40.0f}));
  CGdPathFollowerFlytoSimple flight(f, CGdTarget::AtPoint({15.2f, 40.0f}));
  EXPECT_EQ(Fly(flight), kGdPathFollowArrived);
  const float left = GdPathDistance(At(*f), {15.2f, 40.0f});
  EXPECT_LT(left, 0.25f);
  // The lower bound shows that the figure is not snapped onto the goal when it arrives.
  EXPECT_GT(left, 0.01f);
  // A blocked cell ahead: the flier stays and keeps its speed.
  Block(12, 28);
  f->SetPosition({16.7f, 0.0f, 40.0f});
  CGdPathFollowerFlytoSimple blocked(f, CGdTarget::AtPoint({20.0f, 40.0f}));
  EXPECT_EQ(blocked.Update(), kGdPathFollowRunning);
  // A second update shows that waiting does not turn into a failure.
  EXPECT_EQ(blocked.Update(), kGdPathFollowRunning);
  EXPECT_EQ(At(*f), (SGdPoint2{16.7f, 40.0f}));
  EXPECT_FLOAT_EQ(f->GetWalkSpeedCurrent(), 3.0f);
}

TEST_F(GdPathFlyerTest, AFlierBesideItsTargetTurnsThenArrives) {
  CTestFigure* f = Flyer(10.0f, 40.0f);
  // Faces away from the goal, which lies 0.2 m off along +x. It is already near enough, so turning
  // is all that is left to do.
  f->SetAngle(GdPathYawFromDirection({-1.0f, 0.0f}), true);
  f->SetRotationSpeed(10.0f);
  CGdPathFollowerFlyto turn(f, CGdTarget::AtPoint({10.2f, 40.0f}));
  EXPECT_EQ(turn.GetState(), kGdPathStateTurning);
  EXPECT_EQ(Fly(turn), kGdPathFollowArrived);
  // Facing it already: the chain gets no follower at all.
  CGdPathFollowerFlyto facing(f, CGdTarget::AtPoint({10.2f, 40.0f}));
  // Relies on the first follower, which has just turned the figure towards the goal; this one is
  // finished as soon as it is built.
  EXPECT_TRUE(facing.IsFinished());
  EXPECT_EQ(facing.GetState(), kGdPathStateArrived);
}

TEST_F(GdPathFlyerTest, AGotoChainFliesAFlierOverAWall) {
  // Closes column 30, at 42.0 to 43.4 m, across the straight line from x = 20 to 60.
  for (uint32_t y = 0; y < 128; ++y) Block(30, y);
  CTestFigure* f = Flyer(20.0f, 20.0f);
  // The manager gets its first chain here, before the goto chain is handed to it as the next one.
  f->GetJobManager().EnsureChain();
  f->GetJobManager().SetNextJobChain(
      std::make_unique<CGdJobChainGoto>(f, std::vector<SGdPoint2>{{60.0f, 20.0f}}, SGdRange{}, kGdGotoWalk, 1, 0),
      false);
  for (int i = 0; i < 300; ++i) sim.Step();
  EXPECT_LT(GdPathDistance(At(*f), {60.0f, 20.0f}), 0.5f);
}

TEST(GdPathFlyerChainTest, ARangedFlierOutOfRangeFliesIntoRangeAndShoots) {
  CTestGameData data;
  // Without the fixture the test sets up its own data, plugins and simulation. They go in reverse
  // order at the end, so the simulation is gone before the plugins and the data.
  CTestPluginScope plugins;
  plugins.Edit(&PathRegisterPlugins);
  CGdSimHarness sim(GdPathTestOptions());
  GdTestSpellTeams(sim.Teams());
  CGtAttack attack;
  attack.WeaponType = 3;
  attack.FightDuration = 1500;
  // The upper end of the attack's range. The two figures start 35 m apart, so the chain has to fly
  // first.
  attack.Range[1] = 15.0f;
  attack.Damage.push_back({kGdDamageWeapon, 1.0f, 1.0f});
  CGdFigure* bird = GdTestSpellFigure(gdtest::kUnitBird, 0, {5.0f, 30.0f}, kGdTestWest);
  CGdFigure* far = GdTestSpellFigure(gdtest::kUnitWarrior, 0, {40.0f, 30.0f}, kGdTestEast);
  for (CGdFigure* f : {bird, far}) f->GetAspectCombat()->SwitchOn(false);
  ASSERT_TRUE(bird->IsFlying());
  // The manager owns the chain; the pointer fetched below is only borrowed.
  bird->GetJobManager().PushJobChain(std::make_unique<CGdJobChainAttackRanged>(bird, far->GetTarget(), attack, false));
  const auto* chain = dynamic_cast<CGdJobChainAttackRanged*>(bird->GetJobManager().GetCurrentJobChain());
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->GetPathFollower()->GetKind(), kGdPathFollowerFlytoRangeRange);
  // Ends at the first step in which the chain has moved on from its goto job to another one.
  for (int i = 0; i < 300 && chain->GetCurrentJob()->GetType() == kGdJobGoto; ++i) sim.Step();
  EXPECT_EQ(chain->GetCurrentJob()->GetType(), kGdJobHitTargetRanged1);
  const float d = GdPathDistance({bird->GetPosition().x, bird->GetPosition().z}, {40.0f, 30.0f});
  EXPECT_LE(d, 15.0f);
  // The bird shoots soon after it comes within 15 m and does not close in further, so it has flown
  // between 20 and 23 m.
  EXPECT_GT(d, 12.0f);
}

TEST_F(GdPathFlyerTest, RecordsRoundTripAndWrongVersionsNameTheirClass) {
  CTestFigure* f = Flyer(10.0f, 10.0f);
  CTestFigure* t = Target(40.0f, 30.0f);
  std::vector<std::unique_ptr<IGdPathFollower>> followers;
  followers.emplace_back(new CGdPathFollowerFlyto(f, CGdTarget::AtPoint({50.0f, 50.0f})));
  followers.emplace_back(new CGdPathFollowerFlytoSimple(f, CGdTarget::AtPoint({50.0f, 50.0f})));
  followers.emplace_back(new CGdPathFollowerFlytoRangeMelee(f, t->GetTarget(), {}));
  followers.emplace_back(new CGdPathFollowerFlytoRangeRange(f, t->GetTarget(), {2.0f, 6.0f}));
  followers.emplace_back(new CGdPathFollowerFlytoRangeOther(f, t->GetTarget(), {1.0f, 5.0f}));
  const char* names[] = {"CGdPathFollowerFlyto", "CGdPathFollowerFlytoSimple", "CGdPathFollowerFlytoRangeMelee",
                         "CGdPathFollowerFlytoRangeRange", "CGdPathFollowerFlytoRangeOther"};
  for (size_t k = 0; k < followers.size(); ++k) {
    IGdPathFollower& follower = *followers[k];
    SCOPED_TRACE(names[k]);
    // One step and one update come first, so the record holds a follower that has been at work and
    // not just a new one.
    sim.Step();
    follower.Update();
    const std::string bytes = Saved(follower);
    std::unique_ptr<IGdPathFollower> loaded(Load(f, bytes));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetKind(), follower.GetKind());
    // Saving the loaded follower must give the same bytes again. This covers the fields that have
    // no getter to compare.
    EXPECT_EQ(Saved(*loaded), bytes);
    EXPECT_EQ(static_cast<CGdPathFollowerBaseAviatic&>(*loaded).GetLastStep(),
              static_cast<CGdPathFollowerBaseAviatic&>(follower).GetLastStep());
    CTestTextOutput dump;
    loaded->Dump(dump);
    // A search from the back that starts at 0 can match only at the start of the text, so this
    // checks the opening line.
    EXPECT_EQ(dump.Text().rfind(std::string("# ") + names[k] + "#\n", 0), 0u);
    EXPECT_NE(dump.Text().find("# CGdPathFollowerBaseAviatic#\n"), std::string::npos);
    EXPECT_NE(dump.Text().find("\nLastStep: "), std::string::npos);
    EXPECT_NE(dump.Text().find(std::string("# \\") + names[k] + "#\n"), std::string::npos);
    // Kinds 7 to 10 end with their own version byte.
    if (k > 0) {
      std::string bad = bytes;
      bad.back() = 3;
      // The delete matters only if the bad record loads after all: the check then fails on the
      // empty message, but nothing leaks.
      EXPECT_EQ(LoadError([&] { delete Load(f, bad); }),
                std::string(names[k]) + "::" + names[k] + " - wrong Version (Version: 3)");
    }
  }
  std::string flyto = Saved(*followers[0]);
  // In this record the version is the last byte but one.
  flyto[flyto.size() - 2] = 2;
  EXPECT_EQ(LoadError([&] { delete Load(f, flyto); }), "CGdPathFollowerFlyto::CGdPathFollowerFlyto - wrong Version");
  // The range block: version, entity, radius, range, pending search, the kind's byte.
  std::string range = Saved(*followers[3]);
  // Counted from the end: one byte of the kind, one of the pending search, 16 of entity, radius
  // and range together, then the version byte. That is 19 bytes back from the size.
  range[range.size() - 1 - 1 - 16 - 1] = 2;
  EXPECT_EQ(LoadError([&] { delete Load(f, range); }),
            "CGdPathFollowerFlytoRange::CGdPathFollowerFlytoRange - wrong Version");
  CTestTextOutput dump;
  followers[4]->Dump(dump);
  // The two ends of the range are written without a separator, so 1 and 5 read as 15.
  EXPECT_NE(dump.Text().find("\nRange:15\n"), std::string::npos);
  EXPECT_NE(dump.Text().find("\nTargetEntity:" + std::to_string(t->GetId()) + "\n"), std::string::npos);
}

}  // namespace
