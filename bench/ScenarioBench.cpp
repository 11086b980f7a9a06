// Groups of 50, 200 and 500 figures walking 150 m through a gap of three
// world cells (4.2 m) in a wall, on the game's path grid: milliseconds per
// simulation step (median, 99th percentile, worst), steps over 100 ms, the
// steps until the group arrived and the walks that ended stuck or
// unreachable. One run per size.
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

}  // namespace
