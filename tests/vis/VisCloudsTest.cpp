// The cloud sprites: texture slots by name, the clouds of the layers as
// quads bent like a dome, in batches by layer, region and slot, their
// compositing into the sky and their draw.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/FastRandom.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestDrwScene.h"
#include "support/DspTestRecordDisplay.h"
#include "trn/CldMaterial.h"
#include "trn/TrnAtmosphere.h"
#include "ui/UIDspDrawSurface.h"
#include "vis/render/VisClouds.h"

namespace {

SDspCloud Cloud(float x, float z, float height, float size, float angle, int32_t slot, uint32_t region = 0) {
  SDspCloud c;
  c.state = SDspCloud::kDrifting;
  c.x = x;
  c.z = z;
  c.displayHeight = height;
  c.displaySize = size;
  c.rotation = angle;
  c.texture = slot;
  c.region = region;
  c.word = std::bit_cast<uint32_t>(0.5f);
  c.brightness = 3.0f;
  c.uvMin[0] = 0.25f;
  c.uvMax[0] = 0.5f;
  c.color[0] = 2.0f;
  c.opacity = 1.0f;
  c.extinction[2] = 1.0f;
  return c;
}

std::vector<SVisCloudVertex> Vertices(const CVisClouds& clouds) {
  std::vector<SVisCloudVertex> out;
  for (const auto& [key, batch] : clouds.GetBatches().GetBatches()) {
    const auto* v = reinterpret_cast<const SVisCloudVertex*>(batch.vertices.GetData());
    out.insert(out.end(), v, v + batch.vertices.GetSize() / sizeof(SVisCloudVertex));
  }
  return out;
}

// The clouds drawn alone under an orange sun straight above: the draws recorded.
const std::vector<SDspRecordDraw>& DrawUnderOrangeSun(CTestDrwFrame& frame, CVisClouds& clouds, float brightness) {
  SDspDrawParams params;
  const float sun[6] = {0, 1, 0, 1.0f, 0.25f, 0.0f};
  std::copy(sun, sun + 6, params.directional);
  frame.display.Device()->ClearLog();
  clouds.Draw(frame.view, params, brightness);
  return frame.display.Device()->GetDraws();
}

class VisClouds : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(display.CreateDevice(640, 480)); }
  CTestRecordDisplay display;
  CVisClouds clouds;
};

}  // namespace

TEST_F(VisClouds, SlotsAreSharedByNameAndASeventeenthTextureWaitsForAnUnusedOne) {
  EXPECT_EQ(clouds.GetTextureSlot("sky/cloud_a.dds"), 0);
  CCldMaterial* first = clouds.GetSlotMaterial(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(clouds.GetTextureSlot("sky/cloud_a.dds"), 0);
  EXPECT_EQ(clouds.GetSlotMaterial(0), first);  // no second load
  for (int i = 1; i < 16; ++i) EXPECT_EQ(clouds.GetTextureSlot("sky/cloud" + std::to_string(i) + ".dds"), i);
  EXPECT_EQ(clouds.GetTextureSlot("sky/one_too_many.dds"), -1);
  // A new configuration over full slots: a texture that a layer still names
  // (slot 2) or a living cloud still shows (slot 5) keeps its slot, and so
  // does one asked for again (slot 7); the first of the others makes room.
  SDspCloudRegion region;
  region.texture = 2;
  clouds.GetLayer(1).SetRegions(&region, 1);
  const SDspCloud living = Cloud(0, 0, 500, 10, 0, 5);
  SDspCloud gone = Cloud(0, 0, 500, 10, 0, 0);
  gone.state = SDspCloud::kFree;
  clouds.GetLayer(2).SetClouds({gone, living});
  clouds.BeginConfiguration();
  EXPECT_EQ(clouds.GetTextureSlot("sky/cloud7.dds"), 7);
  EXPECT_EQ(clouds.GetTextureSlot("sky/new_a.dds"), 0);
  EXPECT_EQ(clouds.GetTextureSlot("sky/cloud_a.dds"), 1);  // its slot given up: loaded anew
  for (const uint32_t kept : {2u, 5u, 7u}) EXPECT_NE(clouds.GetSlotMaterial(kept), nullptr) << kept;
  EXPECT_EQ(clouds.GetTextureSlot("sky/new_b.dds"), 3);
  EXPECT_EQ(clouds.GetTextureSlot("sky/cloud2.dds"), 2);
  EXPECT_EQ(clouds.GetTextureSlot("sky/cloud5.dds"), 5);
}

TEST_F(VisClouds, CloudsBecomeTurnedQuadsBentDownAwayFromTheMiddle) {
  ASSERT_EQ(clouds.GetTextureSlot("sky/cloud_a.dds"), 0);
  const float r = 10.0f, k = CDspCloudLayer::kCurvature;
  clouds.GetLayer(0).SetClouds({Cloud(0, 0, 500, r, 0, 0)});
  clouds.Prepare();
  std::vector<SVisCloudVertex> v = Vertices(clouds);
  ASSERT_EQ(v.size(), 6u);
  // Angle 0: corners at +-0.707 r, every one about r^2 k below the base.
  const float e = 0.707f * r;
  const float expected[6][2] = {{-e, -e}, {e, -e}, {e, e}, {-e, e}, {-e, -e}, {e, e}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(v[i].position[0], expected[i][0], 1e-4f);
    EXPECT_NEAR(v[i].position[2], expected[i][1], 1e-4f);
    EXPECT_NEAR(v[i].position[1], 500.0f - r * r * k, 1e-3f);
  }
  EXPECT_EQ(v[1].uv[0], 0.5f);
  EXPECT_EQ(v[3].uv[0], 0.25f);
  EXPECT_FLOAT_EQ(v[0].shading, 1.5f);
  EXPECT_EQ(v[0].color, 0xFF7F3F3Fu);   // colour (2, 1, 1) x 0.25, alpha
  EXPECT_EQ(v[0].second, 0xFF0000FFu);  // the second colour, alpha 255

  // A quarter turn maps the corners onto each other.
  clouds.GetLayer(0).SetClouds({Cloud(100, 50, 500, r, 3.14159265f / 2, 0)});
  clouds.Prepare();
  v = Vertices(clouds);
  ASSERT_EQ(v.size(), 6u);
  EXPECT_NEAR(v[0].position[0], 100.0f + e, 1e-3f);
  EXPECT_NEAR(v[0].position[2], 50.0f - e, 1e-3f);
  const float x = v[0].position[0], z = v[0].position[2];
  EXPECT_NEAR(v[0].position[1], 500.0f - (x * x + z * z) * k, 1e-3f);
}

TEST_F(VisClouds, BatchesFollowLayersRegionsAndHeightsAndSkipFreeCloudsAndMissingSlots) {
  ASSERT_EQ(clouds.GetTextureSlot("sky/cloud_a.dds"), 0);
  SDspCloud free = Cloud(0, 0, 10, 1, 0, 0);
  free.state = SDspCloud::kFree;
  // Equal heights keep their order; the lower cloud comes first.
  clouds.GetLayer(1).SetClouds({Cloud(1, 0, 300, 1, 0, 0, 2), Cloud(2, 0, 300, 1, 0, 0, 2), free,
                                Cloud(3, 0, 200, 1, 0, 0, 2), Cloud(4, 0, 100, 1, 0, 5), Cloud(5, 0, 100, 1, 0, -1)});
  clouds.Prepare();
  const auto& batches = clouds.GetBatches().GetBatches();
  ASSERT_EQ(batches.size(), 1u);  // slot 5 holds nothing, slot -1 is none
  EXPECT_EQ(batches.begin()->first.order, 4 * 1 + 4 - 2);
  EXPECT_EQ(batches.begin()->first.vertexFormat, CVisClouds::kVertexFormat);
  const std::vector<SVisCloudVertex> v = Vertices(clouds);
  ASSERT_EQ(v.size(), 18u);
  const float centres[3] = {3, 1, 2};
  for (int q = 0; q < 3; ++q) EXPECT_NEAR((v[6 * q].position[0] + v[6 * q + 2].position[0]) / 2, centres[q], 1e-4f);
}

// Composited over the sky: without a visible layer the sky keeps its ambient
// colour, uncovered.
TEST_F(VisClouds, CompositeHandsTheSkyItsAmbientWhenNoLayerShows) {
  CTrnAtmosphere sky;
  sky.ambient = {0.2f, 0.3f, 0.4f};
  sky.cloudColor = {9, 9, 9};
  sky.cloudCoverage = 0.5f;
  CVisClouds over(&sky);
  CFastRandom random;
  const float camera[3] = {0, 10, 0};
  const SDspCloudComposite c = over.Composite(0.1f, camera, random);
  EXPECT_EQ(sky.cloudColor, (CGeoVector3{0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(sky.cloudCoverage, 0.0f);
  EXPECT_EQ(c.coverage, 0.0f);
}

// The sky's in-scatter comes from its radiance map, which holds the sky
// already times the vision scale and the sky modifier: a cloud lost in the
// haze takes the sky's own colour behind it, and one in clear air the
// sun's light through the colour conversion, the two on one scale.
TEST_F(VisClouds, AHazedCloudTakesTheSkysColourAndAClearOneTheSunsLight) {
  CTrnAtmosphere sky;
  sky.Rebuild();
  const STrnExposure& e = sky.exposure;
  ASSERT_GT(std::fabs(e.visionScale * e.skyModifier - 1.0f), 0.1f) << "the sky's scale must show";
  const float camera[3] = {0, 10, 0};
  for (const bool hazed : {true, false}) {
    SCOPED_TRACE(hazed);
    sky.fogCoordinate0 = hazed ? 0.0f : -1.0e9f;
    sky.fogCoordinate2 = hazed ? 1.0e4f : 0.2f;
    CVisClouds over(&sky);
    over.GetLayer(0).SetClouds({Cloud(600, 300, 150, 50, 0, 0)});
    CFastRandom random;
    over.Composite(0.1f, camera, random);
    const SDspCloud& cloud = over.GetLayer(0).GetClouds()[0];
    const float h = 150.0f - (600.0f * 600.0f + 300.0f * 300.0f) * CDspCloudLayer::kCurvature;
    const float v[3] = {600.0f, h - 10.0f, 300.0f};
    CGeoVector3 expected;
    if (hazed) {
      const CGeoVector3 s = sky.GetRadianceMap().Sample(std::atan2(v[2], v[0]),
                                                        std::atan2(v[1], std::hypot(v[0], v[2])));
      for (int c = 0; c < 3; ++c) expected[c] = std::sqrt(s[c] * e.exposureValue);
    } else {
      // The sky direction over the cloud, at its simulation height (0 here).
      const float cx = 600.0f * CDspCloudLayer::kCurvature, cz = 300.0f * CDspCloudLayer::kCurvature;
      const float n = std::sqrt(cx * cx + cz * cz + 4.0f);
      expected = sky.ToneMap(sky.LightAtDistance({cx / n, 2.0f / n, cz / n}, 0.0f));
    }
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(cloud.color[c], expected[c], 1e-3f + expected[c] * 1e-3f) << c;
      EXPECT_EQ(cloud.extinction[c], hazed ? 0.0f : 1.0f) << c;
    }
  }
}

// Drawn into a glow view the clouds leave the alpha (the glow mask) alone and
// give the mask back afterwards; their sun is the square root of the draw's
// light times the sky's sky-to-direct factor, at the brightness asked.
TEST(VisCloudsDraw, AGlowViewKeepsItsAlphaAndTheSunIsSkyToDirectScaled) {
  for (const bool glow : {false, true}) {
    SCOPED_TRACE(glow);
    CTestDrwFrame frame;
    CUIDspDrawSurfaceInstall install(frame.display.Main());
    frame.view->alphaOutput = glow;
    CTrnAtmosphere sky;
    sky.exposure.skyToDirect = 4.0f;
    CVisClouds clouds(&sky);
    ASSERT_EQ(clouds.GetTextureSlot("sky/cloud_a.dds"), 0);
    clouds.GetLayer(0).SetClouds({Cloud(0, 0, 500, 10, 0, 0)});
    clouds.Prepare();
    const auto& draws = DrawUnderOrangeSun(frame, clouds, 0.5f);
    ASSERT_EQ(draws.size(), 1u) << frame.display.LogText();
    EXPECT_EQ(draws[0].GetRenderState(D3DRS_COLORWRITEENABLE).value_or(0xF), glow ? 7u : 0xFu);
    EXPECT_EQ(draws[0].GetVertexConstant(11), (std::array<float, 4>{2.0f, 1.0f, 0.0f, 0.5f}));
    EXPECT_EQ(CDspRenderStateDX9::Get()->colorWriteMask, 0x90Fu);
  }
}

// The clouds set every state their draw reads: drawn first in the frame or
// after a draw that left another blend, test, depth, cull, sRGB and write
// mask behind, the device draws them alike. Their source factor must be one
// the device knows: an unknown one leaves the last draw's factor in place.
TEST(VisCloudsDraw, TheDrawBeforeLeavesNoStateInTheClouds) {
  const auto drawClouds = [](bool afterAnotherDraw) {
    CTestDrwFrame frame;
    CUIDspDrawSurfaceInstall install(frame.display.Main());
    CTrnAtmosphere sky;
    CVisClouds clouds(&sky);
    EXPECT_EQ(clouds.GetTextureSlot("sky/cloud_a.dds"), 0);
    clouds.GetLayer(0).SetClouds({Cloud(0, 0, 500, 10, 0, 0)});
    clouds.Prepare();
    CDspRenderStateDX9* state = CDspRenderStateDX9::Get();
    if (afterAnotherDraw) {
      const float factor[4] = {0.25f, 0.5f, 0.75f, 0.5f};
      state->SetBlend(kDspBlendOpAdd, 0x102, 0x101);
      state->SetBlendFactorColor(factor);
      state->SetColorWriteMask(0x907);
      state->SetSrgbWrite(0x802);
      state->SetAlphaTest(0x409, 0.5f);
      state->SetDepth(kDspCompareLessEqual, true);
      state->SetCull(0x702);
      state->Commit();
    }
    const auto& draws = DrawUnderOrangeSun(frame, clouds, 1.0f);
    EXPECT_EQ(draws.size(), 1u) << frame.display.LogText();
    // Blend (with its factor colour and separate alpha), write mask, sRGB
    // write, alpha test, depth and cull.
    static constexpr uint32_t kRead[] = {D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_BLENDOP,
                                         193, 206, D3DRS_COLORWRITEENABLE, D3DRS_SRGBWRITEENABLE,
                                         D3DRS_ALPHATESTENABLE, D3DRS_ZENABLE, D3DRS_ZWRITEENABLE, D3DRS_CULLMODE};
    std::map<uint32_t, std::optional<uint32_t>> read;
    for (const uint32_t key : kRead) read[key] = draws.empty() ? std::nullopt : draws[0].GetRenderState(key);
    return read;
  };
  const auto first = drawClouds(false), after = drawClouds(true);
  EXPECT_EQ(first, after);
  // Blend factor and inverse source alpha, in the device's own numbers.
  EXPECT_EQ(after.at(D3DRS_SRCBLEND), 14u);
  EXPECT_EQ(after.at(D3DRS_DESTBLEND), 6u);
  EXPECT_EQ(after.at(D3DRS_COLORWRITEENABLE), 0xFu);
}
