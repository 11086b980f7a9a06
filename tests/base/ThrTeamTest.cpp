/*
 * Checks that a team runs a job once on each helper per Start, and how many helpers a processor
 * count gives. The caller joins in as member 0, and Wait must return before the job's locals go
 * away.
 */
#include "base/ThrTeam.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

TEST(ThrTeam, EveryHelperRunsEachJobOnceAndWaitWaitsForAll) {
  CThrTeam team(3);
  ASSERT_EQ(team.GetHelpers(), 3u);
  std::vector<std::atomic<uint32_t>> runs(4);
  std::atomic<uint32_t> pieces{0};
  for (uint32_t job = 1; job <= 50; ++job) {
    // The job shares 100 pieces out through its own counter.
    std::atomic<uint32_t> next{0};
    const auto work = [&](uint32_t member) {
      runs[member].fetch_add(1);
      while (next.fetch_add(1) < 100) pieces.fetch_add(1);
    };
    team.Start(work);
    work(0);
    team.Wait();
    ASSERT_EQ(pieces.load(), 100u * job);
    // Slot 0 counts the caller and slots 1 to 3 the helpers, so each stands at the job number.
    for (uint32_t member = 0; member < 4; ++member) ASSERT_EQ(runs[member].load(), job) << member;
  }
  // No helpers: Start runs nothing, Wait returns at once.
  CThrTeam none(0);
  bool ran = false;
  none.Start([&](uint32_t) { ran = true; });
  none.Wait();
  EXPECT_FALSE(ran);
}

TEST(ThrTeam, AutomaticHelpersLeaveTheMainThreadAndTheWorkerTheirProcessors) {
  // Each row is a processor count and the helpers expected for it.
  const uint32_t cases[][2] = {{1, 0}, {2, 0}, {3, 0}, {4, 2}, {6, 3}, {8, 4}, {64, 4}};
  for (const auto& c : cases) EXPECT_EQ(CThrTeam::AutomaticHelpers(c[0]), c[1]) << c[0];
}
