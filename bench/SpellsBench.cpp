// Spells and projectiles at scale. 500 figures in two armies fight with the
// ranged battle kit's orders (half the figures shooting arrows, the other
// half casting fire balls, rocks, burns and frost): once about 200 spells and
// projectiles are alive, each step is timed (milliseconds of the whole step:
// median and 99th percentile), with the live count reported.
// And the area query: CCollectorEnemy::Collect among 3,000 figures within
// 10 m of random points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "gd/core/GtRandom.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/spell/GdSpellTargetCollector.h"
#include "support/GdSimHarness.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectHealth.h"
#include "support/GdTestGameData.h"
#include "support/GdTestRangedBattle.h"
#include "support/GdTestSpells.h"

namespace {

using Clock = std::chrono::steady_clock;

double SpellsPercentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

size_t Live(CGdIdAdministration& registry) {
  size_t n = 0;
  for (uint32_t c : {kGdCategorySpell, kGdCategoryProjectile}) {
    if (const auto* all = registry.FindCategory(c)) n += all->size();
  }
  return n;
}

// Two armies of 250 in blocks of 25 ranks of 10, 2 m apart, the fronts 16 m
// apart; their own combat is off, so only the battle's shots and spells act.
void BM_SpellBattleStep(benchmark::State& state) {
  CTestGameData data;
  CGdSimHarness sim{{.sizeX = 128, .sizeY = 128, .hills = 0.0f}};
  GdTestSpellTeams(sim.Teams());
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < 250; ++i) {
      const float x = 60.0f + 2.0f * static_cast<float>(i % 10);
      const float rank = 2.0f * static_cast<float>(i / 10);
      const float z = side == 0 ? 80.0f - rank : 96.0f + rank;
      CGdFigure* f = GdTestSpellFigure(gdtest::kUnitWarrior, 0, {x, z}, side == 0 ? kGdTestWest : kGdTestEast);
      if (CGdAspectCombat* combat = f->GetAspectCombat()) combat->SwitchOn(false);
      f->GetAspectHealth()->SetBase(100000.0f);
    }
  }
  auto step = [&sim]() {
    CTestRangedBattle::Orders(sim.Scheduler().GetCurrentStep());
    sim.Step();
  };
  for (int i = 0; i < 300 && Live(sim.Registry()) < 200; ++i) step();
  std::vector<double> stepMs;
  std::vector<double> live;
  for (auto _ : state) {
    const auto start = Clock::now();
    step();
    stepMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    live.push_back(static_cast<double>(Live(sim.Registry())));
  }
  state.counters["step_ms_median"] = SpellsPercentile(stepMs, 0.5);
  state.counters["step_ms_p99"] = SpellsPercentile(stepMs, 0.99);
  state.counters["live_spells_projectiles_median"] = SpellsPercentile(live, 0.5);
}
BENCHMARK(BM_SpellBattleStep)->Iterations(500)->Unit(benchmark::kMillisecond);

void BM_Collect3000(benchmark::State& state) {
  CTestGameData data;
  CGdSimHarness sim{{.sizeX = 128, .sizeY = 128, .hills = 0.0f}};
  GdTestSpellTeams(sim.Teams());
  CGtRandom random(3);
  const float side = 128 * 1.4f - 2.0f;
  for (int i = 0; i < 3000; ++i) {
    const float x = 1.0f + side * static_cast<float>(random.Next(10000)) / 10000.0f;
    const float z = 1.0f + side * static_cast<float>(random.Next(10000)) / 10000.0f;
    GdTestSpellFigure(gdtest::kUnitWarrior, 0, {x, z}, i % 2 ? kGdTestEast : kGdTestWest);
  }
  std::vector<SGdSpellTarget> found;
  size_t total = 0;
  for (auto _ : state) {
    const float x = 1.0f + side * static_cast<float>(random.Next(10000)) / 10000.0f;
    const float z = 1.0f + side * static_cast<float>(random.Next(10000)) / 10000.0f;
    found.clear();
    CCollectorEnemy enemies(kGdTestWest);
    enemies.Collect({x, z}, 10.0f, 0, found, 1u << kGdCategoryFigure);
    total += found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["found_mean"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Collect3000)->Unit(benchmark::kMicrosecond);

}  // namespace
