// Two computer clans with 200 figures each, 20 attack groups of 10 each on
// the move and their chiefs thinking, on a 358 m map: milliseconds per
// simulation step (median, 99th percentile, worst) over 1000 steps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "ai/AiActivityAttack.h"
#include "ai/AiClan.h"
#include "ai/AiGroup.h"
#include "ai/AiMilitary.h"
#include "gd/GdMain.h"
#include "gd/entity/GdIdAdministration.h"
#include "support/AiTestKit.h"

namespace {

double Percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

void BM_TwoClansFortyGroups(benchmark::State& state) {
  CAiTestData data(CAiTestBattle::Files());
  for (auto _ : state) {
    CAiTestBattle battle(200);
    CGdMain& main = battle.Main();
    main.MakeCurrent();
    CGdEntityIterator clans(main.GetIdAdministration(), kGdCategoryAiClan);
    while (CGdEntity* e = clans.Next()) {
      auto* clan = static_cast<CAiClan*>(e);
      auto* military = dynamic_cast<CAiMilitary*>(clan->GetMilitary());
      if (!military) continue;
      for (int g = 0; g < 20; ++g) {
        CAiGroup* group =
            AiCreateGroup(std::make_unique<CAiActivityAttackAll>(clan->GetRef(), 1), clan->GetRef(), 4, 0);
        military->GetFactory().MoveRandom(group->GetRef(), 10);
        military->RegisterGroup(*group, "AiBench");
      }
    }
    std::vector<double> ms;
    for (int step = 0; step < 1000; ++step) {
      const auto t0 = std::chrono::steady_clock::now();
      battle.Step(false);
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
    state.counters["worst_ms"] = *std::max_element(ms.begin(), ms.end());
    state.counters["groups"] = main.GetIdAdministration().GetCategoryCount(kGdCategoryAiGroup);
  }
}
BENCHMARK(BM_TwoClansFortyGroups)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
