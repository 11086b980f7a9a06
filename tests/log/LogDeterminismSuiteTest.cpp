// The determinism suite. On the headless skirmish (two computer players and
// a scripted human player, 3,000 steps): its replay re-simulates with
// identical sums of all eleven categories at every step, and savegames taken
// at steps 1,234 and 2,001 through the savegame file load twice to games
// that go on alike, a loaded game saving the world, buildings and computer
// players it was loaded from. On the scripted test game (no computer
// players): its replay and the serialization test mode every 50 steps agree
// with the game, and savegames go on like the uninterrupted game reseeded at
// that step as a load reseeds. The serialization test mode every 50 steps
// runs on both.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ReplayCheck.h"
#include "Skirmish.h"
#include "gd/GdMain.h"
#include "gd/core/GtGameSettings.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "log/LogTeamSetup.h"
#include "log/LogTypeBase.h"
#include "rpg/RPGData.h"
#include "support/GdTestGame.h"
#include "support/LogTestCampaign.h"
#include "support/LogTestSession.h"
#include "content/TempFolder.h"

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

// The suite's replay "r.zrv" in the folder, re-simulated.
SReplayCheckOptions SuiteReplayOptions(const std::string& folder) {
  SReplayCheckOptions options;
  options.replayPath = "r.zrv";
  options.workFolder = folder;
  return options;
}

// The replay re-simulates with the played sums, and the serialization test
// every 50 steps over it finds no difference.
void ExpectSuiteReplayAgrees(const std::vector<SReplaySums>& played, SReplayCheckOptions options,
                             uint32_t every = 50) {
  CReplayRunner replay(options);
  const SReplayDifference d = ReplayCompare(played, replay.Run());
  EXPECT_FALSE(d.found) << d.Describe();
  options.serializationEvery = every;
  CReplayRunner serialized(options);
  EXPECT_NO_THROW(serialized.Run());
  EXPECT_EQ(serialized.GetSums().size(), played.size());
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
  ExpectSuiteReplayAgrees(played, SuiteReplayOptions(tmp.Path()));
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

// --- the skirmish ---------------------------------------------------------------------------



// The scripted orders of the human player: goods, group orders, cheats.
void SuiteSkirmishOrders(CSkirmish& game, uint32_t from, uint32_t to) {
  for (uint32_t step = from; step < to; ++step) {
    if (step % 23 == 5) {
      game.At(step, [step](CLogCmdSender& s) {
        s.SendCmdActivateCheat(1, 0, 0, 0, step, 0);
        s.SendCmdGroupGoto(0, {{static_cast<float>(step % 30) + 20.0f, 300.0f}}, 1, 1, 0);
      });
    }
    if (step % 41 == 7) game.At(step, [step](CLogCmdSender& s) { s.SendConsoleCmdGiveGood(step); });
  }
}

std::vector<SReplaySums> SuiteSkirmishSums(CSkirmish& game, uint32_t steps) {
  std::vector<SReplaySums> sums;
  for (uint32_t i = 0; i < steps; ++i) {
    game.Step(false);
    sums.push_back(ReplayComputeSums(game.Main()));
  }
  return sums;
}

class LogDeterminismSkirmish : public ::testing::Test {
 protected:
  SSkirmishOptions Options() const {
    SSkirmishOptions options;
    options.seed = 9;
    options.folder = tmp.Path();
    options.human = true;
    options.tally = false;
    return options;
  }
  CTestTempFolder tmp{true};
};

TEST_F(LogDeterminismSkirmish, TheReplayAndTheSerializationTestAgreeWithTheGame) {
  std::vector<SReplaySums> played;
  {
    SSkirmishOptions options = Options();
    options.replayPath = "r.zrv";
    CSkirmish game(options);
    SuiteSkirmishOrders(game, 1, kSuiteSteps);
    played = SuiteSkirmishSums(game, kSuiteSteps);
  }
  CSkirmishContent content(tmp.Path(), false);
  // Every 100 steps: each reload of the skirmish costs over a second under the sanitizers.
  ExpectSuiteReplayAgrees(played, SuiteReplayOptions(tmp.Path()), 100);
}

// Computer players rebuild their caches on loading, so a loaded skirmish is
// compared with another load of the same savegame, not with the game it was
// saved from.
TEST_F(LogDeterminismSkirmish, TwoLoadsOfASavegameGoOnAlike) {
  const uint32_t saves[] = {1234u, 2001u};
  // One game saved at each step (the loads below replace the game, which
  // keeps its orders).
  CSkirmish game(Options());
  SuiteSkirmishOrders(game, 1, kSuiteSteps);
  for (const uint32_t at : saves) {
    while (game.GetStep() < at) game.Step(false);
    CRPGData party;
    const std::string name = std::to_string(at);
    LogSaveCampaign(game.Game(), party, "skirmish.map", "suite" + name + ".sav");
    game.Save(tmp / ("plain" + name + ".sav"));
  }
  for (const uint32_t at : saves) {
    SCOPED_TRACE(at);
    const std::string name = std::to_string(at);
    std::vector<SReplaySums> loads[2];
    for (std::vector<SReplaySums>& sums : loads) {
      // Through the savegame file and its start path, with the same orders.
      game.Adopt(LogLoadCampaign("suite" + name + ".sav", SGameSetup(), &game.Clock()));
      ASSERT_EQ(game.GetStep(), at);
      sums = SuiteSkirmishSums(game, 300);
    }
    const SReplayDifference d = ReplayCompare(loads[0], loads[1]);
    EXPECT_FALSE(d.found) << d.Describe();
    // A loaded game saves the world, buildings and computer players it was
    // loaded from. (The generator is reseeded by the load, path followers
    // that waited for a search plan again, listener links are restored.)
    game.Adopt(CLogGameStart::QuickLoad(tmp / ("plain" + name + ".sav"), SGameSetup(), &game.Clock()));
    game.Save(tmp / ("again" + name + ".sav"));
    const std::map<uint16_t, STestChunk> before = GdTestReadChunks(tmp / ("plain" + name + ".sav"));
    const std::map<uint16_t, STestChunk> after = GdTestReadChunks(tmp / ("again" + name + ".sav"));
    for (const uint16_t id : {1000, 1006, 1015, 1016, 3000}) {
      ASSERT_TRUE(before.count(id) && after.count(id)) << "chunk " << id;
      EXPECT_TRUE(after.at(id) == before.at(id)) << "chunk " << id;
    }
  }
}

// The listener links of a game saved at a step, loaded and saved one step
// later equal those of the uninterrupted game (reseeded as a load reseeds)
// saved at that later step, counted by source list and sink.
void ExpectLoadKeepsListenerLinks(CSkirmish& game, const std::string& folder) {
  const std::string at = folder + "/at.sav", straight = folder + "/straight.sav", loaded = folder + "/loaded.sav";
  game.Save(at);
  game.Main().GetGameSettings().GetRandom().Reseed(0);
  game.Step(false);
  game.Save(straight);
  game.Adopt(CLogGameStart::QuickLoad(at, SGameSetup(), &game.Clock()));
  game.Step(false);
  game.Save(loaded);
  const auto expected = GdTestListenerLinkCounts(straight);
  const auto actual = GdTestListenerLinkCounts(loaded);
  // The computer players' links are there to be kept.
  EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                          [](const auto& l) { return l.first.second.find("CAiClan") != std::string::npos; }));
  for (const auto& [link, count] : expected) {
    const auto it = actual.find(link);
    EXPECT_EQ(it == actual.end() ? 0u : it->second, count) << link.first << " -> " << link.second;
  }
  for (const auto& [link, count] : actual) {
    EXPECT_TRUE(expected.count(link)) << "new: " << link.first << " -> " << link.second << " x" << count;
  }
}

// The skirmish of the tool's default set-up, and the suite's game with its
// human player's buildings and orders.
TEST_F(LogDeterminismSkirmish, ALoadedGameKeepsItsListenerLinks) {
  {
    SSkirmishOptions options;
    options.seed = 7331;
    options.folder = tmp.Path();
    options.tally = false;
    CSkirmish game(options);
    for (uint32_t i = 0; i < 1237; ++i) game.Step(false);
    ExpectLoadKeepsListenerLinks(game, tmp.Path());
  }
  CSkirmish game(Options());
  SuiteSkirmishOrders(game, 1, kSuiteSteps);
  for (uint32_t i = 0; i < 1234; ++i) game.Step(false);
  ExpectLoadKeepsListenerLinks(game, tmp.Path());
}

}  // namespace
