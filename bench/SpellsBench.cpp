// Spells and projectiles at scale. 500 figures in two armies fight with the
// ranged battle kit's orders (half the figures shooting arrows, the other
// half casting fire balls, rocks, burns and frost): once about 200 spells and
// projectiles are alive, each step is timed (milliseconds of the whole step:
// median and 99th percentile), with the live count reported.
// The same armies with every spell family in the mix, cast at play's pace
// (each figure when its last spell's recast is over): area, breath, storm,
// lasting and resource spells (Collect calls per step reported), and
// shields, take-overs, pets and summons with 60 pets and summoned units
// following their masters and 40 shield bearers.
// And the area query: CCollectorEnemy::Collect among 3,000 figures within
// 10 m of random points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

#include "gd/core/GtRandom.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/spell/GdSpellFactory.h"
#include "gd/spell/GdSpellTargetCollector.h"
#include "content/GdSimHarness.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectHealth.h"
#include "content/GdTestGameData.h"
#include "content/GdTestProtectSummon.h"
#include "support/GdTestRangedBattle.h"
#include "support/GdTestSpellBattle.h"
#include "content/GdTestSpells.h"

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
std::vector<CGdFigure*> SpellArmies() {
  std::vector<CGdFigure*> all;
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < 250; ++i) {
      const float x = 60.0f + 2.0f * static_cast<float>(i % 10);
      const float rank = 2.0f * static_cast<float>(i / 10);
      const float z = side == 0 ? 80.0f - rank : 96.0f + rank;
      CGdFigure* f = GdTestSpellFigure(gdtest::kUnitWarrior, 0, {x, z}, side == 0 ? kGdTestWest : kGdTestEast);
      if (CGdAspectCombat* combat = f->GetAspectCombat()) combat->SwitchOn(false);
      f->GetAspectHealth()->SetBase(100000.0f);
      f->GetAspectHealth()->SetCurrent(100000.0f);
      all.push_back(f);
    }
  }
  return all;
}

// Times whole steps (orders included) after a warm-up.
void TimeSpellSteps(benchmark::State& state, CGdSimHarness& sim, const std::function<void()>& orders,
                    int warmup = 100) {
  auto step = [&]() {
    orders();
    sim.Step();
  };
  for (int i = 0; i < warmup; ++i) step();
  std::vector<double> stepMs;
  std::vector<double> live;
  const uint64_t collectsBefore = GdSpellCollectCalls();
  for (auto _ : state) {
    const auto start = Clock::now();
    step();
    stepMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    live.push_back(static_cast<double>(Live(sim.Registry())));
  }
  state.counters["step_ms_median"] = SpellsPercentile(stepMs, 0.5);
  state.counters["step_ms_p99"] = SpellsPercentile(stepMs, 0.99);
  state.counters["live_spells_projectiles_median"] = SpellsPercentile(live, 0.5);
  state.counters["collect_calls_per_step"] =
      static_cast<double>(GdSpellCollectCalls() - collectsBefore) / static_cast<double>(stepMs.size());
}

void BM_SpellBattleStep(benchmark::State& state) {
  CTestGameData data;
  CGdSimHarness sim{{.sizeX = 128, .sizeY = 128, .hills = 0.0f}};
  GdTestSpellTeams(sim.Teams());
  SpellArmies();
  const auto orders = [&sim]() { CTestRangedBattle::Orders(sim.Scheduler().GetCurrentStep()); };
  for (int i = 0; i < 300 && Live(sim.Registry()) < 200; ++i) {
    orders();
    sim.Step();
  }
  TimeSpellSteps(state, sim, orders, 0);
}
BENCHMARK(BM_SpellBattleStep)->Iterations(500)->Unit(benchmark::kMillisecond);

void BM_SpellMixAreaStep(benchmark::State& state) {
  CTestGameData data;
  CGdSimHarness sim{{.sizeX = 128, .sizeY = 128, .hills = 0.0f}};
  GdTestSpellTeams(sim.Teams());
  SpellArmies();
  // At play's pace: a figure casts when its last spell's recast is over,
  // 10 s where the test data gives the spell no cooldown.
  CTestSpellBattle::SPace pace;
  uint64_t casts = 0;
  TimeSpellSteps(state, sim, [&]() {
    CTestSpellBattle::PacedOrders(sim.Scheduler().GetCurrentStep(), gdtest::SpellMixArea(), pace);
  });
  for (const auto& [id, next] : pace.next) casts += next.second;
  size_t alive = 0;
  for (const auto& [id, e] : sim.Registry().GetFigures()) alive += e->IsAlive() ? 1 : 0;
  state.counters["figures_alive_at_end"] = static_cast<double>(alive);
  state.counters["casts_per_step"] = static_cast<double>(casts) / (100.0 + static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SpellMixAreaStep)->Iterations(500)->Unit(benchmark::kMillisecond);

void BM_SpellMixPetsAndShieldsStep(benchmark::State& state) {
  CTestGameData data;
  CGdSimHarness sim{{.sizeX = 128, .sizeY = 128, .hills = 0.0f}};
  GdTestSpellTeams(sim.Teams());
  const std::vector<CGdFigure*> all = SpellArmies();
  // 30 masters of each side's front ranks: 30 assisting pets and 30
  // summoned units; 40 shield bearers behind them, their shields renewed.
  const auto cast = [](CGdFigure* from, uint32_t spellId, CGdFigure* at) {
    GdCreateSpellById(from->GetId(), from->GetTeam(), 1.0f, spellId, at->GetTarget());
  };
  for (int i = 0; i < 30; ++i) {
    CGdFigure* master = all[static_cast<size_t>(i % 2 ? 250 + i : i)];
    master->SetLevel(10);
    cast(master, gdtest::kSpellPetAssisting, master);
    CGdFigure* summoner = all[static_cast<size_t>(i % 2 ? 30 + i : 280 + i)];
    cast(summoner, gdtest::kSpellSummonLimited, all[static_cast<size_t>(i % 2 ? 250 + i : i)]);
  }
  const uint32_t shields[] = {gdtest::kSpellElementalShield, gdtest::kSpellEndure, gdtest::kSpellRiposte,
                              gdtest::kSpellBloodOfAncestors};
  TimeSpellSteps(state, sim, [&]() {
    const uint32_t now = sim.Scheduler().GetCurrentStep();
    if (now % 100 == 0) {
      for (int i = 0; i < 40; ++i) {
        CGdFigure* bearer = all[static_cast<size_t>(i % 2 ? 350 + i : 100 + i)];
        cast(bearer, shields[i % 4], bearer);
      }
    }
    CTestRangedBattle::Orders(now);
  });
  size_t pets = 0;
  for (const auto& [id, e] : sim.Registry().GetFigures()) {
    const auto* f = static_cast<const CGdFigure*>(e);
    if (f->IsAlive() && (f->GetTask() == CGdFigure::kTaskPet || (f->GetFlags() & CGdFigure::kFlagUncounted))) ++pets;
  }
  state.counters["pets_and_summons_at_end"] = static_cast<double>(pets);
}
BENCHMARK(BM_SpellMixPetsAndShieldsStep)->Iterations(500)->Unit(benchmark::kMillisecond);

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
