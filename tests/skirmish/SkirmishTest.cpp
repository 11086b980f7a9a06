// The headless skirmish: two runs of a seed agree step by step, two loads of
// one of its savegames go on alike, and with ".\ai.off" the clans build
// nothing. The full games (30,000 steps) run only on demand: see the "long"
// label in tests/CMakeLists.txt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Skirmish.h"
#include "gd/GdMain.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdIdAdministration.h"
#include "support/TempFolder.h"

namespace {

struct SSkirmishRun {
  std::vector<uint32_t> sums;
  std::string summary;
};

SSkirmishRun RunSkirmish(const SSkirmishOptions& options, uint32_t steps) {
  CSkirmish game(options);
  SSkirmishRun run;
  run.sums = game.Run(steps);
  run.summary = SkirmishSummaryJson(game.GetStep(), game.Summary());
  return run;
}

uint32_t CountBuildings(CSkirmish& game) {
  game.Main().MakeCurrent();
  uint32_t n = 0;
  CGdEntityIterator it(game.Main().GetIdAdministration(), kGdCategoryBuilding);
  while (it.Next()) ++n;
  return n;
}

TEST(Skirmish, TwoRunsOfASeedPrintEqualChecksumsAndSummaries) {
  SSkirmishOptions options;
  options.seed = 1;
  const SSkirmishRun a = RunSkirmish(options, 3000);
  const SSkirmishRun b = RunSkirmish(options, 3000);
  ASSERT_EQ(a.sums.size(), 3000u);
  for (size_t i = 0; i < a.sums.size(); ++i) ASSERT_EQ(a.sums[i], b.sums[i]) << "step " << i + 1;
  EXPECT_EQ(a.summary, b.summary);
  // The clans play: each has finished a building of its own by then.
  CSkirmish probe(options);
  probe.Run(600);
  for (const SSkirmishClanSummary& clan : probe.Summary()) {
    uint32_t finished = 0;
    for (const auto& [role, n] : clan.finishedByRole) finished += n;
    EXPECT_GT(finished, 0u) << clan.name;
  }
}

TEST(Skirmish, TwoLoadsOfASavegameGoOnAlike) {
  CTestTempFolder files;
  const std::string path = files / "skirmish.sav";
  SSkirmishOptions options;
  options.seed = 2;
  std::vector<SSkirmishClanSummary> before;
  {
    CSkirmish game(options);
    game.Run(800);
    game.Save(path);
  }
  std::vector<uint32_t> trails[2];
  std::string summaries[2];
  for (int k = 0; k < 2; ++k) {
    CSkirmish loaded(options, path);
    ASSERT_EQ(loaded.GetStep(), 800u);
    ASSERT_EQ(loaded.Clans().size(), 2u);
    trails[k] = loaded.Run(400);
    summaries[k] = SkirmishSummaryJson(loaded.GetStep(), loaded.Summary());
  }
  EXPECT_EQ(trails[0], trails[1]);
  EXPECT_EQ(summaries[0], summaries[1]);
}

TEST(Skirmish, WithTheAiSwitchedOffNothingIsBuilt) {
  SSkirmishOptions options;
  options.aiOff = true;
  CSkirmish game(options);
  const uint32_t buildings = CountBuildings(game);
  game.Run(1500);
  EXPECT_EQ(CountBuildings(game), buildings);
  for (const SSkirmishClanSummary& clan : game.Summary()) {
    EXPECT_TRUE(clan.finishedByRole.empty()) << clan.name;
    EXPECT_EQ(clan.warriorsProduced, 0u) << clan.name;
  }
}

// The full games, run on demand (ctest -C Long -L long): every clan plays
// the whole economy and war within 30,000 steps.
class SkirmishLong : public ::testing::TestWithParam<uint32_t> {};

TEST_P(SkirmishLong, DISABLED_EachClanBuildsProducesAndAttacks) {
  SSkirmishOptions options;
  options.seed = GetParam();
  CSkirmish game(options);
  for (uint32_t n = 0; n < 30000; ++n) game.Step();
  const std::vector<SSkirmishClanSummary> clans = game.Summary();
  std::printf("seed %u mode 3:\n%s%s", options.seed, SkirmishSummaryText(clans).c_str(),
              SkirmishSummaryJson(game.GetStep(), clans).c_str());
  for (const SSkirmishClanSummary& c : clans) {
    SCOPED_TRACE(c.name);
    // Gathering buildings of goods 1, 4 and 5 (roles 12, 11, 1), a housing
    // (7) and a military building (2).
    for (const uint32_t role : {12u, 11u, 1u, 7u, 2u}) EXPECT_GT(c.finishedByRole.count(role), 0u) << "role " << role;
    EXPECT_GE(c.workersProduced, 10u);
    EXPECT_GE(c.warriorsProduced, 15u);
    EXPECT_FALSE(c.delivered.empty());
    EXPECT_GT(c.mainAttacks, 0u);
    EXPECT_GT(c.firstFight, 0u);
    EXPECT_LT(c.firstFight, 15000u);
  }
}
INSTANTIATE_TEST_SUITE_P(Seeds, SkirmishLong, ::testing::Values(1u, 2u, 3u));

TEST(SkirmishLongSingle, DISABLED_NoMainAttackUnprovoked) {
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
