// Walks of figures on the game's path grid: the goto and idle chains, the
// movement commands, the ring spot finder and the follower and roam aspects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "GdPathTestGrid.h"
#include "base/DbgLogger.h"
#include "gd/aspect/GdAspectAttackable.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectFollower.h"
#include "gd/aspect/GdAspectRoam.h"
#include "gd/command/GdCommands.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobChainIdle.h"
#include "gd/job/GdJobManager.h"
#include "gd/world/GdMakeWay.h"
#include "gd/world/GdRingSpotFinder.h"
#include "gd/world/GdWorld.h"
#include "gd/world/GdWorldRegion.h"
#include "geo/TrnHeightField.h"
#include "path/GdPathFollowerGotoRange.h"
#include "path/PathPlugins.h"
#include "content/GdTestEntities.h"
#include "content/GdTestGameData.h"
#include "support/GdTestJobs.h"
#include "content/TempFolder.h"

namespace {

// Drives figures through a simulated world with a path grid and checks which job chain or job each
// one ends up with. The fixture registers the path plugins and the job kit and spawns one player;
// its helpers then spawn figures that belong to this player and already have a chain running. A
// typical test gives an order through CGdCommands, reads the chain at once to see whether the
// order was taken, then steps the simulation and checks where the figure went. Orders carry the
// player's id, so a test about foreign figures changes the owner first.
class GdMovementTest : public GdPathGridFixture {
 protected:
  GdMovementTest() {
    plugins.Edit(&PathRegisterPlugins);
    plugins.Edit(&GdTestRegisterJobKit);
    player = sim.Spawn<CTestPlayer>(1u, nullptr, uint8_t{1});
  }
  // A figure of the player with an idle chain running.
  CTestFigure* Figure(float x, float z, bool combat = false) {
    auto* f = sim.Spawn<CTestFigure>(CGeoVector3{x, 0.0f, z});
    // Walk and run speed are equal, so the distance covered does not depend on which of the two
    // gaits an order picks.
    f->SetWalkSpeedWalk(3.0f);
    f->SetWalkSpeedRun(3.0f);
    f->SetAcceleration(10.0f);
    f->SetRotationSpeed(20.0f);
    f->SetTeam(1);
    f->SetOwnerId(player->GetId());
    // The aspect attaches itself to the figure in its constructor, so no pointer is kept here;
    // Combat() fetches it from the figure.
    if (combat) new CGdAspectCombat(f);
    // ChainType() dereferences the current chain without a null check, so a chain has to exist
    // before a test first asks for it.
    f->GetJobManager().EnsureChain();
    return f;
  }
  static CGdAspectCombat* Combat(CGdFigure* f) { return f->GetAspectCombat(); }
  static uint32_t ChainType(CGdFigure* f) { return f->GetJobManager().GetCurrentJobChain()->GetType(); }
  void Run(int steps) {
    for (int i = 0; i < steps; ++i) sim.Step();
  }
  // Drops the height: the y of the returned point holds the world's z.
  static SGdPoint2 At(const CGdFigure* f) { return {f->GetPosition().x, f->GetPosition().z}; }

  // Walks a fighting figure by a walk order and gives the distance left to
  // the goal when its combat came back on.
  float WalkWithCombat(SGdPoint2 from, SGdPoint2 to) {
    CTestFigure* f = Figure(from.x, from.y, true);
    CGdCommands::DoCmdFigureGotoPoint(player->GetId(), f->GetId(), to, kGdGotoWalk, 1, 0, {}, 0);
    EXPECT_EQ(ChainType(f), kGdJobChainGoto);
    // Read before the first step, so it is the order itself that switches combat off, not a later
    // job.
    EXPECT_EQ(Combat(f)->GetSwitchOffCount(), 1);
    EXPECT_FALSE(f->IsInterruptible());
    // -1 stands for "not back on yet". If combat stays off for the whole walk, this value is
    // returned and the caller's distance check fails.
    float onAt = -1.0f;
    // The step limit keeps a walk that does not end from hanging the test; the chain check below
    // then reports it.
    for (int i = 0; i < 1500 && ChainType(f) == kGdJobChainGoto; ++i) {
      sim.Step();
      // Only the first step with the count back at 0 is recorded. The distance is read after that
      // step, so it can be short by up to one step of travel.
      if (onAt < 0.0f && Combat(f)->GetSwitchOffCount() == 0) onAt = GdPathDistance(At(f), to);
    }
    EXPECT_EQ(ChainType(f), kGdJobChainIdle);
    EXPECT_LT(GdPathDistance(At(f), to), 0.3f);
    EXPECT_EQ(Combat(f)->GetSwitchOffCount(), 0);
    return onAt;
  }

  CTestPluginScope plugins;
  CTestPlayer* player = nullptr;
};

TEST_F(GdMovementTest, AWalkOrderSwitchesCombatOffAndOnNearItsEnd) {
  // Back on for the last quarter of a walk, but never further than 15 m out.
  struct SWalk {
    SGdPoint2 from, to;
    float onAt;
  };
  // The first walk is 35 * sqrt(2) = 49.5 m long, and a quarter of it, 12.4 m, is below the cap.
  // The second is 108.9 m long; its quarter would be 27.2 m, so the 15 m cap decides.
  const SWalk walks[] = {{{5.0f, 5.0f}, {40.0f, 40.0f}, 0.25f * GdPathDistance({5.0f, 5.0f}, {40.0f, 40.0f})},
                         {{3.0f, 3.0f}, {80.0f, 80.0f}, 15.0f}};
  for (const SWalk& w : walks) {
    SCOPED_TRACE(GdPathDistance(w.from, w.to));
    // The tolerance absorbs the distance covered within one step, as combat is sampled once per
    // step.
    EXPECT_NEAR(WalkWithCombat(w.from, w.to), w.onAt, 0.4f);
  }
}

TEST_F(GdMovementTest, WayPointsWithoutASpotEndTheWalk) {
  CTestFigure* f = Figure(5.0f, 5.0f);
  auto* chain = new CGdJobChainGoto(f, std::vector<SGdPoint2>{{0.0f, 0.0f}}, {}, kGdGotoWalk, 1, 0);
  // The job manager owns the chain from here on. It may delete the chain when the walk ends, so
  // the raw pointer is not used again.
  f->GetJobManager().SetNextJobChain(std::unique_ptr<CGdJobChain>(chain), false);
  Run(12);
  EXPECT_EQ(ChainType(f), kGdJobChainIdle);
  // A way point walled in beyond 20 m of any free cell.
  for (uint32_t y = 20; y < 50; ++y) {
    // Blocks cells 20 to 49 both ways. At 1.4 m a cell that is 28 m to 70 m, so the way point at
    // 49 m lies 21 m from the nearest edge, just past the 20 m.
    for (uint32_t x = 20; x < 50 && x < 64; ++x) Block(x, y);
  }
  CGdCommands::DoCmdFigureGoto(player->GetId(), f->GetId(), {{49.0f, 49.0f}}, kGdGotoWalk, 1, 0, {}, 1);
  Run(12);
  EXPECT_EQ(ChainType(f), kGdJobChainIdle);
  // An exact comparison: the figure must not have taken even a small step towards the walled-in
  // point.
  EXPECT_EQ(At(f), (SGdPoint2{5.0f, 5.0f}));
}

TEST_F(GdMovementTest, APatrolWalksBackAndForth) {
  CTestFigure* f = Figure(5.0f, 5.0f);
  CGdCommands::DoCmdFigureGoto(player->GetId(), f->GetId(), {{15.0f, 5.0f}, {25.0f, 5.0f}}, kGdGotoPatrol, 1, 0, {},
                               0);
  ASSERT_EQ(ChainType(f), kGdJobChainGoto);
  float farthest = 0.0f;
  float backTo = 100.0f;
  for (int i = 0; i < 400; ++i) {
    sim.Step();
    farthest = std::max(farthest, f->GetPosition().x);
    // Recorded only once the figure has come within a metre of the far way point, so the positions
    // of the way out do not count as coming back. The start value of 100 fails the check below if
    // the figure does not get there.
    if (farthest > 24.0f) backTo = std::min(backTo, f->GetPosition().x);
  }
  // Unlike a plain walk, the patrol keeps its goto chain after the last way point has been
  // reached.
  EXPECT_EQ(ChainType(f), kGdJobChainGoto);
  EXPECT_GT(farthest, 24.0f);
  EXPECT_LT(backTo, 16.0f);
  EXPECT_FLOAT_EQ(f->GetWalkSpeedLastStep() <= 3.0f ? 1.0f : 0.0f, 1.0f);
}

TEST_F(GdMovementTest, AnIdleFigureRunsHomeFromMoreThanThreeMetres) {
  // One distance on each side of the limit: 2.9 m must leave the figure idle, 3.1 m must send it
  // home.
  for (const float away : {2.9f, 3.1f}) {
    SCOPED_TRACE(away);
    CTestFigure* f = Figure(10.0f + away, 10.0f);
    f->SetBasePoint(10.0f, 10.0f);
    Run(11);
    EXPECT_EQ(f->GetJobManager().GetCurrentJobChain()->GetCurrentJob()->GetType(),
              away > 3.0f ? kGdJobGoto : kGdJobIdle);
  }
  // In combat it stays (no decision undoes the state here).
  CTestFigure* fighter = Figure(20.0f, 20.0f, true);
  // Locks the scan before the state is set by hand, so that the engaged state is still there when
  // the idle job decides.
  Combat(fighter)->SetScanLock(1);
  Combat(fighter)->SetState(CGdAspectCombat::kStateEngaged);
  // The base point is 10 m away, far over the 3 m limit, so only the engaged state can explain
  // that the figure stays.
  fighter->SetBasePoint(30.0f, 20.0f);
  Run(11);
  EXPECT_EQ(fighter->GetJobManager().GetCurrentJobChain()->GetCurrentJob()->GetType(), kGdJobIdle);
}

TEST_F(GdMovementTest, GroupOrdersKeepToOneSectorAndTheWorld) {
  Wall();
  CTestFigure* a = Figure(10.0f, 10.0f);
  CTestFigure* b = Figure(40.0f, 10.0f);
  // The way point lies on a's side of the wall, yet neither figure may set off: b stands on the
  // other side, and the order is refused for the whole group.
  CGdCommands::DoCmdGroupGoto(player->GetId(), {a->GetId(), b->GetId()}, {{12.0f, 12.0f}}, kGdGotoWalk, 1, 0);
  EXPECT_EQ(ChainType(a), kGdJobChainIdle);
  EXPECT_EQ(ChainType(b), kGdJobChainIdle);
  // A coordinate equal to the world size is already outside; the valid range ends just before it.
  CGdCommands::DoCmdGroupGoto(player->GetId(), {a->GetId()}, {{sim.World().GetWorldSizeXMeter(), 12.0f}}, 1, 1, 0);
  EXPECT_EQ(ChainType(a), kGdJobChainIdle);
  // Comparisons with NaN are false, so a test of the form "below zero or too large" would let this
  // point pass. It has to be refused as well.
  CGdCommands::DoCmdGroupGoto(player->GetId(), {a->GetId()}, {{std::nanf(""), 12.0f}}, 1, 1, 0);
  EXPECT_EQ(ChainType(a), kGdJobChainIdle);
  // Another player's figure takes no order.
  CGdCommands::DoCmdGroupGoto(player->GetId() + 100, {a->GetId()}, {{12.0f, 12.0f}}, 1, 1, 0);
  EXPECT_EQ(ChainType(a), kGdJobChainIdle);
  // The same figure and point with the right player succeed, which shows that the refusals above
  // came from their one bad argument and not from the state of a.
  CGdCommands::DoCmdGroupGoto(player->GetId(), {a->GetId()}, {{12.0f, 12.0f}}, 1, 1, 0);
  EXPECT_EQ(ChainType(a), kGdJobChainGoto);
}

TEST_F(GdMovementTest, OneFightingMemberMakesTheWholeWalkUndisturbed) {
  CTestFigure* a = Figure(10.0f, 10.0f, true);
  CTestFigure* b = Figure(12.0f, 10.0f, true);
  // Only b is engaged; a has a combat aspect but is not fighting. The order asks for a plain walk,
  // and both must still get the undisturbed mode.
  Combat(b)->SetState(CGdAspectCombat::kStateEngaged);
  CGdCommands::DoCmdGroupGoto(player->GetId(), {a->GetId(), b->GetId()}, {{30.0f, 30.0f}}, kGdGotoWalk, 1, 0);
  for (CGdFigure* f : {a, b}) {
    auto* chain = dynamic_cast<CGdJobChainGoto*>(f->GetJobManager().GetCurrentJobChain());
    // Stops the test if a figure has no goto chain, which makes the unchecked static_casts further
    // down valid.
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->GetGotoMode(), uint32_t{kGdGotoUndisturbed});
  }
  // Every member has its own spot near the way point.
  const auto* ca = static_cast<CGdJobChainGoto*>(a->GetJobManager().GetCurrentJobChain());
  const auto* cb = static_cast<CGdJobChainGoto*>(b->GetJobManager().GetCurrentJobChain());
  // The first figure of the list gets the way point itself; the second has to be given a different
  // spot, or both would walk to the same place.
  EXPECT_EQ(ca->GetWayPoints().GetWayPoints()[0], (SGdPoint2{30.0f, 30.0f}));
  EXPECT_NE(cb->GetWayPoints().GetWayPoints()[0], (SGdPoint2{30.0f, 30.0f}));
}

TEST_F(GdMovementTest, CheckGotoSkipsOtherSectorsAndLogsOnce) {
  Wall();
  CTestFigure* f = Figure(10.0f, 10.0f);
  CTestTempFolder tmp{true};
  CTestWorkingFolder cwd{tmp.Path()};
  tmp.WriteFile("logconfig.xml",
                "<config><log><rules><rule module=\"*\" warnlevel=\"INFO\" output=\"CONSOLE\"/></rules></log></config>");
  // Has to come after the config file is written and the working folder is changed: the next use
  // of the logger makes a new instance, which starts with an empty history.
  CDbgLogger::Destroy();
  const SGdPoint2 here = At(f);
  EXPECT_EQ(CGdCommands::CheckCmdGoto(f->GetId(), {here, {40.0f, 10.0f}}, 0, 0, 0), 0);
  CDbgLogger* log = CDbgLogger::Instance();
  size_t lines = 0;
  for (size_t i = 0; i < log->GetHistoryCount(); ++i) {
    // The comparison adds 1 for a matching line and 0 for any other.
    lines += log->GetHistoryLine(i).find("CGdCommands::CheckCmdGoto: cannot walk to different sector") != std::string::npos;
  }
  EXPECT_EQ(lines, 1u);
  // The point across the wall is skipped, not fatal: the last point lies in the figure's own
  // sector, and the order is accepted.
  EXPECT_EQ(CGdCommands::CheckCmdGoto(f->GetId(), {here, {40.0f, 10.0f}, {12.0f, 12.0f}}, 1, 0, 0), 1);
  // A point outside the world is treated more strictly than one in another sector: it refuses the
  // whole order although the second point is good.
  EXPECT_EQ(CGdCommands::CheckCmdGoto(f->GetId(), {{-1.0f, 0.0f}, {12.0f, 12.0f}}, 1, 0, 0), 0);
  // 256 points are one more than an unsigned byte can count. The list is refused although its
  // point was accepted in the shorter order above.
  EXPECT_EQ(CGdCommands::CheckCmdGoto(f->GetId(), std::vector<SGdPoint2>(256, {12.0f, 12.0f}), 1, 0, 0), 0);
  // Drops the instance made under the temporary config, so that later tests do not log through it.
  // The checks above are all EXPECT, so this line is reached even when one fails.
  CDbgLogger::Destroy();
}

TEST_F(GdMovementTest, StopHoldFollowAndAttack) {
  CTestFigure* f = Figure(10.0f, 10.0f, true);
  CTestFigure* other = Figure(20.0f, 10.0f);
  other->SetOwnerId(player->GetId() + 1);
  // Stop: not another player's figure, not an undisturbed walk.
  CGdCommands::DoCmdFigureGotoPoint(other->GetOwner(), other->GetId(), {30.0f, 30.0f}, 1, 1, 0, {}, 0);
  CGdCommands::DoCmdFigureStop(player->GetId(), other->GetId());
  EXPECT_EQ(ChainType(other), kGdJobChainGoto);
  CGdCommands::DoCmdFigureGotoPoint(player->GetId(), f->GetId(), {30.0f, 30.0f}, kGdGotoUndisturbed, 1, 0, {}, 0);
  f->GetJobManager().GetCurrentJobChain();
  EXPECT_EQ(CGdCommands::CheckCmdFigureStop(player->GetId(), f->GetId(), 0), 1);  // the chain may be interrupted
  // A mixed group is not refused here: the order is applied member by member, and the foreign
  // figure is passed over.
  CGdCommands::DoCmdGroupHoldPosition(player->GetId(), {f->GetId(), other->GetId()});
  EXPECT_TRUE(f->GetFlags() & CGdFigure::kFlagHoldPosition);
  EXPECT_FALSE(other->GetFlags() & CGdFigure::kFlagHoldPosition);
  // Attacking ground does nothing; a hostile figure the combat may attack is attacked.
  CGtAttack blow;
  blow.FightDuration = 1000;
  blow.WeaponType = 1;
  blow.Damage = {{kGdDamageWeapon, 1.0f, 2.0f}};
  f->GetAttackManager().SetAttacks({blow});
  // Figure() puts everyone on team 1, so the target has to change sides before the two can be
  // hostile.
  other->SetTeam(2);
  // The relation is set once for each direction, from 1 to 2 and from 2 to 1.
  sim.Teams().SetRelation(1, 2, kGdRelationHostile);
  sim.Teams().SetRelation(2, 1, kGdRelationHostile);
  new CGdAspectAttackable(other);
  CGdCommands::DoCmdGroupAttack(player->GetId(), {f->GetId()}, CGdTarget::AtPoint({30.0f, 30.0f}), 0);
  // Category 0 means that no target was taken over from the order at the ground point.
  EXPECT_EQ(Combat(f)->GetUserTarget().ref.category, 0u);
  CGdCommands::DoCmdGroupAttack(player->GetId(), {f->GetId()}, other->GetTarget(), 0);
  EXPECT_EQ(Combat(f)->GetUserTarget().ref.id, other->GetId());
  EXPECT_EQ(ChainType(f), kGdJobChainAttackMelee);
  // One that may not walks to it with the rest of the group.
  other->DeleteAspect(kGdAspectTypeAttackable);
  CGdCommands::DoCmdGroupAttack(player->GetId(), {f->GetId()}, other->GetTarget(), 0);
  EXPECT_EQ(ChainType(f), kGdJobChainGoto);
  // Follow.
  CTestFigure* g = Figure(12.0f, 12.0f);
  CGdCommands::DoCmdGroupFollow(player->GetId(), {g->GetId()}, f->GetId());
  ASSERT_TRUE(g->HasAspect(kGdAspectTypeFollower));
  // A figure cannot be told to follow itself.
  EXPECT_EQ(CGdCommands::CheckCmdFollow(g->GetId(), g->GetId(), 0), 0);
}

TEST_F(GdMovementTest, TheRingSpotFinderRunsOutAfterItsRings) {
  CTestFigure* f = Figure(22.0f, 22.0f);
  const uint32_t sector = Sector(22.0f, 22.0f);
  // The figure stands on the centre and is handed in by its id; the centre is still given out as
  // the first spot.
  CGdRingSpotFinder finder({22.0f, 22.0f}, sector, {0.0f, 20.0f}, 1, {f->GetId()}, 0);
  EXPECT_EQ(finder.GetMaxRing(), 33.0f);
  EXPECT_EQ(finder.GetSpot(0, 1), (SGdPoint2{22.0f, 22.0f}));
  // Walking and flying rings are apart: the flying walk starts at the centre too.
  EXPECT_EQ(finder.GetSpot(1, 1), (SGdPoint2{22.0f, 22.0f}));
  const SGdPoint2 second = finder.GetSpot(0, 1);
  // Each call moves on to the next free spot. The second one lies a figure's diameter plus half a
  // metre out: 0.6 * 2 + 0.5 = 1.7 m.
  EXPECT_NEAR(GdPathDistance(second, {22.0f, 22.0f}), 0.6f * 2.0f + 0.5f, 1e-4);
  // The loop below relies on the finder running out; it has no step limit of its own.
  int spots = 1;
  while (GdIsPointSet(finder.GetSpot(0, 1))) ++spots;
  EXPECT_GT(spots, 100);
  // Once it has run out, the finder keeps returning the unset point and does not start again at
  // the centre.
  EXPECT_EQ(finder.GetSpot(0, 1), (SGdPoint2{}));
}

TEST_F(GdMovementTest, AFlyingFollowerSetsOffWithoutAPathTest) {
  CTestFigure* leader = Figure(20.0f, 20.0f);
  CTestFigure* flyer = Figure(26.0f, 20.0f);
  flyer->SetFlags(flyer->GetFlags() | CGdFigure::kFlagFlying);
  Wall();  // no path test is made for a flyer
  // The figures are 6 m apart, more than the 5 m given, so the flyer sets off. After the move
  // below they are 4 m apart and it stays.
  EXPECT_TRUE(CGdAspectFollower::ShouldSetOff(*flyer, *leader, 5.0f));
  flyer->SetPosition({24.0f, 0.0f, 20.0f});
  EXPECT_FALSE(CGdAspectFollower::ShouldSetOff(*flyer, *leader, 5.0f));
}

TEST_F(GdMovementTest, ARoamerDrawsOnlyWhileIdleAndRoamsOnADrawOfItsChance) {
  for (const uint32_t unit : {1u, 697u}) {
    SCOPED_TRACE(unit);
    CTestFigure* f = Figure(20.0f, 20.0f);
    f->SetUnit(unit, 1);
    auto* roam = new CGdAspectRoam(f);
    const uint16_t chance = unit == 697 ? 50 : 10;
    int roamed = 0;
    for (int i = 0; i < 60; ++i) {
      // A copy of the generator taken before the trigger replays the same draws, so the test can
      // predict what the aspect will decide.
      CGtRandom copy = sim.Random();
      // Has to be read before the trigger, which may itself start a walk and end the idle job.
      const bool idle = f->GetJobManager().GetCurrentJobChain()->GetCurrentJob()->IsIdle();
      roam->Trigger(CGdAspectRoam::kTrigger);
      if (!idle) {
        EXPECT_EQ(sim.Random().GetWord1(), copy.GetWord1());  // no draw
        continue;
      }
      const uint16_t r = copy.Next(100);
      // A roam shows either as an extra chain on the manager or as a goto chain that is already
      // current.
      const bool walks = f->GetJobManager().GetChainCount() > 1 || ChainType(f) == kGdJobChainGoto;
      // A draw equal to the chance still counts as a roam.
      if (r <= chance) {
        // The two further draws follow only after a winning first one. Their number and order must
        // match those of the aspect, or the generators drift apart.
        const uint16_t c1 = copy.Next(1000);
        const uint16_t c2 = copy.Next(1000);
        // When both draws are 500 the test demands neither a walk nor a stay.
        if (c1 != 500 || c2 != 500) {
          EXPECT_TRUE(walks) << r;
        }
        roamed += walks;
      } else {
        EXPECT_FALSE(walks) << r;
      }
      // The generators agree only if the trigger drew as often as the replay: once for a figure
      // that stays, three times for one that roams.
      EXPECT_EQ(sim.Random().GetWord1(), copy.GetWord1());
      Run(5);
    }
    // Guards against a run in which no draw wins, which would leave the walking branch untested.
    EXPECT_GT(roamed, 0);
  }
}

// A walk steers around a friend close beside its way; the same friend high
// on a cliff beside the walk is not in its way: the walk runs as with no
// friend at all.
TEST_F(GdMovementTest, AWalkSteersAroundAFriendBesideItsWayButNotAroundOneHighOnACliff) {
  // The walk along x = 11, with a friend treading on the spot 0.9 m beside
  // it (the walk's plan leaves moving figures out, its steering not), or
  // without one.
  const auto walk = [&](bool withFriend) {
    CTestFigure* walker = Figure(11.0f, 5.0f);
    CTestFigure* friendly = withFriend ? Figure(11.9f, 10.0f) : nullptr;
    if (friendly) friendly->SetPosition(friendly->GetPosition());  // on the ground there
    Run(2);
    if (friendly) friendly->SetWalkSpeedCurrent(0.5f, false);
    CGdCommands::DoCmdFigureGotoPoint(player->GetId(), walker->GetId(), {11.0f, 15.0f}, kGdGotoWalk, 1, 0, {}, 0);
    std::vector<SGdPoint2> track;
    for (int i = 0; i < 60; ++i) {
      sim.Step();
      track.push_back(At(walker));
    }
    EXPECT_LT(GdPathDistance(track.back(), {11.0f, 15.0f}), 0.3f);
    EXPECT_EQ(walker->GetPosition().y, 0.0f);
    // Both figures are removed at the end, so the next walk starts in the same empty world. The
    // friend is null in the walk without one.
    for (CTestFigure* f : {walker, friendly}) {
      if (!f) continue;
      // Unregister first, then delete, or the registry would be left with a pointer to a dead
      // figure.
      sim.Registry().UnregisterEntity(f);
      delete f;
    }
    return track;
  };
  // The tracks are compared point by point and exactly, so the smallest sidestep counts. C++
  // leaves open which of the two walks runs first; this does not matter, as each cleans up after
  // itself.
  EXPECT_NE(walk(true), walk(false)) << "on flat ground";
  // 20 m up from x = 11.2 to 12.6: the friend at x = 11.9 stands 10 m up.
  CGdWorldRegion region = sim.World().MakeRegion();
  // Columns are 1.4 m apart: column 8 at 11.2 m stays at 0 and column 9 at 12.6 m rises to 20. The
  // walker at x = 11 stays on flat ground, and the friend at 11.9, halfway up the slope, stands at
  // 10 m.
  for (uint32_t r = 0; r < 40; ++r) {
    for (uint32_t c = 9; c < 40; ++c) region.SetHeight(static_cast<float>(c), static_cast<float>(r), 20.0f);
  }
  // The heights were set in a region object; they reach the world with this call.
  sim.World().ApplyRegion(region);
  EXPECT_EQ(walk(true), walk(false)) << "the friend up the cliff";
}

TEST_F(GdMovementTest, MakeWayPushesASwapGlide) {
  CTestFigure* mover = Figure(20.0f, 20.0f);
  CTestFigure* figure = Figure(21.0f, 20.0f);
  // The mover stands one metre behind the figure and pushes along +x, straight at it.
  CGdMakeWay moved(figure, mover, {1.0f, 0.0f}, false);
  ASSERT_TRUE(moved.GetResult());
  auto* chain = dynamic_cast<CGdJobChainGoto*>(figure->GetJobManager().GetCurrentJobChain());
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->GetWayPoints().GetWayPoints(), std::vector<SGdPoint2>{moved.GetSpot()});
  EXPECT_EQ(chain->GetGotoMode(), uint32_t{kGdGotoUndisturbed});
  EXPECT_EQ(chain->GetSwap(), 1u);
  ASSERT_NE(chain->GetPathFollower(), nullptr);
  EXPECT_EQ(chain->GetPathFollower()->GetKind(), kGdPathFollowerSwap);
  Run(30);
  EXPECT_EQ(ChainType(figure), kGdJobChainIdle);
  // The glide moves the drawn figure separately from its real position; by the end of the walk the
  // two must have met again.
  EXPECT_EQ(figure->GetVisPosition().x, figure->GetPosition().x);
}

// A worker's walk to a deposit ends at the deposit's rim: its last leg is
// measured from the figure's rim to a radius of 0.5, whatever the deposit's size.
class CRimProbe : public CGdPathFollowerGotoRangeResource {
 public:
  using CGdPathFollowerGotoRangeResource::CGdPathFollowerGotoRangeResource;
  using CGdPathFollowerGotoRangeResource::GetDistanceToWaypoint;
};

TEST_F(GdMovementTest, AWorkerThreeMetresFromADepositCentreIsOnePointNineFromItsRim) {
  CTestGameData data;
  auto* deposit = sim.Spawn<CGdObjectResource>(gdtest::kDepositType, CGeoVector3{20.0f, 0.0f, 20.0f}, 0.0f,
                                               uint16_t{25}, uint16_t{25}, 1u);
  CTestFigure* worker = Figure(23.0f, 20.0f);
  // Pins the radius that the expected distance is built from; if the test figure's size changes,
  // this line fails first.
  ASSERT_FLOAT_EQ(worker->GetCylinderRadius(), 0.6f);
  CRimProbe follower(worker, deposit->GetTarget(), {0.0f, 5.0f});
  // 3.0 m between the centres, less the worker's radius of 0.6 and the fixed 0.5, leaves 1.9 m.
  EXPECT_NEAR(follower.GetDistanceToWaypoint(), 1.9f, 1e-5f);
}

}  // namespace
