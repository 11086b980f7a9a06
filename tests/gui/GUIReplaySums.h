#pragma once
// A replay run against the live game's step sums (the interface's
// determinism tests): kept apart from the running-game fixture so that
// programs without the replay checker can use the fixture.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>

#include "ReplayCheck.h"
#include "gd/GdMain.h"
#include "log/LogGameStart.h"
#include "support/GdTestGame.h"

// Runs a replay to its end; every step the live game noted a sum for must
// give that sum again. Returns how many steps were compared.
inline size_t ExpectReplayGivesSums(CReplayRunner& runner, const std::map<uint32_t, uint32_t>& sums) {
  size_t compared = 0;
  while (runner.Step()) {
    const auto live = sums.find(runner.GetStep());
    if (live == sums.end()) continue;
    EXPECT_EQ(CTestGame::Checksum(*runner.Game().GetSession().GetGdMain()), live->second)
        << "step " << live->first;
    ++compared;
  }
  return compared;
}
