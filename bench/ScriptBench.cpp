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

class CScriptedGame {
 public:
  CScriptedGame() : m_cwd(m_folder.Path()), m_plugins(Plugins()) {
    CFsFileSystem::Instance()->GetUserFolder("Mythbinder2");
    m_game = std::make_unique<CGdMain>(32, 32, false);
    Script().GetLua().RunString(kMachines);
  }
  CScriptMain& Script() { return static_cast<CScriptMain&>(m_game->GetScriptMain()); }
  CGdMain& Game() { return *m_game; }

 private:
  static SGdPlugins Plugins() {
    SGdPlugins plugins = GdGetPlugins();
    ScriptRegisterPlugins(plugins);
    return plugins;
  }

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

}  // namespace
