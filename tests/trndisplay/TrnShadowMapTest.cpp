#include "trn/TrnShadowMap.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/GeoBox.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "support/DspTestRecordDisplay.h"
#include "support/TrnTestTerrain.h"

namespace {

float Dot4(const float* row, const CGeoVector3& p) { return row[0] * p.x + row[1] * p.y + row[2] * p.z + row[3]; }

bool AllFinite(const CGeoMatrix44& m) {
  for (const auto& row : m.m) {
    for (float v : row) {
      if (!std::isfinite(v)) return false;
    }
  }
  return true;
}

}  // namespace

TEST(TrnShadowMap, FitProjectionToPointsFillsTheUnitCubeAndNamesTheSmallestX) {
  CGeoVector3 points[CTrnShadowMap::kPointCount];
  for (uint32_t i = 0; i < CTrnShadowMap::kPointCount; ++i) {
    points[i] = {float(i * 7 % 10) * 3.0f + 5.0f, float(i) - 20.0f, float(i * 3 % 10) * 0.5f};
  }
  points[4].x = -8.0f;  // the smallest x
  CGeoMatrix44 m;
  EXPECT_EQ(CTrnShadowMap::FitProjectionToPoints(m, points), 4u);
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  for (const CGeoVector3& p : points) {
    const float q[3] = {p.x * m.m[0][0] + m.m[3][0], p.y * m.m[1][1] + m.m[3][1], p.z * m.m[2][2] + m.m[3][2]};
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], q[a]);
      hi[a] = std::max(hi[a], q[a]);
    }
  }
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(lo[a], -1.0f, 1e-5f);
    EXPECT_NEAR(hi[a], 1.0f, 1e-5f);
  }
}

// Views from steep to grazing under suns from the zenith to the horizon,
// behind and in front of the viewer: every fit is finite, the warp stays in
// [1, 4] (1 when looking steeply down), the body fits the map, and the
// texture matrix keeps it inside the one-texel border.
TEST(TrnShadowMap, SetupCameraFitsTheViewUnderEverySun) {
  const CGeoVector3 views[] = {{0.0f, -1.0f, 0.05f}, {0.0f, -1.0f, 1.0f}, {0.0f, -1.0f, 1.02f},
                               {0.3f, -0.5f, 1.0f},  {0.0f, -0.2f, 1.0f}, {1.0f, -0.05f, 0.2f}};
  const CGeoVector3 suns[] = {{0.0f, 1.0f, 0.0f},  {0.0f, -1.0f, 0.0f},  {0.3f, 1.0f, 0.2f}, {0.0f, 0.2f, -1.0f},
                              {0.0f, 0.2f, 1.0f},  {-1.0f, 0.05f, 0.0f}, {0.0f, 0.0f, 0.0f}};
  bool sawWarp = false;
  for (const CGeoVector3& view : views) {
    for (const CGeoVector3& sun : suns) {
      SCOPED_TRACE(testing::Message() << "view " << view.x << "," << view.y << "," << view.z << " sun " << sun.x << ","
                                      << sun.y << "," << sun.z);
      const STrnShadowViewer viewer = TestShadowViewer({10.0f, 60.0f, -20.0f}, view);
      CTrnShadowMap map;
      map.SetupCamera(viewer, sun, 2.0f, 400.0f, 0.0f, 0.0f);
      ASSERT_TRUE(AllFinite(map.GetProjection()));
      EXPECT_GE(map.GetWarp(), 1.0f);
      EXPECT_LE(map.GetWarp(), 4.0f);
      if (VectorNormalize(view).y <= -0.707f) {
        EXPECT_EQ(map.GetWarp(), 1.0f);
      }
      sawWarp = sawWarp || map.GetWarp() > 1.0f;

      const float* t = map.GetTextureMatrix();
      float lo[2] = {1.0f, 1.0f}, hi[2] = {0.0f, 0.0f};
      for (const CGeoVector3& p : map.GetBodyPoints()) {
        const float w = Dot4(t + 12, p);
        for (int k = 0; k < 2; ++k) {
          const float c = Dot4(t + 4 * k, p) / w;
          lo[k] = std::min(lo[k], c);
          hi[k] = std::max(hi[k], c);
        }
      }
      for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(lo[k], 1.0f / 1024.0f, 1e-4f);
        EXPECT_NEAR(hi[k], 1023.0f / 1024.0f, 1e-4f);
      }
      const float* c = map.GetShaderConstants();
      EXPECT_FLOAT_EQ(c[16], 0.125f * std::sqrt(t[8] * t[8] + t[9] * t[9] + t[10] * t[10]));
      EXPECT_EQ(c[17], c[16]);
      EXPECT_EQ(c[18], 0.0f);
      EXPECT_GT(map.GetProjection().Determinant(), 0.0f);

      // Casters between the view and the sun are collected, none far on the
      // other side of the view.
      const CGeoVector3 eye = viewer.transform.translation;
      const CGeoVector3 toSun = sun.LengthSquared() > 0.0f ? VectorNormalize(sun) : CGeoVector3(0.0f, 1.0f, 0.0f);
      const CGeoVector3 caster = eye + toSun * 300.0f;
      EXPECT_NE(map.GetCasterVolume().ClassifyBox(CGeoBox(caster - CGeoVector3(1, 1, 1), caster + CGeoVector3(1, 1, 1))),
                kGeoOutside);
      const CGeoVector3 behind = eye - toSun * 3000.0f;
      EXPECT_EQ(map.GetCasterVolume().ClassifyBox(CGeoBox(behind - CGeoVector3(1, 1, 1), behind + CGeoVector3(1, 1, 1))),
                kGeoOutside);
    }
  }
  EXPECT_TRUE(sawWarp);
}

// A long grazing view leaves the near end too narrow in the fitted space:
// the range is shortened by factors of 0.95 until it is not.
TEST(TrnShadowMap, ANarrowNearEndShortensTheRangeUntilItFits) {
  const STrnShadowViewer viewer = TestShadowViewer({0.0f, 30.0f, 0.0f}, {0.0f, -0.1f, 1.0f}, 1.0f, 100000.0f);
  CTrnShadowMap map;
  map.SetupCamera(viewer, {0.2f, 1.0f, -1.0f}, 1.0f, 20000.0f, -100.0f, 0.0f);
  EXPECT_GT(map.GetShortenings(), 0u);
  EXPECT_LT(map.GetShortenings(), 1000u);
  EXPECT_NEAR(map.GetFar(), 20000.0f * std::pow(0.95f, float(map.GetShortenings())), 1.0f);
  EXPECT_TRUE(AllFinite(map.GetProjection()));
}

TEST(TrnShadowMap, ResourcesNeedPixelShader2) {
  {
    CTestRecordDisplay display(0x104);
    ASSERT_TRUE(display.CreateDevice(800, 600));
    CTrnShadowMap map;
    map.CreateResources(display.Main());
    EXPECT_EQ(map.GetTarget(), nullptr);
    EXPECT_EQ(map.GetView(), nullptr);
    EXPECT_EQ(map.GetRenderList(), nullptr);
    // The fit and the caster volume still follow the camera.
    map.SetupCamera(TestShadowViewer({0, 50, 0}, {0, -0.5f, 1}), {0, 1, 1}, 1.0f, 300.0f, 0.0f, 0.0f);
    EXPECT_GT(map.GetCasterVolume().CountFaces(), 0u);
  }
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(800, 600));
  CTrnShadowMap map;
  map.CreateResources(display.Main());
  ASSERT_NE(map.GetTarget(), nullptr);
  EXPECT_EQ(map.GetTarget()->GetInfo().width, 1024u);
  EXPECT_EQ(map.GetTarget()->GetInfo().requestedFormat, 29u);
  ASSERT_NE(map.GetView(), nullptr);
  EXPECT_EQ(map.GetView()->GetTargetWidth(), 1024u);
  EXPECT_NE(map.GetRenderList(), nullptr);
  map.SetupCamera(TestShadowViewer({0, 50, 0}, {0, -0.5f, 1}), {0, 1, 1}, 1.0f, 300.0f, 0.0f, 0.0f);
  // The view's projection packs depth and flips y against the fitted one.
  const CGeoMatrix44& fitted = map.GetProjection();
  const CGeoMatrix44& packed = map.GetView()->GetSetup().GetProjection();
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(packed.m[i][1], -fitted.m[i][1]);
    EXPECT_NEAR(packed.m[i][2], (fitted.m[i][2] + 31.0f * fitted.m[i][3]) / 32.0f, 1e-6f);
  }
  map.ReleaseResources();
  EXPECT_EQ(map.GetView(), nullptr);
}
