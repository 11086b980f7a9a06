// The overlay reads the game and never writes it: a skirmish drawn with the
// overlay on every page and value, and the profiler sampling, keeps the sums
// of the same skirmish run without visuals.
#include <gtest/gtest.h>

#include <vector>

#include "RenderScene.h"
#include "ReplayCheck.h"
#include "Skirmish.h"
#include "base/DbgProfiler.h"
#include "content/TempFolder.h"
#include "debug/DebugMythbinder2Main.h"
#include "log/LogGameStart.h"
#include "vis/main/VisMain.h"
#include "vis/render/VisRenderState.h"

namespace {

TEST(DebugOverlayGuardTest, EveryPageAndValueKeepsTheSkirmishSums) {
  CTestTempFolder docs{true};
  SSkirmishOptions options;
  options.seed = 7;
  options.gameMode = 1;
  options.cells = 128;
  constexpr uint32_t kSteps = 200;
  std::vector<uint32_t> plain;
  {
    CSkirmish game(options);
    plain = game.Run(kSteps);
  }
  std::vector<uint32_t> drawn;
  {
    CRenderSceneDisplay display(ERenderSceneDevice::CountOnly, 640, 480);
    CRenderSceneClocks clocks;
    CRenderSceneVisualServices services;
    CSkirmish game(options);
    CRenderSceneWorld world(game.Game(), RenderHarnessFront(options.cells));
    CDebugMythbinder2Main overlay(&world.Vis());
    uint32_t draws = 0;
    world.Vis().GetRenderState()->SetDebugOverlay([&](CDspView& view) {
      overlay.Render(&view);
      ++draws;
    });
    while (game.GetStep() < kSteps) {
      game.Step(false);
      // Each page for a while, each of its values in turn.
      if (game.GetStep() % 14 == 0) overlay.NextPage();
      overlay.NextValue();
      world.Frame(display);
      drawn.push_back(ReplayComputeSums(game.Main()).full);
    }
    world.Vis().GetRenderState()->SetDebugOverlay({});
    EXPECT_EQ(draws, kSteps);
    // The simulation's sections were sampled while the game ran.
    EXPECT_FALSE(overlay.GetStepStats().GetRecords().empty());
  }
  ASSERT_EQ(drawn.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(drawn[i], plain[i]) << "step " << i + 1;
}

}  // namespace
