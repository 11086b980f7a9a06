// The battle analyser over 2,000 fighting figures: 1,000 of the local player
// each paired 0.8 m from one of 1,000 enemies, all attacking each other, on the
// session's test map (whose own figures count too).
// - BM_BattleAnalyserUpdate: one frame's update on the monotonic clock with
//   its 40 µs budget: microseconds per update, figures examined per update,
//   updates per complete scan, complete scans per second of analyser time and
//   at 60 frames a second.
// - BM_BattleAnalyserWholeScan: a complete scan in one update (a clock that
//   never passes the budget): microseconds per scan.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "gd/GdMain.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTeamManager.h"
#include "log/LogCheckBattleAnalyser.h"
#include "log/LogGameStart.h"
#include "log/LogPlayers.h"
#include "log/LogTypeBase.h"
#include "platform/PlatformClock.h"
#include "support/GdTestCombat.h"
#include "support/LogTestSession.h"
#include "content/TempFolder.h"

namespace {

constexpr int kPairs = 1000;

class CStoppedClock : public plat::IPlatClock {
 public:
  int64_t GetCounter() override { return 0; }
  int64_t GetFrequency() override { return 1000000; }
};

// Counts complete scans.
struct SScans : CLogCheckBattleAnalyserListener {
  void OnBattleState(CLogCheckBattleAnalyser*, const SLogBattleSide& o, const SLogBattleSide& e) override {
    ++scans;
    own = o.figureCount;
    enemy = e.figureCount;
  }
  uint64_t scans = 0;
  uint32_t own = 0;
  uint32_t enemy = 0;
};

struct SBattle {
  SBattle() {
    CLogTeamSetupList teams;
    teams.Add(LogTestTeamSetup());
    const std::string map = tmp / "m.map";
    LogTestWriteMap(map, 3, &teams);
    session.StartMap(map, LogTestGameSetup(1, false));
    s = &session.Game().GetSession();
    s->GetGdMain()->MakeCurrent();
    CGdPlayerBase* human = LogGetPlayerByGlobalPlayer(100);
    const CGdTeamManager& tm = *s->GetGdMain()->GetIdAdministration().GetTeamManager();
    uint8_t hostile = 1;
    while (!tm.IsHostile(hostile, human->GetTeam())) ++hostile;
    for (int i = 0; i < kPairs; ++i) {
      // Within the map's 44.8 m; the analyser minds no crowding.
      const float x = 2.0f + 1.0f * static_cast<float>(i % 40);
      const float z = 2.0f + 1.6f * static_cast<float>(i / 40);
      CGdFigure* own = GdTestCreateFighter(human->GetTeam(), x, z, gdtest::kUnitWolf, human->GetId(), true);
      CGdFigure* enemy = GdTestCreateFighter(hostile, x, z + 0.8f, gdtest::kUnitWolf, 0, true);
      Attack(own, enemy);
      Attack(enemy, own);
    }
  }
  static void Attack(CGdFigure* attacker, CGdFigure* victim) {
    CGdTarget t;
    t.InitEntity(kGdCategoryFigure, victim->GetId(), victim->GetPosition().x, victim->GetPosition().z);
    attacker->GetAspectCombat()->CommandAttack(t, true);
  }

  CTestTempFolder tmp{true};
  CTestLogSession session;
  CLogTypeBase* s = nullptr;
};

void BM_BattleAnalyserUpdate(benchmark::State& state) {
  SBattle battle;
  CLogCheckBattleAnalyser analyser(*battle.s);
  SScans heard;
  analyser.AddListener(&heard);
  CLogTriggerBase* trigger = &battle.session.Game().GetTrigger();
  uint64_t updates = 0;
  uint64_t examined = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    // A scan that completed in the last update starts again from the first figure.
    const uint32_t before =
        analyser.GetScanState() == CLogCheckBattleAnalyser::kStateStart ? 0u : analyser.GetScanIndex();
    const auto start = std::chrono::steady_clock::now();
    analyser.Update(trigger, 1.0f / 60.0f);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const uint32_t after = analyser.GetScanState() == CLogCheckBattleAnalyser::kStateStart
                               ? static_cast<uint32_t>(analyser.GetFigureList().size())
                               : analyser.GetScanIndex();
    examined += after - before;
    ++updates;
  }
  const double perScan = heard.scans ? static_cast<double>(updates) / static_cast<double>(heard.scans) : 0.0;
  state.counters["figures"] = static_cast<double>(analyser.GetFigureList().size());
  state.counters["own_fighting"] = heard.own;
  state.counters["enemies_attacking"] = heard.enemy;
  state.counters["us_per_update"] = seconds * 1e6 / static_cast<double>(updates);
  state.counters["figures_per_update"] = static_cast<double>(examined) / static_cast<double>(updates);
  state.counters["updates_per_scan"] = perScan;
  state.counters["scans_per_s"] = seconds > 0.0 ? static_cast<double>(heard.scans) / seconds : 0.0;
  state.counters["scans_per_s_at_60fps"] = perScan > 0.0 ? 60.0 / perScan : 0.0;
}
BENCHMARK(BM_BattleAnalyserUpdate)->Unit(benchmark::kMicrosecond);

void BM_BattleAnalyserWholeScan(benchmark::State& state) {
  SBattle battle;
  CStoppedClock clock;
  CLogCheckBattleAnalyser analyser(*battle.s, &clock);
  SScans heard;
  analyser.AddListener(&heard);
  CLogTriggerBase* trigger = &battle.session.Game().GetTrigger();
  for (auto _ : state) analyser.Update(trigger, 1.0f / 60.0f);
  state.counters["figures"] = static_cast<double>(analyser.GetFigureList().size());
  state.counters["enemies_attacking"] = heard.enemy;
  state.counters["scans"] = static_cast<double>(heard.scans);
}
BENCHMARK(BM_BattleAnalyserWholeScan)->Unit(benchmark::kMicrosecond);

}  // namespace
