// The ranged battle is deterministic: two runs agree step by step.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"
#include "support/GdTestGame.h"
#include "support/GdTestRangedBattle.h"
#include "support/TempFolder.h"

namespace {

CTestGame::SOptions RangedBattleOptions() {
  CTestGame::SOptions options;
  options.seed = 11;
  options.actors = 24;
  return options;
}

size_t RangedBattleCount(CTestGame& game, uint32_t category) {
  game.GetStep();  // makes the game current
  const auto* all = GetGdIdAdministration()->FindCategory(category);
  return all ? all->size() : 0;
}

TEST(GdRangedBattleTest, TwoRunsAgreeStepByStep) {
  CTestTempFolder temp{true};
  std::vector<uint32_t> runs[2];
  size_t mostProjectiles = 0;
  for (auto& sums : runs) {
    CTestGame game(RangedBattleOptions());
    CTestRangedBattle battle(game);
    for (int i = 0; i < 2000; ++i) {
      sums.push_back(battle.Step());
      mostProjectiles = std::max(mostProjectiles, RangedBattleCount(game, kGdCategoryProjectile));
    }
  }
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_GT(mostProjectiles, 3u);
}

}  // namespace
