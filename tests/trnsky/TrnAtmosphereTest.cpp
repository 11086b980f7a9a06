/*
 * Exercises CTrnAtmosphere along the path a frame takes: sky inputs go in through SetLightSet,
 * Update or Rebuild turns the sky into light colours, exposure and a radiance map, and a
 * CTrnRenderScene reads the results from the atmosphere it was given. Some tests call
 * UpdateLighting directly with their own parameters, to look at the lighting step alone.
 */
#include "trn/TrnAtmosphere.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/TestCycleCounter.h"

namespace {

TEST(TrnAtmosphere, FirstUpdateReplacesTheMarkerColours) {
  CTrnAtmosphere atmosphere;
  EXPECT_EQ(atmosphere.directLightSqrt, CGeoVector3(1, 0, 1));
  EXPECT_EQ(atmosphere.ambientLightSqrt, CGeoVector3(1, 0, 1));
  atmosphere.Update();
  EXPECT_NE(atmosphere.directLightSqrt, CGeoVector3(1, 0, 1));
  EXPECT_GT(atmosphere.directLight.x, 0.0f);
  EXPECT_GT(atmosphere.ambient.z, 0.0f);
  EXPECT_NEAR(atmosphere.directLightSqrt.x * atmosphere.directLightSqrt.x, atmosphere.directLight.x,
              atmosphere.directLight.x * 1e-5f);
}

TEST(TrnAtmosphere, DarknessHandsOverToTheNightValues) {
  CTrnAtmosphere atmosphere;
  STrnSkyParameters dark;
  dark.sunIrradiance = {};
  dark.moonIrradiance = {};
  dark.starIrradiance = {};
  dark.Derive();
  atmosphere.UpdateLighting(dark);
  // With no light at all the scale stops at 1 / 1e-5 = 100000 instead of dividing by zero.
  EXPECT_FLOAT_EQ(atmosphere.exposure.visionScale, 1.0f / 1e-5f);
  EXPECT_FLOAT_EQ(atmosphere.exposure.exposureTarget, 0.1f);
  // A day threshold of 0 in the dark would be 0/0: the night values hold.
  atmosphere.dayNight.dayVisionThreshold = 0.0f;
  atmosphere.UpdateLighting(dark);
  EXPECT_FLOAT_EQ(atmosphere.exposure.visionScale, 1.0f / 1e-5f);
  EXPECT_FLOAT_EQ(atmosphere.exposure.exposureTarget, 0.1f);
  EXPECT_TRUE(std::isfinite(atmosphere.directLight.x));

  // By day the light is lifted off the horizon and the day target rules.
  STrnSkyParameters day;
  // The threshold of 0 set above would otherwise carry over into the day case, since both use the
  // same atmosphere.
  atmosphere.dayNight.dayVisionThreshold = 3.0f;
  atmosphere.UpdateLighting(day);
  EXPECT_GT(atmosphere.exposure.liftedLightDirection.y, day.sunDirection.y);
  EXPECT_GT(atmosphere.exposure.exposureTarget, 0.9f);
  // The lift goes into the exposure's own direction; lightDirection keeps the sun's.
  EXPECT_EQ(atmosphere.lightDirection, day.sunDirection);
}

TEST(TrnAtmosphere, CloudsCountOnlyWithCoverageAndInfluence) {
  CTrnAtmosphere plain, cloudy;
  cloudy.cloudColor = {50, 50, 50};
  cloudy.cloudCoverage = 1.0f;  // but no influence
  STrnSkyParameters a, b;
  plain.UpdateLighting(a);
  cloudy.UpdateLighting(b);
  // Both parameter sets are the defaults, so a difference could come only from the clouds.
  EXPECT_EQ(plain.ambientMix, cloudy.ambientMix);
  EXPECT_EQ(plain.exposure.visionScale, cloudy.exposure.visionScale);
  cloudy.dayNight.ambientInfluence = 1.0f;
  cloudy.UpdateLighting(b);
  // At coverage 1 and influence 1 the cloud colour replaces the mix entirely.
  EXPECT_EQ(cloudy.ambientMix, cloudy.cloudColor);
}

TEST(TrnAtmosphere, FogStartsAtThePolynomialsRoot) {
  CTrnAtmosphere atmosphere;
  atmosphere.Rebuild();
  CGeoVector3 t, s;
  // The defaults' root is sqrt(1600 / 0.2) = 89.44 m.
  atmosphere.AerialPerspective({89.0f, 0.0f, 0.0f}, t, s);
  EXPECT_EQ(t, CGeoVector3(1, 1, 1));
  EXPECT_EQ(s, CGeoVector3());
  atmosphere.AerialPerspective({3000.0f, 10.0f, 0.0f}, t, s);
  EXPECT_LT(t.x, 1.0f);
  EXPECT_LT(t.z, t.x);  // blue goes first
  EXPECT_GT(s.z, 0.0f);
  // The height of 10 is left out of the length: |w|^2 is 9000100, not 9000000, so the true path is
  // longer by 20 in about 1.8 million. That shifts the transmittance by less than 1e-5, far inside
  // the tolerance of 1e-3.
  const float path = 3000.0f * 3000.0f * 0.2f + 3000.0f * 0.0f - 1600.0f;  // c2 x^2 + c1 x + c0 at |w|
  const float extinction = atmosphere.sky.betaRayleigh.y + atmosphere.sky.betaMie.y;
  EXPECT_NEAR(t.y, std::exp(-extinction * path), 1e-3f);
}

TEST(TrnAtmosphere, RebuildLeavesBothSnapshotsAtTheCurrentSky) {
  CTrnAtmosphere atmosphere;
  atmosphere.Rebuild();
  const CTrnSkyRadianceMap& map = atmosphere.GetRadianceMap();
  // Rebuild returns with a new generation begun and none of its rows done, while both readable
  // slots hold the same sky. Blending two equal snapshots gives that sky at any weight.
  EXPECT_TRUE(map.IsGenerating());
  EXPECT_EQ(map.GetRowsDone(), 0u);
  STrnSkyParameters blended;
  map.Blend(blended);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(blended.sunDirection[c], atmosphere.sky.sunDirection[c], 1e-6f);
  const float* older = map.GetBuffer(map.OlderSlot());
  const float* newer = map.GetBuffer(map.NewerSlot());
  // A spot check of 64 of the 6144 floats; 97 shares no factor with 64, 32 or 3, so the samples
  // don't fall into step with the table's dimensions.
  for (uint32_t i = 0; i < 64 * 32 * 3; i += 97) EXPECT_EQ(older[i], newer[i]);
  // The frame after reads the same sky whatever the blend progress.
  const CGeoVector3 before = atmosphere.GetRadianceMap().Sample(1.0f, 0.4f);
  atmosphere.Update();
  EXPECT_NEAR(atmosphere.GetRadianceMap().Sample(1.0f, 0.4f).y, before.y, before.y * 1e-5f);
  // Tone mapping is the square root of the scaled colour.
  const CGeoVector3 tone = atmosphere.ToneMap({4, 4, 4});
  const auto& e = atmosphere.exposure;
  EXPECT_FLOAT_EQ(tone.x, std::sqrt(4.0f * e.visionScale * e.exposureValue * e.skyModifier));
}

TEST(TrnAtmosphere, AStillSkySettlesAndALightChangeStartsAgain) {
  CTestCycleCounter counter(1000);  // a frame's budget computes the whole table
  CTrnAtmosphere atmosphere;
  float inputs[STrnSkyParameters::kInputFloats];
  STrnSkyParameters().GetInputs(inputs);
  atmosphere.SetLightSet(inputs);
  atmosphere.Rebuild();
  // Sends the inputs again before each update, so an unchanged light set must not count as a
  // change. The array is captured by reference, which lets the density edit below reach the later
  // frames.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      atmosphere.SetLightSet(inputs);
      atmosphere.Update();
    }
  };
  const CTrnSkyRadianceMap& map = atmosphere.GetRadianceMap();
  frames(3);
  const uint32_t settled = map.GetGenerations();
  const CGeoVector3 direct = atmosphere.directLight;
  frames(5);
  EXPECT_EQ(map.GetGenerations(), settled);
  EXPECT_FALSE(map.IsGenerating());
  EXPECT_EQ(atmosphere.directLight, direct);
  inputs[3] = 2.0f;  // density
  frames(5);
  EXPECT_GT(map.GetGenerations(), settled);
  EXPECT_EQ(map.GetSlot(map.NewerSlot()).density, 2.0f);
  // Five frames were enough for the new density to reach the newer slot and for the sky to settle,
  // so three more must start nothing.
  const uint32_t again = map.GetGenerations();
  frames(3);
  EXPECT_EQ(map.GetGenerations(), again);
}

TEST(TrnAtmosphere, LightSetInputsAndTerrainTerms) {
  CTrnAtmosphere atmosphere;
  STrnSkyParameters source;
  source.density = 3.0f;
  float inputs[STrnSkyParameters::kInputFloats];
  source.GetInputs(inputs);
  atmosphere.SetLightSet(inputs);
  EXPECT_EQ(atmosphere.sky.density, 3.0f);
  // SetLightSet has to derive the scattering values itself: this call works only on the source, to
  // give the expected result.
  source.Derive();
  EXPECT_EQ(atmosphere.sky.betaRayleigh, source.betaRayleigh);
  float terms[8];
  atmosphere.GetTerrainTerms(terms);
  EXPECT_EQ(terms[0], source.betaRayleigh.x + source.betaMie.x);
  EXPECT_EQ(terms[3], 0.0f);
  // Terms 4 and 6 are the fog polynomial's c0 and c2, the same -1600 and 0.2 that put its root at
  // 89.44 m.
  EXPECT_EQ(terms[4], -1600.0f);
  EXPECT_EQ(terms[6], 0.2f);
}

}  // namespace

#include "trn/TrnRenderScene.h"

namespace {

TEST(TrnRenderSceneLight, RecordsTakeTheAtmospheresLightParametersAndAerialPerspective) {
  CTrnRenderScene scene;
  EXPECT_FALSE(scene.HasSky());
  CTrnAtmosphere atmosphere;
  atmosphere.dayNight.ignoreHDRExponents = 1;
  atmosphere.Rebuild();
  scene.SetAtmosphere(&atmosphere);
  ASSERT_TRUE(scene.HasSky());
  const SDrwSkyLightSet set = scene.GetSkyLightSet();
  EXPECT_EQ(set.word, 1u);
  EXPECT_EQ(set.factor, atmosphere.exposure.visionScale);
  // Only the product is pinned; how it is split between the two factors is left open.
  EXPECT_EQ(set.factor2a * set.factor2b, atmosphere.exposure.exposureValue * atmosphere.exposure.directModifier);
  // Neither expected result is 5, so an element the call failed to write would show in the checks.
  float tint[3] = {5, 5, 5}, second[3] = {5, 5, 5};
  scene.GetSkyLightColours({10, 0, 0}, tint, second);  // nearer than the fog
  EXPECT_EQ(tint[0], 1.0f);
  EXPECT_EQ(second[2], 0.0f);
  scene.GetSkyLightColours({2000, 50, 0}, tint, second);
  CGeoVector3 t, s;
  atmosphere.AerialPerspective({2000, 50, 0}, t, s);
  EXPECT_EQ(tint[2], t.z);
  EXPECT_EQ(second[1], s.y);
}

}  // namespace
