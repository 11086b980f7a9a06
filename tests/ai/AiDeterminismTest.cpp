/*
 * Checks that a battle of two clans depends on nothing outside its own game, by comparing checksum
 * trails that Fight samples while it steps. One battle is played alone twice and then in turns
 * with a second one in the same process. A savegame is also loaded twice, and both loads must go
 * on with equal trails.
 */
#include <gtest/gtest.h>

#include "ai/AiClan.h"
#include "ai/AiGroup.h"
#include "gd/GdMain.h"
#include "gd/entity/GdIdAdministration.h"
#include "support/AiTestKit.h"
#include "content/TempFolder.h"

namespace {

// The whole game's checksum after every 25th step (and the last).
std::vector<uint32_t> Fight(CAiTestBattle& battle, uint32_t steps) {
  std::vector<uint32_t> sums;
  for (uint32_t n = 1; n <= steps; ++n) {
    const bool sum = n % 25 == 0 || n == steps;
    const uint32_t value = battle.Step(sum);
    if (sum) sums.push_back(value);
  }
  return sums;
}

TEST(AiDeterminismTest, TwoClansFightAlikeAloneAndInterleaved) {
  CAiTestData data(CAiTestBattle::Files());
  std::vector<uint32_t> first, second, interleaved;
  {
    CAiTestBattle battle;
    first = Fight(battle, 3000);
    // The clans did something: groups came and went.
    EXPECT_GT(battle.Main().GetIdAdministration().GetCategoryCount(kGdCategoryAiGroup), 0u);
  }
  {
    CAiTestBattle battle;
    second = Fight(battle, 3000);
  }
  EXPECT_EQ(first, second);
  {
    CAiTestBattle a;
    CAiTestBattle b;
    for (uint32_t n = 1; n <= 3000; ++n) {
      // Must pick the same steps as Fight, which gives 120 sums for 3000 steps, or the two trails
      // could not be equal.
      const bool sum = n % 25 == 0 || n == 3000;
      const uint32_t value = a.Step(sum);
      if (sum) interleaved.push_back(value);
      b.Step(false);
    }
  }
  EXPECT_EQ(first, interleaved);
}

TEST(AiDeterminismTest, TwoLoadsOfOneSavegameGoOnAlike) {
  CAiTestData data(CAiTestBattle::Files());
  CTestTempFolder folder;
  const std::string path = folder / "battle.sav";
  {
    CAiTestBattle battle;
    // The save falls between two sampled steps: 1507 = 60 x 25 + 7.
    Fight(battle, 1507);
    battle.Save(path);
  }
  CAiTestBattle one(path);
  CAiTestBattle two(path);
  EXPECT_EQ(Fight(one, 600), Fight(two, 600));
}

}  // namespace
