// The HUD reads the game and never writes it: 2,000 steps of the running
// game with the top bar and the minimap on screen (the minimap's every dot
// layer rebuilt every frame) give the same per-step checksums as the same
// game without them (their layouts missing, the game plays on without).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "GUIRunningGameTest.h"
#include "gui/GUIMiniMap.h"
#include "gui/GUITopBar.h"
#include "log/LogTrigger.h"
#include "support/GdTestGame.h"

namespace {

class GUIHudDeterminismTest : public CGUIRunningGameTest {
 protected:
  // Step -> checksum of each step a frame ended on; one step a frame.
  std::map<uint32_t, uint32_t> Run(uint32_t steps) {
    std::map<uint32_t, uint32_t> sums;
    StartGame();
    if (HasFatalFailure()) return sums;
    CGUIMiniMap* map = widget->GetMiniMap();
    uint32_t last = widget->GetTrigger()->GetStep();
    while (last < steps) {
      if (map) {
        map->SetDirtyLayers(CGUIMiniMap::kLayerFigures | CGUIMiniMap::kLayerBuildings | CGUIMiniMap::kLayerObjects |
                            CGUIMiniMap::kLayerDeposits);
      }
      env.Clock().time += 0.1f;
      ui.Input().Advance(100);
      ui.Frame();
      const uint32_t step = widget->GetTrigger()->GetStep();
      EXPECT_GT(step, last) << "the game stopped advancing";
      if (step <= last) break;
      last = step;
      sums[step] = CTestGame::Checksum(*s->GetGdMain());
    }
    ui.Desktop().RemoveChild(widget, 1);
    widget = nullptr;
    return sums;
  }
};

TEST_F(GUIHudDeterminismTest, TwoThousandStepsWithTheHudGiveTheChecksumsOfTheGameWithoutIt) {
  constexpr uint32_t kSteps = 2000;
  const std::map<uint32_t, uint32_t> withHud = Run(kSteps);
  for (const char* layout : {"base/ui/dialogs/gui_top_bar.xml", "base/ui/dialogs/gui_minimap.xml"}) {
    std::filesystem::remove(folder.Tmp() / layout);
  }
  StartGame();
  ASSERT_EQ(widget->GetTopBar(), nullptr);
  ASSERT_EQ(widget->GetMiniMap(), nullptr);
  ui.Desktop().RemoveChild(widget, 1);
  widget = nullptr;
  const std::map<uint32_t, uint32_t> without = Run(kSteps);
  size_t compared = 0;
  for (const auto& [step, sum] : withHud) {
    const auto other = without.find(step);
    if (other == without.end()) continue;
    ASSERT_EQ(sum, other->second) << "step " << step;
    ++compared;
  }
  EXPECT_GE(compared, kSteps - 100);
}

}  // namespace
