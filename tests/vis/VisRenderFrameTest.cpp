// A frame of the visual main on the recording display: the terrain main
// joined to the render side is prepared and drawn through CVisMain::Render,
// the light reaches the sky, and the frame lighting's first frame applies.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestRecordDisplay.h"
#include "support/TrnTestTerrain.h"
#include "support/VisTestWorld.h"
#include "trn/TrnAtmosphere.h"
#include "trn/TrnDisplayAdapter.h"
#include "trn/TrnMain.h"
#include "vis/camera/VisIsoCameraController.h"
#include "vis/core/VisMain.h"
#include "vis/render/VisFrameLighting.h"
#include "vis/render/VisRenderPasses.h"
#include "vis/render/VisRenderState.h"

namespace {

// A camera over the map's middle, looking down at 45 degrees.
void LookDown(CDspView& view) {
  const float c = std::cos(0.785f), s = std::sin(0.785f);
  CGeoMatrix33 r;
  r.SetRow(0, {1, 0, 0});
  r.SetRow(1, {0, c, s});
  r.SetRow(2, {0, -s, c});
  view.SetPerspectiveCamera(CGeoTransform(r, {64.0f, 60.0f, 0.0f}), 1.0f, -1.0f);
}

}  // namespace

TEST(VisRenderFrameTest, TheVisualMainDrawsTheTerrainThroughItsPasses) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(640, 480));
  CTestVisWorld world;
  CVisMain& vis = world.CreateVisMain();
  CVisRenderState* render = vis.GetRenderState();
  ASSERT_NE(render, nullptr);
  ASSERT_NE(render->GetEnvironmentMaps(), nullptr);

  CTestTerrain terrain(128, 128, 3, 12.0f);
  terrain.PaintPatches(0, 2);
  CTrnMain trn(TrnDisplayFactoryFor(display.Main()), &display.Main());
  trn.Build(terrain.Heights(), terrain.Map());
  render->SetTerrainMain(&trn);
  ASSERT_NE(render->GetFOW(), nullptr);

  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  CVisIsoCameraController camera(view, "test_iso", {64, 0, 64});
  LookDown(*view);
  bool reset = false;
  ASSERT_TRUE(display.Main().BeginFrame(reset));
  const size_t before = display.Device()->GetDraws().size();
  vis.PrepareFrame(&camera);
  // The first frame applied the light in full.
  EXPECT_EQ(render->GetLighting().GetApplyCountdown(), 0u);
  vis.Render(&camera);
  display.Main().EndFrame();
  EXPECT_EQ(trn.GetDrawDistance(), CVisRenderPasses::kFarDistance);
  EXPECT_FALSE(trn.GetVisibleSectors().empty());
  EXPECT_GT(display.Device()->GetDraws().size(), before);
  // The sky's light is the frame's light record (no third colour).
  const float* light = render->GetPasses().GetLight();
  EXPECT_EQ(light[0], render->GetAtmosphere().lightDirection.x);
  EXPECT_EQ(light[11], 0.0f);
  render->SetTerrainMain(nullptr);
  view->Release();
}
