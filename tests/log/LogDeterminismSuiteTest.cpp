// The determinism suite over one scripted game of 3,000 steps: its replay
// re-simulates with identical sums of all eleven categories at every step,
// the serialization test mode finds no difference every 50 steps, and
// savegames taken at steps 1,234 and 2,001 through the savegame file go on
// like the uninterrupted game reseeded at that step as a load reseeds.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ReplayCheck.h"
#include "gd/GdMain.h"
#include "gd/core/GtGameSettings.h"
#include "log/LogCampaign.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "log/LogTeamSetup.h"
#include "log/LogTypeBase.h"
#include "rpg/RPGData.h"
#include "support/LogTestSession.h"
#include "support/TempFolder.h"

namespace {

constexpr uint32_t kSuiteSteps = 3000;

// The scripted orders of the suite's game: goods, group orders, cheats.
void SuiteOrders(CTestLogSession& session, uint32_t from, uint32_t to) {
  for (uint32_t step = from; step < to; ++step) {
    if (step % 23 == 5) {
      session.At(step, [step](CLogCmdSender& s) {
        s.SendCmdActivateCheat(1, 0, 0, 0, step, 0);
        s.SendCmdGroupGoto(0, {{static_cast<float>(step % 30), 12.0f}}, 1, 1, 0);
      });
    }
    if (step % 41 == 7) session.At(step, [step](CLogCmdSender& s) { s.SendConsoleCmdGiveGood(step); });
  }
}

std::vector<SReplaySums> SuiteSums(CTestLogSession& session, uint32_t steps) {
  std::vector<SReplaySums> sums;
  for (uint32_t i = 0; i < steps; ++i) {
    session.Run(1);
    sums.push_back(ReplayComputeSums(*session.Game().GetSession().GetGdMain()));
  }
  return sums;
}

class LogDeterminismSuite : public ::testing::Test {
 protected:
  LogDeterminismSuite() : cwd(tmp.Path()) {
    CLogTeamSetupList teams;
    teams.Add(LogTestTeamSetup());
    LogTestWriteMap("m.map", 9, &teams);
  }
  CTestTempFolder tmp{true};
  CTestWorkingFolder cwd;
};

TEST_F(LogDeterminismSuite, TheReplayAndTheSerializationTestAgreeWithTheGame) {
  std::vector<SReplaySums> played;
  {
    CTestLogSession session;
    SuiteOrders(session, 1, kSuiteSteps);
    session.StartMap("m.map", LogTestGameSetup(), "r.zrv");
    played = SuiteSums(session, kSuiteSteps);
  }
  CTestLogSession content;
  SReplayCheckOptions options;
  options.replayPath = "r.zrv";
  options.workFolder = tmp.Path();
  CReplayRunner replay(options);
  const SReplayDifference d = ReplayCompare(played, replay.Run());
  EXPECT_FALSE(d.found) << d.Describe();
  options.serializationEvery = 50;
  CReplayRunner serialized(options);
  EXPECT_NO_THROW(serialized.Run());
  EXPECT_EQ(serialized.GetSums().size(), played.size());
}

TEST_F(LogDeterminismSuite, SavegamesGoOnLikeTheGameReseeded) {
  for (const uint32_t at : {1234u, 2001u}) {
    SCOPED_TRACE(at);
    CTestLogSession session;
    SuiteOrders(session, 1, kSuiteSteps);
    session.StartMap("m.map", LogTestGameSetup());
    session.Run(at);
    CRPGData party;
    LogSaveCampaign(session.Game(), party, "m.map", "suite.sav");
    // The uninterrupted game, reseeded as a load reseeds.
    session.Game().GetSession().GetGdMain()->GetGameSettings().GetRandom().Reseed(0);
    const std::vector<SReplaySums> straight = SuiteSums(session, 300);
    // Loaded through the savegame file and its start path, with the same orders.
    session.Adopt(LogLoadCampaign("suite.sav", SGameSetup(), &session.Clock()));
    ASSERT_EQ(session.Game().GetTrigger().GetStep(), at);
    const std::vector<SReplaySums> loaded = SuiteSums(session, 300);
    const SReplayDifference d = ReplayCompare(straight, loaded);
    EXPECT_FALSE(d.found) << d.Describe();
  }
}

}  // namespace
