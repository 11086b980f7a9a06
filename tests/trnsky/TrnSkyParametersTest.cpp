/*
 * Pins the numbers of the fast power tables and of the sky model in STrnSkyParameters. A
 * default-constructed object is already derived and can be queried at once, while a test that
 * changes inputs calls Derive before it reads weights, coefficients or radiance. The static air
 * mass tables turn an elevation sine into a path length without an object. Many expected values
 * are table entries or closed formulas, so a changed constant fails here first.
 */
#include "trn/TrnSkyParameters.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/BasePowerTables.h"

namespace {

constexpr float kRadToDeg = 57.29578f;

bool Finite(const CGeoVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(BasePowerTables, Exp2StaysWithinItsIntervalAndLog2ReadsTheLastEntry) {
  EXPECT_EQ(BaseExp2Table()[0], 1.0f);
  // One octave takes 4096 steps, so entry 2048 is 2^(2048/4096), the square root of 2.
  EXPECT_FLOAT_EQ(BaseExp2Table()[2048], std::sqrt(2.0f));
  struct SCase {
    float x;
    float expected;
  } cases[] = {{0.0f, 1.0f}, {1.0f, 2.0f}, {-1.0f, 0.5f}, {0.5f, 1.4142135f}, {10.0f, 1024.0f},
               // Just below an integer: the offset keeps the index below 4096
               // instead of halving the result.
               {2.9999f, 7.9995f}, {-200.0f, 0.0f}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.x);
    // The tolerance is relative, so the -200 case, which expects 0, has no tolerance at all and
    // must underflow to exactly 0.
    EXPECT_NEAR(BaseFastExp2(c.x), c.expected, c.expected * 2e-4f);
  }
  EXPECT_TRUE(std::isinf(BaseFastExp2(1000.0f)));
  EXPECT_EQ(BaseFastExp2(-INFINITY), 0.0f);
  EXPECT_EQ(BaseLog2Table()[4096], 1.0f);
  // A mantissa that rounds up to 2 reads the 4097th entry: log2 of just below 4 is 2.
  EXPECT_FLOAT_EQ(BaseFastLog2(std::nextafter(4.0f, 0.0f)), 2.0f);
  EXPECT_FLOAT_EQ(BaseFastLog2(0.25f), -2.0f);
  EXPECT_NEAR(BaseFastLog2(3.0f), std::log2(3.0f), 2e-4f);
  EXPECT_TRUE(std::isinf(BaseFastLog2(0.0f)));
}

TEST(TrnSkyParameters, DefaultsPutTheSunLowAndMainWithFullWeight) {
  const STrnSkyParameters sky;
  // The direction is a unit vector with y up, so y is the sine of the elevation: 4.7 degrees is a
  // sine of about 0.082.
  EXPECT_NEAR(std::asin(sky.sunDirection.y) * kRadToDeg, 4.7f, 0.1f);
  EXPECT_EQ(sky.sunWeight, 1.0f);
  EXPECT_EQ(sky.moonWeight, 0.0f);
  EXPECT_EQ(sky.mainLightDirection, sky.sunDirection);
  EXPECT_EQ(sky.mainLightColor, sky.sunLightGround);
  EXPECT_FLOAT_EQ(sky.twilightScale, 0.4760894f / 0.012f);
  // The sun's path is red-rich: blue is scattered away more.
  EXPECT_GT(sky.sunLight.x, sky.sunLight.z);
  EXPECT_GT(sky.betaRayleigh.z, sky.betaRayleigh.x);
  // The factor is 1 / ln 2, so 2 raised to the scaled coefficient equals e raised to the plain
  // one.
  EXPECT_FLOAT_EQ(sky.betaRayleighLog2.y, sky.betaRayleigh.y * 1.442695f);
}

TEST(TrnSkyParameters, PathLengthsFollowTheAirMassTables) {
  // Telling rows of the integration.
  EXPECT_FLOAT_EQ(STrnSkyParameters::RayleighAirMassTable()[0], 34.611778f);
  EXPECT_FLOAT_EQ(STrnSkyParameters::RayleighAirMassTable()[1], 25.312077f);
  // The index is the elevation sine times 64, so entry 32 is a sine of 0.5. A flat atmosphere
  // would give 1 / 0.5 = 2 there, and the curved one stays slightly under it.
  EXPECT_FLOAT_EQ(STrnSkyParameters::RayleighAirMassTable()[32], 1.9922460f);
  EXPECT_FLOAT_EQ(STrnSkyParameters::MieAirMassTable()[1], 44.555862f);
  EXPECT_FLOAT_EQ(STrnSkyParameters::MieAirMassTable()[32], 1.9988775f);
  EXPECT_EQ(STrnSkyParameters::MieAirMassTable()[64], 1.0f);
  // On the horizon entry 0; below it 157000 m per 1/64 of the sine; at the zenith the scale heights.
  EXPECT_FLOAT_EQ(STrnSkyParameters::RayleighPathLength(0.0f), 34.611778f * 8400.0f);
  EXPECT_FLOAT_EQ(STrnSkyParameters::MiePathLength(0.0f), 91.535561f * 1200.0f);
  // The horizon value goes on growing linearly: 290739 m + 157000 m is about 447739 m.
  EXPECT_FLOAT_EQ(STrnSkyParameters::RayleighPathLength(-1.0f / 64.0f), 34.611778f * 8400.0f + 157000.0f);
  EXPECT_EQ(STrnSkyParameters::RayleighPathLength(1.0f), 8400.0f);
  EXPECT_EQ(STrnSkyParameters::MiePathLength(1.0f), 1200.0f);
  // A sine between two entries is interpolated: halfway between entries 0 and 1 the air mass is
  // 29.96, a path of about 251680 m.
  EXPECT_FLOAT_EQ(STrnSkyParameters::RayleighPathLength(0.5f / 64.0f), (34.611778f + 25.312077f) * 0.5f * 8400.0f);
}

TEST(TrnSkyParameters, GreyHazeDarkLightsAndTiesChooseAsRuled) {
  STrnSkyParameters grey;
  grey.fogBlueShift = 0.0f;
  grey.Derive();
  EXPECT_EQ(grey.betaMie.x, grey.betaMie.y);
  EXPECT_EQ(grey.betaMie.z, grey.betaMie.y);

  STrnSkyParameters dark;
  dark.sunIrradiance = {};
  dark.moonIrradiance = {};
  dark.Derive();
  // With no light to choose, the direction falls back to straight up, so that readers still get a
  // unit vector.
  EXPECT_EQ(dark.mainLightDirection, CGeoVector3(0, 1, 0));
  EXPECT_EQ(dark.mainLightColor, CGeoVector3());
  EXPECT_EQ(dark.sunWeight, 0.0f);
  EXPECT_EQ(dark.moonWeight, 0.0f);

  // Sun and moon at one elevation with equal irradiance: equal magnitudes.
  STrnSkyParameters tie;
  tie.sunDirection = VectorNormalize(CGeoVector3(1, 1, 0));
  tie.moonDirection = VectorNormalize(CGeoVector3(-1, 1, 0));
  // Equal strengths give neither light any weight, and the direction goes to the moon. The sun
  // therefore has to be strictly stronger to become the main light.
  tie.moonIrradiance = tie.sunIrradiance;
  tie.Derive();
  EXPECT_EQ(tie.sunWeight, 0.0f);
  EXPECT_EQ(tie.moonWeight, 0.0f);
  EXPECT_EQ(tie.mainLightDirection, tie.moonDirection);
}

TEST(TrnSkyParameters, ZeroWidthOrWavelengthFromAFileStaysFinite) {
  STrnSkyParameters sky;
  sky.twilightWidth = 0.0f;
  // Only green keeps a usable wavelength, so red and blue exercise the division by zero
  // separately.
  sky.wavelength = {0.0f, 5.5e-7f, 0.0f};
  sky.sunDirection = VectorNormalize(CGeoVector3(1, -0.05f, 0));  // below the horizon: the twilight divides
  sky.Derive();
  EXPECT_TRUE(std::isfinite(sky.twilightScale));
  for (const CGeoVector3* v : {&sky.betaRayleigh, &sky.betaMie, &sky.sunLightGround, &sky.mainLightColor,
                               &sky.zenithTransmittance, &sky.totalLight}) {
    EXPECT_TRUE(Finite(*v));
  }
  // The sines run from below the horizon to the zenith. Only Transmittance gets 1 itself: the view
  // vector (1, 1, 0.5) has length 1.5, so SkyRadiance sees a sine of 0.667.
  for (float y : {-0.2f, 0.0f, 0.3f, 1.0f}) {
    SCOPED_TRACE(y);
    EXPECT_TRUE(Finite(sky.SkyRadiance(VectorNormalize(CGeoVector3(1, y, 0.5f)))));
    EXPECT_TRUE(Finite(sky.Transmittance(y)));
  }
  EXPECT_TRUE(Finite(sky.LightAtDistance({0, 1, 0}, 1000.0f)));
}

TEST(TrnSkyParameters, RadianceIsBrightTowardsTheSunAndZenithUsesTheLightsOwnTwilight) {
  const STrnSkyParameters sky;
  const CGeoVector3 towards = sky.SkyRadiance(sky.sunDirection);
  // This view is about 4.7 degrees up, as the sun is, so both views cross about the same air and
  // the difference comes from the angle to the sun.
  const CGeoVector3 away = sky.SkyRadiance(VectorNormalize(CGeoVector3(-12, 1, -1)));
  EXPECT_GT(towards.y, away.y);
  const CGeoVector3 zenith = sky.SkyRadiance({0, 1, 0});
  EXPECT_TRUE(Finite(zenith));
  EXPECT_GT(zenith.z, zenith.x);  // a blue sky overhead
  // A light under the horizon dims the sky; one far under it leaves it near black.
  STrnSkyParameters night;
  // The normalized sine is about -0.447, or 27 degrees under the horizon. The moon is switched off
  // below so that its light cannot hide what is left of the sun's.
  night.sunDirection = VectorNormalize(CGeoVector3(1, -0.5f, 0));
  night.moonIrradiance = {};
  night.Derive();
  EXPECT_LT(night.SkyRadiance({0, 1, 0}).z, zenith.z * 1e-6f);
}

TEST(TrnSkyParameters, LightAtDistanceTiltsTowardsTheZenith) {
  const STrnSkyParameters sky;
  const CGeoVector3 up(0, 1, 0);
  const CGeoVector3 near = sky.LightAtDistance(up, 0.0f);
  // At distance 0 the elevation sine is dot(light, up), the ground light of Derive without twilight.
  EXPECT_NEAR(near.x, sky.sunLight.x + sky.moonLight.x, near.x * 1e-5f);
  // So far along the up direction the distance outweighs the light's own slant, and both lights
  // end with the transmittance of a vertical path.
  const CGeoVector3 far = sky.LightAtDistance(up, 1e12f);
  const CGeoVector3 overhead = sky.Transmittance(1.0f);
  EXPECT_NEAR(far.y, overhead.y * 1350.0f + overhead.y * 0.003f, far.y * 1e-3f);
  // A negative exponent gives the reciprocal: 1 / (2 x 2 x 2) = 0.125.
  EXPECT_EQ(PowInt(2.0f, -3), 0.125f);
  EXPECT_EQ(PowInt(3.0f, 4), 81.0f);
}

TEST(TrnSkyParameters, InputsRoundTripAsTheFirst29Floats) {
  STrnSkyParameters a;
  a.density = 2.0f;
  a.moonDirection = {0, 1, 0};
  float inputs[STrnSkyParameters::kInputFloats];
  // The inputs are read back as they were set, so no Derive is needed before this call.
  a.GetInputs(inputs);
  EXPECT_EQ(inputs[3], 2.0f);
  // The moon direction fills the last three of the 29 floats, 26 to 28, so its y is at 27.
  // Reordering the input fields breaks these indices.
  EXPECT_EQ(inputs[27], 1.0f);
  STrnSkyParameters b;
  b.Derive(inputs);
  EXPECT_EQ(b.density, 2.0f);
  EXPECT_EQ(b.moonDirection, a.moonDirection);
  // A differing coefficient shows that Derive(inputs) recomputed the results from the new density
  // and did not just copy the inputs.
  EXPECT_NE(b.betaRayleigh, STrnSkyParameters().betaRayleigh);
}

}  // namespace
