// The computer players' cost, two cases:
// - BM_SkirmishAttackGroupsOnTheMove: the headless skirmish with both armies
//   grown to their largest (see SkirmishBench), where the clans' own attack
//   groups march and fight. The set-up checks that they do: over 20 steps
//   members of attack groups must move, else the benchmark fails. Then
//   milliseconds per whole simulation step (median, 99th percentile, worst)
//   over 1,000 steps, with the attack groups, their members and the members
//   that moved printed.
// - BM_ChiefsOverStandInGroups: two clans of 200 stand-in figures each with 20
//   attack groups of 10 registered per clan on a 358 m map. The stand-ins
//   neither walk nor fight, so this measures the chiefs' and groups' thinking
//   over 40 groups alone (no path or combat work), per step over 1,000 steps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "Skirmish.h"
#include "ai/AiActivity.h"
#include "ai/AiActivityAttack.h"
#include "ai/AiClan.h"
#include "ai/AiGroup.h"
#include "ai/AiMilitary.h"
#include "gd/GdMain.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "support/AiTestKit.h"
#include "content/TempFolder.h"

namespace {

double Percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

void Times(benchmark::State& state, const std::vector<double>& ms) {
  state.counters["median_ms"] = Percentile(ms, 0.5);
  state.counters["p99_ms"] = Percentile(ms, 0.99);
  state.counters["worst_ms"] = *std::max_element(ms.begin(), ms.end());
}

// Positions of the living members of every attack group.
std::map<uint32_t, std::pair<float, float>> AttackGroupMembers(CGdMain& main, uint32_t* groups) {
  main.MakeCurrent();
  CGdIdAdministration& registry = main.GetIdAdministration();
  std::map<uint32_t, std::pair<float, float>> members;
  *groups = 0;
  CGdEntityIterator it(registry, kGdCategoryAiGroup);
  while (CGdEntity* e = it.Next()) {
    const auto* group = static_cast<CAiGroup*>(e);
    if (!dynamic_cast<const CAiActivityAttackBase*>(group->GetActivity())) continue;
    ++*groups;
    for (const uint32_t id : group->GetFigures()) {
      const auto* f = dynamic_cast<const CGdFigure*>(registry.GetEntity(id));
      if (f && f->IsAlive()) members[id] = {f->GetPosition().x, f->GetPosition().z};
    }
  }
  return members;
}

void BM_SkirmishAttackGroupsOnTheMove(benchmark::State& state) {
  CTestTempFolder saves;
  const std::string savegame = saves / "grown.sav";
  SSkirmishOptions options;
  options.creatures = 0;
  options.tally = false;
  const SSkirmishGrown grown = SkirmishGrowArmies(options, savegame, 20000);
  for (auto _ : state) {
    CSkirmish game(options, savegame);
    uint32_t groups = 0;
    const auto before = AttackGroupMembers(game.Main(), &groups);
    for (int n = 0; n < 20; ++n) game.Step(false);
    uint32_t groupsAfter = 0;
    const auto after = AttackGroupMembers(game.Main(), &groupsAfter);
    uint32_t moved = 0;
    for (const auto& [id, p] : before) {
      const auto it = after.find(id);
      if (it == after.end()) continue;
      if (std::hypot(it->second.first - p.first, it->second.second - p.second) > 1.0f) ++moved;
    }
    if (moved == 0) {
      state.SkipWithError("no member of an attack group moved: nothing to measure");
      return;
    }
    std::vector<double> ms;
    for (int step = 0; step < 1000; ++step) {
      game.Step(false);
      ms.push_back(game.GetLastTickMs());
    }
    Times(state, ms);
    state.counters["attack_groups"] = groups;
    state.counters["members"] = static_cast<double>(before.size());
    state.counters["moved"] = moved;
    std::printf("step %u: %s; %u attack groups, %zu members, %u moved in 20 steps\n", grown.step,
                SkirmishForcesText(grown.forces).c_str(), groups, before.size(), moved);
  }
}
BENCHMARK(BM_SkirmishAttackGroupsOnTheMove)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ChiefsOverStandInGroups(benchmark::State& state) {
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
    Times(state, ms);
    state.counters["groups"] = main.GetIdAdministration().GetCategoryCount(kGdCategoryAiGroup);
  }
}
BENCHMARK(BM_ChiefsOverStandInGroups)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
