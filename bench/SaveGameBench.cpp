// Campaign savegames and replay re-simulation: a world of about 1,000
// entities saved into a savegame file and loaded back through the working
// set, and a recorded test-map game re-simulated by the replay checker with
// the category sums of every step.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "ReplayCheck.h"
#include "base/CnkFileOutput.h"
#include "gd/GdMain.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"
#include "log/LogCmdSender.h"
#include "log/LogSaveGame.h"
#include "log/LogTeamSetup.h"
#include "support/GdTestGame.h"
#include "support/LogTestSession.h"
#include "support/TempFolder.h"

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

// Steps per second of re-simulation with per-step sums.
void BM_ReplayResimulation(benchmark::State& state) {
  CTestTempFolder tmp(true);
  CTestWorkingFolder cwd(tmp.Path());
  const auto steps = static_cast<uint32_t>(state.range(0));
  {
    CLogTeamSetupList teams;
    teams.Add(LogTestTeamSetup());
    LogTestWriteMap("m.map", 9, &teams);
    CTestLogSession session;
    for (uint32_t step = 5; step < steps; step += 23) {
      session.At(step, [step](CLogCmdSender& s) {
        s.SendCmdGroupGoto(0, {{static_cast<float>(step % 30), 12.0f}}, 1, 1, 0);
      });
    }
    session.StartMap("m.map", LogTestGameSetup(), "r.zrv");
    session.Run(steps);
  }
  CTestLogSession content;
  uint64_t total = 0;
  for (auto _ : state) {
    SReplayCheckOptions options;
    options.replayPath = "r.zrv";
    CReplayRunner runner(options);
    total += runner.Run().size();
  }
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplayResimulation)->Arg(12000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
