#include "trn/TrnSkyDome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/FastRandom.h"
#include "base/GeoTransform.h"
#include "trn/TrnAtmosphere.h"
#include "trn/TrnSkyDomeMesh.h"

namespace {

TEST(TrnSkyDome, TheStarFieldIsTheSameOnEveryRun) {
  CTrnSkyDome a, b;
  EXPECT_EQ(std::memcmp(a.GetStarVertices(), b.GetStarVertices(), CTrnSkyDome::kStarCount * sizeof(STrnStarVertex)),
            0);
  // The first star from seed 1 and the generator's multiplier, drawn x, y, z, then brightness.
  CFastRandom random(1);
  const int32_t x = random.NextInt(-10000, 10000), y = random.NextInt(-3000, 3000), z = random.NextInt(-10000, 10000);
  const auto grey = static_cast<uint8_t>(255.0f * std::exp(-8.0f * random.NextFloat()));
  const STrnStarVertex& first = a.GetStarVertices()[0];
  EXPECT_EQ(first.position[0], x);
  EXPECT_EQ(first.position[1], y);
  EXPECT_EQ(first.position[2], z);
  EXPECT_EQ(first.position[3], 0);
  EXPECT_EQ(first.color[0], grey);
  EXPECT_EQ(first.color[3], 255);
}

TEST(TrnSkyDome, BodiesWithoutSizeAreNotDrawnAndTheHorizonIsLifted) {
  CGeoVector3 corners[4];
  EXPECT_FALSE(CTrnSkyDome::BodyCorners({1, 0, 0}, std::tan(0.0f), corners));
  ASSERT_TRUE(CTrnSkyDome::BodyCorners({1, 0, 0}, 0.001f, corners));
  // The lower corners (texture row 1: the texture stands upright).
  EXPECT_NEAR(corners[2].y, 0.031f, 0.0005f);
  EXPECT_NEAR(corners[3].y, 0.031f, 0.0005f);
  EXPECT_GT(corners[0].y, corners[2].y);
  // High in the sky the lift is near nothing; the quad stays square about the direction.
  const CGeoVector3 high = VectorNormalize(CGeoVector3(0, 1, 1));
  ASSERT_TRUE(CTrnSkyDome::BodyCorners(high, 0.01f, corners));
  EXPECT_NEAR((corners[0].x + corners[3].x) / 2, high.x, 1e-4f);
  EXPECT_NEAR((corners[1] - corners[0]).Length(), 0.02f, 1e-3f);
  // The zenith has no horizontal side of its own but is still drawn.
  EXPECT_TRUE(CTrnSkyDome::BodyCorners({0, 1, 0}, 0.01f, corners));

  CTrnSkyDome dome;
  dome.SetBody(CTrnSkyDome::kSun, 0.0f, 1.0f, "");
  EXPECT_EQ(dome.GetBody(0).halfAngleTan, 0.0f);
  EXPECT_EQ(dome.GetBody(0).inverseSolidAngle, 0.0f);  // not infinite
  dome.SetBody(CTrnSkyDome::kMoon, 2.0f, 0.5f, "");
  const STrnSkyBody& moon = dome.GetBody(1);
  EXPECT_FLOAT_EQ(moon.halfAngleTan, std::tan(2.0f * 0.008726646f));
  EXPECT_FLOAT_EQ(moon.inverseSolidAngle, 1.0f / ((1.0f - std::cos(2.0f * 0.008726646f)) * 6.2831855f));
  dome.SetBodyLight(1, {0, 1, 0}, {2, 2, 2});
  EXPECT_FLOAT_EQ(moon.radiance.x, 2.0f * moon.inverseSolidAngle);
  EXPECT_FLOAT_EQ(CTrnSkyDome::BodyColor(moon, 3.0f).y, std::sqrt(3.0f * 0.5f * moon.radiance.y));
}

TEST(TrnSkyDome, TheStarsTurnWithTheMoon) {
  CTrnSkyDome dome;
  EXPECT_EQ(dome.StarTransform().Row(0), CGeoVector3(1, 0, 0));  // no moon yet
  dome.SetBodyLight(1, VectorNormalize(CGeoVector3(0, 1, 1)), {});
  const CGeoMatrix33 m = dome.StarTransform();
  EXPECT_NEAR(m.Row(2).y, std::sqrt(0.5f), 1e-6f);  // the third row is the moon
  dome.SetStars(1.0f, 90.0f, 0.0f, "");
  EXPECT_NE(dome.StarTransform().Row(2), m.Row(2));
}

TEST(TrnSkyDomeMesh, RowsRunFromTheNadirOverTheHorizonToTheZenith) {
  const CTrnSkyDomeMesh mesh;
  const STrnDomeVertex* v = mesh.GetVertices();
  EXPECT_EQ(v[0].position[1], -32767);                 // row 0: the nadir
  EXPECT_EQ(v[17].position[1], 0);                     // row 1: the horizon
  EXPECT_EQ(v[17].position[0], 32767);
  EXPECT_EQ(v[16 * 17].position[1], 32767);            // row 16: the zenith
  EXPECT_EQ(v[17 + 4].uv[0], int16_t(0.25f * 32767));  // u = j / 16
  EXPECT_EQ(v[17].uv[1], 0);
  const uint16_t* i = mesh.GetIndices();
  const uint16_t first[6] = {0, 18, 17, 0, 1, 18};
  EXPECT_TRUE(std::equal(first, first + 6, i));
  uint16_t largest = 0;
  for (uint32_t k = 0; k < CTrnSkyDomeMesh::kIndexCount; ++k) largest = std::max(largest, i[k]);
  EXPECT_EQ(largest, CTrnSkyDomeMesh::kVertexCount - 1);
}

TEST(TrnSkyDomeMesh, TheDomeFadesFromTheOlderToTheNewerSnapshot) {
  CTrnAtmosphere atmosphere;
  atmosphere.Rebuild();
  float older = 0, newer = 0;
  atmosphere.DomeWeights(true, older, newer);
  const float x = atmosphere.exposure.exposureValue;
  EXPECT_FLOAT_EQ(older, 4.0f * x / x);  // slot scales are the exposure value of their time
  atmosphere.DomeWeights(false, older, newer);
  EXPECT_FLOAT_EQ(older, 1.0f);
}

}  // namespace
