// The movement scenario runs alike: twice from the start, and from a
// savegame taken mid-walk, loaded twice. (A loaded walk plans its pending
// searches again, so it need not follow the run that saved it step by step.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScenarioRunner.h"
#include "support/TempFolder.h"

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

std::vector<uint32_t> RunAll(uint32_t steps) {
  CScenarioRunner runner;
  std::string error;
  EXPECT_TRUE(runner.Parse(kScript, error)) << error;
  runner.Build();
  runner.Run(steps);
  return runner.GetChecksums();
}

TEST(GdScenarioTest, TwoRunsAndTwoLoadsOfASavegameGoOnAlike) {
  const std::vector<uint32_t> first = RunAll(2000);
  EXPECT_EQ(RunAll(2000), first);
  CTestTempFolder temp;
  const std::string path = temp.Path() + "/walk.sav";
  {
    CScenarioRunner runner;
    std::string error;
    ASSERT_TRUE(runner.Parse(kScript, error));
    runner.Build();
    runner.Run(700);
    runner.Save(path);
  }
  std::vector<uint32_t> loads[2];
  for (int i = 0; i < 2; ++i) {
    CScenarioRunner loaded;
    std::string error;
    ASSERT_TRUE(loaded.Parse(kScript, error));
    loaded.Load(path);
    ASSERT_EQ(loaded.GetStep(), 700u);
    loaded.Run(1300);
    loads[i] = loaded.GetChecksums();
  }
  ASSERT_EQ(loads[0].size(), 1300u);
  EXPECT_EQ(loads[1], loads[0]);
  // The first step after loading starts from the saved state.
  EXPECT_NE(loads[0][0], 0u);
}

TEST(GdScenarioTest, ScriptErrorsNameTheirLine) {
  CScenarioRunner runner;
  std::string error;
  EXPECT_FALSE(runner.Parse("map 64 32\nwalk away\n", error));
  EXPECT_EQ(error, "line 2: walk away");
}

}  // namespace
