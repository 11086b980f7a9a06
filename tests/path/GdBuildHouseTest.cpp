// Workers raising and repairing buildings on the game's path grid, and what
// they do once a gathering building stands.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GdPathTestGrid.h"
#include "gd/aspect/GdAspectBuildingBuild.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/GdPlugins.h"
#include "gd/command/GdCommands.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobChainBuildHouse.h"
#include "gd/job/GdJobChainCollectResource.h"
#include "gd/job/GdJobManager.h"
#include "path/PathPlugins.h"
#include "support/GdTestEconomy.h"
#include "content/GdTestGameData.h"

namespace {

class GdBuildHouseTest : public GdPathGridFixture {
 protected:
  // Registers the path plugins before a test body runs; a test may edit the same set further, as
  // the effect test does.
  GdBuildHouseTest() { plugins.Edit(&PathRegisterPlugins); }
  // Gives a figure what it needs to work for the owner: movement values, the worker task and a job
  // chain. EnsureChain comes last and matters for Chain, which follows the current chain without a
  // null check.
  CTestFigure* Worker(const CGdPlayerBase& owner, float x, float z) {
    auto* f = sim.Spawn<CTestFigure>(CGeoVector3{x, 0.0f, z});
    f->SetWalkSpeedWalk(3.0f);
    f->SetWalkSpeedRun(3.0f);
    f->SetAcceleration(10.0f);
    f->SetRotationSpeed(20.0f);
    f->SetTask(CGdFigure::kTaskWorker);
    f->SetOwnerId(owner.GetId());
    f->GetJobManager().EnsureChain();
    return f;
  }
  static uint32_t Chain(CGdFigure* f) { return f->GetJobManager().GetCurrentJobChain()->GetType(); }
  void RunUntil(uint32_t steps, const std::function<bool()>& done) {
    // The condition is tested before each step, so nothing runs if it already holds. Running out
    // of steps is not reported, which is why callers assert the condition afterwards.
    for (uint32_t i = 0; i < steps && !done(); ++i) sim.Step();
  }

  CTestGameData data;
  CTestHouseModel model;
  CTestPluginScope plugins;
};

TEST_F(GdBuildHouseTest, AHumanWorkerRaisesAGatheringBuildingAndGoesOnToGather) {
  auto* human = sim.Spawn<CTestPlayer>(1u, nullptr, uint8_t{1});
  // The deposit stands 12 units from the site, with the worker starting between the two. It is
  // there so that the worker has something to gather once the building is done.
  sim.Spawn<CGdObjectResource>(gdtest::kVerdinDepositType, CGeoVector3{32, 0, 20}, 0.0f, uint16_t{50}, uint16_t{50},
                               5u);
  CGdBuilding* site = CGdBuilding::PlaceBuilding(human->GetId(), CGeoVector3{20, 0, 20}, 0.0f,
                                                 gdtest::kModelledHouse, false, 1, false, true);
  ASSERT_NE(site, nullptr);
  CTestFigure* worker = Worker(*human, 26, 20);
  // The check is asked first and has to allow the order with 1; the command itself is a separate
  // call.
  ASSERT_EQ(CGdCommands::CheckCmdFigureWorkAtBuilding(worker->GetId(), site->GetId()), 1);
  CGdCommands::DoCmdFigureWorkAtBuilding(human->GetId(), worker->GetId(), site->GetId());
  // The chain changes within the command, before the simulation takes a step.
  EXPECT_EQ(Chain(worker), uint32_t{kGdJobChainBuildHouse});
  RunUntil(2000, [&] { return site->IsComplete(); });
  ASSERT_TRUE(site->IsComplete());
  EXPECT_FLOAT_EQ(site->GetAspectHealth()->GetCurrent(), site->GetAspectHealth()->GetMaximum());
  // RunUntil stops as soon as the building is complete. The worker gets one more step to move on
  // to its next chain.
  sim.Step();
  EXPECT_EQ(Chain(worker), uint32_t{kGdJobChainCollectResource});
}

// The fast worker (unit 188) builds five times as fast and asks the visual
// world to show its slave effect on it, once per build job.
TEST_F(GdBuildHouseTest, TheFastWorkerAsksForItsEffectAtEachBuildJob) {
  // Static, so the lambda below can reach it without a capture. It keeps its contents if the test
  // is repeated in one process, hence the clear.
  static std::vector<std::string> shown;
  shown.clear();
  plugins.Edit([](SGdPlugins& p) {
    p.attachFigureEffect = [](CGdFigure& figure, const char* file) {
      shown.push_back(std::to_string(figure.GetUnitId()) + " " + file);
    };
  });
  auto* human = sim.Spawn<CTestPlayer>(1u, nullptr, uint8_t{1});
  CGdBuilding* site = CGdBuilding::PlaceBuilding(human->GetId(), CGeoVector3{20, 0, 20}, 0.0f,
                                                 gdtest::kModelledHouse, false, 1, false, true);
  ASSERT_NE(site, nullptr);
  CTestFigure* worker = Worker(*human, 26, 20);
  // Turns the worker into the fast one: the recorded line has to begin with 188, the unit id the
  // figure reports.
  worker->SetUnit(gdtest::kUnitWorker, 2);
  CGdCommands::DoCmdFigureWorkAtBuilding(human->GetId(), worker->GetId(), site->GetId());
  // Stops at the first effect, so the building need not be finished, and only the first entry is
  // compared.
  RunUntil(2000, [&] { return !shown.empty(); });
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0], "188 base/gfx/effects/Effect_Demonic_Slave.xml");
}

TEST_F(GdBuildHouseTest, AComputersWorkerNeverGathersAfterBuilding) {
  auto* computer = sim.Spawn<CTestPlayer>(uint32_t{CGdPlayerBase::kTypeComputer}, nullptr, uint8_t{2});
  // Same deposit and distances as in the human player's test, so a worker that does not gather
  // cannot be explained by a lack of resources.
  sim.Spawn<CGdObjectResource>(gdtest::kVerdinDepositType, CGeoVector3{32, 0, 20}, 0.0f, uint16_t{50}, uint16_t{50},
                               5u);
  CGdBuilding* site = CGdBuilding::PlaceBuilding(computer->GetId(), CGeoVector3{20, 0, 20}, 0.0f,
                                                 gdtest::kModelledHouse, false, 2, false, true);
  ASSERT_NE(site, nullptr);
  CTestFigure* worker = Worker(*computer, 26, 20);
  CGdCommands::DoCmdFigureWorkAtBuilding(computer->GetId(), worker->GetId(), site->GetId());
  RunUntil(2000, [&] { return site->IsComplete(); });
  ASSERT_TRUE(site->IsComplete());
  // The same single step that is enough for a human player's worker to change to gathering, so
  // both tests look at the same moment.
  sim.Step();
  EXPECT_NE(Chain(worker), uint32_t{kGdJobChainCollectResource});
}

TEST_F(GdBuildHouseTest, RepairAddsFourTimesTheWorkersLevelAJob) {
  auto* human = sim.Spawn<CTestPlayer>(1u, nullptr, uint8_t{1});
  CGdBuilding* house = CGdBuilding::Create(CGeoVector3{20, 0, 20}, 0.0f, gdtest::kModelledHouse, false, 1,
                                           human->GetId(), true, 1);
  CGdAspectHealth* health = house->GetAspectHealth();
  // Starts low enough to leave room for the repair.
  health->SetCurrent(10.0f);
  CTestFigure* worker = Worker(*human, 26, 20);
  worker->SetLevel(3);
  // One portion of work is called for directly, without a job chain or simulation steps. At level
  // 3 it adds 4 * 3 = 12, so health goes from 10 to 22.
  CGdJobChainBuildHouse::DoBuildWork(*worker, *house);
  EXPECT_FLOAT_EQ(health->GetCurrent(), 22.0f);
}

}  // namespace
