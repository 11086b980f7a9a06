// The simulation samples its path searches and the computer players'
// decisions under the labels the Profiler page looks for, so that the
// Summary and Ai sub-pages have lines in a running skirmish.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Skirmish.h"
#include "base/DbgProfiler.h"

namespace {

TEST(DebugProfilerSitesTest, ASkirmishSamplesThePathSearchesAndTheComputerPlayers) {
  SSkirmishOptions options;
  options.seed = 7;
  options.gameMode = 1;
  options.cells = 128;
  CDbgProfiler::Instance()->Reset();
  {
    CSkirmish game(options);
    while (game.GetStep() < 600) game.Step(false);
  }
  // Nothing resets the profiler here: its entries hold the whole game.
  std::set<std::string> labels;
  for (const auto& [label, entry] : CDbgProfiler::Instance()->GetEntries()) {
    EXPECT_GT(entry.calls, 0u) << label;
    labels.insert(label);
  }
  EXPECT_EQ(CDbgProfiler::Instance()->GetOpenSampleCount(), 0u);  // every section closed its sample
  // What this skirmish runs in its first minute (it builds nothing by
  // itself and attacks no one yet).
  for (const char* label :
       {"AI", "Combat", "Script", "PathScheduler", "CalcPathLength", "CalcPathLengthtoBlockingObject", "CalcWayPoints",
        "HLP", "HLPRange", "LLP", "LLPRange", "CAiClan::Trigger", "CAiConstruction::Decide", "CAiMilitary::Decide",
        "CAiGroup::Trigger", "CAiActivityConstructBuilding::DecideGroup", "CAiActivityGatherRessource::DecideGroup"})
    EXPECT_EQ(labels.count(label), 1u) << label << " in " << testing::PrintToString(labels);
}

}  // namespace
