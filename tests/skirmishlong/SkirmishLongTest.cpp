// The headless skirmish's full games (30,000 steps each): a program of its
// own, outside the normal run, that the "Long" configuration runs:
//   ctest --test-dir build/test -C Long -L long
#include <gtest/gtest.h>

#include <cstdio>

#include "Skirmish.h"

namespace {

// Within 30,000 steps every clan builds its economy and fights, and the
// game grows: housing, a second production building, more workers, attacks.
class SkirmishLong : public ::testing::TestWithParam<uint32_t> {};

TEST_P(SkirmishLong, EachClanBuildsProducesAndAttacks) {
  SSkirmishOptions options;
  options.seed = GetParam();
  CSkirmish game(options);
  for (uint32_t n = 0; n < 30000; ++n) game.Step();
  const std::vector<SSkirmishClanSummary> clans = game.Summary();
  std::printf("seed %u mode 3:\n%s%s", options.seed, SkirmishSummaryText(clans).c_str(),
              SkirmishSummaryJson(game.GetStep(), clans).c_str());
  for (const SSkirmishClanSummary& c : clans) {
    SCOPED_TRACE(c.name);
    // Gathering buildings of goods 1, 4 and 5 (roles 12, 11, 1) and a
    // military building (2), even by a clan that loses.
    for (const uint32_t role : {12u, 11u, 1u, 2u}) EXPECT_GT(c.finishedByRole.count(role), 0u) << "role " << role;
    EXPECT_GE(c.workersProduced, 10u);
    EXPECT_GE(c.warriorsProduced, 15u);
    EXPECT_FALSE(c.delivered.empty());
    EXPECT_GT(c.firstFight, 0u);
    EXPECT_LT(c.firstFight, 15000u);
  }
  // The economy grows and the war is fought: a clan houses its army (7),
  // trains at a second production building (4), grows past its first 16
  // workers and launches main attacks.
  bool grows = false;
  for (const SSkirmishClanSummary& c : clans) {
    grows = grows || (c.finishedByRole.count(7) && c.finishedByRole.count(4) && c.workersProduced >= 18 &&
                      c.mainAttacks > 0);
  }
  EXPECT_TRUE(grows);
}
INSTANTIATE_TEST_SUITE_P(Seeds, SkirmishLong, ::testing::Values(1u, 2u, 3u));

TEST(SkirmishLongSingle, NoMainAttackUnprovoked) {
  SSkirmishOptions options;
  options.gameMode = 1;
  options.creatures = 0;
  CSkirmish game(options);
  for (uint32_t n = 0; n < 30000; ++n) {
    game.Step();
    // A clan is provoked once attacked or once it sights enemies.
    for (const SSkirmishClanSummary& c : game.Summary()) {
      if (c.provoked == 0) {
        ASSERT_EQ(c.mainAttacks, 0u) << c.name << " at step " << game.GetStep();
      }
    }
  }
  std::printf("mode 1:\n%s", SkirmishSummaryText(game.Summary()).c_str());
}

}  // namespace
