// The serialization test mode of tools/replaycheck on the skirmish tool's
// default game, in the "Long" configuration (about three minutes in Release,
// far longer under the sanitizers):
//   ctest --test-dir build/test -C Long -L long
// The replay is reloaded after every step for 1,000 steps and after every
// seventh for 5,000; every category of each load is compared with the game
// it was saved from, and with a second load.
#include <gtest/gtest.h>

#include <exception>
#include <utility>

#include "ReplayCheck.h"
#include "Skirmish.h"
#include "content/TempFolder.h"

namespace {

TEST(SkirmishSerializationLong, EveryLoadMatchesItsSavedGame) {
  CTestTempFolder tmp(true);
  SSkirmishOptions options;
  options.seed = 7331;
  options.folder = tmp.Path();
  options.tally = false;
  options.replayPath = "r.zrv";
  {
    CSkirmish game(options);
    for (uint32_t i = 0; i < 5000; ++i) game.Step(false);
  }
  CSkirmishContent content(tmp.Path(), false);
  for (const auto& [every, last] : {std::pair<uint32_t, uint32_t>{1, 1000}, {7, 5000}}) {
    SCOPED_TRACE(every);
    SReplayCheckOptions check;
    check.replayPath = "r.zrv";
    check.workFolder = tmp.Path();
    check.serializationEvery = every;
    check.lastStep = last;
    CReplayRunner runner(check);
    try {
      runner.Run();
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    EXPECT_GE(runner.GetSums().size() + 1, last);
  }
}

}  // namespace
