// The script runtime's step (its Trigger) with 50 machines of 4 transitions
// each, their conditions on values, time stamps and logic over them, as a
// mission script builds them. The step must stay well below 0.1 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>
#include <string>

#include "base/FsFileSystem.h"
#include "gd/GdMain.h"
#include "gd/GdPlugins.h"
#include "gd/core/GdTriggerManager.h"
#include "script/LuaHost.h"
#include "script/ScriptMain.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/entity/GdScriptGroup.h"
#include "content/GdTestEntities.h"
#include "content/GdTestGameData.h"
#include "content/GdTestPlugins.h"
#include "content/TempFolder.h"

namespace {

// Each machine waits in "run": a self-transition counts and stamps every
// other step; three ordinary transitions wait on a value, on elapsed time and
// on logic over values, and lead to "rest", which goes back at once.
constexpr const char* kMachines = R"(
for i = 1, 50 do
  local n, s = "n" .. i, "s" .. i
  ScriptMain:AddIntVariable(n, 0)
  local m = ScriptMain:CreateStateMachine("machine" .. i, 0)
  local run = m:AddState("run")
  local rest = m:AddState("rest")
  local tick = run:AddTransition("tick", run)
  tick:AddCondition(CScriptConditionUpdateInterval(2))
  tick:AddAction(CScriptActionValueModify("", n, 1, CScriptActionValueModify.Add))
  tick:AddAction(CScriptActionTimeStampSet(s))
  run:AddTransition("value", rest):AddCondition(CScriptConditionValue("", n, 40 + i, CScriptConditionValue.Equal))
  run:AddTransition("time", rest):AddCondition(CScriptConditionTimeElapsed(s, 500 + i))
  run:AddTransition("logic", rest):AddCondition(
      CScriptConditionAND(CScriptConditionNOT(CScriptConditionValue("", n, 0, CScriptConditionValue.Less)),
                          CScriptConditionOR(CScriptConditionValue("", n, 100000, CScriptConditionValue.More),
                                             CScriptConditionUpdateInterval(1000))))
  rest:AddTransition("back", run):AddAction(CScriptActionValueModify("", n, 0, CScriptActionValueModify.Assign))
end
)";

// 50 machines watching 1,000 figures at every update (interval 0): each
// waits in "watch" on seven self-transitions of one condition each, so that
// every condition is evaluated every step: the group of 20 figures in a
// circle and a rectangle, any figure and the player's figures near the
// group, the group alive and wounded, and the player's figure count (a walk
// over every figure).
constexpr const char* kRangeStateMachines = R"(
for i = 1, 50 do
  local g = "gr_" .. i
  local x, y = (i % 10) * 10 + 5, math.floor((i - 1) / 10) * 20 + 5
  local m = ScriptMain:CreateStateMachine("watch" .. i, 0)
  local watch = m:AddState("watch")
  local function on(c) watch:AddTransition("t", watch):AddCondition(c) end
  on(CScriptConditionScriptTagInCircleRange(g, 3, x, y))
  on(CScriptConditionScriptTagInRectRange(g, x - 2, y - 2, x + 2, y + 2))
  on(CScriptConditionAnyFigureInCircleRange(4, x, y))
  on(CScriptConditionPlayerInCircleRange("pl_A", 4, x, y, 1))
  on(CScriptConditionScriptTagAlive(g))
  on(CScriptConditionHasManaHealth(g, 50, CScriptConditionHasManaHealth.Health))
  on(CScriptConditionPlayerFigureCount("pl_A", 200))
end
)";

// 50 machines of a figure each: one spawns it (a beast at level 2), one
// orders it about (a goto over two points), one changes it (level, mana, its
// unit and back) and one kills and respawns it, each transition on an
// interval of its own, so that a step runs a few commands.
constexpr const char* kCommandMachines = R"(
ScriptMain:AddIntVariable("runs", 0)
for i = 1, 50 do
  local tag = "gd_Bench" .. i
  local x, y = 4 + (i % 10) * 2.5, 4 + math.floor(i / 10) * 2.5
  local s = ScriptMain:CreateStateMachine("commands" .. i, 0):AddState("run")
  local spawn = s:AddTransition("spawn", s)
  spawn:AddAction(CScriptActionValueModify("", "runs", 1, CScriptActionValueModify.Add))
  spawn:AddCondition(CScriptConditionUpdateInterval(40 + i))
  spawn:AddAction(CScriptActionSpawnNPC(tag, 2, 40, x, y, ""))
  local order = s:AddTransition("order", s)
  order:AddAction(CScriptActionValueModify("", "runs", 1, CScriptActionValueModify.Add))
  order:AddCondition(CScriptConditionUpdateInterval(20 + i))
  local g = CScriptActionCommandGoto(tag, "", CScriptActionCommandGoto.Normal, 0, 0)
  g:AddGotoPoint(x + 1, y)
  g:AddGotoPoint(x, y + 1)
  order:AddAction(g)
  order:AddAction(CScriptActionFigureLookAt(tag, 1.25))
  local change = s:AddTransition("change", s)
  change:AddAction(CScriptActionValueModify("", "runs", 1, CScriptActionValueModify.Add))
  change:AddCondition(CScriptConditionUpdateInterval(30 + i))
  change:AddAction(CScriptActionSetLevel(tag, 3))
  change:AddAction(CScriptActionFigureModifyMana(tag, -1))
  change:AddAction(CScriptActionFigureChangeUnit(tag, 43, 0))
  change:AddAction(CScriptActionFigureChangeUnit(tag, 40, 0))
  local kill = s:AddTransition("kill", s)
  kill:AddAction(CScriptActionValueModify("", "runs", 1, CScriptActionValueModify.Add))
  kill:AddCondition(CScriptConditionUpdateInterval(90 + i))
  kill:AddAction(CScriptActionFigureVanish(tag))
end
)";

// As many machines and transitions, each waiting on an interval it never
// reaches: what `Trigger` costs with no command run.
constexpr const char* kIdleMachines = R"(
ScriptMain:AddIntVariable("runs", 0)
for i = 1, 50 do
  local s = ScriptMain:CreateStateMachine("idle" .. i, 0):AddState("run")
  for _, n in ipairs({"spawn", "order", "change", "kill"}) do
    s:AddTransition(n, s):AddCondition(CScriptConditionUpdateInterval(1000000))
  end
end
)";

class CScriptedGame {
 public:
  explicit CScriptedGame(const char* machines = kMachines, uint32_t figures = 0)
      : m_cwd(m_folder.Path()), m_plugins(Plugins()) {
    CFsFileSystem::Instance()->GetUserFolder("Mythbinder2");
    m_game = std::make_unique<CGdMain>(figures != 0 ? 128 : 32, figures != 0 ? 128 : 32, false);
    m_game->MakeCurrent();
    if (figures != 0) PlaceFigures(figures);
    Script().GetLua().RunString(machines);
  }
  CScriptMain& Script() { return static_cast<CScriptMain&>(m_game->GetScriptMain()); }
  CGdMain& Game() { return *m_game; }
  // Runs the scripts of the next step.
  void Step() {
    m_game->GetTriggerManager().SetCurrentStep(++m_step);
    Script().Trigger(CGdScriptRuntime::kReasonStep);
  }
  uint32_t Steps() const { return m_step; }

 private:
  static SGdPlugins Plugins() {
    SGdPlugins plugins = GdGetPlugins();
    ScriptRegisterPlugins(plugins);
    return plugins;
  }

  // A player "pl_A" owning every other figure; figures in 50 groups "gr_i"
  // of 20, each group round its machine's centre.
  void PlaceFigures(uint32_t count) {
    auto* player = GdTestSpawn<CTestPlayer>(1u);
    new CGdAspectNPCTag(player, "pl_A");
    for (uint32_t group = 1; group <= 50; ++group) {
      auto* tags = GdTestSpawn<CGdScriptGroup>("gr_" + std::to_string(group));
      const float x = static_cast<float>(group % 10) * 10.0f + 5.0f;
      const float y = static_cast<float>((group - 1) / 10) * 20.0f + 5.0f;
      for (uint32_t j = 0; j < count / 50; ++j) {
        const float dx = static_cast<float>(j % 5) * 1.5f - 3.0f;
        const float dy = static_cast<float>(j / 5) * 1.5f - 3.0f;
        auto* figure = GdTestSpawn<CTestFigure>(CGeoVector3(x + dx, 0.0f, y + dy));
        if (j % 2 == 0) figure->SetOwnerId(player->GetId());
        const std::string tag = "gd_" + std::to_string(group) + "_" + std::to_string(j);
        new CGdAspectNPCTag(figure, tag);
        tags->AddTag(tag);
      }
    }
  }

  CTestGameData m_data;
  CTestTempFolder m_folder{true};
  CTestWorkingFolder m_cwd;
  CTestPluginScope m_plugins;
  std::unique_ptr<CGdMain> m_game;
  uint32_t m_step = 0;
};

void BM_ScriptTrigger(benchmark::State& state) {
  CScriptedGame game;
  CScriptMain& script = game.Script();
  for (auto _ : state) {
    game.Step();
  }
  state.counters["machines"] = static_cast<double>(script.GetStateMachines().size());
  state.counters["conditions/step"] = static_cast<double>(script.GetActiveConditionCount());
}
BENCHMARK(BM_ScriptTrigger)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.2)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

// The range and state conditions over 1,000 figures: the median and p99 of
// single steps (the aim: a median of at most 0.1 ms).
void BM_ScriptTriggerRangeState(benchmark::State& state) {
  CScriptedGame game(kRangeStateMachines, 1000);
  CScriptMain& script = game.Script();
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    game.Step();
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[static_cast<size_t>(0.99 * static_cast<double>(micros.size() - 1))];
  state.counters["machines"] = static_cast<double>(script.GetStateMachines().size());
  state.counters["conditions/step"] = static_cast<double>(script.GetActiveConditionCount());
}
BENCHMARK(BM_ScriptTriggerRangeState)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// `Trigger` over 50 machines whose transitions spawn, order, change and
// remove figures (argument 1), and over as many idle ones (argument 0): the
// second is the machines' own cost; the difference over "runs/step" (the
// transitions run a step, each with its commands) is the commands' cost.
void BM_ScriptTriggerCommands(benchmark::State& state) {
  CScriptedGame game(state.range(0) != 0 ? kCommandMachines : kIdleMachines);
  CScriptMain& script = game.Script();
  for (auto _ : state) {
    game.Step();
  }
  const auto* runs = script.GetMapVariables().FindVariable("runs");
  state.counters["machines"] = static_cast<double>(script.GetStateMachines().size());
  state.counters["runs/step"] = runs ? static_cast<double>(runs->GetIntegerValue()) / game.Steps() : 0.0;
}
BENCHMARK(BM_ScriptTriggerCommands)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.2)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

}  // namespace
