// The developers' overlay over the skirmish's visual world on llvmpipe: the
// Figure page's ids beside the harness front's figures, in the debug font
// that fontbake bakes into the game folder, with the glow on: the overlay
// comes after the post effects, so its text stays sharp.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "RenderScene.h"
#include "RenderSceneGlDisplay.h"
#include "Skirmish.h"
#include "content/TempFolder.h"
#include "debug/DebugMythbinder2Main.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImage.h"
#include "vis/base/VisDisplaySettings.h"
#include "vis/main/VisMain.h"
#include "vis/render/VisRenderState.h"

TEST(RenderSceneDebugPage, TheFigurePageMatchesItsGolden) {
  CTestTempFolder docs{true};
  CTestTempFolder game;
  const std::string bake = std::string("\"") + MB2_FONTBAKE_BINARY + "\" \"" + game.Path() + "/base/ui/fonts\" > \"" +
                           game.Path() + "/bake.log\" 2>&1";
  ASSERT_EQ(std::system(bake.c_str()), 0) << game.ReadFile("bake.log");
  MB2_OPEN_GL_DISPLAY(display);
  CRenderSceneClocks clocks;
  CRenderSceneVisualServices services;
  SRenderHarnessOptions options;
  options.figuresPerSide = 10;
  options.buildingsPerSide = 2;
  options.ringsPerSide = 0;
  options.folder = game.Path();
  std::unique_ptr<CSkirmish> skirmish = StartHarnessScene(options);
  SRenderSceneImage shot;
  {
    CRenderSceneWorld world(skirmish->Game(), RenderHarnessFront());
    CDebugMythbinder2Main overlay(&world.Vis());
    ASSERT_NE(CVisDisplaySettings::Get()->GetRenderSettings().flags & kVisFlagGlow, 0u);
    // The Figure page's ids, whatever the configuration kept, with the
    // header where the game's Z puts it.
    overlay.SetTextOffset(0.0f, 280.0f);
    while (overlay.GetPosition() != CDebugMythbinder2Main::kPageFigure) overlay.NextPage();
    while (overlay.GetValue() != 0) overlay.NextValue();
    world.Vis().GetRenderState()->SetDebugOverlay([&overlay](CDspView& view) { overlay.Render(&view); });
    world.Frame(*display);
    world.Frame(*display, &shot);
    ASSERT_FALSE(overlay.GetDrawnTexts().empty());
    EXPECT_EQ(overlay.GetDrawnTexts().front().text, "Debug - Figure: ID");
    EXPECT_GT(overlay.GetDrawnTexts().size(), 1u) << "no figure on screen";
    world.Vis().GetRenderState()->SetDebugOverlay({});
  }
  ASSERT_FALSE(shot.Empty());
  CTestImage image(shot.width, shot.height);
  image.Rgba() = shot.rgba;
  MB2_EXPECT_GOLDEN(image, "renderscene", "figurepage", display->Renderer());
}
