// The water's look on llvmpipe against its formulas: looking straight down
// on still water of depth D, the multiply pass leaves (1 - F) x 2^(-E D) of
// the white behind it, E the colour set's half extinction times log2 e, and
// of the glow mask behind it (the alpha) the luminance of that colour,
// 0.375 red + 0.375 green + 0.25 blue. The bump-reflection pass (quality 2)
// weighs the reflection F by the view at each pixel, straight down 0.05; the
// plain pass (quality 0) by the view at the corners, 20 m out on both axes
// below a camera 10 m up: 1 - cos = 2/3.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspSceneContext.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "mtl/MtlWater.h"
#include "platform/display/IDspDirect3D9.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImage.h"
#include "mtlgl/MtlProbeDraw.h"

namespace {

struct SWaterProbeVertex {
  float grid[2];
  float ground[2];  // height of the ground below the level, wave scale
};

constexpr SDspVertexElement9 kWaterProbeElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 8, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 6},
    kDspDeclEnd,
};

}  // namespace

TEST(MtlWaterProbes, StraightDownStillWaterTransmitsWhatItDoesNotReflectAndDimsTheGlowMask) {
  CTestDisplay display(EDspDeviceKind::Gl, 64, 64);
  ASSERT_TRUE(display.CreateDevice(64, 64));
  MB2_SKIP_WITHOUT_GL(display);
  for (const auto& [quality, depth] : {std::pair{0, 0.5f}, {0, 2.0f}, {2, 0.5f}, {2, 2.0f}}) {
    SCOPED_TRACE(testing::Message() << "quality " << quality << ", depth " << depth);
    SDspSettings settings = display.Main().GetEnabledSettings();
    settings.waterQuality = quality;
    display.Main().ApplySettings(settings);
    ASSERT_EQ(display.Main().GetEnabledSettings().waterQuality, quality);
    CMtlWater water;
    water.waveConstants = SMtlWaterWaveConstants{};  // still water
    water.grid[2] = 0.0f;
    SVisSceneContext scene;
    SDspDrawParams params;
    params.opacity = 1.0f;
    params.scene = &scene;
    const SWaterProbeVertex quad[6] = {{{-20, -20}, {-depth, 1}}, {{20, -20}, {-depth, 1}}, {{-20, 20}, {-depth, 1}},
                                       {{20, -20}, {-depth, 1}},  {{20, 20}, {-depth, 1}},   {{-20, 20}, {-depth, 1}}};
    std::array<uint8_t, 4> centre{};
    ASSERT_TRUE(MtlDrawProbe(display, water, params, {kWaterProbeElements, quad, sizeof(SWaterProbeVertex), {1, 1, 1}},
                             0x6800013u, centre));
    const double weights[3] = {0.375, 0.375, 0.25};
    double mask = 0.0;
    for (int c = 0; c < 3; ++c) {
      const double e = water.colorConstants.halfK[c] * 1.442695;
      const double fresnel = quality == 0 ? 0.05 + 0.95 * std::pow(2.0 / 3.0, 4.0) : 0.05;
      const double expected = (1.0 - fresnel) * std::exp2(-e * depth);
      mask += weights[c] * expected;
      EXPECT_NEAR(centre[c], 255.0 * expected, 2.0) << "channel " << c << "\n" << display.LogText();
    }
    EXPECT_NEAR(centre[3], 255.0 * mask, 2.0) << "the glow mask behind\n" << display.LogText();
  }
}

// The bump-reflection add pass (pass 1 at water quality 2) straight down on
// still water without ripples, reflection or sky: the in-scattered light of
// the sun and the sky above, (sqrt(L) max(0, Ld.y) + sqrt(Au)) R, through
// what the water column does not transmit, seen through the 95 % that is
// not reflected, added onto black.
TEST(MtlWaterProbes, ThePass1InScatterAtQualityTwoFollowsTheColumnsDepth) {
  CTestDisplay display(EDspDeviceKind::Gl, 64, 64);
  ASSERT_TRUE(display.CreateDevice(64, 64));
  MB2_SKIP_WITHOUT_GL(display);
  SDspSettings settings = display.Main().GetEnabledSettings();
  settings.waterQuality = 2;
  display.Main().ApplySettings(settings);
  ASSERT_EQ(display.Main().GetEnabledSettings().waterQuality, 2);
  std::unique_ptr<CDspTexture> shadow(MtlFlatTexture(0xFFFFFFFF));
  for (float depth : {0.5f, 2.0f}) {
    SCOPED_TRACE(depth);
    CMtlWater water;
    water.waveConstants = SMtlWaterWaveConstants{};  // still, and no ripples
    water.grid[2] = 0.0f;
    SVisSceneContext scene;
    scene.terrainShadowMap = shadow.get();
    SDspDrawParams params;
    params.opacity = 1.0f;
    params.scene = &scene;
    MtlProbeWaterLight(params);
    const SWaterProbeVertex quad[6] = {{{-20, -20}, {-depth, 1}}, {{20, -20}, {-depth, 1}}, {{-20, 20}, {-depth, 1}},
                                       {{20, -20}, {-depth, 1}},  {{20, 20}, {-depth, 1}},   {{-20, 20}, {-depth, 1}}};
    std::array<uint8_t, 4> pixel{};
    SMtlProbe probe{kWaterProbeElements, quad, sizeof(SWaterProbeVertex), {0, 0, 0}};
    probe.pass = 1;
    ASSERT_TRUE(MtlDrawProbe(display, water, params, probe, CMtlWaterHandler::kResult, pixel));
    for (int c = 0; c < 3; ++c) {
      const double e = water.colorConstants.halfK[c] * 1.442695;
      const double inScatter = (0.5 * 0.6 + 0.6) * water.colorConstants.R[c];
      const double expected = 0.95 * inScatter * (1.0 - std::exp2(-e * depth));
      EXPECT_NEAR(pixel[c], 255.0 * expected, 2.0) << "channel " << c << "\n" << display.LogText();
    }
  }
}
