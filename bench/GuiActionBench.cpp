// Action-bar costs: one refresh of 40 production actions with their
// tooltips, and binding a 16-action selection onto a bar's buttons (both
// bars re-bind once per frame).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIActionButton.h"
#include "gui/GUIActionMain.h"
#include "gui/GUIActionProduceUnit.h"
#include "log/LogClock.h"
#include "log/LogCmdSender.h"
#include "log/LogTrigger.h"
#include "content/GdSimHarness.h"
#include "content/GdTestEntities.h"
#include "content/GdTestGameData.h"

namespace {

// Times two per-frame costs of action buttons against one shared kind of world: a player, a
// headquarters and 40 production actions that all refer to that building. Each benchmark builds
// its own world before its timed loop, so the setup is not measured. The clock always reads zero,
// so time read from it never advances between iterations. The first benchmark updates all the
// actions; the second updates them once up front and then times only the rebinding of the first 16
// to buttons.
class CStillClock : public ILogClock {
 public:
  float GetTime() override { return 0.0f; }
  void Update() override {}
};

// A player with a headquarters and its production actions, 40 of them.
struct SActionWorld {
  SActionWorld() {
    player = sim.Spawn<CTestPlayer>(1u);
    player->AddGood(CGdPlayerBase::kGoodStone, 1000);
    player->AddWarriorLimit(20);
    player->AddWorkerLimit(50);
    CGdBuilding* hq =
        CGdBuilding::Create(CGeoVector3{30, 0, 30}, 0.0f, gdtest::kHeadquarters, false, 1, player->GetId(), true, 1);
    sender.SetLocalPlayer(player);
    SGdEntityRef ref;
    ref.Set(hq->GetCategory(), 0, hq->GetId());
    for (int i = 0; i < 40; ++i) {
      if (i % 2 == 0) {
        actions.push_back(std::make_unique<CGUIActionProduceUnit>(&main, gdtest::kUnitWarrior, ref));
      } else {
        // Odd indices give 20 worker actions beside the 20 warrior ones; the last argument cycles
        // 2, 1, 3 (i = 1, 3, 5).
        actions.push_back(std::make_unique<CGUIActionProduceResourceWorker>(&main, gdtest::kUnitWorker, ref, 1 + i % 3));
      }
    }
  }

  CTestGameData data;
  CGdSimHarness sim;
  CStillClock clock;
  // Takes the address of the clock above, as the sender does of this trigger and the action main
  // of the sender, so the declaration order matters.
  CLogTriggerSinglePlayer trigger{10.0f, nullptr, &clock};
  CLogCmdSender sender{&trigger, nullptr};
  CGUIActionMain main{&sender, nullptr};
  CTestPlayer* player = nullptr;
  std::vector<std::unique_ptr<CGUIActionProduceUnit>> actions;
};

void BM_RefreshFortyActionsWithTooltips(benchmark::State& state) {
  SActionWorld world;
  for (auto _ : state) {
    for (auto& action : world.actions) benchmark::DoNotOptimize(action->Update());
  }
  // The 40 must match the number of actions the constructor makes, or the per-item rate is wrong.
  state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_RefreshFortyActionsWithTooltips)->Unit(benchmark::kMicrosecond);

void BM_BindSixteenActions(benchmark::State& state) {
  SActionWorld world;
  for (auto& action : world.actions) action->Update();
  // Declared after the world, so the buttons are destroyed before the actions they were given as
  // raw pointers.
  std::vector<std::unique_ptr<CGUIActionButton>> buttons;
  for (int i = 0; i < 16; ++i) buttons.push_back(std::make_unique<CGUIActionButton>("b", u"", SUIRect{0, 0, 48, 48}, nullptr));
  for (auto _ : state) {
    for (int i = 0; i < 16; ++i) {
      CGUIActionButton& button = *buttons[static_cast<size_t>(i)];
      button.SetText(u"");
      // From the second iteration on, the button still has the last binding, so each pass times a
      // clear as well as a bind.
      button.ClearAction();
      button.SetAction(world.actions[static_cast<size_t>(i)].get());
      button.SetText(world.actions[static_cast<size_t>(i)]->GetInfoText());
      button.SetTooltipText(world.actions[static_cast<size_t>(i)]->GetTooltipText());
    }
  }
  state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_BindSixteenActions)->Unit(benchmark::kMicrosecond);

}  // namespace
