// The environment, reflection and depth targets: their views and cameras on
// the recording display, the mirror about a plane, and the log-luminance
// measurement.

#include "vis/render/VisEnvironmentMaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "dsp/DspSceneContext.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "support/DspTestRecordDisplay.h"
#include "vis/scene/VisScene.h"

namespace {

CGeoVector3 Mul(const CGeoVector3& p, const CGeoMatrix44& m, float* w = nullptr) {
  float out[4];
  for (int c = 0; c < 4; ++c) out[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + m.m[3][c];
  if (w) *w = out[3];
  return {out[0], out[1], out[2]};
}

}  // namespace

TEST(VisEnvironmentMapsTest, ZeroPlaneDisablesClippingAnyOtherEnablesIt) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(640, 480));
  CDspView* view = display.Main().CreateView("v", nullptr, 0);
  ASSERT_NE(view, nullptr);
  const float zero[4] = {0, 0, 0, 0}, only_d[4] = {0, 0, 0, 2};
  CVisEnvironmentMaps::SetClipPlane(*view, only_d);
  EXPECT_TRUE(view->clipPlaneEnabled);
  CVisEnvironmentMaps::SetClipPlane(*view, zero);
  EXPECT_FALSE(view->clipPlaneEnabled);
  view->Release();
}

TEST(VisEnvironmentMapsTest, MeasurementWeighsColumnsAndSkipsBlackAndNonPositiveLuminance) {
  // A white pixel contributes -log2(2^-8) = 8; alone in the centre column
  // pair of a 2-wide image its weight is 1 - 2·0.25 = 0.5.
  const uint32_t white = 0xFFFFFFu, black = 0;
  std::vector<uint32_t> px = {white, black, black, black};
  EXPECT_NEAR(CVisEnvironmentMaps::MeasureLogLuminance(px.data(), 2, 0.005f, 8.0f), 8.0f / 0.5f * 0.6931472f, 1e-4f);
  // Left-most column of 64: weight 1/64.
  std::vector<uint32_t> wide(64 * 64, 0);
  wide[0] = 0x808080u;
  const float c = 128.0f / 255.0f;
  const float lo = std::exp2(-0.005f), hi = std::exp2(-8.0f);
  const float lum = c * c * (hi - lo) + lo;
  EXPECT_NEAR(CVisEnvironmentMaps::MeasureLogLuminance(wide.data(), 64, 0.005f, 8.0f),
              -std::log2(lum) * 0.6931472f * 64.0f, 1e-3f);
  // Centre column: weight 1 - 1/64.
  wide[0] = 0;
  wide[32] = 0xFFFFFFu;
  EXPECT_NEAR(CVisEnvironmentMaps::MeasureLogLuminance(wide.data(), 64, 0.005f, 8.0f),
              8.0f / (1.0f - 1.0f / 64.0f) * 0.6931472f, 1e-3f);
  // All black: 0. Bounds that make white's luminance 0 leave it out.
  std::vector<uint32_t> dark(4, 0);
  EXPECT_EQ(CVisEnvironmentMaps::MeasureLogLuminance(dark.data(), 2, 0.005f, 8.0f), 0.0f);
  EXPECT_EQ(CVisEnvironmentMaps::MeasureLogLuminance(px.data(), 2, 0.0f, 1000.0f), 0.0f);
}

TEST(VisEnvironmentMapsTest, FaceTwoLooksUpWithItsTopTowardsMinusZ) {
  const CGeoMatrix44 up = CVisEnvironmentMaps::FaceProjection(2);
  float w = 0;
  // A point straight above is in the centre, in front.
  CGeoVector3 p = Mul({0, 10, 0}, up, &w);
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.y, 0.0f);
  EXPECT_NEAR(p.z / w, 1.0f - 0.1f / 10.0f, 1e-6f);
  // A point above and towards -z is at the top of the image (Y > 0).
  p = Mul({0, 10, -5}, up, &w);
  EXPECT_GT(p.y / w, 0.0f);
  // Every face sees its own axis ahead and nothing behind.
  const CGeoVector3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (uint32_t f = 0; f < 6; ++f) {
    SCOPED_TRACE(f);
    Mul(axes[f], CVisEnvironmentMaps::FaceProjection(f), &w);
    EXPECT_EQ(w, 1.0f);
    Mul(axes[f ^ 1], CVisEnvironmentMaps::FaceProjection(f), &w);
    EXPECT_EQ(w, -1.0f);
  }
}

TEST(VisEnvironmentMapsTest, ReflectionMirrorsAboutThePlaneAndAZeroNormalGivesNone) {
  CGeoMatrix44 r;
  const float plane[4] = {0, 2, 0, -6};  // y = 3, normal not unit
  ASSERT_TRUE(CVisEnvironmentMaps::ReflectionMatrix(plane, r));
  const CGeoVector3 p = Mul({1, 5, -2}, r);
  EXPECT_NEAR(p.x, 1.0f, 1e-6f);
  EXPECT_NEAR(p.y, 1.0f, 1e-6f);
  EXPECT_NEAR(p.z, -2.0f, 1e-6f);
  const float zero[4] = {0, 0, 0, 5};
  EXPECT_FALSE(CVisEnvironmentMaps::ReflectionMatrix(zero, r));
}

TEST(VisEnvironmentMapsTest, ViewsAndTargetsOnTheDisplayAndTheReflectionCamera) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(640, 480));
  SVisSceneSettings settings;
  settings.environmentMaps = settings.fogEnvironmentMap = settings.depthMap = 1;
  SVisSceneContext context;
  {
    CVisEnvironmentMaps maps(settings, &display.Main(), &context);
    for (uint32_t c = 0; c < 2; ++c)
      for (uint32_t f = 0; f < 6; ++f) ASSERT_NE(maps.GetFaceView(c, f), nullptr);
    ASSERT_NE(maps.GetReflectionView(), nullptr);
    EXPECT_NE(context.environmentCube, nullptr);
    EXPECT_NE(context.fogCube, context.environmentCube);
    EXPECT_EQ(context.sceneDepth, maps.GetDepthTarget());

    CGeoTransform camera;
    camera.translation = {0, 10, 0};
    CGeoMatrix44 projection;
    projection.m[0][0] = 2.0f;
    projection.m[1][1] = 3.0f;
    const float plane[4] = {0, 1, 0, 0};
    ASSERT_TRUE(maps.SetReflectionCamera(plane, camera, projection));
    const CDspView& view = *maps.GetReflectionView();
    EXPECT_NEAR(view.GetSetup().camera.translation.y, -10.0f, 1e-6f);
    EXPECT_TRUE(view.clipPlaneEnabled);
    EXPECT_FLOAT_EQ(view.clipPlane[3], 0.3f);
    EXPECT_FLOAT_EQ(view.GetSetup().projection.m[0][0], 1.75f);
    EXPECT_FLOAT_EQ(view.GetSetup().projection.m[1][1], -2.625f);
    EXPECT_FLOAT_EQ(context.reflectionScaleY, 2.625f);
    const float zero[4] = {0, 0, 0, 0};
    EXPECT_FALSE(maps.SetReflectionCamera(zero, camera, projection));

    // Depth along the camera's forward axis from its position.
    CGeoTransform depthCam;
    depthCam.translation = {0, 0, 5};
    maps.SetDepthCamera(depthCam, 100, 100, 0.5f, 0.25f);
    EXPECT_EQ(context.depthPlane[2], 0.5f);
    EXPECT_EQ(context.depthPlane[3], 0.25f - 2.5f);
  }
  EXPECT_EQ(context.environmentCube, nullptr);
}
