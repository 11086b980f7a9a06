// Groups of 50, 200 and 500 figures walking 150 m through a gap of three
// world cells (4.2 m) in a wall, on the game's path grid: milliseconds per
// simulation step (median, 99th percentile, worst), steps over 100 ms, the
// steps until the group arrived and the walks that ended stuck or
// unreachable. One run per size. Then 200 fliers crossing among walkers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ScenarioRunner.h"

namespace {

constexpr uint32_t kMaxSteps = 4000;

double Percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

void BM_GroupThroughGap(benchmark::State& state) {
  const uint32_t count = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    CScenarioRunner runner;
    std::string error;
    const std::string script = "map 128 64 gap 30 3\ngroup walkers 1 " + std::to_string(count) +
                               " 10 20\nat 1 goto walkers 160 44\nrun " + std::to_string(kMaxSteps) + "\n";
    if (!runner.Parse(script, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    runner.Build();
    while (runner.GetStep() < kMaxSteps) {
      runner.Step();
      if (runner.GetStep() > 2 && runner.GetGroups()[0].arrivedStep >= 0) break;
    }
    const std::vector<double>& ms = runner.GetStepMs();
    const double worst = *std::max_element(ms.begin(), ms.end());
    const auto over = std::count_if(ms.begin(), ms.end(), [](double v) { return v > 100.0; });
    state.counters["ms_median"] = Percentile(ms, 0.5);
    state.counters["ms_p99"] = Percentile(ms, 0.99);
    state.counters["ms_worst"] = worst;
    state.counters["steps_over_100ms"] = static_cast<double>(over);
    state.counters["arrived_after"] = runner.GetGroups()[0].arrivedStep;
    state.counters["stuck"] = runner.GetStuck();
    state.counters["unreachable"] = runner.GetUnreachable();
    std::printf("group of %u: %s", count, runner.Report().c_str());
  }
}
BENCHMARK(BM_GroupThroughGap)->Arg(50)->Arg(200)->Arg(500)->Iterations(1)->Unit(benchmark::kSecond);

// 200 birds cross 150 m over the wall while 100 warriors take its gap the
// other way: milliseconds per step as above, and the immediate path
// searches per step (the birds plan a leg every 20 m or so).
void BM_FliersAmongWalkers(benchmark::State& state) {
  for (auto _ : state) {
    CScenarioRunner runner;
    std::string error;
    const std::string script =
        "map 128 64 gap 30 3\ngroup fliers 1 200 10 20 fly\ngroup walkers 1 100 160 60\n"
        "at 1 goto fliers 160 44\nat 1 goto walkers 10 60\nrun " +
        std::to_string(kMaxSteps) + "\n";
    if (!runner.Parse(script, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    runner.Build();
    while (runner.GetStep() < kMaxSteps) {
      runner.Step();
      if (runner.GetStep() > 2 && runner.GetGroups()[0].arrivedStep >= 0) break;
    }
    const std::vector<double>& ms = runner.GetStepMs();
    std::vector<double> searches(runner.GetStepSearches().begin(), runner.GetStepSearches().end());
    double total = 0.0;
    for (double n : searches) total += n;
    state.counters["ms_median"] = Percentile(ms, 0.5);
    state.counters["ms_p99"] = Percentile(ms, 0.99);
    state.counters["ms_worst"] = *std::max_element(ms.begin(), ms.end());
    state.counters["steps_over_100ms"] =
        static_cast<double>(std::count_if(ms.begin(), ms.end(), [](double v) { return v > 100.0; }));
    state.counters["searches_mean"] = total / static_cast<double>(searches.size());
    state.counters["searches_p99"] = Percentile(searches, 0.99);
    state.counters["searches_worst"] = *std::max_element(searches.begin(), searches.end());
    state.counters["arrived_after"] = runner.GetGroups()[0].arrivedStep;
    std::printf("fliers: %s", runner.Report().c_str());
  }
}
BENCHMARK(BM_FliersAmongWalkers)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
