// Campaign savegames and replay re-simulation: a world of about 1,000
// entities saved into a savegame file and loaded back through the working
// set, and a recorded headless skirmish re-simulated by the replay checker
// with the category sums of every step.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ReplayCheck.h"
#include "Skirmish.h"
#include "base/BaseChecksum32.h"
#include "base/CnkFileOutput.h"
#include "gd/GdMain.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"
#include "log/LogGameStart.h"
#include "log/LogSaveGame.h"
#include "log/LogSync.h"
#include "support/GdTestGame.h"
#include "content/TempFolder.h"

namespace {

CTestGame::SOptions ThousandEntities() {
  CTestGame::SOptions options;
  options.actors = 1000;
  options.seed = 7;
  options.spread = 120.0f;
  options.width = 128;
  options.height = 128;
  return options;
}

void BM_SaveGameSave(benchmark::State& state) {
  CTestTempFolder tmp(true);
  CTestGame game(ThousandEntities());
  game.Run(5);
  for (auto _ : state) {
    CLogSaveGameWriter writer("bench.sav");
    game.Main().Save(*writer.GetMapStateOutput("map"), kGdModeSavegame);
    writer.Pack();
  }
  state.counters["entities"] = static_cast<double>(game.Main().GetIdAdministration().GetIdMap().size());
}
BENCHMARK(BM_SaveGameSave)->Unit(benchmark::kMillisecond);

void BM_SaveGameLoad(benchmark::State& state) {
  CTestTempFolder tmp(true);
  {
    CTestGame game(ThousandEntities());
    game.Run(5);
    CLogSaveGameWriter writer("bench.sav");
    game.Main().Save(*writer.GetMapStateOutput("map"), kGdModeSavegame);
    writer.Pack();
  }
  for (auto _ : state) {
    CLogSaveGame reader("bench.sav");
    CTestGame loaded(GetWorkingSetFolder() + "pf_map", kGdModeSavegame, 7);
    benchmark::DoNotOptimize(loaded.Main().GetIdAdministration().GetIdMap().size());
    reader.Close();
  }
}
BENCHMARK(BM_SaveGameLoad)->Unit(benchmark::kMillisecond);

// The headless skirmish's game (two computer players), recorded for `steps`
// steps into "r.zrv" in the working folder; the clans' forces at its end.
std::vector<SSkirmishForces> RecordSkirmish(const std::string& folder, uint32_t steps) {
  SSkirmishOptions options;
  options.folder = folder;
  options.replayPath = "r.zrv";
  options.tally = false;
  CSkirmish game(options);
  for (uint32_t n = 0; n < steps; ++n) game.Step(false);
  return game.Forces();
}

// Steps per second of re-simulation with per-step sums: the headless
// skirmish's game (two computer players), recorded and re-simulated by the
// replay checker's core. 12,000 steps: the game's build-up and first
// battles; 30,000 steps: the whole game, armies grown to their cap (the
// forces at the end are printed).
void BM_ReplayResimulation(benchmark::State& state) {
  CTestTempFolder tmp(true);
  const auto steps = static_cast<uint32_t>(state.range(0));
  const std::vector<SSkirmishForces> forces = RecordSkirmish(tmp.Path(), steps);
  std::printf("%u steps recorded; at the end %s\n", steps, SkirmishForcesText(forces).c_str());
  CSkirmishContent content(tmp.Path(), false);
  uint64_t total = 0;
  for (auto _ : state) {
    SReplayCheckOptions check;
    check.replayPath = "r.zrv";
    CReplayRunner runner(check);
    total += runner.Run().size();
  }
  uint32_t warriors = 0;
  for (const SSkirmishForces& f : forces) warriors += f.warriors;
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
  state.counters["warriors_at_end"] = warriors;
}
BENCHMARK(BM_ReplayResimulation)->Arg(12000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The per-step sums alone (all eleven categories), in the middle of the same
// game: what re-simulation pays on top of the steps.
void BM_ReplayStepSums(benchmark::State& state) {
  CTestTempFolder tmp(true);
  RecordSkirmish(tmp.Path(), 6000);
  CSkirmishContent content(tmp.Path(), false);
  SReplayCheckOptions check;
  check.replayPath = "r.zrv";
  CReplayRunner runner(check);
  runner.Run();
  CGdMain& main = *runner.Game().GetSession().GetGdMain();
  for (auto _ : state) benchmark::DoNotOptimize(ReplayComputeSums(main));
  state.counters["entities"] = static_cast<double>(main.GetIdAdministration().GetIdMap().size());
  CBaseChecksum32 figures;
  main.GetIdAdministration().WriteCategoryCrc(figures, kGdCategoryFigure);
  state.counters["figureBytes"] = static_cast<double>(figures.GetLength());
  // The bytes of all the entity categories (the world's kept sums and the
  // scripts' state come on top).
  CBaseChecksum32 all;
  for (uint32_t h = 0; h < SLogSyncRecord::kHashCount; ++h) {
    if (h != SLogSyncRecord::kScripting && h != SLogSyncRecord::kWorld) {
      main.GetIdAdministration().WriteCategoryCrc(all, LogSyncHashCategory(h));
    }
  }
  state.counters["entityBytes"] = static_cast<double>(all.GetLength());
}
BENCHMARK(BM_ReplayStepSums)->Unit(benchmark::kMicrosecond);

}  // namespace
