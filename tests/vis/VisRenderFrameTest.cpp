// A frame of the visual main on the recording display: the terrain main
// joined to the render side is prepared and drawn through CVisMain::Render,
// the light reaches the sky, and the frame lighting's first frame applies.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/BaseTimer.h"
#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "dsp/DspSceneContext.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspBaseTexturesDX9.h"
#include "pln/PlnWind.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestRecordDisplay.h"
#include "support/TrnTestTerrain.h"
#include "support/VisTestWorld.h"
#include "trn/TrnAtmosphere.h"
#include "trn/TrnDisplayAdapter.h"
#include "trn/TrnMain.h"
#include "vis/camera/VisIsoCameraController.h"
#include "vis/core/VisMain.h"
#include "vis/render/VisDebugDraw.h"
#include "vis/render/VisEnvironmentMaps.h"
#include "vis/render/VisFrameLighting.h"
#include "vis/render/VisRenderGameOps.h"
#include "vis/render/VisRenderPasses.h"
#include "vis/render/VisRenderState.h"
#include "vis/scene/VisScene.h"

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
  // The sky cube holds the sky as drawn, sRGB-encoded: every draw that
  // reads it while writing sRGB (the terrain's fog) decodes it, so fogged
  // ground takes the sky's colour instead of a twice-encoded, lighter one.
  const auto* textures = static_cast<const CDspBaseTexturesDX9*>(CDspBaseTextures::Get());
  const SDspTextureEntry* cube = textures->GetEntry(render->GetEnvironmentMaps()->GetEnvironmentCube()->GetHandle());
  ASSERT_TRUE(cube && cube->texture);
  uint32_t skyReads = 0;
  for (size_t i = before; i < display.Device()->GetDraws().size(); ++i) {
    const SDspRecordDraw& draw = display.Device()->GetDraws()[i];
    if (draw.GetRenderState(D3DRS_SRGBWRITEENABLE).value_or(0) == 0) continue;
    for (uint32_t stage = 0; stage < 16; ++stage) {
      if (draw.GetTexture(stage) != cube->texture->GetId()) continue;
      ++skyReads;
      EXPECT_EQ(draw.GetSamplerState(stage, D3DSAMP_SRGBTEXTURE), 1u) << "draw " << i << " stage " << stage;
    }
  }
  EXPECT_GT(skyReads, 0u);
  // The sky's light is the frame's light record (no third colour).
  const float* light = render->GetPasses().GetLight();
  EXPECT_EQ(light[0], render->GetAtmosphere().lightDirection.x);
  EXPECT_EQ(light[11], 0.0f);
  render->SetTerrainMain(nullptr);
  view->Release();
}

TEST(VisRenderFrameTest, TheFrameDrivesTheWindAndTurnsItsLeavesToTheMainView) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(640, 480));
  CTestVisWorld world;
  CVisMain& vis = world.CreateVisMain();
  CVisRenderState* render = vis.GetRenderState();
  ASSERT_NE(render, nullptr);
  auto* wind = dynamic_cast<CPlnWindST*>(render->GetWind());
  ASSERT_NE(wind, nullptr);
  EXPECT_FLOAT_EQ(render->GetWindStrength(), 0.4f);
  EXPECT_EQ(render->GetWindDirection().x, 1.0f);
  ASSERT_GT(wind->GetLeafAngleCount(), 0u);

  CBaseTimer* timer = CBaseTimer::Instance();
  timer->SetFixedStep(0.5f);
  timer->Update();
  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  CVisIsoCameraController camera(view, "test_iso", {64, 0, 64});
  LookDown(*view);
  // The application's frame time, capped at the wind's step.
  for (int frame = 0; frame < 2; ++frame) {
    bool reset = false;
    ASSERT_TRUE(display.Main().BeginFrame(reset));
    vis.PrepareFrame(&camera);
    vis.Render(&camera);
    display.Main().EndFrame();
  }
  timer->ClearFixedStep();
  CBaseTimer::Destroy();
  EXPECT_FLOAT_EQ(wind->GetElapsedTime(), 2 * CPlnWindST::kMaxStep);
  EXPECT_FLOAT_EQ(wind->GetStepTime(), CPlnWindST::kMaxStep);
  // The last direction of the frame was the main view's: turning the leaves
  // to it again changes nothing.
  const uint32_t n = wind->GetLeafAngleCount() * 16;
  const std::vector<float> drawn(wind->GetLeafAngleMatrices(), wind->GetLeafAngleMatrices() + n);
  CDspCamera frameCamera = view->GetCamera();
  frameCamera.ScaleDepth(CVisRenderPasses::kFarDistance);  // the frame's copy, whose frustum is current
  wind->ComputeLeafAngleMatrices(frameCamera.GetForward());
  EXPECT_EQ(std::vector<float>(wind->GetLeafAngleMatrices(), wind->GetLeafAngleMatrices() + n), drawn);
  wind->ComputeLeafAngleMatrices({0.0f, 1.0f, 0.0f});
  EXPECT_NE(std::vector<float>(wind->GetLeafAngleMatrices(), wind->GetLeafAngleMatrices() + n), drawn);
  view->Release();
}

TEST(VisRenderFrameTest, DepthTargetsGoToThePostEffectsAndTheDebugDrawsToTheMainView) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(640, 480));
  CTestVisWorld world;
  CVisMain& vis = world.CreateVisMain();
  CVisRenderState* render = vis.GetRenderState();
  ASSERT_NE(render, nullptr);
  CVisRenderGameOps* ops = render->GetOps();
  ASSERT_NE(ops, nullptr);
  IVisDisplaySettings* settings = CVisMain::GetDisplaySettings();
  const SVisRenderSettings saved = settings->GetRenderSettings();
  SVisRenderSettings s = saved;
  s.flags |= 0x80;  // automatic exposure: the colour is copied every frame
  settings->ApplyRenderSettings(s);
  // Lines of the debug draw list, and an overlay that counts its frames.
  const float green[3] = {0.0f, 0.9f, 0.0f};
  auto lines = std::make_unique<CVisDebugLines>(green);
  lines->AddLine({0, 0, 0}, {10, 0, 0});
  lines->AddLine({0, 0, 0}, {0, 10, 0});
  render->GetDebugDrawList()->Set(7, std::move(lines));
  int overlays = 0;
  render->SetDebugOverlay([&overlays](CDspView&) { ++overlays; });

  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  CVisIsoCameraController camera(view, "test_iso", {64, 0, 64});
  LookDown(*view);
  g_cutSceneActive = 1;
  g_outlineMode = 1;
  bool reset = false;
  ASSERT_TRUE(display.Main().BeginFrame(reset));
  vis.PrepareFrame(&camera);
  display.Device()->ClearLog();
  vis.Render(&camera);
  display.Main().EndFrame();
  g_cutSceneActive = 0;
  g_outlineMode = 0;
  settings->ApplyRenderSettings(saved);

  CDspTexture* first = ops->GetDepthTarget(EVisDepthTarget::kFirst);
  CDspTexture* cut = ops->GetDepthTarget(EVisDepthTarget::kCutScene);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(cut, nullptr);
  EXPECT_NE(first, cut);
  EXPECT_EQ(render->GetEffectTexture("g_depthtex"), first);
  EXPECT_EQ(render->GetEffectTexture("g_DepthAll"), first);
  EXPECT_EQ(render->GetEffectTexture("g_normaltex"), first);
  EXPECT_EQ(render->GetEffectTexture("g_depthtex1"), cut);
  EXPECT_EQ(render->GetEffectTexture("g_other"), nullptr);
  // The first is the scene depth the effect materials read; the colour copy
  // is the exposure source.
  const SVisSceneContext& context = vis.GetScene()->GetContext();
  EXPECT_EQ(context.sceneDepth, first);
  EXPECT_EQ(context.screen, render->GetEnvironmentMaps()->GetExposureSource());
  // The two lines as one line list, and the overlay once.
  size_t lineDraws = 0;
  for (const SDspRecordDraw& d : display.Device()->GetDraws())
    if (d.type == D3DPT_LINELIST && d.primitiveCount == 2) ++lineDraws;
  EXPECT_EQ(lineDraws, 1u);
  EXPECT_EQ(overlays, 1);
  render->SetDebugOverlay({});
  EXPECT_EQ(render->GetPasses().GetDebugOverlay(), 0u);
  // The refraction copy takes the colour drawn so far into that target.
  ASSERT_TRUE(display.Main().BeginFrame(reset));
  ASSERT_TRUE(view->BeginScene(kDspPassColor));
  const uint64_t copies = display.Device()->CountCalls(EDspRecordOp::StretchRect);
  ops->CopyColorForRefraction();
  EXPECT_EQ(display.Device()->CountCalls(EDspRecordOp::StretchRect), copies + 1);
  view->EndScene();
  display.Main().EndFrame();
  view->Release();
}
