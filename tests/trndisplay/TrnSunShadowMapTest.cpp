#include "trn/TrnSunShadowMap.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geo/TrnHeightField.h"
#include "support/TestCycleCounter.h"
#include "support/TrnTestTerrain.h"

namespace {

class CFakeSunTarget final : public ITrnSunShadowTarget {
 public:
  explicit CFakeSunTarget(uint32_t texels) : texels(texels) {}
  void SetSunShadowMatrix(const CGeoMatrix44& m) override {
    ++matrices;
    for (const auto& row : m.m) {
      for (float v : row) finite = finite && std::isfinite(v);
    }
  }
  uint16_t* LockSunShadow() override {
    ++uploads;
    return texels.data();
  }
  void UnlockSunShadow() override {}
  void SetSunShadowProgress(float p) override { progress = p; }
  uint32_t GetSunShadowLosses() const override { return losses; }
  uint32_t losses = 0;
  std::vector<uint16_t> texels;
  uint32_t matrices = 0;
  uint32_t uploads = 0;
  float progress = -1.0f;
  bool finite = true;
};

CGeoVector3 SunDirection(float elevation, float yaw) {
  // Towards the sun: up and away along the yaw.
  return {std::cos(elevation) * std::cos(yaw), std::sin(elevation), std::cos(elevation) * std::sin(yaw)};
}

// The fraction of the sun's disc (elevations across its angular size) seen
// from a point, marching towards the sun over the terrain.
float RayMarchLight(const CTrnHeightField& field, float x, float z, const CGeoVector3& travel, float disc) {
  const float l = std::sqrt(travel.x * travel.x + travel.z * travel.z);
  const float hx = -travel.x / l;
  const float hz = -travel.z / l;
  const float elevation = std::asin(travel.y);
  const float h = field.GetHeight(x, z);
  constexpr int kSamples = 65;
  int lit = 0;
  for (int k = 0; k < kSamples; ++k) {
    const float e = elevation + disc * (float(k) / (kSamples - 1) - 0.5f);
    const float rise = std::tan(-e);
    bool blocked = false;
    for (float t = 0.25f; !blocked; t += 0.25f) {
      const float px = x + hx * t;
      const float pz = z + hz * t;
      if (px < 1 || pz < 1 || px >= field.GetColumns() - 1 || pz >= field.GetRows() - 1) break;
      blocked = field.GetHeight(px, pz) > h + rise * t;
    }
    lit += blocked ? 0 : 1;
  }
  return float(lit) / kSamples;
}

}  // namespace

TEST(TrnSunShadowMap, LightAgreesWithARayMarchOverTheSameFieldAndDisc) {
  // Smooth hills (ridges many cells wide), which the row sweep samples well.
  CTestTerrain terrain(128, 128, 1, 0.0f);
  for (uint32_t y = 0; y < 128; ++y) {
    for (uint32_t x = 0; x < 128; ++x) {
      const float fx = float(x);
      const float fz = float(y);
      terrain.Heights().Sample(x, y) = 14.0f + 8.0f * std::sin(fx / 9.0f) * std::cos(fz / 11.0f) + 5.0f * std::sin((fx + fz) / 15.0f);
    }
  }
  terrain.Heights().UpdateMaxima();
  const CTrnHeightField& field = terrain.Heights();
  CTrnSunShadowMap map(field);
  const CGeoVector3 travel = -SunDirection(0.3f, 0.6f);
  map.Begin(travel, CTrnSunShadowMap::kSunDisc);
  map.Finish();
  const CGeoMatrix44& t = map.GetTexelToWorld(map.GetRunningSlot());
  float worst = 0.0f;
  float sum = 0.0f;
  uint32_t bad = 0;
  uint32_t compared = 0;
  uint32_t shaded = 0;
  uint32_t sweptShaded = 0;
  for (uint32_t row = 0; row < map.GetHeight(); row += 3) {
    for (uint32_t j = 0; j < map.GetWidth(); j += 3) {
      const float u = (j + 0.5f) / map.GetWidth();
      const float v = (row + 0.5f) / map.GetHeight();
      const float x = u * t.m[0][0] + v * t.m[1][0] + t.m[3][0];
      const float z = u * t.m[0][2] + v * t.m[1][2] + t.m[3][2];
      if (x < 2 || z < 2 || x >= 126 || z >= 126) continue;
      const float swept = float(map.GetLightPairs()[row * map.GetWidth() + j] & 0xFF) / 255.0f;
      const float marched = RayMarchLight(field, x, z, travel, CTrnSunShadowMap::kSunDisc);
      worst = std::max(worst, std::fabs(swept - marched));
      sum += std::fabs(swept - marched);
      bad += std::fabs(swept - marched) > 0.1f ? 1 : 0;
      ++compared;
      shaded += marched < 0.5f ? 1 : 0;
      sweptShaded += swept < 0.5f ? 1 : 0;
    }
  }
  EXPECT_GT(compared, 800u);
  EXPECT_GT(shaded, 20u);  // the field does cast shadows
  // The sweep samples the terrain at its texels, so a shadow's edge can fall
  // a texel off the marched one (a full step in one texel, worst 1.0 here):
  // the light agrees on average and the shadowed area agrees.
  EXPECT_LE(sum / float(compared), 0.05f);
  EXPECT_LE(bad, compared / 8);
  EXPECT_NEAR(float(sweptShaded), float(shaded), 0.05f * float(compared));
}

TEST(TrnSunShadowMap, RunsRowsUntilTheBudgetIsSpentAndAtLeastOne) {
  CTestCycleCounter counter(1000);
  CTestTerrain terrain(64, 64, 2, 10.0f);
  CTrnSunShadowMap map(terrain.Heights());
  map.Run(0);  // not busy: nothing
  EXPECT_EQ(map.GetRow(), 0u);
  map.Begin(-SunDirection(0.5f, 1.0f), CTrnSunShadowMap::kSunDisc);
  map.Run(0);
  EXPECT_EQ(map.GetRow(), 1u);
  // Deadline 2500 after the read at 0: rows end at reads 1000, 2000 and 3000.
  const uint64_t at = counter.Reads();
  map.Run(2500);
  EXPECT_EQ(map.GetRow(), 4u);
  EXPECT_EQ(counter.Reads() - at, 4u);
  map.Finish();
  EXPECT_FALSE(map.IsBusy());
  EXPECT_EQ(map.GetRow(), 64u);
}

TEST(TrnSunShadowMap, TheOuterRingIsFlatAndShadowHeightsSaturate) {
  // A plateau 50 m high everywhere: texels over the outer cell ring (or off
  // the map) take height 0, the others 50, in the first row's lines.
  CTestTerrain terrain(64, 64, 1, 0.0f);
  for (uint32_t y = 0; y < 64; ++y) {
    for (uint32_t x = 0; x < 64; ++x) terrain.SetHeight(x, y, 50.0f);
  }
  CTrnSunShadowMap flat(terrain.Heights());
  flat.Begin(-SunDirection(0.1f, 0.2f), CTrnSunShadowMap::kSunDisc);
  flat.Run(0);
  const CGeoMatrix44& t = flat.GetTexelToWorld(flat.GetRunningSlot());
  uint32_t ring = 0;
  for (uint32_t j = 0; j < 64; ++j) {
    const float u = (j + 0.5f) / 64;
    const float x = u * t.m[0][0] + 0.5f / 64 * t.m[1][0] + t.m[3][0];
    const float z = u * t.m[0][2] + 0.5f / 64 * t.m[1][2] + t.m[3][2];
    const bool inner = x >= 1 && x < 63 && z >= 1 && z < 63;
    ring += inner ? 0 : 1;
    EXPECT_EQ(flat.GetShadowHeights(flat.GetRunningSlot())[j], inner ? 1000 : 0) << j;
  }
  EXPECT_GT(ring, 0u);

  CTestTerrain tall(64, 64, 1, 0.0f);
  for (uint32_t y = 20; y < 40; ++y) {
    for (uint32_t x = 20; x < 40; ++x) tall.SetHeight(x, y, 5000.0f);
  }
  CTrnSunShadowMap high(tall.Heights());
  high.Begin(-SunDirection(0.8f, 0.2f), CTrnSunShadowMap::kSunDisc);
  high.Finish();
  const int16_t* k = high.GetShadowHeights(high.GetRunningSlot());
  EXPECT_EQ(*std::max_element(k, k + 64 * 64), 32765);
  // A second computation: the complete slot answers queries, high bytes hold
  // the first computation's light.
  high.Begin(-SunDirection(0.8f, 0.2f), CTrnSunShadowMap::kSunDisc);
  EXPECT_NEAR(high.GetShadowHeight({30, 0, 30}), 32765 * 0.05f, 1.0f);
  EXPECT_FLOAT_EQ(high.GetLight({30, 0, 30}), 0.0f);  // the first computation's light
  high.Finish();
  EXPECT_FLOAT_EQ(high.GetLight({30, 5000, 30}), 1.0f);
}

TEST(TrnSunShadowMap, AZenithSunAndOppositeDirectionsStayFinite) {
  CTestTerrain terrain(64, 64, 4, 10.0f);
  CTrnSunShadowMap map(terrain.Heights());
  CFakeSunTarget target(64 * 64);
  CTrnSunShadowDriver driver(map, target);
  driver.Reset({0, 1, 0});  // zenith: no horizontal direction
  EXPECT_TRUE(target.finite);
  map.Finish();
  for (uint32_t i = 0; i < 64 * 64; ++i) ASSERT_EQ(map.GetLightPairs()[i] & 0xFF, 255) << i;
  EXPECT_TRUE(std::isfinite(map.GetLight({10, 0, 10})));

  CGeoQuaternion q;
  EXPECT_FALSE(CTrnSunShadowDriver::HalfWayRotation({1, 0, 0}, {-1, 0, 0}, q));
  // A sun below, opposite the last start: no half-way rotation, a full reset.
  const uint32_t resets = driver.GetResets();
  driver.Update({0, -1, 0});
  EXPECT_EQ(driver.GetResets(), resets + 1);
  EXPECT_TRUE(target.finite);
  EXPECT_TRUE(std::isfinite(map.GetShadowHeight({10, 0, 10})));
}

TEST(TrnSunShadowDriver, TheHalfWayRotationTurnsTheLastDirectionOntoTheNew) {
  const CGeoVector3 o = -SunDirection(0.4f, 0.1f);
  const CGeoVector3 d = -SunDirection(0.45f, 0.15f);
  CGeoQuaternion half;
  ASSERT_TRUE(CTrnSunShadowDriver::HalfWayRotation(o, d, half));
  // The half-angle construction: the quaternion of the whole turn from o to d.
  const CGeoVector3 r = CTrnSunShadowDriver::Rotate(half, o);
  EXPECT_NEAR(r.x, d.x, 1e-5f);
  EXPECT_NEAR(r.y, d.y, 1e-5f);
  EXPECT_NEAR(r.z, d.z, 1e-5f);
}

TEST(TrnSunShadowDriver, SmallStepsNeverResetAndAJumpFinishesTwiceBeforeGoingOn) {
  CTestCycleCounter counter(250000);
  CTestTerrain terrain(64, 64, 6, 12.0f);
  CTrnSunShadowMap map(terrain.Heights());
  CFakeSunTarget target(64 * 64);
  CTrnSunShadowDriver driver(map, target);
  driver.Reset(SunDirection(0.5f, 0.0f));
  EXPECT_EQ(map.GetComputations(), 3u);
  EXPECT_TRUE(map.IsBusy());
  EXPECT_EQ(map.GetRow(), 0u);
  EXPECT_EQ(target.uploads, 1u);
  // The sun turns by 0.2 degrees a frame (7.6 degrees would be 38 frames).
  float yaw = 0.0f;
  uint64_t maxBudget = 0;
  for (int frame = 0; frame < 400; ++frame) {
    yaw += 0.2f * 3.14159265f / 180.0f;
    driver.Update(SunDirection(0.5f, yaw));
    ASSERT_EQ(driver.GetResets(), 1u) << frame;
    ASSERT_LE(driver.GetLastBudget(), CTrnSunShadowDriver::kMaxBudget);
    maxBudget = std::max(maxBudget, driver.GetLastBudget());
  }
  EXPECT_GT(map.GetComputations(), 5u);
  // The farther the sun from the running computation, the larger the budget.
  EXPECT_GT(maxBudget, 1000000u);
  // A jump of 20 degrees: a reset, two computations finished, the third running.
  while (map.IsBusy()) map.Run(1000000);
  const uint32_t before = map.GetComputations();
  driver.Update(SunDirection(0.5f, yaw + 0.35f));
  EXPECT_EQ(driver.GetResets(), 2u);
  EXPECT_EQ(map.GetComputations(), before + 3);
  EXPECT_TRUE(map.IsBusy());
  EXPECT_EQ(map.GetRow(), 0u);
  EXPECT_FLOAT_EQ(target.progress, 0.0f);
}


TEST(TrnSunShadowDriver, AStillSunSettlesAndAMoveOrNewHeightsStartAgain) {
  CTestCycleCounter counter(100000);  // about ten rows a frame
  CTestTerrain terrain(64, 64, 6, 12.0f);
  CTrnSunShadowMap map(terrain.Heights());
  CFakeSunTarget target(64 * 64);
  CTrnSunShadowDriver driver(map, target);
  const CGeoVector3 sun = SunDirection(0.5f, 0.3f);
  driver.Reset(sun);
  for (int frame = 0; frame < 20; ++frame) driver.Update(sun);
  // The third computation of the reset completed and was uploaded once; the
  // same light again would change nothing, so none is started.
  EXPECT_FALSE(map.IsBusy());
  EXPECT_EQ(map.GetComputations(), 3u);
  EXPECT_EQ(target.uploads, 2u);
  EXPECT_FLOAT_EQ(target.progress, 1.0f);
  const uint32_t matrices = target.matrices;
  for (int frame = 0; frame < 20; ++frame) driver.Update(sun);
  EXPECT_EQ(map.GetComputations(), 3u);
  EXPECT_EQ(target.uploads, 2u);
  EXPECT_EQ(target.matrices, matrices);
  // A device reset empties the texture: the held map goes up again, once.
  ++target.losses;
  for (int frame = 0; frame < 3; ++frame) driver.Update(sun);
  EXPECT_EQ(map.GetComputations(), 3u);
  EXPECT_EQ(target.uploads, 3u);

  // What the display holds is what computing on would give.
  CTrnSunShadowMap again(terrain.Heights());
  for (int i = 0; i < 4; ++i) {
    again.Begin(-sun, CTrnSunShadowMap::kSunDisc);
    again.Finish();
  }
  for (uint32_t i = 0; i < 64 * 64; ++i) {
    ASSERT_EQ(target.texels[i], again.GetLightPairs()[i]) << i;
    ASSERT_EQ(target.texels[i] >> 8, target.texels[i] & 0xFFu) << i;
    ASSERT_EQ(map.GetShadowHeights(map.GetCompleteSlot())[i], again.GetShadowHeights(again.GetCompleteSlot())[i]);
  }

  // New heights start a computation over them.
  terrain.SetHeight(30, 30, 80.0f);
  map.OnHeightsChanged();
  driver.Update(sun);
  EXPECT_EQ(map.GetComputations(), 4u);
  // A computation over the new heights alone does not settle: the older
  // slot still holds the old ones.
  while (map.IsBusy()) driver.Update(sun);
  driver.Update(sun);
  EXPECT_EQ(map.GetComputations(), 5u);
  while (map.IsBusy()) driver.Update(sun);
  driver.Update(sun);
  EXPECT_EQ(map.GetComputations(), 5u);

  // A sun that moves, however little, is followed.
  driver.Update(SunDirection(0.5f, 0.3001f));
  EXPECT_EQ(map.GetComputations(), 6u);
  EXPECT_EQ(driver.GetResets(), 1u);
}
