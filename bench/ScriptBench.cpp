// The script runtime's step (its Trigger) with 50 machines of 4 transitions
// each, their conditions on values, time stamps and logic over them, as a
// mission script builds them. The step must stay well below 0.1 ms.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "base/FsFileSystem.h"
#include "gd/GdMain.h"
#include "gd/GdPlugins.h"
#include "gd/core/GdTriggerManager.h"
#include "script/LuaHost.h"
#include "script/ScriptMain.h"
#include "support/GdTestGameData.h"
#include "support/GdTestPlugins.h"
#include "support/TempFolder.h"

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
  explicit CScriptedGame(const char* machines = kMachines) : m_cwd(m_folder.Path()), m_plugins(Plugins()) {
    CFsFileSystem::Instance()->GetUserFolder("Mythbinder2");
    m_game = std::make_unique<CGdMain>(32, 32, false);
    Script().GetLua().RunString(machines);
  }
  CScriptMain& Script() { return static_cast<CScriptMain&>(m_game->GetScriptMain()); }
  CGdMain& Game() { return *m_game; }

 private:
  static SGdPlugins Plugins() {
    SGdPlugins plugins = GdGetPlugins();
    ScriptRegisterPlugins(plugins);
    return plugins;
  }

  CTestGameData m_data;
  CTestTempFolder m_folder{true};
  CTestWorkingFolder m_cwd;
  CTestPluginScope m_plugins;
  std::unique_ptr<CGdMain> m_game;
};

void BM_ScriptTrigger(benchmark::State& state) {
  CScriptedGame game;
  CScriptMain& script = game.Script();
  CGdTriggerManager& triggers = game.Game().GetTriggerManager();
  game.Game().MakeCurrent();
  uint32_t step = 0;
  for (auto _ : state) {
    triggers.SetCurrentStep(++step);
    script.Trigger(CGdScriptRuntime::kReasonStep);
  }
  state.counters["machines"] = static_cast<double>(script.GetStateMachines().size());
  state.counters["conditions/step"] = static_cast<double>(script.GetActiveConditionCount());
}
BENCHMARK(BM_ScriptTrigger)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.2)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

// `Trigger` over 50 machines whose transitions spawn, order, change and
// remove figures (argument 1), and over as many idle ones (argument 0): the
// second is the machines' own cost; the difference over "runs/step" (the
// transitions run a step, each with its commands) is the commands' cost.
void BM_ScriptTriggerCommands(benchmark::State& state) {
  CScriptedGame game(state.range(0) != 0 ? kCommandMachines : kIdleMachines);
  CScriptMain& script = game.Script();
  CGdTriggerManager& triggers = game.Game().GetTriggerManager();
  game.Game().MakeCurrent();
  uint32_t step = 0;
  for (auto _ : state) {
    triggers.SetCurrentStep(++step);
    script.Trigger(CGdScriptRuntime::kReasonStep);
  }
  const auto* runs = script.GetMapVariables().FindVariable("runs");
  state.counters["machines"] = static_cast<double>(script.GetStateMachines().size());
  state.counters["runs/step"] = runs ? static_cast<double>(runs->GetIntegerValue()) / step : 0.0;
}
BENCHMARK(BM_ScriptTriggerCommands)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.2)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

}  // namespace
