/*
 * Runs cloud layers under hand-made atmospheres whose light and fog are simple enough to work out
 * the results on paper. A layer takes its settings and regions first, and Populate can then fill
 * the sky at once. Update moves, fades, spawns and lights the clouds, leaving a result colour and
 * a coverage that DspCompositeCloudLayers stacks over an ambient colour. The fog test puts its
 * single cloud in by hand instead. Every random generator has a fixed seed, so runs repeat.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "base/FastRandom.h"
#include "dsp/DspCloudLayer.h"

namespace {

// A plain sky: white light, no extinction, the colours as they are.
class CFlatAtmosphere final : public IDspCloudAtmosphere {
 public:
  // White light together with a sigma of 0, which lets e^0 = 1 through, leaves the clouds' own
  // cover as the one thing that dims them.
  void Light(const float*, float, float out[3]) const override { out[0] = out[1] = out[2] = 1.0f; }
  void Scatter(const float*, float sigma[3], float inScatter[3]) const override {
    for (int i = 0; i < 3; ++i) sigma[i] = inScatter[i] = 0.0f;
  }
  void DistanceCoefficients(float out[3]) const override { out[0] = out[1] = out[2] = 0.0f; }
  float Normalisation() const override { return 1.0f; }
  void ConvertColor(const float in[3], float out[3]) const override {
    for (int i = 0; i < 3; ++i) out[i] = in[i];
  }
  void LightFactors(float out[3]) const override { out[0] = out[1] = out[2] = 1.0f; }
  float LightScale() const override { return 1.0f; }
  void ReferenceDirection(float out[3]) const override {
    out[0] = out[2] = 0.0f;
    out[1] = 1.0f;
  }
  // Set to 0.5 and not to the light's 1, so the colour of an empty layer can be told from that of
  // lit clouds.
  void DefaultColor(float out[3]) const override { out[0] = out[1] = out[2] = 0.5f; }
};

// Equal height limits leave nothing to chance there, while the sizes may still fall between 100
// and 200.
SDspCloudSettings Settings(float count, float vx, float vz) {
  SDspCloudSettings s;
  s.averageCount = count;
  s.velocityX = vx;
  s.velocityZ = vz;
  s.displaySizeMin = 100.0f;
  s.displaySizeMax = 200.0f;
  s.displayHeightMin = s.displayHeightMax = 800.0f;
  s.simulationHeightMin = s.simulationHeightMax = 2000.0f;
  return s;
}

const SDspCloudRegion kRegion{7, 0, {0, 0}, {0.5f, 0.5f}};
const float kViewer[3] = {0, 0, 0};

}  // namespace

TEST(DspCloudLayer, WithoutWindNothingMovesFadesOrSpawns) {
  CDspCloudLayer layer;
  // With 0 as the second argument the settings hold at once: Populate already makes all 12 clouds
  // before any Update has run.
  layer.StartTransition(Settings(12, 0, 0), 0.0f);
  layer.SetRegions(&kRegion, 1);
  CFastRandom random(0x1234567u);
  layer.Populate(random);
  ASSERT_EQ(layer.GetClouds().size(), 12u);
  // Plain auto makes a copy, so this still holds the starting positions after the 100 updates.
  const auto before = layer.GetClouds();
  CFlatAtmosphere sky;
  for (int frame = 0; frame < 100; ++frame) layer.Update(0.1f, kViewer, sky, random);
  ASSERT_EQ(layer.GetClouds().size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(layer.GetClouds()[i].x, before[i].x);
    EXPECT_EQ(layer.GetClouds()[i].state, uint32_t(SDspCloud::kDrifting));
    EXPECT_EQ(layer.GetClouds()[i].texture, 7);
  }
  // The clouds stand still, so the cover is the same from frame to frame and the current value can
  // serve as that of the frame before.
  EXPECT_GT(layer.GetCoverage(), 0.0f);
  // The light reaching the clouds is dimmed by the cover of the frame before.
  EXPECT_NEAR(layer.GetResultColor()[0], 1.0f - layer.GetCoverage(), 1e-5f);
}

TEST(DspCloudLayer, SpawnRateFadeAndTheUpwindEdge) {
  CDspCloudLayer layer;
  // Populate is left out on purpose of the count: the sky starts empty, and each cloud seen later
  // has come in through a spawn.
  layer.StartTransition(Settings(12, 10, 0), 0.0f);
  layer.SetRegions(&kRegion, 1);
  CFastRandom random(0x2468ACEu);
  CFlatAtmosphere sky;
  // 12 / 1500 x 10 = 0.08 a second, counted over 2,000 s of 0.1 s frames.
  uint32_t spawned = 0;
  for (int frame = 0; frame < 20000; ++frame) {
    layer.Update(0.1f, kViewer, sky, random);
    for (const SDspCloud& c : layer.GetClouds()) {
      // Zero opacity marks a cloud in the frame of its spawn. One update later it has gained 0.2 x
      // 0.1 = 0.02 and drifted 10 x 0.1 = 1 unit, so it is counted once, while its x is still that
      // of the edge.
      if (c.state == SDspCloud::kFadingIn && c.opacity == 0.0f) {
        ++spawned;
        EXPECT_NEAR(c.x, -750.0f, 1e-2f);  // on the upwind edge
      }
    }
  }
  // 0.08 x 2000 makes 160 spawns expected, and the tolerance of 0.015 allows 30 either way.
  // Spawning is random, so another seed or another order of draws shifts the count.
  EXPECT_NEAR(spawned / 2000.0, 0.08, 0.015);

  // A cloud fading in at 0.2 a second is whole after 5 s.
  size_t index = layer.GetClouds().size();
  while (index == layer.GetClouds().size()) {
    layer.Update(0.1f, kViewer, sky, random);
    for (size_t i = 0; i < layer.GetClouds().size(); ++i) {
      const SDspCloud& c = layer.GetClouds()[i];
      if (c.state == SDspCloud::kFadingIn && c.opacity == 0.0f) index = i;
    }
  }
  // 49 steps of 0.02 reach 0.98, which is still fading. Two more follow instead of one because
  // rounding may leave the sum of 50 steps just below 1; the 51st goes past it, and the opacity is
  // held at exactly 1.
  for (int frame = 0; frame < 49; ++frame) layer.Update(0.1f, kViewer, sky, random);
  EXPECT_EQ(layer.GetClouds()[index].state, uint32_t(SDspCloud::kFadingIn));
  EXPECT_NEAR(layer.GetClouds()[index].opacity, 0.98f, 1e-4f);
  for (int frame = 0; frame < 2; ++frame) layer.Update(0.1f, kViewer, sky, random);
  EXPECT_EQ(layer.GetClouds()[index].state, uint32_t(SDspCloud::kDrifting));
  EXPECT_EQ(layer.GetClouds()[index].opacity, 1.0f);
}

TEST(DspCloudLayer, NoRegionsNoClouds) {
  CDspCloudLayer layer;
  layer.StartTransition(Settings(12, 10, 0), 0.0f);
  CFastRandom random(5);
  layer.Populate(random);
  CFlatAtmosphere sky;
  // These 500 s would bring about 40 clouds at the 0.08 a second these settings give with a
  // region, so the empty sky is no accident.
  for (int frame = 0; frame < 1000; ++frame) layer.Update(0.5f, kViewer, sky, random);
  EXPECT_TRUE(layer.GetClouds().empty());
  EXPECT_EQ(layer.GetCoverage(), 0.0f);
  EXPECT_EQ(layer.GetResultColor()[0], 0.5f);
}

TEST(DspCloudLayer, CompositingOverTheAmbientColour) {
  const float ambient[3] = {0.2f, 0.3f, 0.4f};
  CFlatAtmosphere sky;
  CFastRandom random(9);
  // No clouds anywhere: the sky keeps its ambient colour, uncovered.
  CDspCloudLayer empty[4];
  // Without cover the ambient colour comes back unchanged to the last bit, which is why exact
  // comparisons work here.
  SDspCloudComposite c = DspCompositeCloudLayers(empty, 4, ambient, 0.1f, kViewer, sky, random);
  EXPECT_EQ(c.color[0], 0.2f);
  EXPECT_EQ(c.color[2], 0.4f);
  EXPECT_EQ(c.coverage, 0.0f);

  // A layer covering everything hides the layers before it.
  class CDenseAtmosphere final : public IDspCloudAtmosphere {
   public:
    void Light(const float*, float, float out[3]) const override { out[0] = out[1] = out[2] = 1.0f; }
    void Scatter(const float*, float sigma[3], float inScatter[3]) const override {
      for (int i = 0; i < 3; ++i) sigma[i] = inScatter[i] = 0.0f;
    }
    void DistanceCoefficients(float out[3]) const override { out[0] = out[1] = out[2] = 0.0f; }
    float Normalisation() const override { return 1.0f; }
    void ConvertColor(const float in[3], float out[3]) const override { std::copy(in, in + 3, out); }
    void LightFactors(float out[3]) const override { out[0] = out[1] = out[2] = 1.0f; }
    // A light scale that makes one large cloud cover the whole sky.
    float LightScale() const override { return 1.0e6f; }
    void ReferenceDirection(float out[3]) const override { out[0] = out[2] = 0.0f, out[1] = 1.0f; }
    void DefaultColor(float out[3]) const override { out[0] = out[1] = out[2] = 0.0f; }
  } dense;
  CDspCloudLayer layers[2];
  for (CDspCloudLayer& layer : layers) {
    layer.StartTransition(Settings(1, 0, 0), 0.0f);
    layer.SetRegions(&kRegion, 1);
    layer.Populate(random);
  }
  c = DspCompositeCloudLayers(layers, 2, ambient, 0.1f, kViewer, dense, random);
  // The layers are worked through in array order within one call, so layer 1 is given what the
  // cover of layer 0 leaves open.
  EXPECT_EQ(layers[1].GetTransparencyBehind(), 1.0f - layers[0].GetCoverage());
  EXPECT_FLOAT_EQ(c.coverage, 1.0f);
  // Full cover leaves no share for the ambient colour or for layer 0, so the last layer's colour
  // is the whole result.
  EXPECT_FLOAT_EQ(c.color[0], layers[1].GetResultColor()[0]);
}

// A cloud 1000 units away through the default fog polynomial (-1600, 0, 0.2):
// a quarter of its path, 49,600, dims the light by e^(-sigma x path) per
// channel and lets the in-scatter, brought to the light's scale by the
// normalisation, in for the rest.
TEST(DspCloudLayer, LightThroughAQuarterOfTheFogPath) {
  class CFoggedAtmosphere final : public IDspCloudAtmosphere {
   public:
    void Light(const float*, float, float out[3]) const override { out[0] = 1, out[1] = 2, out[2] = 3; }
    void Scatter(const float*, float sigma[3], float inScatter[3]) const override {
      const float s[3] = {1e-5f, 2e-5f, 0.0f};
      for (int i = 0; i < 3; ++i) sigma[i] = s[i], inScatter[i] = 8.0f;
    }
    // The three values are the constant, linear and squared terms. At 1000 units the path is -1600
    // + 0.2 x 1000 x 1000 = 198,400, and a quarter of that is 49,600.
    void DistanceCoefficients(float out[3]) const override { out[0] = -1600.0f, out[1] = 0.0f, out[2] = 0.2f; }
    // Divides the in-scatter: 8 / 4 = 2 is the value in the expected colours below.
    float Normalisation() const override { return 4.0f; }
    void ConvertColor(const float in[3], float out[3]) const override { std::copy(in, in + 3, out); }
    void LightFactors(float out[3]) const override { out[0] = 1.0f, out[1] = 0.5f, out[2] = 0.25f; }
    float LightScale() const override { return 1.0f; }
    void ReferenceDirection(float out[3]) const override { out[0] = out[2] = 0.0f, out[1] = 1.0f; }
    void DefaultColor(float out[3]) const override { out[0] = out[1] = out[2] = 0.0f; }
  } fogged;
  CDspCloudLayer layer;
  SDspCloud cloud;
  cloud.state = SDspCloud::kDrifting;
  // The whole distance lies along x. Raising the cloud by exactly the curvature's drop leaves no
  // height difference, so the path is measured at 1000 units.
  cloud.x = 1000.0f;
  // Bent down by the curvature to the viewer's height.
  cloud.displayHeight = 1000.0f * 1000.0f * CDspCloudLayer::kCurvature;
  cloud.displaySize = 10.0f;
  cloud.opacity = 1.0f;
  layer.SetClouds({cloud});
  CFastRandom random(3);
  // A step of 0 s lights the cloud without moving or fading it.
  layer.Update(0.0f, kViewer, fogged, random);
  const SDspCloud& lit = layer.GetClouds()[0];
  const float light[3] = {1, 2, 3}, sigma[3] = {1e-5f, 2e-5f, 0.0f}, factors[3] = {1.0f, 0.5f, 0.25f};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Channel 0 gets t = e^-0.496, about 0.609, so its colour is 0.609 x 1 + 0.391 x 2 = 1.391.
    // Channel 2 has a sigma of 0, so t is 1, the light stays 3 and the extinction is just its
    // factor, 0.25.
    const float t = std::exp(-sigma[i] * 49600.0f);
    EXPECT_NEAR(lit.extinction[i], t * factors[i], 1e-3f);
    EXPECT_NEAR(lit.color[i], t * light[i] + (1.0f - t) * 2.0f, 2e-3f);
  }
}
