// The water scene (tools/renderscene --scene water): what its frame draws
// on the count-only recorder, its golden on llvmpipe, a wading figure's
// splash, and the guard over its map; and the sea beside the standard map.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "RenderScene.h"
#include "RenderSceneGlDisplay.h"
#include "Skirmish.h"
#include "content/TempFolder.h"
#include "dsp/DspFrameStats.h"
#include "dsp/DspMaterial.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/display/DspRecordDevice.h"
#include "gd/GdMain.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobManager.h"
#include "gd/world/GdWorld.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImage.h"
#include "support/TestProcess.h"
#include "vis/base/VisManager.h"
#include "vis/figure/VisFigureBase.h"
#include "vis/main/VisEffectStarters.h"
#include "vis/main/VisMain.h"
#include "vis/object/VisWater.h"
#include "vis/view/VisOcean.h"

namespace {

std::string Tally(const SDspFrameStats& stats) {
  std::string tally;
  for (const auto& [type, draws] : stats.drawsByMaterial)
    tally += " " + std::to_string(type) + ":" + std::to_string(draws);
  return tally;
}

// The water scene's skirmish and its world on the count-only recorder.
struct SWaterSceneRig {
  CTestTempFolder docs{true};
  CRenderSceneDisplay display{ERenderSceneDevice::CountOnly, 640, 480};
  CRenderSceneClocks clocks;
  CRenderSceneVisualServices services;
  std::unique_ptr<CSkirmish> game = StartWaterScene("");
  SRenderSceneCamera camera = RenderWaterCamera();
  std::unique_ptr<CRenderSceneWorld> world;
  void Open() {
    world = std::make_unique<CRenderSceneWorld>(game->Game(), camera.focus, nullptr, &camera);
    world->RebuildSky();
  }
};

}  // namespace

// The waters' glow: the additive pass of the lake, river and pond takes its
// output alpha (the glow mask) from the view's alpha-output pair in c0 and
// c1, as every program of model 2.0 does; a pair that an earlier draw
// overwrote made the waters bloom white.
TEST(RenderSceneWater, TheWatersAdditivePassReadsTheViewsAlphaPair) {
  CTestTempFolder docs{true};
  CRenderSceneDisplay display{ERenderSceneDevice::Record, 640, 480};
  CRenderSceneClocks clocks;
  CRenderSceneVisualServices services;
  std::unique_ptr<CSkirmish> game = StartWaterScene("");
  const SRenderSceneCamera camera = RenderWaterCamera();
  CRenderSceneWorld world(game->Game(), camera.focus, nullptr, &camera);
  world.RebuildSky();
  world.Frame(display);
  display.Recorder()->ClearLog();
  world.Frame(display);
  const CDspView& view = *world.View();
  ASSERT_TRUE(view.alphaOutput) << "the glow is on";
  const float k = view.alphaScale;
  const std::array<float, 4> first{view.alphaWeights[0] * k, view.alphaWeights[1] * k, view.alphaWeights[2] * k,
                                   view.alphaOffset};
  const std::array<float, 4> second{-view.alphaWeights[0] * k / 2, -view.alphaWeights[1] * k / 2,
                                    -view.alphaWeights[2] * k / 2, 0.0f};
  uint32_t additive = 0;
  for (const SDspRecordDraw& draw : display.Recorder()->GetDraws()) {
    const auto& program = draw.state.pixelProgram;
    if (!program) continue;
    const auto has = [&](const char* define) {
      return std::find(program->defines.begin(), program->defines.end(), define) != program->defines.end();
    };
    if (!has("R2_PS") || has("R2_MUL") || has("R2_SIMPLE_MUL")) continue;
    ++additive;
    EXPECT_EQ(draw.GetPixelConstant(0), first);
    EXPECT_EQ(draw.GetPixelConstant(1), second);
  }
  EXPECT_GT(additive, 0u);
}

// Every water body (blocks of the lake, river and pond, the lava pool), the
// ocean and each effect prop but the fog (which draws only with the
// volumetric-fog feature, off by default) draw in the frame.
TEST(RenderSceneWater, TheFrameDrawsTheWatersTheSeaAndEveryEffectProp) {
  SWaterSceneRig rig;
  rig.Open();
  // Each of the four bodies is a twin that meshed its cells.
  uint32_t waters = 0;
  for (const auto& [ref, node] : CVisManager::Instance()->GetVisuals()) {
    if (const auto* water = dynamic_cast<const CVisWater*>(node)) {
      ++waters;
      EXPECT_TRUE(water->HasGeometry());
    }
  }
  EXPECT_EQ(waters, 4u);
  SDspFrameStats* stats = SDspFrameStats::Get();
  ASSERT_NE(stats, nullptr);
  stats->tallyMaterials = true;
  for (int frame = 0; frame < 3; ++frame) rig.world->Frame(rig.display);
  stats->tallyMaterials = false;
  const std::string tally = Tally(*stats);
  // Two passes of the ocean, two of each water block in view, one of the lava.
  EXPECT_GE(stats->MaterialDraws(kDspMtlWater), 2u + 2u * 4u + 1u) << tally;
  for (uint16_t type : {kDspMtlSH4, kDspMtlRushwater, kDspMtlReflectRefract, kDspMtlLava, kDspMtlBlackHole,
                        kDspMtlRushwater2}) {
    EXPECT_GE(stats->MaterialDraws(type), 1u) << type << tally;
  }
  EXPECT_EQ(stats->MaterialDraws(kDspMtlVolumetricFog), 0u) << tally;
}

// A creature walking from the lake's dry shore into its shallows starts the
// splash effect ("base/gfx/common/stdsplash.xml"), whose water decal then
// draws over the lake; its texture takes the decal's grey, clear border past
// its edge rather than the white the device starts with.
TEST(RenderSceneWater, AFigureWadingIntoTheLakeSplashesAndItsWaterDecalDraws) {
  std::vector<SVisFigureEffect> started;
  {
    SWaterSceneRig rig;
    // The rig's manager goes with the rig, and the starter with it.
    CVisManager::Instance()->GetHooks().figureEffectStarter = [&](const SVisFigureEffect& effect) {
      started.push_back(effect);
      return VisFxStartFigureEffect(effect);
    };
    rig.Open();
    const SSkirmishWaterScene scene = SkirmishWaterScene(128);
    CGdFigure* wader = nullptr;
    for (const auto& [id, entity] : rig.game->Main().GetIdAdministration().GetIdMap()) {
      auto* figure = dynamic_cast<CGdFigure*>(entity);
      if (figure && std::abs(figure->GetWorldPosition().x - scene.waderX) < 0.5f) wader = figure;
    }
    ASSERT_NE(wader, nullptr);
    const CGdWorld& world = *rig.game->Main().GetWorld();
    const auto wet = [&](const CGeoVector3& p) {
      return world.GetWorldFlag(int32_t(p.x / CGdWorld::kCellMetres), int32_t(p.z / CGdWorld::kCellMetres)) &
             kGdWorldFlagWater;
    };
    EXPECT_FALSE(wet(wader->GetWorldPosition()));
    // Into the wadeable ring, 8.6 m from the lake's centre (as a move order
    // would give it).
    const SGdPoint2 shallows{scene.lake.x - 8.6f, scene.lake.z};
    wader->GetJobManager().PushJobChain(std::make_unique<CGdJobChainGoto>(
        wader, std::vector<SGdPoint2>{shallows}, SGdRange{}, 1u, 0u, 0u));
    SDspFrameStats* stats = SDspFrameStats::Get();
    ASSERT_NE(stats, nullptr);
    uint32_t decals = 0;
    for (int step = 0; step < 80 && decals == 0; ++step) {
      rig.game->Step(false);
      stats->tallyMaterials = true;
      for (int frame = 0; frame < 3; ++frame) rig.world->Frame(rig.display);
      stats->tallyMaterials = false;
      decals = stats->MaterialDraws(kDspMtlWaterDecal);
    }
    EXPECT_TRUE(wet(wader->GetWorldPosition()));
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started.front().file, "base/gfx/common/stdsplash.xml");
    ASSERT_GE(decals, 1u) << Tally(*stats);
    // One more frame with its draws kept.
    auto* recorder = dynamic_cast<CDspRecordDirect3D9*>(CDspBaseMainDX9::Get()->GetDirect3D());
    ASSERT_NE(recorder, nullptr);
    recorder->SetCountOnly(false);
    rig.world->Frame(rig.display);
    recorder->SetCountOnly(true);
    constexpr uint32_t kBorderColor = 4;  // the device's border-colour sampler state
    uint32_t decalDraws = 0;
    for (const SDspRecordDraw& draw : rig.display.Recorder()->GetDraws()) {
      const auto& program = draw.state.pixelProgram;
      if (!program || std::find(program->defines.begin(), program->defines.end(), "TDW_PS") == program->defines.end()) {
        continue;
      }
      ++decalDraws;
      EXPECT_EQ(draw.GetSamplerState(0, D3DSAMP_ADDRESSU), 4u);  // border
      EXPECT_EQ(draw.GetSamplerState(0, D3DSAMP_ADDRESSV), 4u);
      EXPECT_EQ(draw.GetSamplerState(0, kBorderColor), 0x007F7F7Fu);  // (0.5, 0.5, 0.5, 0) as packed
    }
    EXPECT_GE(decalDraws, 1u);
  }
}

// Looking straight down on the lake, the sea (whose plane the lighting file
// makes the reflection plane) is out of the picture: the lake still mirrors
// this frame, about its own plane, and does not show a picture left from the
// last view of the sea.
TEST(RenderSceneWater, ALakeSeenWithoutTheSeaStillMirrorsTheFrame) {
  SWaterSceneRig rig;
  rig.camera.focus = CGeoVector3(SkirmishWaterScene(128).lake.x, 0.0f, SkirmishWaterScene(128).lake.z);
  rig.camera.pitch = -1.45f;
  rig.camera.distance = 20.0f;
  rig.Open();
  SDspFrameStats* stats = SDspFrameStats::Get();
  ASSERT_NE(stats, nullptr);
  stats->tallyMaterials = true;
  for (int frame = 0; frame < 3; ++frame) rig.world->Frame(rig.display);
  stats->tallyMaterials = false;
  const CVisOcean* ocean = rig.world->Vis().GetOcean();
  ASSERT_NE(ocean, nullptr);
  ASSERT_FALSE(ocean->IsInView(rig.world->View()->GetCamera()));
  uint32_t reflected = 0;
  for (const auto& [pass, draws] : stats->drawsByPass)
    if (pass == 8) reflected += draws;
  EXPECT_GT(reflected, 0u) << Tally(*stats);
  EXPECT_GE(stats->MaterialDraws(kDspMtlWater), 2u) << Tally(*stats);
}

// The water scene on llvmpipe at water quality 2: waves and the sky's
// reflection on the lake, river and pond, the lava's glow, the props, the
// coast and the sea to the horizon.
TEST(RenderSceneWater, TheSceneMatchesItsGolden) {
  CTestTempFolder docs{true};
  MB2_OPEN_GL_DISPLAY(display);
  const SRenderSceneImage shot = RenderWater(*display, 3, "");
  ASSERT_FALSE(shot.Empty());
  CTestImage image(shot.width, shot.height);
  image.Rgba() = shot.rgba;
  MB2_EXPECT_GOLDEN(image, "renderscene", "water", display->Renderer());
}

// A frame after every step of a skirmish on the water scene's map (computer
// players on, 256 cells) leaves its sums as mb2_skirmish --water has them.
TEST(RenderSceneWater, TheGuardOverTheWaterMapKeepsTheSkirmishSums) {
  CTestTempFolder docs{true};
  SSkirmishOptions options;
  options.seed = 5;
  options.water = true;
  std::vector<uint32_t> plain;
  {
    CSkirmish game(options);
    plain = game.Run(200);
  }
  std::vector<uint32_t> guarded;
  RenderSceneGuard(options, 200, [&](uint32_t, uint32_t sum) { guarded.push_back(sum); });
  ASSERT_EQ(guarded.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(guarded[i], plain[i]) << "step " << i + 1;
  // The tool prints the same lines.
  CTestTempFolder tmp;
  const std::string command = std::string("exec '") + MB2_RENDERSCENE_BINARY +
                              "' --guard --seed 5 --steps 40 --water > '" + (tmp / "guard.txt") + "'";
  CTestProcess tool({"/bin/sh", "-c", command}, tmp.Path(), {}, tmp / "stderr.txt");
  ASSERT_EQ(tool.Wait(std::chrono::seconds(600)), 0) << tmp.ReadFile("stderr.txt");
  std::string expected;
  for (size_t i = 0; i < 40; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "%zu %08x\n", i + 1, plain[i]);
    expected += line;
  }
  EXPECT_EQ(tmp.ReadFile("guard.txt"), expected);
}

// The skirmish's standard map (the dev game's Duel map is the same plain)
// stays dry under the sea of the game's lighting file (2 m below its
// ground): with the camera at its corner the sea draws, and only the quads
// of its grid that reach past the map's edge.
TEST(RenderSceneWater, TheStandardMapStaysDryAndTheSeaDrawsOnlyPastItsEdge) {
  CTestTempFolder docs{true};
  CRenderSceneDisplay display(ERenderSceneDevice::CountOnly, 640, 480);
  CRenderSceneClocks clocks;
  CRenderSceneVisualServices services;
  SSkirmishOptions options;
  options.aiOff = true;
  options.tally = false;
  CSkirmish game(options);
  game.Step(false);
  CRenderSceneWorld world(game.Game(), CGeoVector3(6.0f, 0.0f, 6.0f));
  world.RebuildSky();
  SDspFrameStats* stats = SDspFrameStats::Get();
  ASSERT_NE(stats, nullptr);
  stats->tallyMaterials = true;
  world.Frame(display);
  stats->tallyMaterials = false;
  const CVisOcean* ocean = world.Vis().GetOcean();
  ASSERT_NE(ocean, nullptr);
  EXPECT_EQ(world.Vis().GetWaterLevel(), -2.0f);
  // Its two passes, and nothing else of water on the map.
  EXPECT_EQ(stats->MaterialDraws(kDspMtlWater), 2u) << Tally(*stats);
  const auto& v = ocean->GetVertices();
  const uint32_t columns = ocean->GetColumns(), rows = ocean->GetRows();
  const auto inside = [&](uint32_t k) { return v[k].x >= 0 && v[k].z >= 0 && v[k].x <= 256 && v[k].z <= 256; };
  size_t outside = 0;
  for (uint32_t r = 0; r + 1 < rows; ++r)
    for (uint32_t c = 0; c + 1 < columns; ++c) {
      const uint32_t k = r * columns + c;
      if (!(inside(k) && inside(k + 1) && inside(k + columns) && inside(k + columns + 1))) ++outside;
    }
  EXPECT_EQ(ocean->GetIndices().size(), outside * 6);
}
