// The running game's terrain drawn through the visual main on llvmpipe: a
// 128-cell map (one terrain sector) with one green texture in every slot,
// seen from above by the iso camera, fills the view with lit green ground
// where the clear left grey-blue.

#include <gtest/gtest.h>

#include <string>

#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "gd/GdMain.h"
#include "gd/world/GdWorld.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImage.h"
#include "support/DspTestImages.h"
#include "support/VisTestHeights.h"
#include "support/VisTestWorld.h"
#include "vis/camera/VisIsoCameraController.h"
#include "vis/main/VisMain.h"
#include "vis/view/VisTerrain.h"

// Named apart: the GL test files share one unity source.
namespace vis_terrain_gl {

constexpr uint32_t kGreen = 0xFF30A040u;
constexpr float kClear[3] = {0.25f, 0.25f, 0.5f};

}  // namespace vis_terrain_gl

TEST(VisTerrainGl, TheVisualMainDrawsTheTerrainOfTheRunningGame) {
  using namespace vis_terrain_gl;
  // The display main outlives the visual main, as in the game; its device is
  // made before the game's folder becomes the working folder.
  CTestDisplay display(EDspDeviceKind::Gl, 320, 240);
  if (!display.CreateDevice(320, 240) || !display.Started()) GTEST_SKIP() << "no OpenGL: " << display.Reason();
  CTestVisWorld world(3, 128);
  CGdWorld& gdWorld = *world.Game().GetSession().GetGdMain()->GetWorld();
  STestTgaSpec green;
  green.width = green.height = 16;
  green.pixels = [](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return kGreen; };
  for (uint32_t slot = 0; slot < CVisTerrain::kSlots; ++slot)
    world.Folder().WriteFile(gdWorld.GetTerrainTexture(slot).Name + ".tga", TestWriteTga(green));

  // Every transition texel weighs the first layer fully.
  STestDdsSpec transition;
  transition.width = transition.height = 16;
  transition.pixels = [](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return 0xFFFF0000u; };
  world.Folder().WriteFile("base/gfx/terrain/smooth_transition.dds", TestWriteDds(transition));

  CVisMain& vis = world.CreateVisMain();
  ASSERT_NE(vis.GetTerrainView()->GetDisplayAdapter(), nullptr);
  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  CVisIsoCameraController camera(view, "game_widget_isocamera", CGeoVector3(90, 0, 90), VisTestHeightField());
  camera.SetFocus(CGeoVector3(90, 0, 90));
  camera.SetTarget(camera.GetFocus());
  camera.SetZoomStep(4);
  camera.SnapToZoomStep();
  camera.Update();

  bool reset = false;
  ASSERT_TRUE(display.Main().BeginFrame(reset));
  ASSERT_TRUE(view->BeginScene(kDspPassColor));
  display.Main().ClearColor(kClear, 1.0f);
  display.Main().ClearDepth();
  view->EndScene();
  vis.PrepareFrame(&camera);
  vis.Render(&camera);
  const CTestImage image = display.Capture();
  display.Main().EndFrame();
  view->Release();
  ASSERT_FALSE(image.Empty()) << display.LogText();

  // The focus is at the view's centre: ground there, lit green.
  const auto centre = image.At(160, 120);
  EXPECT_GT(centre[1], centre[0] + 20) << display.LogText();
  EXPECT_GT(centre[1], centre[2] + 20);
  uint32_t ground = 0;
  for (uint32_t y = 0; y < image.Height(); ++y)
    for (uint32_t x = 0; x < image.Width(); ++x) {
      const auto p = image.At(x, y);
      if (p[1] > p[0] + 20 && p[1] > p[2] + 20) ++ground;
    }
  EXPECT_GT(ground, image.Width() * image.Height() / 2);
}
