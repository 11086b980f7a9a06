// A frame of the visual main on the recording display: the terrain main
// joined to the render side is prepared and drawn through CVisMain::Render,
// the light reaches the sky, and the frame lighting's first frame applies.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "base/BaseTimer.h"
#include "base/Config.h"
#include "vis/render/VisFOW.h"
#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "dsp/DspSceneContext.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspBaseTexturesDX9.h"
#include "dsp/drw/DrwLightSource.h"
#include "platform/display/DspRecordDevice.h"
#include "platform/window/Window.h"
#include "pln/PlnWind.h"
#include "content/TempFolder.h"
#include "support/DspTestImages.h"
#include "support/ScriptMapWriter.h"
#include "support/VisTestRender.h"
#include "support/DspTestRecordDisplay.h"
#include "support/TrnTestTerrain.h"
#include "support/VisTestHeights.h"
#include "support/VisTestWorld.h"
#include "trn/TrnAtmosphere.h"
#include "trn/TrnDisplay.h"
#include "trn/TrnDisplayAdapter.h"
#include "trn/TrnMain.h"
#include "ui/UIDspDrawSurface.h"
#include "vis/base/VisDisplaySettings.h"
#include "vis/base/VisManager.h"
#include "vis/camera/VisIsoCameraController.h"
#include "vis/main/VisMain.h"
#include "vis/render/VisClouds.h"
#include "vis/render/VisDebugDraw.h"
#include "vis/render/VisEnvironmentMaps.h"
#include "vis/render/VisFrameLighting.h"
#include "vis/render/VisRenderGameOps.h"
#include "vis/render/VisRenderPasses.h"
#include "vis/render/VisRenderState.h"
#include "vis/scene/VisScene.h"
#include "vis/view/VisGrass.h"
#include "vis/view/VisOcean.h"
#include "vis/view/VisTerrain.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/core/GdWeatherManager.h"
#include "trn/CldMaterial.h"
#include "gd/world/GdWorld.h"
#include "gd/entity/GdEntityImpostor.h"
#include "gd/entity/GdIdAdministration.h"
#include "geo/TrnHeightField.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "script/ScriptMain.h"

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

// A coarser texture detail in the options reloads the textures already
// loaded: an 8 x 8 image comes back at 4 x 4.
TEST(VisRenderFrameTest, ACoarserTextureDetailReloadsTheLoadedTextures) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(640, 480));
  CConfig::Instance()->SetFloat("VisMain", "OptionTextureSizeBias", 0.0f);
  CTestVisWorld world;
  world.CreateVisMain();
  CTestTempFolder folder;
  STestDdsSpec spec;
  spec.width = spec.height = 8;
  spec.levels = 4;
  folder.WriteFile("detail.dds", TestWriteDds(spec));
  CDspBaseTexturesDX9* textures = CDspBaseTexturesDX9::Get();
  ASSERT_NE(textures, nullptr);
  const int32_t handle = textures->LoadTexture(folder / "detail.dds", 0, 0.0f);
  ASSERT_NE(handle, -1);
  EXPECT_EQ(textures->GetEntry(handle)->info.width, 8u);
  CConfig::Instance()->SetFloat("VisMain", "OptionTextureSizeBias", -1.0f);
  EXPECT_EQ(textures->GetEntry(handle)->info.width, 4u);
  textures->ReleaseTexture(handle);
  CConfig::Instance()->SetFloat("VisMain", "OptionTextureSizeBias", -1.0f);
}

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
  // The options' interval reaches the fog-of-war view.
  EXPECT_EQ(render->GetFOW()->GetInterval(), 0.5f);
  CConfig::Instance()->SetFloat("VisMain", "OptionFOWInterval", 2.0f);
  EXPECT_EQ(render->GetFOW()->GetInterval(), 2.0f);

  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  CVisIsoCameraController camera(view, "test_iso", {64, 0, 64}, VisTestHeightField());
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
  // Every draw that reads one of the ground's whole-map textures samples it
  // in that texture's own address mode: the normal, sun-shadow and coverage
  // maps clamp at the map's edge; the light map takes its border colour
  // there (transparent black under the fog of war: the ground past the edge
  // is hidden) instead of mirroring its edge cells.
  {
    const auto* ground = dynamic_cast<const CTrnDisplayAdapter*>(trn.GetDisplay());
    ASSERT_NE(ground, nullptr);
    const CTrnDisplay& maps = ground->Display();
    struct SMap {
      const char* name;
      const CDspTexture* texture;
      uint32_t address;  // D3DTADDRESS_CLAMP 3, D3DTADDRESS_BORDER 4
    };
    const SMap cases[] = {{"normal map", maps.GetNormalMap(), 3},
                          {"light map", maps.GetLightMap(), 4},
                          {"sun shadow", maps.GetSunShadowTexture(), 3},
                          {"coverage", maps.GetCoverageTexture(), 3}};
    constexpr uint32_t kBorderColor = 4;  // the device's border-colour sampler state
    for (const SMap& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_NE(c.texture, nullptr);
      const SDspTextureEntry* entry = textures->GetEntry(c.texture->GetHandle());
      ASSERT_TRUE(entry && entry->texture);
      uint32_t reads = 0;
      for (size_t i = before; i < display.Device()->GetDraws().size(); ++i) {
        const SDspRecordDraw& draw = display.Device()->GetDraws()[i];
        for (uint32_t stage = 0; stage < 16; ++stage) {
          if (draw.GetTexture(stage) != entry->texture->GetId()) continue;
          ++reads;
          for (uint32_t axis : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_ADDRESSW}) {
            EXPECT_EQ(draw.GetSamplerState(stage, axis), c.address) << "draw " << i << " stage " << stage;
          }
          if (c.address == 4) {
            EXPECT_EQ(draw.GetSamplerState(stage, kBorderColor), 0u) << "draw " << i;
          }
        }
      }
      EXPECT_GT(reads, 0u);
    }
  }
  // The sky's light is the frame's light record (no third colour).
  const float* light = render->GetPasses().GetLight();
  EXPECT_EQ(light[0], render->GetAtmosphere().lightDirection.x);
  EXPECT_EQ(light[11], 0.0f);
  // The options' fog and lighting switches reach the ground's lighting.
  auto* adapter = dynamic_cast<CTrnDisplayAdapter*>(trn.GetDisplay());
  ASSERT_NE(adapter, nullptr);
  EXPECT_TRUE(adapter->GetFrameLighting().fog);
  EXPECT_TRUE(adapter->GetFrameLighting().lighting);
  IVisDisplaySettings* settings = CVisMain::GetDisplaySettings();
  const SVisRenderSettings saved = settings->GetRenderSettings();
  SVisRenderSettings off = saved;
  off.flags &= ~(kVisFlagFog | kVisFlagLighting);
  settings->ApplyRenderSettings(off);
  ASSERT_TRUE(display.Main().BeginFrame(reset));
  vis.PrepareFrame(&camera);
  vis.Render(&camera);
  display.Main().EndFrame();
  settings->ApplyRenderSettings(saved);
  EXPECT_FALSE(adapter->GetFrameLighting().fog);
  EXPECT_FALSE(adapter->GetFrameLighting().lighting);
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
  CVisIsoCameraController camera(view, "test_iso", {64, 0, 64}, VisTestHeightField());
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
  CGeoCamera frameCamera = view->GetCamera();
  frameCamera.ScaleDepth(CVisRenderPasses::kFarDistance);  // the frame's copy, whose frustum is current
  wind->SetViewDirection(frameCamera.GetForward());
  EXPECT_EQ(std::vector<float>(wind->GetLeafAngleMatrices(), wind->GetLeafAngleMatrices() + n), drawn);
  wind->SetViewDirection({0.0f, 1.0f, 0.0f});
  EXPECT_NE(std::vector<float>(wind->GetLeafAngleMatrices(), wind->GetLeafAngleMatrices() + n), drawn);
  view->Release();
}

// The sky option off draws no clouds: the sky-and-clouds cube would hold
// only the sky cube's sky, so the frame samples the sky cube for it and draws
// six cube faces instead of twelve. With the option the sky-and-clouds cube
// is drawn, its sky copied from the sky cube's faces.
TEST(VisRenderFrameTest, WithoutTheSkyOptionTheFogCubeIsTheSkyCubeAndIsNotDrawnAgain) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(640, 480));
  CTestVisWorld world;
  CVisMain& vis = world.CreateVisMain();
  CVisRenderState* render = vis.GetRenderState();
  ASSERT_NE(render, nullptr);
  const CVisEnvironmentMaps* maps = render->GetEnvironmentMaps();
  ASSERT_NE(maps, nullptr);
  ASSERT_NE(maps->GetFogCube(), maps->GetEnvironmentCube());
  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  CVisIsoCameraController camera(view, "test_iso", {64, 0, 64}, VisTestHeightField());
  LookDown(*view);
  const uint32_t cubeSize = SVisSceneSettings().cubeSize;
  uint64_t copies = 0;
  const auto cubeFaceDraws = [&] {
    bool reset = false;
    EXPECT_TRUE(display.Main().BeginFrame(reset));
    const size_t before = display.Device()->GetDraws().size();
    const uint64_t copiesBefore = display.Device()->CountCalls(EDspRecordOp::StretchRect);
    vis.PrepareFrame(&camera);
    vis.Render(&camera);
    display.Main().EndFrame();
    copies = display.Device()->CountCalls(EDspRecordOp::StretchRect) - copiesBefore;
    uint32_t faces = 0;
    for (size_t i = before; i < display.Device()->GetDraws().size(); ++i) {
      const SDspViewport9& v = display.Device()->GetDraws()[i].state.viewport;
      if (v.width == cubeSize && v.height == cubeSize) ++faces;
    }
    return faces;
  };
  CConfig::Instance()->SetInt("VisMain", "OptionEnableSkydome", 0);
  EXPECT_EQ(cubeFaceDraws(), 6u);
  EXPECT_EQ(vis.GetScene()->GetContext().fogCube, maps->GetEnvironmentCube());
  const uint64_t otherCopies = copies;
  // With the sky option the fog cube's faces take the sky cube's sky as six
  // copies (and would draw their clouds over it: this world has none).
  CConfig::Instance()->SetInt("VisMain", "OptionEnableSkydome", 1);
  EXPECT_EQ(cubeFaceDraws(), 6u);
  EXPECT_EQ(copies, otherCopies + 6);
  EXPECT_EQ(vis.GetScene()->GetContext().fogCube, maps->GetFogCube());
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
  CVisIsoCameraController camera(view, "test_iso", {64, 0, 64}, VisTestHeightField());
  LookDown(*view);
  SVisFrameFlags& flags = CVisManager::Instance()->GetSettings().frame;
  flags.cutSceneActive = 1;
  flags.outlineMode = 1;
  bool reset = false;
  ASSERT_TRUE(display.Main().BeginFrame(reset));
  vis.PrepareFrame(&camera);
  display.Device()->ClearLog();
  vis.Render(&camera);
  display.Main().EndFrame();
  flags.cutSceneActive = 0;
  flags.outlineMode = 0;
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

// The screen targets follow the back buffer: made at its size, and made anew
// when a window resize changes it, with the scene depth and the post
// effects' textures handed over.
TEST(VisRenderFrameTest, ScreenTargetsFollowTheBackBufferThroughAResize) {
  CTestRecordDisplay display(0, 640, 480);
  ASSERT_TRUE(display.CreateDevice(640, 480));
  CTestVisWorld world;
  CVisMain& vis = world.CreateVisMain();
  CVisRenderState* render = vis.GetRenderState();
  ASSERT_NE(render, nullptr);
  CVisEnvironmentMaps* maps = render->GetEnvironmentMaps();
  ASSERT_NE(maps, nullptr);
  EXPECT_EQ(vis.GetScreenWidth(), 640u);
  EXPECT_EQ(vis.GetScreenHeight(), 480u);
  const auto size = [](const CDspTexture* t) {
    return t ? std::make_pair(t->GetInfo().width, t->GetInfo().height) : std::make_pair(0u, 0u);
  };
  EXPECT_EQ(size(maps->GetDepthTarget()), std::make_pair(640u, 480u));

  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  CVisIsoCameraController camera(view, "test_iso", {64, 0, 64}, VisTestHeightField());
  const auto frame = [&] {
    LookDown(*view);
    bool reset = false;
    ASSERT_TRUE(display.Main().BeginFrame(reset));
    vis.PrepareFrame(&camera);
    SVisFrameFlags& flags = CVisManager::Instance()->GetSettings().frame;
    flags.cutSceneActive = 1;  // both depth targets are drawn
    vis.Render(&camera);
    flags.cutSceneActive = 0;
    display.Main().EndFrame();
  };
  // A resize before the first depth pass: the environment maps' own target.
  display.Window()->SetWindowPos(0, 0, 800, 600, true);
  display.Main().ResizeBackBuffer();
  frame();
  EXPECT_EQ(vis.GetScreenWidth(), 800u);
  EXPECT_EQ(vis.GetScreenHeight(), 600u);
  CVisRenderGameOps* ops = render->GetOps();
  CDspTexture* first = ops->GetDepthTarget(EVisDepthTarget::kFirst);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(size(first), std::make_pair(800u, 600u));
  EXPECT_EQ(maps->GetDepthTarget(), first);

  // And after it: the depth pass's targets, the view drawing into them and
  // the textures handed on. The scene context points at the new one before
  // the next frame draws.
  display.Window()->SetWindowPos(0, 0, 1280, 720, true);
  display.Main().ResizeBackBuffer();
  vis.PrepareFrame(&camera);
  CDspTexture* resized = ops->GetDepthTarget(EVisDepthTarget::kFirst);
  EXPECT_EQ(size(resized), std::make_pair(1280u, 720u));
  EXPECT_EQ(maps->GetDepthTarget(), resized);
  EXPECT_EQ(vis.GetScene()->GetContext().sceneDepth, resized);
  EXPECT_EQ(render->GetEffectTexture("g_depthtex"), resized);
  EXPECT_EQ(size(ops->GetDepthTarget(EVisDepthTarget::kCutScene)), std::make_pair(1280u, 720u));
  EXPECT_EQ(render->GetEffectTexture("g_depthtex1"), ops->GetDepthTarget(EVisDepthTarget::kCutScene));
  EXPECT_EQ(maps->GetDepthView()->GetTargetWidth(), 1280u);
  frame();
  EXPECT_EQ(ops->GetDepthTarget(EVisDepthTarget::kFirst), resized);
  view->Release();
}

// The options' gamma reaches the display main's ramp, at construction and
// when the option changes.
TEST(VisRenderFrameTest, TheGammaOptionReachesTheDisplay) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(640, 480));
  CConfig::Instance()->SetFloat("VisMain", "OptionGama", 1.5f);
  CTestVisWorld world;
  CVisMain& vis = world.CreateVisMain();
  EXPECT_EQ(display.Main().GetGamma(), 1.5f);
  const SDspGammaRamp9& ramp = display.Device()->GetGamma();
  const auto linear = static_cast<uint16_t>(64.5 / 256.0 * 65535.0 + 0.5);
  EXPECT_GT(ramp.red[64], linear);
  CConfig::Instance()->SetFloat("VisMain", "OptionGama", 1.0f);
  EXPECT_EQ(display.Main().GetGamma(), 1.0f);
  EXPECT_EQ(ramp.red[64], linear);
  vis.SetOption("OptionGama", "0.5");
  EXPECT_EQ(display.Main().GetGamma(), 0.5f);
  EXPECT_LT(ramp.green[64], linear);
  CConfig::Destroy();
}

TEST(VisRenderFrameTest, TheFrameMovesTheGrassWithTheCameraWhileTheGrassOptionIsOn) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(640, 480));
  CTestVisWorld world{3, 128};
  CVisMain& vis = world.CreateVisMain();
  ASSERT_NE(vis.GetTerrainView(), nullptr);
  CVisGrass* grass = vis.GetTerrainView()->GetGrass();
  ASSERT_NE(grass, nullptr);
  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  CVisIsoCameraController camera(view, "test_iso", {64, 0, 64}, VisTestHeightField());
  LookDown(*view);
  vis.PrepareFrame(&camera);
  const CPlnGrassNode& layer = grass->GetLayer(2);
  const float sector = 2.0f * world.Game().GetSession().GetGdMain()->GetWorld()->GetHeightField().GetCellSizeX();
  const int32_t half = static_cast<int32_t>(layer.GetSide() / 2);
  EXPECT_EQ(layer.GetOriginColumn(), static_cast<int32_t>(std::floor(64.0f / sector)) - half);
  EXPECT_EQ(layer.GetMaterial().GetTerrain(), &grass->GetTerrainMaps()) << "drawn with the terrain's maps";

  // With the option off the windows stay where they were.
  CConfig::Instance()->SetInt("VisMain", "OptionEnableGrass", 0);
  const int32_t column = layer.GetOriginColumn();
  const CGeoTransform& eye = view->GetSetup().camera;
  view->SetPerspectiveCamera(CGeoTransform(eye.rotation, eye.translation + CGeoVector3(40.0f, 0.0f, 0.0f)), 1.0f,
                             -1.0f);
  vis.PrepareFrame(&camera);
  EXPECT_EQ(layer.GetOriginColumn(), column);
  EXPECT_FALSE(grass->IsEnabled());
  CConfig::Instance()->SetInt("VisMain", "OptionEnableGrass", 1);
  vis.PrepareFrame(&camera);
  EXPECT_GT(layer.GetOriginColumn(), column);
  EXPECT_TRUE(grass->IsEnabled());
}

TEST(VisRenderFrameTest, TheColourPassDrawsEveryVisibleImpostorWithItsLayerMesh) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(640, 480));
  CTestVisWorld world;
  CVisMain& vis = world.CreateVisMain();
  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  CVisIsoCameraController camera(view, "test_iso", {64, 0, 64}, VisTestHeightField());
  LookDown(*view);

  // Impostors of 1, 5 and 11 layers entered into the running game: the
  // visual main makes their visuals as it does for every new entity.
  CGdIdAdministration& registry = world.Game().GetSession().GetGdMain()->GetIdAdministration();
  std::vector<CGdEntityImpostor*> entities;
  for (uint32_t choice = 0; choice < 3; ++choice) {
    SGdImpostorDesc desc;
    desc.Name = "cliff";
    desc.Transform.translation = CGeoVector3(40.0f + 20.0f * float(choice), 0.0f, 90.0f);
    desc.Radius = 10.0f;
    desc.DrawKind = choice;
    entities.push_back(new CGdEntityImpostor(desc));
    registry.RegisterEntity(entities.back());
  }
  ASSERT_EQ(vis.GetImpostorCount(), 3u);

  // The primitive counts of the impostor draws of one frame, in order.
  const auto frame = [&] {
    bool reset = false;
    EXPECT_TRUE(display.Main().BeginFrame(reset));
    const size_t before = display.Device()->GetDraws().size();
    vis.PrepareFrame(&camera);
    vis.Render(&camera);
    display.Main().EndFrame();
    std::vector<uint32_t> primitives;
    const auto& draws = display.Device()->GetDraws();
    for (size_t i = before; i < draws.size(); ++i) {
      const auto& program = draws[i].state.pixelProgram;
      if (program && program->family == "SH4") primitives.push_back(draws[i].primitiveCount);
    }
    return primitives;
  };
  EXPECT_EQ(frame(), (std::vector<uint32_t>{2, 10, 22}));
  // Hidden by the script action: not drawn until shown again.
  entities[1]->SetVisible(0);
  EXPECT_EQ(frame(), (std::vector<uint32_t>{2, 22}));
  entities[1]->SetVisible(1);
  // A destroyed entity takes its impostor out of the set.
  registry.UnregisterEntity(entities[2]);
  delete entities[2];
  EXPECT_EQ(vis.GetImpostorCount(), 2u);
  EXPECT_EQ(frame(), (std::vector<uint32_t>{2, 10}));
  registry.UnregisterEntity(entities[0]);
  registry.UnregisterEntity(entities[1]);
  delete entities[0];
  delete entities[1];
  view->Release();
}

// The frame's light map takes the point lights of the scene that the camera
// sees, weighed by the lighting environment of the frame (its vision
// scale, exposure, direct modifier and exponent switch): a light ahead of
// the camera writes its six vertices, one behind it none.
TEST(VisRenderFrameTest, TheLightMapTakesTheScenesPointLightsByTheFramesExposure) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(640, 480));
  CTestVisWorld world;
  CVisMain& vis = world.CreateVisMain();
  // No player's sight reveals the test map: the fog of war would drop them.
  vis.SetFOWDisplayFlag(false, true);
  CVisRenderState* render = vis.GetRenderState();
  ASSERT_NE(render, nullptr);
  CTestTerrain terrain(128, 128, 3, 12.0f);
  terrain.PaintPatches(0, 2);
  CTrnMain trn(TrnDisplayFactoryFor(display.Main()), &display.Main());
  trn.Build(terrain.Heights(), terrain.Map());
  render->SetTerrainMain(&trn);
  auto* adapter = dynamic_cast<CTrnDisplayAdapter*>(trn.GetDisplay());
  ASSERT_NE(adapter, nullptr);
  std::vector<std::unique_ptr<CDrwNode>> lights;
  for (const float z : {60.0f, -200.0f}) {
    SDspPointLight record;
    record.position[0] = 64.0f;
    record.position[1] = terrain.Heights().GetHeightAtWorld({64.0f, 0.0f, z}) + 4.0f;
    record.position[2] = z;
    record.range = 12.0f;
    lights.push_back(std::make_unique<CDrwLightSourcePoint>(record, vis.GetScene(), nullptr));
  }

  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  CVisIsoCameraController camera(view, "test_iso", {64, 0, 64}, VisTestHeightField());
  LookDown(*view);
  bool reset = false;
  ASSERT_TRUE(display.Main().BeginFrame(reset));
  vis.PrepareFrame(&camera);
  vis.Render(&camera);
  display.Main().EndFrame();
  EXPECT_EQ(adapter->Display().GetLightVertexCount(), 6u);
  const CTrnAtmosphere& a = render->GetAtmosphere();
  const STrnLightEnvironment& e = adapter->GetLightEnvironment();
  EXPECT_EQ(e.visionScale, a.exposure.visionScale);
  EXPECT_EQ(e.exposure, a.exposure.exposureValue);
  EXPECT_EQ(e.directModifier, a.exposure.directModifier);
  EXPECT_EQ(e.ignoreExponents, a.dayNight.ignoreHDRExponents != 0);
  EXPECT_NE(e.visionScale, 1.0f);
  lights.clear();
  render->SetTerrainMain(nullptr);
  view->Release();
}

// The sea mirrors the ground the mirrored camera sees, which reaches only
// the reflection's distance: a view across a wide map over a mirroring sea
// draws fewer ground primitives into the reflection than into itself, and
// the view draws the same ground as without the reflection.
TEST(VisRenderFrameTest, TheReflectionDrawsTheMirroredCamerasGroundAndTheViewItsOwn) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(640, 480));
  CTestVisWorld world;
  CVisMain& vis = world.CreateVisMain();
  CVisRenderState* render = vis.GetRenderState();
  ASSERT_NE(render, nullptr);
  ASSERT_NE(render->GetEnvironmentMaps(), nullptr);
  CTestTerrain terrain(512, 512, 3, 12.0f);
  terrain.PaintPatches(0, 2);
  CTrnMain trn(TrnDisplayFactoryFor(display.Main()), &display.Main());
  trn.Build(terrain.Heights(), terrain.Map());
  render->SetTerrainMain(&trn);
  CVisOcean* ocean = vis.GetOcean();
  ASSERT_NE(ocean, nullptr);
  ocean->SetWaterLevel(1.0f);

  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  CVisIsoCameraController camera(view, "test_iso", {256, 0, 256}, VisTestHeightField());
  // Low over the map's near edge, looking across it to the far one.
  CGeoTransform eye;
  eye.LookAt({256.0f, 25.0f, 4.0f}, {256.0f, 0.0f, 120.0f}, {0.0f, 1.0f, 0.0f});
  // The ground primitives of a frame: the view's and the reflection's.
  struct SGround {
    uint32_t view = 0, reflection = 0;
  };
  const auto frame = [&] {
    bool reset = false;
    EXPECT_TRUE(display.Main().BeginFrame(reset));
    const size_t before = display.Device()->GetDraws().size();
    vis.PrepareFrame(&camera);
    view->SetPerspectiveCamera(eye, 1.0f, -1.0f);
    vis.Render(&camera);
    display.Main().EndFrame();
    std::map<uint32_t, uint32_t> primitives;
    uint32_t viewTarget = 0;
    const auto& draws = display.Device()->GetDraws();
    for (size_t i = before; i < draws.size(); ++i) {
      const auto& program = draws[i].state.vertexProgram;
      if (!program || program->family != "Terrain" ||
          std::find(program->defines.begin(), program->defines.end(), "TRN_VS_SP") == program->defines.end())
        continue;
      primitives[draws[i].state.renderTargetId] += draws[i].primitiveCount;
      viewTarget = draws[i].state.renderTargetId;  // the colour pass draws last
    }
    SGround g;
    for (const auto& [target, count] : primitives) (target == viewTarget ? g.view : g.reflection) += count;
    return g;
  };
  frame();
  const SGround plain = frame();
  EXPECT_GT(plain.view, 0u);
  EXPECT_EQ(plain.reflection, 0u);
  // The light set's switch for a mirroring sea.
  render->GetPasses().SetOceanReflects(true);
  frame();
  const SGround mirrored = frame();
  EXPECT_EQ(mirrored.view, plain.view);
  EXPECT_GT(mirrored.reflection, 0u);
  EXPECT_LT(mirrored.reflection, mirrored.view);
  render->SetTerrainMain(nullptr);
  view->Release();
}

// The map's script changes the weather five times, 60 steps apart, and each
// weather's lighting file gives the sky's four drifting layers a texture of
// its own: 24 cloud textures over the game, more than the sky's sixteen
// slots. The clouds of a weather gone drift out and free their textures, so
// the last weather's clouds are drawn with its textures too. A reload of the
// lighting starts the clouds afresh: only the base file's and the current
// weather's textures are left.
TEST(VisRenderFrameTest, CloudsOfEveryWeatherAreDrawnPastSixteenTextures) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(640, 480));
  constexpr int kWeathers = 5, kPhase = 60;
  const auto texture = [](int weather, uint32_t layer) {
    return "sky/w" + std::to_string(weather) + "_" + std::to_string(layer) + ".dds";
  };
  const auto lighting = [&](int weather) {
    STestXmlElement clouds{"clouds", {}, {}};
    for (uint32_t l = 0; l < CVisClouds::kLayers; ++l) {
      // Fast winds: a cloud crosses the layer in a fraction of a second.
      clouds.children.push_back(
          {"layer",
           {{"avgNumClouds", "8"}, {"velocity_x", "10000"}, {"displaySize_min", "80"}, {"displaySize_max", "90"},
            {"displayHeight_min", "300"}, {"displayHeight_max", "400"}},
           {{"texture", {{"name", texture(weather, l)}}, {}}}});
    }
    return VisTestLightingXml({clouds});
  };
  std::string script = "local m = ScriptMain:CreateStateMachine(\"weather\", 0)\nlocal s0 = m:AddState(\"s0\")\n";
  for (int w = 1; w <= kWeathers; ++w) {
    const std::string from = "s" + std::to_string(w - 1), to = "s" + std::to_string(w);
    script += "local " + to + " = m:AddState(\"" + to + "\")\n";
    script += "local t" + to + " = " + from + ":AddTransition(\"" + to + "\", " + to + ")\n";
    script += "t" + to + ":AddCondition(CScriptConditionTagExists(\"w" + std::to_string(w) + "\"))\n";
    script += "t" + to + ":AddAction(CScriptActionWeatherSet(\"weather/w" + std::to_string(w) + ".xml\", 1, 0))\n";
  }
  CTestVisWorld world(3, 128, true, false, &ScriptRegisterPlugins, false, [&](const CTestTempFolder& folder) {
    const CScriptMapWriter scripts(folder.Path(), "vis.map");
    scripts.WritePlainBaseLibrary();
    scripts.WriteMapScript(script);
    folder.WriteFile("base/data/litConfig.xml", lighting(0));
    for (int w = 0; w <= kWeathers; ++w) {
      if (w > 0) folder.WriteFile("weather/w" + std::to_string(w) + ".xml", lighting(w));
      for (uint32_t l = 0; l < CVisClouds::kLayers; ++l) folder.WriteFile(texture(w, l), TestWriteDds(STestDdsSpec{}));
    }
  });
  CVisMain& vis = world.CreateVisMain();
  CVisRenderState* render = vis.GetRenderState();
  ASSERT_NE(render, nullptr);
  ASSERT_NE(render->GetClouds(), nullptr);
  // The interface's surface draws the sky's cloud batches, as in the game.
  CUIDspDrawSurfaceInstall install(display.Main());
  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  CVisIsoCameraController camera(view, "test_iso", {64, 0, 64}, VisTestHeightField());
  LookDown(*view);
  const CGdWeatherManager& weather = vis.GetGdMain()->GetWeatherManager();
  for (int step = 0; step < (kWeathers + 1) * kPhase; ++step) {
    // The script's next weather waits for its tag.
    if (step % kPhase == 0 && step > 0)
      new CGdAspectNPCTag(world.AddFigure(4.0f, 4.0f), "w" + std::to_string(step / kPhase));
    world.Session().Run(1);
    vis.Update();
    vis.PrepareFrame(&camera);
  }
  ASSERT_EQ(weather.GetCurrentWeather(), "weather/w5.xml");
  ASSERT_EQ(render->GetLighting().GetWeatherFile(), "weather/w5.xml");
  // Each layer draws with the last weather's texture: its slot holds it, and
  // a draw of the frame reads it.
  const auto* textures = static_cast<const CDspBaseTexturesDX9*>(CDspBaseTextures::Get());
  bool reset = false;
  ASSERT_TRUE(display.Main().BeginFrame(reset));
  const size_t before = display.Device()->GetDraws().size();
  vis.PrepareFrame(&camera);
  vis.Render(&camera);
  display.Main().EndFrame();
  CVisClouds& clouds = *render->GetClouds();
  for (uint32_t l = 0; l < CVisClouds::kLayers; ++l) {
    SCOPED_TRACE(texture(kWeathers, l));
    const CDspCloudLayer& layer = clouds.GetLayer(l);
    ASSERT_EQ(layer.GetRegionCount(), 1u);
    const int32_t slot = layer.GetRegion(0).texture;
    ASSERT_GE(slot, 0);
    const CCldMaterial* material = clouds.GetSlotMaterial(static_cast<uint32_t>(slot));
    ASSERT_TRUE(material && material->densityMap);
    const SDspTextureEntry* entry = textures->GetEntry(material->densityMap->GetHandle());
    ASSERT_TRUE(entry && entry->texture);
    EXPECT_NE(entry->path.find(texture(kWeathers, l)), std::string::npos) << entry->path;
    size_t reads = 0;
    for (size_t i = before; i < display.Device()->GetDraws().size(); ++i)
      for (uint32_t stage = 0; stage < 16; ++stage)
        reads += display.Device()->GetDraws()[i].GetTexture(stage) == entry->texture->GetId() ? 1 : 0;
    EXPECT_GT(reads, 0u);
  }
  const auto slotsTaken = [render] {
    uint32_t n = 0;
    for (uint32_t s = 0; s < CVisClouds::kSlots; ++s) n += render->GetClouds()->GetSlotMaterial(s) ? 1 : 0;
    return n;
  };
  EXPECT_GT(slotsTaken(), 2 * CVisClouds::kLayers);
  vis.ReloadLightingConfiguration();
  ASSERT_NE(render->GetClouds(), nullptr);
  EXPECT_EQ(slotsTaken(), 2 * CVisClouds::kLayers);
}
