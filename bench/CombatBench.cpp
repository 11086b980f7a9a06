// Two armies of 500 figures each (blocks of 25 ranks of 20, 2 m apart) meeting
// on a 256 m map: the fronts stand 10 m apart, so the first ranks engage and
// the ranks behind join in as they see their allies fight, all by their own
// scans. (Attack orders would walk them with their scans off.) Once on the
// spatial index alone with figures walking straight at their targets, once
// in a whole game root with its path grid and followers. Per step:
// milliseconds spent in the combat aspects (their triggers' scans, decisions
// and hand-offs of attack chains, and the decisions that the ends of attack
// chains start) less the path followers that the handed-over chains make at
// once (reported apart), milliseconds of the whole step, and the
// heap allocations of the step (median, 99th percentile, worst).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <new>
#include <tuple>
#include <utility>
#include <vector>

#include "gd/GdMain.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectFactory.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/job/GdJobFactory.h"
#include "path/PathPlugins.h"
#include "support/GdTestStoredEntity.h"
#include "gd/entity/GdFigure.h"
#include "res/ResMain.h"
#include "content/GdSimHarness.h"
#include "support/GdTestCombat.h"
#include "content/GdTestGameData.h"
#include "support/GdTestJobs.h"

namespace {

std::atomic<uint64_t> g_allocations{0};

using Clock = std::chrono::steady_clock;
double g_combatSeconds = 0.0;
uint32_t g_combatTriggers = 0;
uint32_t g_attackEnds = 0;
uint64_t g_reasons[8] = {};

// Time of path followers made while a combat aspect works (the walks of the
// attack chains it hands over start at once): the path finding's, not the
// combat's.
double g_followerSeconds = 0.0;
bool g_inCombat = false;

// A combat aspect that adds the time of its work to the step's.
class CTimedCombat : public CGdAspectCombat {
 public:
  explicit CTimedCombat(CGdEntity* owner) : CGdAspectCombat(owner) {}
  int Trigger(uint32_t reason) override {
    int result = 0;
    Timed([&] { result = CGdAspectCombat::Trigger(reason); });
    ++g_combatTriggers;
    return result;
  }
  // The decisions that the end of an attack chain starts.
  void OnAttackEnded(uint32_t reason) override {
    Timed([&] { CGdAspectCombat::OnAttackEnded(reason); });
    ++g_attackEnds;
    if (reason < 8) ++g_reasons[reason];
  }

 private:
  template <class Fn>
  static void Timed(Fn&& fn) {
    const bool outer = !g_inCombat;
    g_inCombat = true;
    const Clock::time_point start = Clock::now();
    fn();
    if (outer) {
      g_combatSeconds += std::chrono::duration<double>(Clock::now() - start).count();
      g_inCombat = false;
    }
  }
};

CGdJobFactory::FollowerTable g_followers{};

template <size_t Kind>
IGdPathFollower* TimedFollower(CGdFigure* figure, const CGdTarget& target, const SGdRange& range) {
  const Clock::time_point start = Clock::now();
  IGdPathFollower* follower = g_followers[Kind].create(figure, target, range);
  if (g_inCombat) g_followerSeconds += std::chrono::duration<double>(Clock::now() - start).count();
  return follower;
}

template <size_t... Kinds>
void TimeFollowers(SGdPlugins& p, std::index_sequence<Kinds...>) {
  g_followers = p.pathFollowers;
  ((p.pathFollowers[Kinds].create = p.pathFollowers[Kinds].create ? &TimedFollower<Kinds> : nullptr), ...);
}
void TimeFollowers(SGdPlugins& p) {
  TimeFollowers(p, std::make_index_sequence<std::tuple_size_v<CGdJobFactory::FollowerTable>>());
}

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

// Draws up the two armies (blocks of 25 ranks of 20, 2 m apart, fronts 10 m
// apart, around the point), runs the steps and reports.
template <class StepFn>
void RunArmies(benchmark::State& state, float cx, float cz, StepFn&& step) {
  std::vector<CGdFigure*> armies[2];
  for (uint32_t i = 0; i < kArmy; ++i) {
    const float row = static_cast<float>(i % 20) * 2.0f - 19.0f + cz;
    const float rank = static_cast<float>(i / 20) * 2.0f;
    armies[0].push_back(Soldier(1, cx - 5.0f - rank, row));
    armies[1].push_back(Soldier(2, cx + 5.0f + rank, row));
  }
  std::vector<double> combatMs, handoffMs, stepMs, allocations, scans, ends;
  std::fill(std::begin(g_reasons), std::end(g_reasons), 0);
  for (uint32_t s = 0; s < kSteps; ++s) {
    g_combatSeconds = 0.0;
    g_followerSeconds = 0.0;
    g_combatTriggers = 0;
    g_attackEnds = 0;
    const uint64_t before = g_allocations.load();
    const Clock::time_point start = Clock::now();
    step();
    stepMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    combatMs.push_back((g_combatSeconds - g_followerSeconds) * 1000.0);
    handoffMs.push_back(g_followerSeconds * 1000.0);
    allocations.push_back(static_cast<double>(g_allocations.load() - before));
    scans.push_back(g_combatTriggers);
    ends.push_back(g_attackEnds);
  }
  uint32_t alive[2] = {0, 0};
  for (int a = 0; a < 2; ++a) {
    for (const CGdFigure* f : armies[a]) alive[a] += f->IsAlive() ? 1 : 0;
  }
  state.counters["combat_ms_median"] = Percentile(combatMs, 0.5);
  state.counters["combat_ms_p99"] = Percentile(combatMs, 0.99);
  state.counters["combat_ms_worst"] = *std::max_element(combatMs.begin(), combatMs.end());
  state.counters["handoff_walk_ms_median"] = Percentile(handoffMs, 0.5);
  state.counters["handoff_walk_ms_p99"] = Percentile(handoffMs, 0.99);
  state.counters["step_ms_median"] = Percentile(stepMs, 0.5);
  state.counters["step_ms_p99"] = Percentile(stepMs, 0.99);
  state.counters["allocs_median"] = Percentile(allocations, 0.5);
  state.counters["allocs_p99"] = Percentile(allocations, 0.99);
  state.counters["triggers_median"] = Percentile(scans, 0.5);
  state.counters["attack_ends_median"] = Percentile(ends, 0.5);
  state.counters["alive_a"] = alive[0];
  state.counters["alive_b"] = alive[1];
  std::printf("after %u steps: %u and %u of %u alive\n", kSteps, alive[0], alive[1], kArmy);
  for (int r = 0; r < 8; ++r) std::printf("reason %d: %llu\n", r, static_cast<unsigned long long>(g_reasons[r]));
}

CGdAspect* CreateTimedCombat(CGdEntity* owner) { return new CTimedCombat(owner); }

// On the spatial index of a 256 m map without terrain; figures walk straight
// at their targets.
void BM_TwoArmiesMeet(benchmark::State& state) {
  for (auto _ : state) {
    CTestGameData data;
    CGdSimHarness sim{{.sizeX = kCells, .sizeY = kCells, .world = false}};
    CTestPluginScope plugins;
    plugins.Edit([](SGdPlugins& p) {
      GdTestRegisterJobKit(p);
      GdTestRegisterStraightFollowers(p);
      TimeFollowers(p);
      p.createCombatAspect = &CreateTimedCombat;
    });
    sim.Teams().SetRelation(1, 2, kGdRelationHostile);
    sim.Teams().SetRelation(2, 1, kGdRelationHostile);
    RunArmies(state, 128.0f, 128.0f, [&] { sim.Step(); });
  }
}
BENCHMARK(BM_TwoArmiesMeet)->Iterations(1)->Unit(benchmark::kSecond);

// In a whole game root of 256 x 256 cells (the power of two next above
// 256 m) with the game's path grid and path followers.
void BM_TwoArmiesMeetInAGame(benchmark::State& state) {
  for (auto _ : state) {
    CTestGameData data;
    CTestPluginScope plugins;
    plugins.Edit([](SGdPlugins& p) {
      GdTestRegisterGameClasses(p);
      p.aspects = CGdAspectFactory::CoreClasses();
      p.chains = CGdJobFactory::CoreChains();
      p.jobs = CGdJobFactory::CoreJobs();
      p.createFigure = &GdCreateFigure;
      GdTestRegisterJobKit(p);
      PathRegisterPlugins(p);
      TimeFollowers(p);
      p.createCombatAspect = &CreateTimedCombat;
    });
    CGdMain game(256, 256, false);
    CGdTeamManager& teams = *game.GetIdAdministration().GetTeamManager();
    teams.AddStandardTeams();
    teams.SetRelation(1, 2, kGdRelationHostile);
    teams.SetRelation(2, 1, kGdRelationHostile);
    RunArmies(state, 179.0f, 179.0f, [&] { game.Step(game.GetTriggerManager().GetCurrentStep() + 1); });
  }
}
BENCHMARK(BM_TwoArmiesMeetInAGame)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

// Every heap allocation of the program counts.
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The replaced operator new allocates with malloc, so free is the match; GCC
// flags the pair once it inlines both into one caller.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
