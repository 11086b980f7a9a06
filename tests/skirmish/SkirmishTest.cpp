// The headless skirmish: two runs of a seed agree step by step, two loads of
// one of its savegames go on alike, and with ".\ai.off" the clans build
// nothing. The full games (30,000 steps) are a program of their own that
// only the "Long" configuration runs: see tests/skirmishlong.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ReplayCheck.h"
#include "Skirmish.h"
#include "SkirmishFixture.h"
#include "base/BaseMemoryStream.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdIdAdministration.h"
#include "log/LogTeamSetup.h"
#include "log/LogTrigger.h"
#include "content/TempFolder.h"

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
  // 1,500 steps: the clans have built, trained and gathered by then; the
  // determinism suite holds the skirmish's sums over 3,000 steps and a replay.
  SSkirmishRun a;
  {
    CSkirmish game(options);
    a.sums = game.Run(600);
    // The clans play: each has finished a building of its own by then. (The
    // second run, never asked midway, shows that asking changed nothing.)
    for (const SSkirmishClanSummary& clan : game.Summary()) {
      uint32_t finished = 0;
      for (const auto& [role, n] : clan.finishedByRole) finished += n;
      EXPECT_GT(finished, 0u) << clan.name;
    }
    const std::vector<uint32_t> rest = game.Run(900);
    a.sums.insert(a.sums.end(), rest.begin(), rest.end());
    a.summary = SkirmishSummaryJson(game.GetStep(), game.Summary());
  }
  const SSkirmishRun b = RunSkirmish(options, 1500);
  ASSERT_EQ(a.sums.size(), 1500u);
  for (size_t i = 0; i < a.sums.size(); ++i) ASSERT_EQ(a.sums[i], b.sums[i]) << "step " << i + 1;
  EXPECT_EQ(a.summary, b.summary);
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

// A game recorded with a replay re-simulates to the skirmish's own sums, the
// harness scene's too: its damaged buildings come with the map (its script
// sets their health in the first step), not from outside the replay; and
// the water scene's map (its waters, props and ground come with the map).
enum class ESkirmishReplayMap { kPlain, kHarness, kWater };
class SkirmishReplay : public ::testing::TestWithParam<ESkirmishReplayMap> {};

TEST_P(SkirmishReplay, ReSimulatesToTheGamesOwnSums) {
  const bool harness = GetParam() == ESkirmishReplayMap::kHarness;
  CTestTempFolder tmp(true);
  SSkirmishOptions options;
  options.seed = harness ? 4711 : 5;
  options.folder = tmp.Path();
  options.replayPath = tmp / "r.rpl";
  options.tally = false;
  if (harness) options.harness = SSkirmishHarness{};
  options.water = GetParam() == ESkirmishReplayMap::kWater;
  std::vector<uint32_t> sums;
  {
    CSkirmish game(options);
    sums = game.Run(harness ? 60 : 400);
    if (harness) {
      // Half of each side's ten buildings stand at 40 % (less, once hit).
      uint32_t damaged = 0;
      game.Main().MakeCurrent();
      CGdEntityIterator it(game.Main().GetIdAdministration(), kGdCategoryBuilding);
      while (CGdEntity* e = it.Next()) {
        const CGdAspectHealth* health = static_cast<CGdBuilding*>(e)->GetAspectHealth();
        if (health && health->GetCurrent() <= health->GetMaximum() * 0.4f + 0.01f) ++damaged;
      }
      EXPECT_EQ(damaged, 10u);
    }
  }
  CSkirmishContent content(tmp.Path(), false);
  SReplayCheckOptions check;
  check.replayPath = tmp / "r.rpl";
  check.workFolder = tmp.Path();
  CReplayRunner runner(check);
  const std::vector<SReplaySums> replayed = runner.Run();
  ASSERT_GE(replayed.size(), sums.size() - 1);
  for (size_t i = 0; i < replayed.size() && i < sums.size(); ++i) {
    ASSERT_EQ(replayed[i].step, i + 1);
    ASSERT_EQ(replayed[i].full, sums[i]) << "step " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Maps, SkirmishReplay,
                         ::testing::Values(ESkirmishReplayMap::kPlain, ESkirmishReplayMap::kHarness,
                                           ESkirmishReplayMap::kWater),
                         [](const ::testing::TestParamInfo<ESkirmishReplayMap>& info) {
                           return std::string(info.param == ESkirmishReplayMap::kPlain     ? "Plain"
                                              : info.param == ESkirmishReplayMap::kHarness ? "Harness"
                                                                                            : "Water");
                         });

// The series' figures follow the game: the clans' standing figures and
// buildings are counted, and no winner is named while both stand.
TEST(Skirmish, SeriesRowsAndWinner) {
  SSkirmishOptions options;
  options.seed = 5;
  CSkirmish game(options);
  game.Run(600);
  const std::vector<SSkirmishClanSummary> clans = game.Summary();
  ASSERT_EQ(clans.size(), 2u);
  for (const SSkirmishClanSummary& c : clans) {
    SCOPED_TRACE(c.name);
    EXPECT_GT(c.workers, 0u);
    EXPECT_EQ(c.standingByRole.count(9), 1u);  // the headquarters
    EXPECT_EQ(c.stock.size(), 3u);
    EXPECT_EQ(c.defeated, 0u);
  }
  EXPECT_EQ(SkirmishWinner(clans), "");
  const std::string row = SkirmishSeriesRow(game.GetStep(), 1.5, 1.25, clans);
  EXPECT_EQ(row.rfind("{\"step\": 600, \"tickMs\": 1.500, \"meanTickMs\": 1.250, \"clans\": [{\"name\": \"", 0), 0u)
      << row;
  EXPECT_EQ(row.back(), '\n');
  EXPECT_EQ(row.find('\n'), row.size() - 1);
  // One clan fallen: the other wins.
  std::vector<SSkirmishClanSummary> ended = clans;
  ended[1].defeated = 500;
  EXPECT_EQ(SkirmishWinner(ended), ended[0].name);
  EXPECT_NE(SkirmishSummaryJson(600, ended).find("\"winner\": \"" + ended[0].name + "\""), std::string::npos);
  ended[0].defeated = 550;
  EXPECT_EQ(SkirmishWinner(ended), "");
}

// The tool names the game's verdict: a versus clan whose buildings all fall
// is defeated though its figures live on, and the other clan wins.
TEST(Skirmish, TheWinnerIsTheGamesOwn) {
  SSkirmishOptions options;
  options.seed = 5;
  CSkirmish game(options);
  game.Run(300);
  const std::vector<uint32_t> clans = game.Clans();
  ASSERT_EQ(clans.size(), 2u);
  CGdEntityIterator buildings(game.Main().GetIdAdministration(), kGdCategoryBuilding);
  while (CGdEntity* e = buildings.Next()) {
    auto* b = static_cast<CGdBuilding*>(e);
    if (b->GetOwner() == clans[1] && b->IsAlive()) b->Kill(false);
  }
  game.Run(100);
  const std::vector<SSkirmishClanSummary> summary = game.Summary();
  ASSERT_EQ(summary[1].id, clans[1]);
  EXPECT_GT(summary[1].workers + summary[1].warriors, 0u) << "figures left";
  EXPECT_NE(summary[1].defeated, 0u);
  EXPECT_EQ(summary[0].defeated, 0u);
  EXPECT_GE(summary[0].won, summary[1].defeated);
  EXPECT_EQ(SkirmishWinner(summary), summary[0].name);
  EXPECT_NE(SkirmishSummaryJson(game.GetStep(), summary).find("\"won\": " + std::to_string(summary[0].won)),
            std::string::npos);
}

// A savegame whose step lies past what the float time base can advance is
// refused by the session's load with an error that says so, rather than run a
// game that never advances; any step below the limit runs, step by step, on
// the tool's clock, and the game holds at the limit.
TEST(Skirmish, ASavegameWithAHugeStepIsRefused) {
  CTestTempFolder files;
  const std::string good = files / "good.sav";
  const std::string forged = files / "forged.sav";
  SSkirmishOptions options;
  options.tally = false;
  {
    CSkirmish game(options);
    game.Run(20);
    game.Save(good);
  }
  for (const uint32_t step : {(1u << 22) + 7, kLogLastStep - 3, kLogLastStep, kLogLastStep + 1, 1u << 24, 1u << 31,
                              0xFFFFFFFFu}) {
    SCOPED_TRACE(step);
    {
      // Every chunk copied, the logic chunk's step (after the local
      // player) replaced.
      CCnkFileInput in(good);
      CCnkFileOutput out(forged, in.GetFileHeader().fileKind, in.GetFileHeader().headerValue, false);
      for (uint32_t n = 0; n < in.GetChunkCount(); ++n) {
        const SCnkHeader h = in.GetChunkHeader(n);
        CBaseMemoryStreamInput* chunk = in.GetChunk(h.id, h.subId, h.type);
        std::vector<uint8_t> bytes(static_cast<size_t>(chunk->GetRemaining()));
        if (!bytes.empty()) chunk->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
        in.CloseChunk();
        if (h.id == kLogChunkLoadSaveLogic) {
          ASSERT_GE(bytes.size(), 8u);
          for (int b = 0; b < 4; ++b) bytes[4 + size_t(b)] = static_cast<uint8_t>(step >> (8 * b));
        }
        CBaseMemoryStreamOutput* o = out.BeginChunk(h.id, h.subId, h.type);
        if (!bytes.empty()) o->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        out.EndChunk();
      }
      ASSERT_TRUE(out.Close());
    }
    if (step <= kLogLastStep) {
      CSkirmish loaded(options, forged);
      EXPECT_EQ(loaded.GetStep(), step);
      const uint32_t runs = std::min(3u, kLogLastStep - step);
      loaded.Run(runs);
      EXPECT_EQ(loaded.GetStep(), step + runs);
      if (loaded.GetStep() == kLogLastStep) {
        EXPECT_THROW(loaded.Step(), std::runtime_error);
        EXPECT_EQ(loaded.GetStep(), kLogLastStep);
      }
      continue;
    }
    try {
      CSkirmish loaded(options, forged);
      ADD_FAILURE() << "loaded at step " << loaded.GetStep();
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("is past the last step a game can run"), std::string::npos) << e.what();
    }
  }
}

}  // namespace

namespace {
// The dev game folder's skirmish map: two teams of race 1 (the open human
// entry and a computer), a title tag and a preview, beside the content.
TEST(Skirmish, TheDevGameFolderGetsItsContentAndAPlayableDuelMap) {
  CTestTempFolder folder;
  StageSkirmishGame(folder.Path());
  const std::string map = folder.Path() + "/" + kSkirmishDevMap;
  CLogTeamSetupList list;
  LoadMapTeamSetupList(map, list);
  ASSERT_EQ(list.GetCount(), 1u);
  std::vector<std::pair<std::string, std::vector<uint32_t>>> teams;
  for (const SLogTeam& team : list.GetTeam(0).GetTeams()) {
    if (team.Slots.empty()) continue;
    std::vector<uint32_t> slot;
    for (const SLogTeamSlot& s : team.Slots) slot = {s.Type, s.Fraction, s.Color};
    teams.emplace_back(team.Name, slot);
  }
  EXPECT_EQ(teams, (std::vector<std::pair<std::string, std::vector<uint32_t>>>{{"Team1", {3, 1, 0}},
                                                                              {"Team2", {2, 1, 1}}}));
  CCnkFileInput in(map);
  const CLogMapDescription description(in);
  EXPECT_EQ(description.GetTitle(), kSkirmishDevMapTitle);
  EXPECT_EQ(description.GetPreview().Width, 128u);
  for (const auto& [path, content] : skirmish::ContentFiles()) {
    EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/" + path)) << path;
  }
  // Two places of one kit: closing either would take the other's base.
  SSkirmishMapSpec shared;
  shared.teams = {{"Team1", {{"pl_A", 3, 1, 0, "pk_kit1"}, {"pl_B", 3, 1, 1, "pk_kit1"}}}};
  EXPECT_THROW(WriteSkirmishMap(shared, folder.Path() + "/shared.map"), std::runtime_error);
}
}  // namespace
