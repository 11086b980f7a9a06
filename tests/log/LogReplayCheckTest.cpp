// The replay checker: re-simulation with per-category sums, run files,
// finding where two runs part down to the entity, and the serialization test
// mode that saves and reloads the game while the replay runs.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ReplayCheck.h"
#include "Skirmish.h"
#include "gd/GdMain.h"
#include "gd/core/GdScriptRuntime.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdIdAdministration.h"
#include "log/LogCmdSender.h"
#include "log/LogCommands.h"
#include "log/LogGameStart.h"
#include "log/LogMovie.h"
#include "log/LogSync.h"
#include "log/LogTeamSetup.h"
#include "log/LogTypeBase.h"
#include "support/GdTestGame.h"
#include "support/LogTestLockstep.h"
#include "support/LogTestSession.h"
#include "support/NetTestHub.h"
#include "content/TempFolder.h"
#include "support/TestFreshChecksum.h"

namespace {

// A scripted game of `steps` steps recorded to "r.zrv" in the working folder,
// with group membership and orders along the way.
void ReplayCheckRecord(uint32_t steps) {
  CLogTeamSetupList teams;
  teams.Add(LogTestTeamSetup());
  LogTestWriteMap("m.map", 9, &teams);
  CTestLogSession session;
  for (uint32_t step = 5; step < steps; step += 23) {
    session.At(step, [step](CLogCmdSender& s) {
      s.SendCmdActivateCheat(1, 0, 0, 0, step, 0);
      s.SendCmdGroupGoto(0, {{static_cast<float>(step % 30), 12.0f}}, 1, 1, 0);
    });
  }
  session.StartMap("m.map", LogTestGameSetup(), "r.zrv");
  session.Run(steps);
}

SReplayCheckOptions ReplayCheckOptions(const std::string& work, uint32_t every = 0, uint32_t last = 0) {
  SReplayCheckOptions options;
  options.replayPath = "r.zrv";
  options.serializationEvery = every;
  options.lastStep = last;
  options.workFolder = work;
  return options;
}

// Every category's sum from every byte, passing by the sums that the world
// and the computer players keep between changes.
std::array<uint32_t, SLogSyncRecord::kHashCount> ReplayCheckFreshSums(CGdMain& main) {
  std::array<uint32_t, SLogSyncRecord::kHashCount> sums{};
  CGdIdAdministration& registry = main.GetIdAdministration();
  for (uint32_t h = 0; h < SLogSyncRecord::kHashCount; ++h) {
    sums[h] = TestFreshSum([&](CBaseStreamOutput& out) {
      if (h == SLogSyncRecord::kScripting) {
        main.GetScriptMain().WriteCrc(out);
      } else if (h == SLogSyncRecord::kWorld) {
        if (CGdEntity* world = registry.GetWorldEntity()) world->ComputeChecksum(out);
      } else {
        registry.WriteCategoryCrc(out, LogSyncHashCategory(h));
      }
    });
  }
  return sums;
}

// The kept sums follow a skirmish's own changes (buildings flattening the
// ground, computer players counting and spreading their influence maps):
// every step's sums equal the ones from every byte.
TEST(CReplayRunner, KeptSumsEqualFreshOnesThroughASkirmish) {
  CTestTempFolder tmp(true);
  SSkirmishOptions options;
  options.seed = 9;
  options.folder = tmp.Path();
  options.tally = false;
  CSkirmish game(options);
  std::set<uint32_t> worlds;
  std::set<uint32_t> clans;
  for (uint32_t i = 0; i < 1200; ++i) {
    game.Step(false);
    const SReplaySums kept = ReplayComputeSums(game.Main());
    const auto fresh = ReplayCheckFreshSums(game.Main());
    for (uint32_t h = 0; h < SLogSyncRecord::kHashCount; ++h) {
      ASSERT_EQ(kept.hashes[h], fresh[h]) << "step " << kept.step << ", " << ReplayCategoryName(h);
    }
    worlds.insert(kept.hashes[SLogSyncRecord::kWorld]);
    clans.insert(kept.hashes[SLogSyncRecord::kClan]);
  }
  // The ground and the maps did change along the way.
  EXPECT_GT(worlds.size(), 1u);
  EXPECT_GT(clans.size(), 100u);
}

TEST(CReplayRunner, RunsAreRepeatableAndRoundTripThroughRunFiles) {
  CTestTempFolder tmp(true);
  CTestWorkingFolder cwd(tmp.Path());
  ReplayCheckRecord(300);
  CTestLogSession content;  // the game data and content classes
  std::vector<SReplaySums> first;
  {
    CReplayRunner runner(ReplayCheckOptions(tmp.Path()));
    first = runner.Run();
  }
  ASSERT_GE(first.size(), 299u);
  EXPECT_EQ(first.front().step, 1u);
  // Something happens: the figure sums change along the way.
  EXPECT_NE(first.front().hashes[SLogSyncRecord::kFigure], first.back().hashes[SLogSyncRecord::kFigure]);
  CReplayRunner again(ReplayCheckOptions(tmp.Path()));
  const std::vector<SReplaySums> second = again.Run();
  EXPECT_FALSE(ReplayCompare(first, second).found);

  ReplayWriteRun(tmp / "a.run", "r.zrv", first);
  std::string replay;
  const std::vector<SReplaySums> read = ReplayReadRun(tmp / "a.run", &replay);
  EXPECT_EQ(replay, "r.zrv");
  EXPECT_FALSE(ReplayCompare(first, read).found);
  // A run that ends early parts where it ends.
  const std::vector<SReplaySums> shorter(read.begin(), read.begin() + 100);
  const SReplayDifference d = ReplayCompare(read, shorter);
  EXPECT_TRUE(d.found);
  EXPECT_EQ(d.step, 101u);
  EXPECT_EQ(d.hash, -1);
  // A damaged line is named.
  tmp.WriteFile("bad.run", "mb2 replaycheck run 1\nr.zrv\n1 2 3 x\n");
  try {
    ReplayReadRun(tmp / "bad.run");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
  }
}

// The commands a replay holds, counted from the file alone: as often as the
// game sent them (a tutorial answer among them); a step that ends inside a
// record, or names an id without one, is named with the file.
TEST(ReplayCountCommands, EachIdAsOftenAsSentAndABrokenStepNamed) {
  CTestTempFolder tmp(true);
  CTestWorkingFolder cwd(tmp.Path());
  ReplayCheckRecord(60);
  EXPECT_EQ(ReplayCountCommands("r.zrv"),
            (std::map<uint32_t, uint32_t>{{kLogCmdActivateCheat, 3}, {kLogCmdGroupGoto, 3}}));

  CBaseMemoryStreamOutput answer;
  LogCmdWriteFrame(answer, SLogCmdTutorialAnswer{1, "5:7:0:0:", 1});
  const std::vector<uint8_t> whole(answer.GetData(), answer.GetData() + answer.GetSize());
  const std::vector<uint8_t> cut(whole.begin(), whole.end() - 2);
  const std::vector<uint8_t> unknown{0xD2, 0x04, 0, 0};  // id 1234
  for (const auto& bad : {cut, unknown}) {
    SCOPED_TRACE(bad.size());
    SLogMovieInfo info;
    info.FilePath = tmp / "bad.zrv";
    info.MapName = "m.map";
    {
      CLogMovieRecorder recorder(info);
      recorder.WriteStep(1, uint32_t(whole.size()), whole.data());
      recorder.WriteStep(2, 0, nullptr);
      recorder.WriteStep(3, uint32_t(bad.size()), bad.data());
    }
    try {
      ReplayCountCommands(tmp / "bad.zrv");
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("bad.zrv step 3"), std::string::npos) << e.what();
    }
  }
  SLogMovieInfo info;
  info.FilePath = tmp / "good.zrv";
  {
    CLogMovieRecorder recorder(info);
    recorder.WriteStep(4, uint32_t(whole.size()), whole.data());
    recorder.WriteStep(5, uint32_t(whole.size()), whole.data());
  }
  EXPECT_EQ(ReplayCountCommands(tmp / "good.zrv"), (std::map<uint32_t, uint32_t>{{kLogCmdTutorialAnswer, 2}}));
}

TEST(CReplayRunner, APlantedDifferenceIsNamedByStepCategoryAndEntity) {
  CTestTempFolder tmp(true);
  CTestWorkingFolder cwd(tmp.Path());
  ReplayCheckRecord(200);
  CTestLogSession content;
  CReplayRunner plain(ReplayCheckOptions(tmp.Path(), 0, 120));
  CReplayRunner planted(ReplayCheckOptions(tmp.Path(), 0, 120));
  plain.Run();
  while (planted.GetStep() < 119) planted.Step();
  // One figure moves a little, in one run only.
  CGdMain& main = *planted.Game().GetSession().GetGdMain();
  main.MakeCurrent();
  auto* figure = static_cast<CGdEntityPositioned*>(CGdEntityIterator(main.GetIdAdministration(), kGdCategoryFigure).Next());
  ASSERT_NE(figure, nullptr);
  CGeoVector3 p = figure->GetWorldPosition();
  p.x += 0.25f;
  figure->SetPosition(p);
  planted.Step();

  SReplayDifference d = ReplayCompare(plain.GetSums(), planted.GetSums());
  ASSERT_TRUE(d.found);
  EXPECT_EQ(d.step, 120u);
  EXPECT_EQ(d.hash, static_cast<int32_t>(SLogSyncRecord::kFigure));
  ReplayDiffDumps(ReplayDumpCategory(*plain.Game().GetSession().GetGdMain(), SLogSyncRecord::kFigure),
                  ReplayDumpCategory(main, SLogSyncRecord::kFigure), d);
  EXPECT_EQ(d.entity, std::to_string(figure->GetId()));
  EXPECT_NE(d.line, 0u);
  const std::string text = d.Describe();
  EXPECT_NE(text.find("step 120: category Figure, entity " + d.entity), std::string::npos) << text;
}

TEST(CReplayRunner, SerializationTestModeSavesAndReloadsWithoutADifference) {
  CTestTempFolder tmp(true);
  CTestWorkingFolder cwd(tmp.Path());
  ReplayCheckRecord(300);
  CTestLogSession content;
  CReplayRunner runner(ReplayCheckOptions(tmp.Path(), 50));
  const std::vector<SReplaySums> sums = runner.Run();
  EXPECT_GE(sums.size(), 299u);
  // The orders after each reload still reach their groups.
  EXPECT_NE(sums[260].hashes[SLogSyncRecord::kFigure], sums[290].hashes[SLogSyncRecord::kFigure]);
}

// A network game's replay, recorded by the host, runs every step the game
// ran with the sums the host had after each, also the quiet steps after its
// last command.
TEST(CReplayRunner, TheHostsReplayOfANetworkGameRunsLikeTheGame) {
  CTestTempFolder tmp(true);
  CTestWorkingFolder cwd(tmp.Path());
  std::map<uint32_t, uint32_t> hostSums;
  {
    CNetTestHub hub(7);
    std::vector<CNetJoinedSession*> sessions{hub.AddPeer(), hub.AddPeer()};
    LogTestWriteNetworkMap("net.map", 7, 2);
    CTestLockstep lockstep;
    lockstep.Start("net.map", sessions, {}, nullptr, "net.zrv");
    lockstep.SetCommands([](size_t peer, uint32_t frame, CLogCmdSender& sender) {
      if (frame < 60 && (frame + peer) % 9 == 0) sender.SendConsoleCmdGiveGood(frame + 1);
    });
    ASSERT_TRUE(lockstep.RunSteps(150, [&](size_t i) {
      if (i == 0) hub.NextFrame();
      hub.Update(lockstep.Peer(i).session->GetLocalPlayerId());
    }, 3000));
    ASSERT_TRUE(lockstep.Differences().empty());
    hostSums = lockstep.Peer(0).sums;
  }
  CTestLogSession content;
  SReplayCheckOptions options;
  options.replayPath = "net.zrv";
  options.workFolder = tmp.Path();
  CReplayRunner runner(options);
  uint32_t steps = 0;
  while (runner.Step()) {
    const uint32_t step = runner.GetStep();
    ASSERT_TRUE(hostSums.count(step)) << step;
    EXPECT_EQ(CTestGame::Checksum(*runner.Game().GetSession().GetGdMain()), hostSums.at(step)) << step;
    ++steps;
  }
  EXPECT_EQ(steps, hostSums.rbegin()->first);
  EXPECT_GE(steps, 150u);
}

}  // namespace
