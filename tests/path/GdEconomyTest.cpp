// Workers gathering on the game's path grid: loads walk from the deposit to
// the headquarters until the deposit is empty, and the run repeats exactly.

#include <gtest/gtest.h>

#include "GdPathTestGrid.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "path/PathPlugins.h"
#include "support/GdTestEconomy.h"
#include "support/GdTestGameData.h"

namespace {

class GdEconomyTest : public GdPathGridFixture {
 protected:
  GdEconomyTest() { plugins.Edit(&PathRegisterPlugins); }
  void Run(uint32_t steps) {
    for (uint32_t i = 0; i < steps; ++i) sim.Step();
  }

  CTestGameData data;
  CTestPluginScope plugins;
};

TEST_F(GdEconomyTest, GoodsEqualTheLoadsDeliveredAndTheDepositEmpties) {
  CTestEconomy::SOptions options;
  options.depositAmount = 60;
  CTestEconomy economy(sim, options);
  const uint32_t deposit = economy.deposit->GetId();
  const uint32_t before = economy.player->GetGoodAmount(CGdPlayerBase::kGoodStone);
  economy.OrderGathering();
  for (CTestFigure* w : economy.workers) {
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
      fold = fold * 31u + CTestEconomy::StateChecksum();
    }
    folds[run] = fold;
    delivered[run] = economy.delivered;
  }
  EXPECT_GT(delivered[0], 0u);
  EXPECT_EQ(delivered[0], delivered[1]);
  EXPECT_EQ(folds[0], folds[1]);
}

}  // namespace
