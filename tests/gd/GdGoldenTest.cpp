// Figures that must not change when the simulation's code moves or is
// reorganised: the per-step checksums of the test game for a fixed seed.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/GdTestGame.h"
#include "content/TempFolder.h"

namespace {

TEST(GdGoldenTest, TheTestGameKeepsItsPerStepChecksums) {
  CTestTempFolder temp{true};
  CTestGame::SOptions options;
  options.seed = 7;
  CTestGame game(options);
  const std::vector<uint32_t> sums = game.Run(1000);
  // A fold of all thousand, and a few of them by step. The clan keeps its
  // finished headquarters and stays in the game throughout.
  uint32_t fold = 0;
  for (uint32_t sum : sums) fold = fold * 31u + sum;
  EXPECT_EQ(fold, 3472193070u);
  EXPECT_EQ(sums[0], 2394192855u);
  EXPECT_EQ(sums[499], 1858360669u);
  EXPECT_EQ(sums[999], 407144686u);
}

}  // namespace
