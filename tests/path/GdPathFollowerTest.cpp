// The ground path followers on the game's path grid: records, arrival,
// planning, movement, blocking and swapping, and the range kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "GdPathTestGrid.h"
#include "base/BaseMemoryStream.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobChainIdle.h"
#include "gd/job/GdJobFactory.h"
#include "gd/job/GdJobManager.h"
#include "gd/world/GdWorld.h"
#include "path/GdPathFollowerGoto.h"
#include "path/GdPathFollowerGotoRange.h"
#include "path/GdPathFollowerSwap.h"
#include "path/PathPlugins.h"
#include "gd/aspect/GdAspectCollision.h"
#include "content/GdTestEntities.h"
#include "content/TestBytes.h"
#include "support/TestTextOutput.h"

namespace {

// Fixture that puts figures on a simulated path grid and drives path followers by hand. A test
// spawns a figure, builds a follower on it, then alternates a simulation step with a follower
// update until the state it wants shows up. Followers can also be written to a byte string and
// built again from it, so tests can patch single bytes of a record. The fixture is constructed
// anew for every test, so figures, walls and team relations do not carry over.
class GdPathFollowerTest : public GdPathGridFixture {
 protected:
  GdPathFollowerTest() { plugins.Edit(&PathRegisterPlugins); }

  // Walk and run speed get the same value, so the expected distances do not depend on which gait a
  // follower picks. Figures start on team 1, which makes any two of them friends until a test
  // changes the team.
  CTestFigure* Figure(float x, float z, float speed = 3.0f) {
    auto* f = sim.Spawn<CTestFigure>(CGeoVector3{x, 0.0f, z});
    f->SetWalkSpeedWalk(speed);
    f->SetWalkSpeedRun(speed);
    f->SetAcceleration(10.0f);
    f->SetRotationSpeed(20.0f);
    f->SetTeam(1);
    return f;
  }
  // A neighbour at angle a and distance d from the centre, of size class
  // 1 + i % 3, walking at the speed with the yaw.
  void Neighbour(const SGdPoint2& centre, float a, float d, int i, float speed, float yaw) {
    CTestFigure* n = Figure(centre.x + d * std::cos(a), centre.y + d * std::sin(a));
    // Cycles through the three size classes: i = 0 gives 1, i = 4 gives 2, i = 5 gives 3.
    n->SetSizeClass(static_cast<uint8_t>(1 + i % 3));
    n->SetWalkSpeedCurrent(speed, false);
    // The yaw may be NaN; two tests pass it on purpose for one neighbour.
    n->SetAngle(yaw, true);
  }
  // Drops the height: the y of the planar point is the z of the world position.
  static SGdPoint2 At(const CGdFigure& f) { return {f.GetPosition().x, f.GetPosition().z}; }
  // Steps the follower until it is done; the last result.
  uint32_t Walk(IGdPathFollower& follower, int steps = 600) {
    // Starts as running so that the loop makes at least one step. If the limit is used up the
    // result is still running, which a test expecting arrival or failure then reports.
    uint32_t r = kGdPathFollowRunning;
    for (int i = 0; i < steps && r == kGdPathFollowRunning; ++i) {
      sim.Step();
      r = follower.Update();
    }
    return r;
  }
  std::string Saved(IGdPathFollower& f) {
    CBaseMemoryStreamOutput out;
    f.Save(out, kGdModeSavegame);
    // The length is passed explicitly because records contain zero bytes, which would otherwise
    // cut the string short.
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  }
  // The caller owns the result: tests hold it in a unique_ptr or delete it at once. The input
  // stream is local, so the follower must have read all it needs by the time this returns.
  IGdPathFollower* Load(CGdFigure* figure, const std::string& bytes) {
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    return CreatePathFollowerFromStream(figure, in, kGdModeSavegame);
  }

  // A member of the fixture, so the registration made in the constructor lasts for the whole test
  // body.
  CTestPluginScope plugins;
};

TEST_F(GdPathFollowerTest, ArrivalAtCreationAndTheFirstSearch) {
  CTestFigure* f = Figure(10.0f, 10.0f);
  // The arrival distance includes its bound: 0.25 m away is finished at construction, without an
  // update, while the 0.26 m below starts a search.
  CGdPathFollowerGoto close(f, CGdTarget::AtPoint({10.25f, 10.0f}));
  EXPECT_TRUE(close.IsFinished());
  EXPECT_EQ(close.GetState(), kGdPathStateArrived);
  CGdPathFollowerGoto away(f, CGdTarget::AtPoint({10.26f, 10.0f}));
  EXPECT_FALSE(away.IsFinished());
  EXPECT_EQ(away.GetState(), kGdPathStateWaitHighLevel);
  EXPECT_TRUE(away.HasHighLevelSearch());
  // No path exists while the search is pending; -1 tells that apart from a remaining length of 0.
  EXPECT_EQ(away.GetRemainingPathLength(), -1.0f);
}

TEST_F(GdPathFollowerTest, AGotoWalksToItsPointAndAnotherSectorFails) {
  CTestFigure* f = Figure(5.0f, 5.0f);
  CGdPathFollowerGoto walk(f, CGdTarget::AtPoint({20.0f, 30.0f}));
  EXPECT_EQ(Walk(walk), kGdPathFollowArrived);
  EXPECT_LT(GdPathDistance(At(*f), {20.0f, 30.0f}), 0.25f);
  // Built only after the first walk, so it cuts the figure, now near (20, 30), off from x = 40.
  Wall();
  CGdPathFollowerGoto across(f, CGdTarget::AtPoint({40.0f, 10.0f}));
  // The failure is known at construction, before any update; the update below just reports it.
  EXPECT_EQ(across.GetState(), kGdPathStateFailed);
  EXPECT_EQ(across.Update(), kGdPathFollowFailed);
}

TEST_F(GdPathFollowerTest, AGotoWalksRoundAWallThroughItsGap) {
  Wall({30, 31, 32});
  CTestFigure* f = Figure(10.0f, 10.0f);
  CGdPathFollowerGoto walk(f, CGdTarget::AtPoint({40.0f, 10.0f}));
  // The straight line along z = 10 is closed, so the way through the gap is much longer than the
  // direct 30 m and needs more than the usual 600 steps allowed.
  EXPECT_EQ(Walk(walk, 2000), kGdPathFollowArrived);
  EXPECT_LT(GdPathDistance(At(*f), {40.0f, 10.0f}), 0.25f);
  // Compared exactly: on arrival the visible position must have caught up with the logical one,
  // with no remainder left.
  EXPECT_EQ(f->GetPosition().x, f->GetVisPosition().x);
}

TEST_F(GdPathFollowerTest, TheStraightFollowerMovesOneStepAtItsSpeed) {
  CTestFigure* f = Figure(10.0f, 10.0f);
  // Only 5 mm from the goal, the follower arrives without moving the figure, hence the exact
  // comparison of the position below.
  CGdPathFollowerGotoSimple near(f, CGdTarget::AtPoint({10.005f, 10.0f}));
  EXPECT_EQ(near.Update(), kGdPathFollowArrived);
  EXPECT_EQ(At(*f), (SGdPoint2{10.0f, 10.0f}));
  // The goal is 0.5 m away, farther than one step of 0.3 m at speed 3, so the goal does not
  // shorten the step and x ends at 10.3.
  CGdPathFollowerGotoSimple step(f, CGdTarget::AtPoint({10.5f, 10.0f}));
  EXPECT_EQ(step.Update(), kGdPathFollowRunning);
  EXPECT_NEAR(f->GetPosition().x, 10.3f, 1e-5);
  EXPECT_FLOAT_EQ(f->GetWalkSpeedCurrent(), 3.0f);
}

TEST_F(GdPathFollowerTest, RecordsOfEveryKindRoundTripAndWrongVersionsEndTheLoad) {
  CTestFigure* f = Figure(10.0f, 10.0f);
  CTestFigure* other = Figure(20.0f, 10.0f);
  // The order matters: further down, index 1 is taken as the simple goto and index 5 as the
  // other-range follower.
  std::vector<std::unique_ptr<IGdPathFollower>> followers;
  followers.emplace_back(new CGdPathFollowerGoto(f, CGdTarget::AtPoint({30.0f, 30.0f})));
  followers.emplace_back(new CGdPathFollowerGotoSimple(f, CGdTarget::AtPoint({30.0f, 30.0f})));
  followers.emplace_back(new CGdPathFollowerGotoRangeResource(f, other->GetTarget(), {0.0f, 5.0f}));
  followers.emplace_back(new CGdPathFollowerGotoRangeMelee(f, other->GetTarget(), {0.0f, 0.0f}));
  followers.emplace_back(new CGdPathFollowerGotoRangeRange(f, other->GetTarget(), {0.0f, 3.0f}));
  followers.emplace_back(new CGdPathFollowerGotoRangeOther(f, other->GetTarget(), {1.0f, 5.0f}));
  followers.emplace_back(new CGdPathFollowerSwap(f, CGdTarget::AtPoint({11.0f, 10.0f})));
  followers.emplace_back(new CGdPathFollowerStepAside(f, CGdTarget::AtPoint({1.0f, 0.0f})));
  for (auto& follower : followers) {
    // Cast to int so that the trace prints a number rather than a character.
    SCOPED_TRACE(int(follower->GetKind()));
    // One step and one update before saving, so the records hold followers that have begun to work
    // and not just freshly built ones.
    sim.Step();
    follower->Update();
    const std::string bytes = Saved(*follower);
    std::unique_ptr<IGdPathFollower> loaded(Load(f, bytes));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetKind(), follower->GetKind());
    // Again: the record of the loaded follower reads back the same.
    std::unique_ptr<IGdPathFollower> again(Load(f, Saved(*loaded)));
    // Compares the second generation with the first loaded one, not with the original: loading may
    // change the state, as a waiting goto comes back as Replan, so the original's bytes can
    // differ.
    EXPECT_EQ(Saved(*again), Saved(*loaded));
    CTestTextOutput dump;
    loaded->Dump(dump);
    // The labels are matched letter for letter, odd spelling included, so a changed label in the
    // dump fails here.
    EXPECT_NE(dump.Text().find("# CGdPathFollowerBase#\n"), std::string::npos);
    EXPECT_NE(dump.Text().find("\nWayPointLLP GripdPos X: Y:"), std::string::npos);
    EXPECT_NE(dump.Text().find("\nFinished :"), std::string::npos);
  }
  // A waiting goto loads as Replan; its own block of another version fails.
  CGdPathFollowerGoto waiting(f, CGdTarget::AtPoint({30.0f, 30.0f}));
  std::string goto0 = Saved(waiting);
  // Records begin with the kind in byte 0, the base version in byte 1 and the state in byte 2. The
  // patches below rely on this layout.
  ASSERT_EQ(goto0[2], char(kGdPathStateWaitHighLevel));
  std::unique_ptr<IGdPathFollower> replanned(Load(f, goto0));
  EXPECT_EQ(replanned->GetState(), kGdPathStateReplan);
  // The version of the goto's own block is the second byte from the end; a field added behind it
  // would shift this offset.
  goto0[goto0.size() - 2] = 2;
  EXPECT_THROW(
      {
        try {
          // Deleting the result keeps the test from leaking a follower if the load unexpectedly
          // succeeds.
          delete Load(f, goto0);
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "CGdPathFollowerGoto::CGdPathFollowerGoto - wrong Version");
          // Thrown again after the message check, so that the surrounding macro sees the exception
          // and its type.
          throw;
        }
      },
      std::runtime_error);
  std::string range = Saved(*followers[5]);
  // Counted from the end because the blocks before it vary in length: index size - 19, with 18
  // bytes behind it. A record of 200 bytes would have it at 181.
  const size_t rangeVersion = range.size() - 1 - 1 - 16 - 1;
  range[rangeVersion] = 0;
  try {
    delete Load(f, range);
    // Without this, a load that throws nothing would pass unnoticed.
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "CGdPathFollowerGotoRange::CGdPathFollowerGotoRange - wrong Version");
  }
  // Base versions outside 1 to 8, and a flying record of another version, end the load.
  for (uint8_t version : {0, 9}) {
    std::string bad = Saved(*followers[1]);
    bad[1] = static_cast<char>(version);
    EXPECT_THROW(delete Load(f, bad), std::runtime_error);
  }
  // Kind 6 with base version 8, which is valid. The zeros are more than the base block takes, so
  // the load gets through it and meets a 0 where the next block has its version.
  EXPECT_THROW(delete Load(f, std::string("\x06\x08", 2) + std::string(200, '\0')), std::runtime_error);
  EXPECT_THROW(delete Load(f, std::string("\x0d", 1)), std::runtime_error);
  // A way-point count the bytes cannot hold.
  std::string counted = Saved(*followers[1]);
  // The patched byte belongs to a count and has only eight bytes behind it, far too few for the
  // 127 entries it now asks for.
  counted[counted.size() - 1 - 8] = '\x7f';
  EXPECT_THROW(delete Load(f, counted), std::runtime_error);
  // Mode 1 reads nothing.
  CBaseMemoryStreamInput none(goto0.data(), static_cast<uint32_t>(goto0.size()), false);
  // The bytes still carry the wrong goto version set above; it goes unnoticed because this mode
  // does not look at them.
  EXPECT_EQ(CreatePathFollowerFromStream(f, none, kGdModeMap), nullptr);
}

TEST_F(GdPathFollowerTest, OldBaseBlocksTakeTheirDefaults) {
  CTestFigure* f = Figure(10.0f, 10.0f);
  // Builds a simple goto record as the given base version laid it out. A field appears only from
  // the version that introduced it, so the expectations below can tell a stored value from a
  // default.
  const auto block = [](uint8_t version) {
    CTestBytes b;
    b.U8(kGdPathFollowerGotoSimple).U8(version).U8(kGdPathStateFollow);
    if (version >= 7) b.U8(3);
    b.U32(0).U32(0).U32(0).U32(0);
    if (version >= 6) b.U8(2);
    if (version >= 3) b.U32(1);
    if (version >= 5) b.U32(1);
    b.U32(5).U32(0).U32(0).F32(0.6f).U8(1).F32(1).F32(2).F32(3).F32(4).F32(5);
    // Only versions 2 and 3 hold these two words, and the loader must skip them. If it did not, or
    // skipped them in another version, the target category 8 and the goal (4, 5) that follow would
    // be read from the wrong place.
    if (version == 2 || version == 3) b.U32(0xAAAAAAAA).U32(0xBBBBBBBB);
    b.U32(8).U32(0).U32(0).F32(4).F32(5);
    if (version >= 8) b.F32(0).F32(0).F32(0).F32(0).U32(0).U32(0);
    b.U32(0).U32(0).U8(1);
    return b.Bytes();
  };
  for (uint8_t version = 1; version <= 8; ++version) {
    SCOPED_TRACE(int(version));
    std::unique_ptr<IGdPathFollower> loaded(Load(f, block(version)));
    auto* base = dynamic_cast<CGdPathFollowerBase*>(loaded.get());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetState(), kGdPathStateFollow);
    // Below version 7 the field is absent and 11 is the default; the stored 3 differs from it so
    // that the two cannot be confused.
    EXPECT_EQ(base->GetStateBeforeSwapping(), version >= 7 ? 3u : 11u);
    EXPECT_EQ(base->GetSquirmCount(), version >= 6 ? 2 : 0);
    EXPECT_EQ(base->GetSwap(), version >= 3 ? 1u : 0u);
    EXPECT_EQ(base->GetMovetoBestNode(), version >= 5 ? 1u : 0u);
    EXPECT_EQ(base->GetGoal(), (SGdPoint2{4.0f, 5.0f}));
    EXPECT_EQ(base->GetTarget().ref.category, 8u);
  }
}

TEST_F(GdPathFollowerTest, TheAimOutsideTheTurnMakesTheFigureTurnInPlace) {
  CTestFigure* f = Figure(10.0f, 10.0f);
  f->SetRotationSpeed(1.0f);
  CGdPathFollowerGoto walk(f, CGdTarget::AtPoint({30.0f, 10.0f}));
  // Facing +z (yaw pi), the aim lies at +x (yaw 3 pi / 2), beyond 2 x 0.05 rad.
  for (int i = 0; i < 20 && walk.GetState() != kGdPathStateFollow; ++i) {
    sim.Step();
    walk.Update();
  }
  // The updates above may already have turned the figure, so the yaw is put back. The aim is then
  // pi / 2, about 1.57 rad, away against a limit of 0.1 rad.
  f->SetAngle(kGdPathPi, true);
  walk.BuildCandidates();
  EXPECT_EQ(walk.GetTurn(), 1u);
  EXPECT_EQ(walk.GetCandidates().size(), 5u);
}

// A follower keeps its headings while its yaw and turn stay: after each
// change of either (the aim reached, passed by, or out of reach) it builds
// the candidates a fresh follower builds.
TEST_F(GdPathFollowerTest, CandidatesFollowEveryChangeOfYawAndTurn) {
  CTestFigure* f = Figure(10.0f, 10.0f);
  // Stands on the same spot as f, so that the long-lived follower on f and the fresh one on g see
  // the same geometry.
  CTestFigure* g = Figure(10.0f, 10.0f);
  // A step clears the turn before it builds the candidates.
  struct CTurnProbe : CGdPathFollowerGoto {
    using CGdPathFollowerGoto::CGdPathFollowerGoto;
    // The long-lived follower would otherwise carry the turn of the previous case into the next,
    // while a fresh one starts without it.
    void ClearTurn() { m_turn = 0; }
  };
  CTurnProbe walk(f, CGdTarget::AtPoint({30.0f, 10.0f}));
  // The order is part of the test. The second case repeats the first, so nothing changes; then the
  // yaw alone changes, then the rotation speed alone. 4.7 is about 0.012 rad short of 3 pi / 2:
  // one step at rotation 1.0 covers it (0.05), one at 0.2 does not (0.01). 0 and 6.283185 are
  // nearly the same heading under different numbers.
  const struct {
    float yaw, rotation;
  } cases[] = {{4.712389f, 1.0f}, {4.712389f, 1.0f}, {4.7f, 1.0f}, {4.7f, 0.2f}, {4.712389f, 0.2f},
               {3.1415927f, 1.0f}, {0.0f, 20.0f}, {6.2831850f, 20.0f}, {4.712389f, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.yaw << " " << c.rotation);
    for (CTestFigure* figure : {f, g}) {
      figure->SetAngle(c.yaw, true);
      figure->SetRotationSpeed(c.rotation);
    }
    CGdPathFollowerGoto fresh(g, CGdTarget::AtPoint({30.0f, 10.0f}));
    walk.ClearTurn();
    EXPECT_EQ(walk.BuildCandidates(), fresh.BuildCandidates());
    EXPECT_EQ(walk.GetTurn(), fresh.GetTurn());
    // Must stop the test on a mismatch, since the loop below indexes both lists by the size of the
    // first.
    ASSERT_EQ(walk.GetCandidates().size(), fresh.GetCandidates().size());
    for (size_t k = 0; k < walk.GetCandidates().size(); ++k) {
      const SGdPathFollowerCandidate& a = walk.GetCandidates()[k];
      const SGdPathFollowerCandidate& b = fresh.GetCandidates()[k];
      EXPECT_EQ(a.direction, b.direction) << k;
      EXPECT_EQ(a.alignment, b.alignment) << k;
      EXPECT_EQ(a.forward, b.forward) << k;
    }
  }
}

TEST_F(GdPathFollowerTest, BrakingWithoutAccelerationEnds) {
  CTestFigure* f = Figure(10.0f, 10.0f);
  f->SetAcceleration(0.0f);
  CGdPathFollowerGoto walk(f, CGdTarget::AtPoint({12.0f, 10.0f}));
  sim.Step();
  walk.Update();
  // That the call returns at all is the main point, as a figure without acceleration cannot slow
  // down. The comparison also fails for NaN.
  EXPECT_GE(walk.GetStepLength(true), 0.0f);
}

TEST_F(GdPathFollowerTest, AFigureStandingOnItsLowLevelPointStepsZero) {
  CTestFigure* f = Figure(10.0f, 10.0f);
  CGdPathFollowerGoto walk(f, CGdTarget::AtPoint({30.0f, 10.0f}));
  for (int i = 0; i < 20 && walk.GetState() != kGdPathStateFollow; ++i) {
    sim.Step();
    walk.Update();
  }
  // The low-level point is only meaningful once the follower follows a path, so the test stops
  // here if the 20 steps were not enough.
  ASSERT_EQ(walk.GetState(), kGdPathStateFollow);
  const SGdPoint2 llp = walk.GetWayPointLLP().world;
  f->SetPosition(CGeoVector3{llp.x, 0.0f, llp.y});
  // Moving or standing, a figure on the point has no way left to go.
  for (const float speed : {0.0f, 1.5f}) {
    f->SetWalkSpeedCurrent(speed, false);
    EXPECT_EQ(walk.GetStepLength(true), 0.0f) << speed;
  }
}

TEST_F(GdPathFollowerTest, SwapsWithIdleFriendsButNeverWithMovingOrHostileOnes) {
  // Relations have a direction, so hostility is set both ways.
  sim.Teams().SetRelation(1, 2, 0x80);
  sim.Teams().SetRelation(2, 1, 0x80);
  // The first case swaps; the others each change one property of it (speed, team, or flags), so a
  // wrong result points at the condition that failed.
  const struct {
    const char* what;
    uint8_t team;
    float speed;
    uint32_t flags;
    bool swaps;
  } cases[] = {
      {"idle friend", 1, 0.0f, CGdFigure::kFlagIdleJob, true},
      {"moving friend", 1, 1.0f, CGdFigure::kFlagIdleJob, false},
      {"hostile", 2, 0.0f, CGdFigure::kFlagIdleJob, false},
      {"never swapped", 1, 0.0f, CGdFigure::kFlagIdleJob | CGdFigure::kFlagUnswappable, false},
      {"without a job", 1, 0.0f, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CTestFigure* mover = Figure(10.0f, 10.0f);
    CTestFigure* blocker = Figure(11.0f, 10.0f);
    blocker->SetTeam(c.team);
    blocker->SetFlags(c.flags);
    blocker->SetWalkSpeedCurrent(c.speed, false);
    CGdPathFollowerGoto walk(mover, CGdTarget::AtPoint({20.0f, 10.0f}));
    // Facing the blocker from the start, the mover does not spend its 40 steps turning.
    mover->SetAngle(GdPathYawFromDirection({1.0f, 0.0f}), true);
    bool swapped = false;
    for (int i = 0; i < 40 && !swapped; ++i) {
      sim.Step();
      walk.Update();
      swapped = walk.GetState() == kGdPathStateSwapping;
    }
    EXPECT_EQ(swapped, c.swaps);
    if (c.swaps) {
      // The mover takes the blocker's place in the very update that begins the swap, and the
      // blocker is sent off with a goto job of its own.
      EXPECT_EQ(mover->GetPosition().x, 11.0f);
      EXPECT_EQ(blocker->GetJobManager().GetCurrentJobChain()->GetType(), kGdJobChainGoto);
    }
    // The next case spawns its pair at the same two places, so this pair has to be gone first.
    sim.Registry().UnregisterEntity(mover);
    sim.Registry().UnregisterEntity(blocker);
    delete mover;
    delete blocker;
  }
}

TEST_F(GdPathFollowerTest, SwappingNarrowsTheLargerFigureAndKeepsTheFirstState) {
  CTestFigure* mover = Figure(10.0f, 10.0f);
  CTestFigure* blocker = Figure(11.5f, 10.0f);
  mover->SetSizeClass(3);
  mover->SetRadiusClass(3);
  blocker->SetSizeClass(2);
  blocker->SetRadiusClass(2);
  blocker->SetFlags(CGdFigure::kFlagIdleJob);
  CGdPathFollowerGoto walk(mover, CGdTarget::AtPoint({30.0f, 10.0f}));
  mover->SetAngle(GdPathYawFromDirection({1.0f, 0.0f}), true);
  for (int i = 0; i < 40 && walk.GetState() != kGdPathStateSwapping; ++i) {
    sim.Step();
    walk.Update();
  }
  ASSERT_EQ(walk.GetState(), kGdPathStateSwapping);
  // The mover shrinks from class 3 to the blocker's 2, while the smaller figure keeps its class.
  EXPECT_EQ(mover->GetSizeClass(), 2);
  EXPECT_EQ(blocker->GetSizeClass(), 2);
  EXPECT_EQ(walk.GetStateBeforeSwapping(), kGdPathStateFollow);
  // A second swap begins while the state is already Swapping. Saving that state would lose Follow,
  // and the follower would have nothing to return to.
  walk.BeginSwap(mover->GetPosition());
  EXPECT_EQ(walk.GetStateBeforeSwapping(), kGdPathStateFollow);
}

TEST_F(GdPathFollowerTest, AnIdleFriendBeyondTheGoalMeansArrival) {
  CTestFigure* mover = Figure(10.0f, 10.0f);
  // Two radii of 0.6 m make 1.2 m, so the mover already touches the blocker and cannot reach the
  // goal 0.2 m in front of it.
  CTestFigure* blocker = Figure(11.2f, 10.0f);
  blocker->SetFlags(CGdFigure::kFlagIdleJob);
  CGdPathFollowerGoto walk(mover, CGdTarget::AtPoint({11.0f, 10.0f}));
  mover->SetAngle(GdPathYawFromDirection({1.0f, 0.0f}), true);
  EXPECT_EQ(Walk(walk, 60), kGdPathFollowArrived);
  EXPECT_EQ(blocker->GetPosition().x, 11.2f);
  // No job was given to the blocker: arrival is declared instead of a swap, although an idle
  // friend could be swapped with.
  EXPECT_EQ(blocker->GetJobManager().GetChainCount(), 0u);
}

TEST_F(GdPathFollowerTest, SquirmingEndsAfterFourMoves) {
  CTestFigure* f = Figure(10.0f, 10.0f);
  CGdPathFollowerGoto walk(f, CGdTarget::AtPoint({30.0f, 10.0f}));
  // Squirming set by hand: four moves end it.
  struct CProbe : CGdPathFollowerGoto {
    using CGdPathFollowerGoto::CGdPathFollowerGoto;
    void Squirm() { m_squirm = 1; }
  };
  CProbe probe(f, CGdTarget::AtPoint({30.0f, 10.0f}));
  probe.Squirm();
  // Three moves leave the squirm on; the fourth ends it and sets the count back to 0, ready for
  // the next one.
  for (int i = 0; i < 3; ++i) probe.AdvanceSquirm();
  EXPECT_EQ(probe.GetSquirm(), 1u);
  probe.AdvanceSquirm();
  EXPECT_EQ(probe.GetSquirm(), 0u);
  EXPECT_EQ(probe.GetSquirmCount(), 0);
}

// A squirm tests its probes only against the neighbours it gathers: every
// probe within the reach is blocked by them exactly when the whole
// neighbourhood blocks it, moving neighbours and one without a number for a
// yaw (which blocks nothing) included.
TEST_F(GdPathFollowerTest, SquirmObstaclesBlockWhatTheNeighbourhoodBlocks) {
  CTestFigure* f = Figure(10.0f, 10.0f);
  for (int i = 0; i < 24; ++i) {
    const float a = static_cast<float>(i) * 0.7f;
    // Distances run from 2.2 m to 4.27 m. Odd neighbours move outwards at 25 and even ones stand,
    // so number 3, without a usable yaw, is a moving one.
    Neighbour({10.0f, 10.0f}, a, 2.2f + 0.09f * static_cast<float>(i), i, i % 2 ? 25.0f : 0.0f, i == 3 ? NAN : a);
  }
  // Alone in reaching the farthest probe behind the figure, by 8 mm.
  Figure(10.0f - 1.84f, 10.0f);
  CGdPathFollowerGoto walk(f, CGdTarget::AtPoint({30.0f, 10.0f}));
  // The obstacles are picked from the neighbours gathered here, so this call has to come first.
  walk.CollectNearbyFigures();
  const float reach = 1.0f;
  std::vector<SGdPathSquirmObstacle> obstacles;
  walk.CollectSquirmObstacles(reach, obstacles);
  EXPECT_LT(obstacles.size(), 24u);  // the far ones and the one without a yaw are left out
  int blocked = 0, probes = 0;
  for (int k = 0; k < 720; ++k) {
    // Half a degree per step, so the 720 steps make one full turn.
    const float a = static_cast<float>(k) * 0.0087266f;
    for (float len : {0.25f, 0.5f, reach}) {
      const SGdPoint2 point{10.0f + std::cos(a) * len, 10.0f + std::sin(a) * len};
      bool byObstacles = false;
      for (const SGdPathSquirmObstacle& o : obstacles) {
        const float dx = point.x - o.at.x, dy = point.y - o.at.y;
        // The limit is a squared distance and the comparison is strict: a probe exactly at the
        // limit is free.
        byObstacles = byObstacles || o.limit > dx * dx + dy * dy;
      }
      const bool byAll = walk.IsBlockedByNearby(point, {}, 0);
      ASSERT_EQ(byObstacles, byAll) << k << " " << len;
      blocked += byAll ? 1 : 0;
      ++probes;
    }
  }
  // Both answers occur.
  EXPECT_GT(blocked, 0);
  EXPECT_LT(blocked, probes);
}

// A probe tests its sub-steps only against the neighbours it keeps: every
// neighbour left out overlaps none of the sub-step points, wherever the
// probe heads and however far it reaches, moving neighbours (some coming
// towards the figure) and one without a number for a yaw included.
TEST_F(GdPathFollowerTest, NeighboursLeftOutOfAProbeOverlapNoneOfItsSubSteps) {
  CTestFigure* f = Figure(20.0f, 20.0f);
  for (int i = 0; i < 30; ++i) {
    const float at = static_cast<float>(i);
    Neighbour({20.0f, 20.0f}, at * 0.83f, 0.9f + 0.14f * at, i, static_cast<float>(i % 4) * 9.0f,
              i == 7 ? NAN : at * 1.9f);
  }
  CGdPathFollowerGoto walk(f, CGdTarget::AtPoint({40.0f, 20.0f}));
  walk.CollectNearbyFigures();
  const SGdPoint2 p{20.0f, 20.0f};
  size_t kept = 0, left = 0, overlaps = 0;
  for (int k = 0; k < 180; ++k) {
    // Two degrees per step, a full turn in 180. The longest probe reaches 9 x 0.7 = 6.3 m, beyond
    // the farthest neighbour at 4.96 m.
    const SGdPoint2 d = GdPathDirectionFromYaw(static_cast<float>(k) * 0.0349066f);
    for (const float len : {0.05f, 0.3f, 0.7f}) {
      for (const uint8_t count : {uint8_t{1}, uint8_t{4}, uint8_t{9}}) {
        const std::vector<SGdPathFollowerNearby*> near = walk.NeighboursInReach(d, len, count);
        kept += near.size();
        for (SGdPathFollowerNearby& n : walk.GetNearby()) {
          // Found by address: the kept pointers point into the follower's own neighbour list, so
          // that list must not be gathered again while they are in use.
          const bool isKept = std::find(near.begin(), near.end(), &n) != near.end();
          left += isKept ? 0 : 1;
          for (uint8_t i = 1; i <= count; ++i) {
            const float t = static_cast<float>(i) * len;
            const SGdPoint2 point{p.x + d.x * t, p.y + d.y * t};
            const bool blocks = CGdPathFollowerBase::BlocksSubStep(n, p, point, {}, i);
            overlaps += blocks ? 1 : 0;
            // Holds in one direction only: a kept neighbour may block nothing, but one left out
            // must not block any sub-step.
            ASSERT_TRUE(isKept || !blocks) << k << " " << len << " " << int{count} << " " << int{i};
          }
        }
      }
    }
  }
  // Both kinds occur, and most neighbours are left out.
  EXPECT_GT(overlaps, 0u);
  EXPECT_GT(kept, 0u);
  // Guards against a filter that keeps everyone, which would pass the check above without testing
  // anything.
  EXPECT_GT(left, kept);
}

// A probe's count takes the world's margin from its first and last sub-step
// where both lie inside: the same sub-steps inside and the same count as
// testing every one, along and across the borders and corners.
TEST_F(GdPathFollowerTest, FreeSubStepsNearTheWorldsBorders) {
  CTestFigure* f = Figure(20.0f, 20.0f);
  CGdPathFollowerGoto walk(f, CGdTarget::AtPoint({40.0f, 20.0f}));
  const float reach = walk.GetDistanceToWaypoint();
  // Five starts lie near a border or corner and one in the middle. They are passed to the count
  // directly, so the figure stays where it is.
  const SGdPoint2 starts[] = {{2.0f, 20.0f}, {1.5f, 1.5f}, {43.0f, 20.0f}, {20.0f, 43.3f}, {20.0f, 20.0f}, {1.4f, 30.0f}};
  int partly = 0;
  for (const SGdPoint2& p : starts) {
    for (int k = 0; k < 64; ++k) {
      const SGdPoint2 d = GdPathDirectionFromYaw(static_cast<float>(k) * 0.0981748f);
      for (const float len : {0.02f, 0.15f, 0.6f}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y << " " << k << " " << len);
        uint32_t expected = 0;
        uint8_t expectedCount = 0;
        for (uint8_t i = 1; i <= CGdPathFollowerBase::kSubSteps; ++i) {
          const SGdPoint2 point{p.x + d.x * (static_cast<float>(i) * len), p.y + d.y * (static_cast<float>(i) * len)};
          // A sub-step outside is skipped and does not end the count, so a later one inside still
          // raises it.
          if (!GdIsInsideWorldMargin(point)) continue;
          // The bit is set before the reach test, so the sub-step that reaches the way point is in
          // the mask but not in the count. With 1 to 3 short of it and 4 reaching it, all inside,
          // the mask is 0x1E and the count 3.
          expected |= 1u << i;
          if (std::hypot(point.x - p.x, point.y - p.y) >= reach) break;
          expectedCount = i;
        }
        uint32_t inside = 0;
        EXPECT_EQ(walk.CountFreeSubSteps(p, d, len, &inside), expectedCount);
        EXPECT_EQ(inside, expected);
        // 0x3FE has bits 1 to 9 set, one for each of the nine sub-steps; anything between that and
        // 0 is a probe that was only partly marked.
        partly += expected != 0 && expected != 0x3FEu ? 1 : 0;
      }
    }
  }
  EXPECT_GT(partly, 0);
}

TEST_F(GdPathFollowerTest, RangeKindsMeasureTheirTargets) {
  CTestFigure* f = Figure(10.0f, 10.0f);
  CTestFigure* target = Figure(12.6f, 10.0f);
  target->SetSizeClass(2);  // 1.2 m
  new CGdAspectCollisionCylinder(target, 1.2f, 2.0f);
  CGdPathFollowerGotoRangeOther in(f, target->GetTarget(), {0.0f, 0.0f});
  EXPECT_FLOAT_EQ(in.GetTargetRadius(), 1.2f);
  EXPECT_FLOAT_EQ(in.GetRadius(), 0.6f);
  // In range tight (the radii and 0.8 m) at 2.6 m, not at 2.7 m.
  EXPECT_TRUE(GdPathIsWithinRange({0.0f, 0.0f}, {2.6f, 0.0f}, 0.0f, 0.0f, in.GetRadius(), in.GetTargetRadius(), true));
  // The limit is 0.6 + 1.2 + 0.8 = 2.6 m, and 2.6 m itself still counts as in range.
  EXPECT_FALSE(GdPathIsWithinRange({0.0f, 0.0f}, {2.7f, 0.0f}, 0.0f, 0.0f, in.GetRadius(), in.GetTargetRadius(), true));
  // Kind 4 raises its maximum to the radii plus 0.5.
  target->SetSizeClass(1);
  target->SetPosition({30.0f, 0.0f, 10.0f});
  CGdPathFollowerGotoRangeRange ranged(f, target->GetTarget(), {0.0f, 0.0f});
  // 0.6 + 0.6 + 0.5 = 1.7. The target still has its cylinder of 1.2 m, which would give 2.3, so
  // the radius used here follows the size class.
  EXPECT_FLOAT_EQ(ranged.GetRange().maximum, 1.7f);
}

}  // namespace
