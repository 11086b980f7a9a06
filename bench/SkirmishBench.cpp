// The headless skirmish at full size, two cases:
// - BM_SkirmishArmiesAtCap: the two computer players' armies grown until both
//   stand at the warrior cap (or as close as the game lets both get while both
//   stand) and fighting; no neutral creatures. From a savegame of that moment,
//   milliseconds per simulation step (median, 99th percentile, worst) over
//   2,000 steps, the computer players' share (the same steps with them
//   switched off take the rest), the figures by kind at the start and the
//   kills during the measured steps.
// - BM_SkirmishIdleCreatures: the same game beside a pack of 960 neutral
//   creatures that mostly stand idle (about 1,000 figures): what a crowd of
//   idle figures costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Skirmish.h"
#include "gd/GdMain.h"
#include "gd/core/GdComputerPlayers.h"
#include "content/TempFolder.h"

namespace {

constexpr uint32_t kMaxGrowSteps = 20000;
constexpr uint32_t kMeasuredSteps = 2000;

double Percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

uint32_t Warriors(const std::vector<SSkirmishForces>& forces) {
  uint32_t n = 0;
  for (const SSkirmishForces& f : forces) n += f.warriors;
  return n;
}

struct STimed {
  std::vector<double> ms;
  uint32_t figures = 0;
  // Warriors that fell during the measured steps (the armies fight).
  uint32_t fallen = 0;
};

STimed TimeSteps(const SSkirmishOptions& options, const std::string& savegame, bool aiOn) {
  CSkirmish game(options, savegame);
  if (!aiOn) game.Main().GetAiMain()->SetState(CGdComputerPlayers::kStateOff);
  STimed t;
  t.figures = game.CountFigures();
  const uint32_t before = Warriors(game.Forces());
  t.ms.reserve(kMeasuredSteps);
  for (uint32_t n = 0; n < kMeasuredSteps; ++n) {
    game.Step(false);
    t.ms.push_back(game.GetLastTickMs());
  }
  // Production goes on, so this counts at least the warriors that fell.
  const uint32_t after = Warriors(game.Forces());
  t.fallen = before > after ? before - after : 0;
  return t;
}

// Grows the game once (or takes it from MB2_SKIRMISH_SAVEGAME<suffix> when
// that file exists; growing takes most of a run) and times it.
void Measure(benchmark::State& state, uint32_t creatures, const char* keptVariable) {
  CTestTempFolder saves;
  const char* kept = std::getenv(keptVariable);
  const std::string savegame = kept && *kept ? std::string(kept) : saves / "grown.sav";
  SSkirmishOptions options;
  options.creatures = creatures;
  options.tally = false;
  SSkirmishGrown grown;
  if (!(kept && *kept && std::filesystem::exists(savegame))) {
    grown = SkirmishGrowArmies(options, savegame, kMaxGrowSteps);
  }
  for (auto _ : state) {
    std::vector<SSkirmishForces> forces;
    {
      CSkirmish probe(options, savegame);
      forces = probe.Forces();
      if (grown.step == 0) grown.step = probe.GetStep();
    }
    const STimed on = TimeSteps(options, savegame, true);
    const STimed off = TimeSteps(options, savegame, false);
    double sumOn = 0.0, sumOff = 0.0;
    for (const double v : on.ms) sumOn += v;
    for (const double v : off.ms) sumOff += v;
    state.counters["ms_median"] = Percentile(on.ms, 0.5);
    state.counters["ms_p99"] = Percentile(on.ms, 0.99);
    state.counters["ms_worst"] = *std::max_element(on.ms.begin(), on.ms.end());
    state.counters["ai_share"] = sumOn > 0.0 ? std::max(0.0, 1.0 - sumOff / sumOn) : 0.0;
    state.counters["figures"] = on.figures;
    state.counters["warriors"] = Warriors(forces);
    state.counters["fallen"] = on.fallen;
    state.counters["grown_steps"] = grown.step;
    std::printf("step %u, %u figures in all; %s\n", grown.step, on.figures, SkirmishForcesText(forces).c_str());
    std::printf("%u steps: median %.3f ms, p99 %.3f ms, worst %.3f ms; %u warriors fell; without the AI median %.3f ms\n",
                kMeasuredSteps, Percentile(on.ms, 0.5), Percentile(on.ms, 0.99),
                *std::max_element(on.ms.begin(), on.ms.end()), on.fallen, Percentile(off.ms, 0.5));
  }
}

void BM_SkirmishArmiesAtCap(benchmark::State& state) { Measure(state, 0, "MB2_SKIRMISH_SAVEGAME"); }
BENCHMARK(BM_SkirmishArmiesAtCap)->Iterations(1)->Unit(benchmark::kSecond);

void BM_SkirmishIdleCreatures(benchmark::State& state) {
  Measure(state, 960, "MB2_SKIRMISH_CREATURES_SAVEGAME");
}
BENCHMARK(BM_SkirmishIdleCreatures)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
