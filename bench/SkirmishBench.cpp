// The headless skirmish at full size: two computer players grown to their
// unit limits on the skirmish map with a large pack of neutral creatures,
// about 1,000 figures. From a savegame of that moment, milliseconds per
// simulation step (median, 99th percentile, worst) over 2,000 steps, and the
// computer player's share: the same steps from the same savegame with the
// computer players switched off take the rest.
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
#include "gd/entity/GdPlayerBase.h"
#include "support/TempFolder.h"

namespace {

constexpr uint32_t kCreatures = 960;
constexpr uint32_t kMaxGrowSteps = 20000;
constexpr uint32_t kMeasuredSteps = 2000;

double Percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

// The clans' warriors together; both at the computer players' cap (which
// their housings and upgrades reach) is the state the benchmark wants.
uint32_t Warriors(CSkirmish& game, bool* atLimits) {
  uint32_t sum = 0;
  *atLimits = true;
  for (const uint32_t id : game.Clans()) {
    const CGdPlayerBase* clan = CGdPlayerBase::GetPlayerById(id);
    const uint32_t n = clan ? clan->GetWarriorCount() : 0;
    if (n < CGdPlayerBase::kComputerWarriorLimit) *atLimits = false;
    sum += n;
  }
  return sum;
}

std::vector<double> TimeSteps(const SSkirmishOptions& options, const std::string& savegame, bool aiOn,
                              uint32_t* figures) {
  CSkirmish game(options, savegame);
  if (!aiOn) game.Main().GetAiMain()->SetState(CGdComputerPlayers::kStateOff);
  if (figures) *figures = game.CountFigures();
  std::vector<double> ms;
  ms.reserve(kMeasuredSteps);
  for (uint32_t n = 0; n < kMeasuredSteps; ++n) {
    game.Step(false);
    ms.push_back(game.GetLastTickMs());
  }
  return ms;
}

void BM_SkirmishAtLimits(benchmark::State& state) {
  CTestTempFolder saves;
  // Growing the armies takes most of a run: with MB2_SKIRMISH_SAVEGAME set,
  // the grown game is kept in that file and later runs start from it.
  const char* kept = std::getenv("MB2_SKIRMISH_SAVEGAME");
  const std::string savegame = kept && *kept ? std::string(kept) : saves / "limits.sav";
  SSkirmishOptions options;
  options.creatures = kCreatures;
  options.tally = false;
  uint32_t grown = 0;
  if (!(kept && *kept && std::filesystem::exists(savegame))) {
    // The clans fight each other and the creatures, so both may never stand
    // at their cap at once: the game is kept at the check where their armies
    // were largest together, or where both reached the cap.
    CSkirmish game(options);
    uint32_t best = 0;
    for (uint32_t step = 1; step <= kMaxGrowSteps; ++step) {
      game.Step(false);
      if (step % 100 != 0) continue;
      bool atLimits = false;
      const uint32_t warriors = Warriors(game, &atLimits);
      if (warriors > best || atLimits) {
        best = warriors;
        grown = step;
        game.Save(savegame);
      }
      if (atLimits) break;
    }
  }
  for (auto _ : state) {
    uint32_t figures = 0;
    const std::vector<double> on = TimeSteps(options, savegame, true, &figures);
    const std::vector<double> off = TimeSteps(options, savegame, false, nullptr);
    double sumOn = 0.0, sumOff = 0.0;
    for (const double v : on) sumOn += v;
    for (const double v : off) sumOff += v;
    state.counters["ms_median"] = Percentile(on, 0.5);
    state.counters["ms_p99"] = Percentile(on, 0.99);
    state.counters["ms_worst"] = *std::max_element(on.begin(), on.end());
    state.counters["ai_share"] = sumOn > 0.0 ? std::max(0.0, 1.0 - sumOff / sumOn) : 0.0;
    state.counters["figures"] = figures;
    state.counters["grown_steps"] = grown;
    std::printf("figures %u at step %u: median %.3f ms, p99 %.3f ms, worst %.3f ms; without the AI median %.3f ms\n",
                figures, grown, Percentile(on, 0.5), Percentile(on, 0.99), *std::max_element(on.begin(), on.end()),
                Percentile(off, 0.5));
  }
}
BENCHMARK(BM_SkirmishAtLimits)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
