// Two armies of 500 figures each (blocks of 25 ranks of 20, 2 m apart) meeting
// on a 256 m map: the fronts stand 10 m apart, so the first ranks engage and
// the ranks behind join in as they see their allies fight, all by their own
// scans. (Attack orders would walk them with their scans off.) Per step:
// milliseconds spent in the combat aspects' triggers (scans, decisions and
// the hand-off of attack chains), milliseconds of the whole step, and the
// heap allocations of the step (median, 99th percentile, worst). Figures
// walk straight at their targets (the test kit's follower), so path finding
// is not part of the figures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "gd/aspect/GdAspectCombat.h"
#include "gd/entity/GdFigure.h"
#include "res/ResMain.h"
#include "support/GdSimHarness.h"
#include "support/GdTestCombat.h"
#include "support/GdTestGameData.h"
#include "support/GdTestJobs.h"

namespace {

std::atomic<uint64_t> g_allocations{0};

using Clock = std::chrono::steady_clock;
double g_combatSeconds = 0.0;
uint32_t g_combatTriggers = 0;

// A combat aspect that adds the time of its triggers to the step's.
class CTimedCombat : public CGdAspectCombat {
 public:
  explicit CTimedCombat(CGdEntity* owner) : CGdAspectCombat(owner) {}
  int Trigger(uint32_t reason) override {
    const Clock::time_point start = Clock::now();
    const int result = CGdAspectCombat::Trigger(reason);
    ++g_combatTriggers;
    g_combatSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    return result;
  }
};

double Percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

constexpr uint32_t kArmy = 500;
constexpr uint16_t kCells = 183;  // 256 m of 1.4 m cells
constexpr uint32_t kSteps = 600;

CGdFigure* Soldier(uint8_t team, float x, float z) {
  SGdFigureCreateInfo info;
  info.x = x;
  info.z = z;
  info.team = team;
  info.task = CGdFigure::kTaskUnit;
  info.unit = &CResMain::Instance()->UnitGetNPC(gdtest::kUnitWolf);
  return CreateGdFigure(info);
}

void BM_TwoArmiesMeet(benchmark::State& state) {
  for (auto _ : state) {
    CTestGameData data;
    // No terrain: the spatial index alone spans the map.
    CGdSimHarness sim{{.sizeX = kCells, .sizeY = kCells, .world = false}};
    CTestPluginScope plugins;
    plugins.Edit([](SGdPlugins& p) {
      GdTestRegisterJobKit(p);
      GdTestRegisterStraightFollowers(p);
      p.createCombatAspect = [](CGdEntity* owner) -> CGdAspect* { return new CTimedCombat(owner); };
    });
    sim.Teams().SetRelation(1, 2, kGdRelationHostile);
    sim.Teams().SetRelation(2, 1, kGdRelationHostile);
    // Blocks of 25 x 20 figures 2 m apart, 70 m between the fronts.
    std::vector<CGdFigure*> armies[2];
    for (uint32_t i = 0; i < kArmy; ++i) {
      const float row = static_cast<float>(i % 20) * 2.0f + 108.0f;
      const float rank = static_cast<float>(i / 20) * 2.0f;
      armies[0].push_back(Soldier(1, 123.0f - rank, row));
      armies[1].push_back(Soldier(2, 133.0f + rank, row));
    }
    std::vector<double> combatMs, stepMs, allocations, scans;
    for (uint32_t s = 0; s < kSteps; ++s) {
      g_combatSeconds = 0.0;
      g_combatTriggers = 0;
      const uint64_t before = g_allocations.load();
      const Clock::time_point start = Clock::now();
      sim.Step();
      stepMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      combatMs.push_back(g_combatSeconds * 1000.0);
      allocations.push_back(static_cast<double>(g_allocations.load() - before));
      scans.push_back(g_combatTriggers);
    }
    uint32_t alive[2] = {0, 0};
    for (int a = 0; a < 2; ++a) {
      for (const CGdFigure* f : armies[a]) alive[a] += f->IsAlive() ? 1 : 0;
    }
    state.counters["combat_ms_median"] = Percentile(combatMs, 0.5);
    state.counters["combat_ms_p99"] = Percentile(combatMs, 0.99);
    state.counters["combat_ms_worst"] = *std::max_element(combatMs.begin(), combatMs.end());
    state.counters["step_ms_median"] = Percentile(stepMs, 0.5);
    state.counters["step_ms_p99"] = Percentile(stepMs, 0.99);
    state.counters["allocs_median"] = Percentile(allocations, 0.5);
    state.counters["allocs_p99"] = Percentile(allocations, 0.99);
    state.counters["scans_median"] = Percentile(scans, 0.5);
    state.counters["alive_a"] = alive[0];
    state.counters["alive_b"] = alive[1];
    std::printf("after %u steps: %u and %u of %u alive\n", kSteps, alive[0], alive[1], kArmy);
  }
}
BENCHMARK(BM_TwoArmiesMeet)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

// Every heap allocation of the program counts.
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
