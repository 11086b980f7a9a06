// The movement scenario runs alike: twice from the start, and from a
// savegame taken mid-walk, loaded twice. (A loaded walk plans its pending
// searches again, so it need not follow the run that saved it step by step.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScenarioRunner.h"
#include "content/TempFolder.h"

namespace {

const char kScript[] = R"(# two groups through a gap; stop, walk on, follow, hold
map 64 32 gap 14 3
group red 1 20 8 20
group blue 2 10 8 6
at 1 goto red 80 20
at 150 follow blue red
at 300 stop red
at 320 goto red 80 24
at 900 hold red
run 2000
)";

// Birds over the wall while warriors take its gap; hostile birds follow
// them into a fight, the birds stop, fly back and hold.
const char kFlierScript[] = R"(map 64 32 gap 14 3
group red 1 20 8 20
group birds 1 20 8 6 fly
group hawks 2 10 80 6 fly
at 1 goto red 80 20
at 1 goto birds 80 26
at 150 follow hawks birds
at 300 stop birds
at 320 goto birds 20 10
at 900 hold birds
run 2000
)";

std::vector<uint32_t> RunAll(const char* script, uint32_t steps) {
  CScenarioRunner runner;
  std::string error;
  EXPECT_TRUE(runner.Parse(script, error)) << error;
  runner.Build();
  runner.Run(steps);
  return runner.GetChecksums();
}

uint32_t Fold(const std::vector<uint32_t>& sums) {
  uint32_t fold = 0;
  for (uint32_t sum : sums) fold = fold * 31u + sum;
  return fold;
}

// Two runs alike; a savegame taken at `saveStep` loads twice and the two go
// on alike.
void ExpectRunsAndLoadsAlike(const char* script, uint32_t saveStep, std::vector<uint32_t>& first) {
  first = RunAll(script, 2000);
  EXPECT_EQ(RunAll(script, 2000), first);
  CTestTempFolder temp;
  const std::string path = temp.Path() + "/walk.sav";
  {
    CScenarioRunner runner;
    std::string error;
    ASSERT_TRUE(runner.Parse(script, error));
    runner.Build();
    runner.Run(saveStep);
    runner.Save(path);
  }
  std::vector<uint32_t> loads[2];
  for (int i = 0; i < 2; ++i) {
    CScenarioRunner loaded;
    std::string error;
    ASSERT_TRUE(loaded.Parse(script, error));
    loaded.Load(path);
    ASSERT_EQ(loaded.GetStep(), saveStep);
    loaded.Run(2000 - saveStep);
    loads[i] = loaded.GetChecksums();
  }
  ASSERT_EQ(loads[0].size(), 2000u - saveStep);
  EXPECT_EQ(loads[1], loads[0]);
  // The first step after loading starts from the saved state.
  EXPECT_NE(loads[0][0], 0u);
}

TEST(GdScenarioTest, TwoRunsAndTwoLoadsOfASavegameGoOnAlike) {
  std::vector<uint32_t> first;
  ExpectRunsAndLoadsAlike(kScript, 700, first);
}

TEST(GdScenarioTest, FliersRunAlikeMidFlightAndAtEveryOptimisation) {
  std::vector<uint32_t> first;
  // Saved while the birds fly their legs.
  ExpectRunsAndLoadsAlike(kFlierScript, 100, first);
  // The same figure from every build of the simulation, optimised or not
  // (tools/scenario prints it as "fold").
  EXPECT_EQ(Fold(first), 3482220871u);
}

TEST(GdScenarioTest, ScriptErrorsNameTheirLine) {
  CScenarioRunner runner;
  std::string error;
  EXPECT_FALSE(runner.Parse("map 64 32\nwalk away\n", error));
  EXPECT_EQ(error, "line 2: walk away");
}

}  // namespace
