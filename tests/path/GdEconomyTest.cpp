// Workers gathering on the game's path grid: loads walk from the deposit to
// the headquarters until the deposit is empty, and the run repeats exactly.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "GdPathTestGrid.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "base/DbgLogger.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/command/GdCommands.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "path/PathPlugins.h"
#include "support/GdTestEconomy.h"
#include "content/GdTestGameData.h"
#include "content/TempFolder.h"

namespace {

// Runs a small stone economy on the path grid and checks it from four sides: the goods delivered,
// the repeatability of a run, which orders are refused, and what a savegame keeps. CTestEconomy
// sets up the player, headquarters, deposit and workers in a running simulation, and its loads and
// delivered counters are compared with the game's own state. Orders go in through OrderGathering
// or CGdCommands, and sim.Step then moves the game on. Tests that need several simulations build
// their own harness instead of using the fixture's.
class GdEconomyTest : public GdPathGridFixture {
 protected:
  // The base class has already built sim here; the path plugins go in before a test body creates
  // its figures.
  GdEconomyTest() { plugins.Edit(&PathRegisterPlugins); }
  void Run(uint32_t steps) {
    for (uint32_t i = 0; i < steps; ++i) sim.Step();
  }

  CTestGameData data;
  CTestPluginScope plugins;
};

// Traces the stone end to end: 60 in the deposit, 10 a load, so six deliveries. The 3000 steps are
// split at 100 to catch the workers while they are still on their first trip.
TEST_F(GdEconomyTest, GoodsEqualTheLoadsDeliveredAndTheDepositEmpties) {
  CTestEconomy::SOptions options;
  options.depositAmount = 60;
  CTestEconomy economy(sim, options);
  // Taken now because the deposit object is gone at the end; after that its id can still be looked
  // up, but economy.deposit must not be followed.
  const uint32_t deposit = economy.deposit->GetId();
  // The player may start with stone, so the test compares the gain and not the total.
  const uint32_t before = economy.player->GetGoodAmount(CGdPlayerBase::kGoodStone);
  economy.OrderGathering();
  for (CTestFigure* w : economy.workers) {
    // No step has run yet: the order itself must install the gathering chain.
    ASSERT_EQ(w->GetJobManager().GetCurrentJobChain()->GetType(), uint32_t{kGdJobChainCollectResource});
  }
  // The first load needs a walk there, the gathering and a walk back.
  Run(100);
  EXPECT_EQ(economy.loads, 0u);
  EXPECT_GT(economy.workers[0]->GetPosition().x, 20.0f) << "on its way to the deposit";
  Run(2900);
  EXPECT_EQ(economy.delivered, 60u);
  EXPECT_EQ(economy.player->GetGoodAmount(CGdPlayerBase::kGoodStone) - before, economy.delivered);
  // Six loads of 10 empty it; the worker taking the last one removes it.
  EXPECT_EQ(economy.loads, 6u);
  EXPECT_EQ(sim.Registry().GetEntity(deposit), nullptr);
}

// Both runs build plugins, harness and economy anew inside the loop, so the second starts with
// nothing left over from the first.
TEST(GdEconomyRunTest, TwoRunsKeepEqualChecksums) {
  CTestGameData data;
  uint32_t folds[2] = {};
  uint32_t delivered[2] = {};
  for (int run = 0; run < 2; ++run) {
    CTestPluginScope scope;
    scope.Edit(&PathRegisterPlugins);
    CGdSimHarness sim(GdPathTestOptions());
    CTestEconomy economy(sim);
    economy.OrderGathering();
    uint32_t fold = 0;
    for (int i = 0; i < 600; ++i) {
      sim.Step();
      // Folding after each step makes the result depend on order as well as values: checksums 2
      // then 3 give 2 * 31 + 3 = 65, while 3 then 2 give 95. A difference that later evens out
      // thus still shows in the end. Overflow simply wraps, as the type is unsigned.
      fold = fold * 31u + CTestEconomy::StateChecksum();
    }
    folds[run] = fold;
    delivered[run] = economy.delivered;
  }
  // Two runs in which nothing happened would also be equal, so a delivery is required first.
  EXPECT_GT(delivered[0], 0u);
  EXPECT_EQ(delivered[0], delivered[1]);
  EXPECT_EQ(folds[0], folds[1]);
}

TEST_F(GdEconomyTest, AMixedGroupGathersWithItsWorkersAndWalksWithTheRest) {
  CTestEconomy economy(sim);
  auto* warrior = sim.Spawn<CTestFigure>(CGeoVector3{14.0f, 0.0f, 26.0f});
  warrior->SetTeam(1);
  warrior->SetTask(4);
  warrior->SetOwnerId(economy.player->GetId());
  warrior->GetJobManager().EnsureChain();
  // A figure of another player is not moved by this player's order.
  auto* stranger = sim.Spawn<CTestFigure>(CGeoVector3{14.0f, 0.0f, 28.0f});
  stranger->SetTask(CGdFigure::kTaskWorker);
  // Gives the stranger the idle chain that the check below expects to find untouched.
  stranger->GetJobManager().EnsureChain();
  const uint32_t deposit = economy.deposit->GetId();
  CGdCommands::Ids group{economy.workers[0]->GetId(), warrior->GetId(), stranger->GetId()};
  // One command with three outcomes, decided figure by figure: gather, walk along, or ignore.
  CGdCommands::DoCmdGroupCollectResource(economy.player->GetId(), group, deposit);
  EXPECT_EQ(economy.workers[0]->GetJobManager().GetCurrentJobChain()->GetType(), uint32_t{kGdJobChainCollectResource});
  EXPECT_EQ(warrior->GetJobManager().GetCurrentJobChain()->GetType(), uint32_t{kGdJobChainGoto});
  EXPECT_EQ(stranger->GetJobManager().GetCurrentJobChain()->GetType(), uint32_t{kGdJobChainIdle});
  // Only workers may gather.
  EXPECT_EQ(CGdCommands::CheckCmdCollectResource(warrior->GetId(), deposit), 0);
}

TEST_F(GdEconomyTest, ADepositBehindAWallIsRefusedWithAWarning) {
  // The wall stands before the economy is set up, with the workers and their own deposit on one
  // side and the second deposit at x 40 on the other.
  Wall();
  CTestEconomy economy(sim);
  auto* across = sim.Spawn<CGdObjectResource>(gdtest::kDepositType, CGeoVector3{40.0f, 0.0f, 20.0f}, 0.0f,
                                              uint16_t{25}, uint16_t{25}, 1u);
  CTestTempFolder tmp{true};
  // Locals are destroyed in reverse order, so the working folder is left before the temporary one
  // goes.
  CTestWorkingFolder cwd{tmp.Path()};
  tmp.WriteFile("logconfig.xml",
                "<config><log><rules><rule module=\"*\" warnlevel=\"INFO\" output=\"CONSOLE\"/></rules></log></config>");
  // The old logger is dropped once the configuration is in place, so that the history read below
  // belongs to this test.
  CDbgLogger::Destroy();
  EXPECT_EQ(CGdCommands::CheckCmdCollectResource(economy.workers[0]->GetId(), across->GetId()), 0);
  // The counterpart: a deposit on the worker's side is accepted and must add no warning, which is
  // why exactly one line is expected below.
  EXPECT_EQ(CGdCommands::CheckCmdCollectResource(economy.workers[0]->GetId(), economy.deposit->GetId()), 1);
  CDbgLogger* log = CDbgLogger::Instance();
  size_t lines = 0;
  for (size_t i = 0; i < log->GetHistoryCount(); ++i) {
    // The comparison adds 1 for a line holding the text and 0 for others.
    lines += log->GetHistoryLine(i).find("] CGdCommands::CheckCmdCollectResource: cant work in different sector") !=
             std::string::npos;
  }
  EXPECT_EQ(lines, 1u);
  CDbgLogger::Destroy();
}

TEST_F(GdEconomyTest, OrdersTouchOnlyTheActingPlayersOwnThings) {
  CTestEconomy economy(sim);
  auto* other = sim.Spawn<CTestPlayer>(1u);
  const uint32_t me = economy.player->GetId();
  const uint32_t hq = economy.headquarters->GetId();
  CGdCommands::DoCmdKillBuilding(other->GetId(), hq);
  EXPECT_TRUE(economy.headquarters->IsAlive());
  // Figures: not another player's, never the avatar or a hero.
  CTestFigure* worker = economy.workers[0];
  EXPECT_EQ(CGdCommands::CheckCmdKillFigure(other->GetId(), worker->GetId()), 0);
  for (uint32_t task : {uint32_t{CGdFigure::kTaskAvatar}, uint32_t{CGdFigure::kTaskHero}}) {
    worker->SetTask(task);
    EXPECT_EQ(CGdCommands::CheckCmdKillFigure(me, worker->GetId()), 0) << task;
  }
  // Back to a worker, the same figure may be killed by its owner, so the refusals above came from
  // its task.
  worker->SetTask(CGdFigure::kTaskWorker);
  EXPECT_EQ(CGdCommands::CheckCmdKillFigure(me, worker->GetId()), 1);
  // Sites that are not finite, outside the world or of types without RTS
  // record are refused before any footprint.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const CGdCommands::Ids builders{worker->GetId()};
  // One coordinate is bad in each point: not a number, below the world's edge, or far beyond it.
  for (const CGeoVector3& p : {CGeoVector3{nan, 0.0f, 10.0f}, CGeoVector3{-5.0f, 0.0f, 10.0f},
                               CGeoVector3{10.0f, 0.0f, 1.0e9f}}) {
    EXPECT_EQ(CGdCommands::CheckCmdBuildHouse(me, builders, p, 0.0f, gdtest::kStoneDropOff), 0);
  }
  // From here the position stays the same, and first the angle and then the type is the bad value.
  EXPECT_EQ(CGdCommands::CheckCmdBuildHouse(me, builders, {30.0f, 0.0f, 35.0f}, nan, gdtest::kStoneDropOff), 0);
  EXPECT_EQ(CGdCommands::CheckCmdBuildHouse(me, builders, {30.0f, 0.0f, 35.0f}, 0.0f, 999), 0);
  // Unit upgrades the game data lacks, or past 16 bits, are refused.
  EXPECT_EQ(CGdCommands::CheckCmdUnitUpgrade(hq, 0x10000u + gdtest::kUnitUpgradeA), 0);
  // The id above has the low 16 bits of an existing upgrade and would pass if cut to that size;
  // 999 fits and has to fail the lookup.
  EXPECT_EQ(CGdCommands::CheckCmdUnitUpgrade(hq, 999), 0);
  // Comes last because the upgrade checks need the headquarters alive.
  CGdCommands::DoCmdKillBuilding(me, hq);
  EXPECT_FALSE(economy.headquarters->IsAlive());
}

TEST_F(GdEconomyTest, ASecondWorkerAtADepositPausesWhileTheFirstGathers) {
  CTestEconomy::SOptions options;
  options.workers = 0;
  CTestEconomy economy(sim, options);
  const CGeoVector3 at = economy.deposit->GetPosition();
  CTestFigure* pair[2] = {};
  for (int i = 0; i < 2; ++i) {
    // The two start level with each other, 2.5 m to one side of the deposit and 1 m before and
    // behind it in z, so they arrive at about the same time.
    pair[i] = sim.Spawn<CTestFigure>(CGeoVector3{at.x - 2.5f, 0.0f, at.z - 1.0f + 2.0f * i});
    pair[i]->SetTeam(1);
    pair[i]->SetTask(CGdFigure::kTaskWorker);
    pair[i]->SetOwnerId(economy.player->GetId());
    pair[i]->GetJobManager().EnsureChain();
    // Joining the economy's list puts the pair under OrderGathering, as the economy was made
    // without workers.
    economy.workers.push_back(pair[i]);
  }
  economy.OrderGathering();
  bool paused = false;
  // Stops at the first step that shows a pause; 40 steps without one fail the test below.
  for (int i = 0; i < 40 && !paused; ++i) {
    sim.Step();
    for (CTestFigure* w : pair) {
      const CGdJobChain* chain = w->GetJobManager().GetCurrentJobChain();
      // A figure may be between chains or jobs at this moment, so both pointers are checked.
      const CGdJob* job = chain ? chain->GetCurrentJob() : nullptr;
      if (job && job->GetType() == kGdJobPauseWork) {
        paused = true;
        // The other one holds the deposit meanwhile.
        EXPECT_EQ(economy.deposit->GetWorkerList().size(), 1u);
        EXPECT_FALSE(economy.deposit->HasWorker(w->GetId()));
      }
    }
  }
  EXPECT_TRUE(paused);
}

TEST(GdEconomySaveTest, ASavegameOfARunningEconomyLoadsTwiceToTheSameState) {
  CTestGameData data;
  CTestTempFolder temp{true};
  CTestPluginScope scope;
  scope.Edit(&PathRegisterPlugins);
  uint32_t before = 0;
  {
    CGdSimHarness sim(GdPathTestOptions());
    CTestEconomy economy(sim);
    economy.OrderGathering();
    for (int i = 0; i < 300; ++i) sim.Step();
    // Makes sure that the saved state differs from a fresh start.
    ASSERT_GT(economy.loads, 0u);
    // The test's own counter is no part of the game.
    economy.headquarters->RemoveListener(&economy);
    // Taken after the listener is removed and before saving, so the sum and the file describe the
    // same state.
    before = CTestEconomy::StateChecksum(CTestEconomy::kEconomyCategories);
    CCnkFileOutput out(temp / "economy.sav", 0, 1, false);
    CGdListenerLoadSaveSave save;
    sim.Registry().Save(out, kGdModeSavegame, &save);
    // Has to run while the file is still open, as it is handed the same output.
    save.AllEntitiesSaved(out);
    ASSERT_TRUE(out.Close());
  }
  uint32_t loaded[2] = {};
  for (uint32_t& sum : loaded) {
    // A new harness and a new reader for each load, after the saving simulation has gone out of
    // scope, so the state can come from the file alone.
    CGdSimHarness sim(CGdSimHarness::RegistryOnly());
    CCnkFileInput in(temp / "economy.sav");
    CGdListenerLoadSaveLoad load(in);
    sim.Registry().Load(in, kGdModeSavegame, &load, nullptr);
    load.AllEntitiesLoaded();
    sum = CTestEconomy::StateChecksum(CTestEconomy::kEconomyCategories);
  }
  // Equal sums show that loading is repeatable; the comparison with the sum before saving then
  // shows that nothing counted was lost.
  EXPECT_EQ(loaded[0], loaded[1]);
  // Buildings, deposits and players come back as they were (the world and
  // the test's stand-in figures are the harness's own).
  EXPECT_EQ(loaded[0], before);
}

}  // namespace
