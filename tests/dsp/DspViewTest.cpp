/*
 * Checks views from camera to device: which scenes may begin, what the camera and world transforms
 * write into the vertex constants, and how viewports and targets change as scenes nest. A view is
 * created, given a camera and then drawn with between BeginScene and EndScene. Constants are read
 * from the render state's cache, while viewports, targets and draws are read from the recording
 * device. The last tests cover plane intersection and the draw parameters, whose bone upload goes
 * through the same cache.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/GeoPlane.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspFrameStats.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "dsp/dx9/DspViewDX9.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/DspRecordDevice.h"
#include "platform/window/Window.h"
#include "support/DspTestRecordDisplay.h"

namespace {

// Holds a display with a device of the given size. The two pointers are borrowed, and they are
// fetched only after CreateDevice has run.
struct SViewFixture {
  CTestRecordDisplay display;
  CDspRecordDevice* device = nullptr;
  CDspRenderStateDX9* state = nullptr;
  SViewFixture(uint32_t width, uint32_t height) : display(0, static_cast<int32_t>(width), static_cast<int32_t>(height)) {
    display.CreateDevice(width, height);
    device = display.Device();
    state = CDspRenderStateDX9::Get();
  }
  // Reads the cached register, so a value shows up here before any Commit has sent it to the
  // device.
  std::array<float, 4> Vertex(uint32_t reg) const {
    const float* c = state->vertexConstants[reg];
    return {c[0], c[1], c[2], c[3]};
  }
};

// The rotation keeps its default, with which the camera looks along +z.
CGeoTransform Camera(float x, float y, float z) {
  CGeoTransform t;
  t.translation = {x, y, z};
  return t;
}

}  // namespace

TEST(DspView, BeginSceneRefusesPassZeroAndMissingTargets) {
  SViewFixture f(800, 600);
  const uint32_t views = f.display.Main().GetViews().GetCount();  // the glow's "Accu" view among them
  CDspView* view = f.display.Main().CreateView("main", nullptr, 0);
  ASSERT_NE(view, nullptr);
  // A refused scene must not stay on the list of active views, or later scenes would nest inside
  // it.
  EXPECT_FALSE(view->BeginScene(0));
  EXPECT_TRUE(f.display.Main().GetActiveViews().empty());
  CDspStdTexture missing("no such texture", 0.0f, 0);
  CDspView* onTexture = f.display.Main().CreateView("rt", &missing, 0);
  EXPECT_FALSE(onTexture->BeginScene(1));
  EXPECT_TRUE(f.display.Main().GetActiveViews().empty());
  onTexture->Release();
  // Two views were created and one released, which leaves one more than at the start.
  EXPECT_EQ(f.display.Main().GetViews().GetCount(), views + 1);
}

TEST(DspView, CameraConstantsCarryTheHalfPixelOffsetAndDepthScalesToTheFarDistance) {
  SViewFixture f(1024, 768);
  CDspView* view = f.display.Main().CreateView("main", nullptr, 0);
  // A negative scale is derived from the other one and the target's aspect: here the height scale
  // becomes 1024 / 768.
  view->SetPerspectiveCamera(Camera(1, 2, 3), 1.0f, -1.0f);
  ASSERT_TRUE(view->BeginScene(kDspPassColor));
  // Points are row vectors, so a register holds a column of the matrix. Clip space is 2 units
  // wide, so half of one of 1024 pixels is 1 / 1024; it is multiplied by w to survive the
  // perspective divide. The y shift has the opposite sign.
  const auto& m = view->GetSetup().viewProjection.m;
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(f.Vertex(3)[k], m[k][0] - m[k][3] / 1024.0f) << k;
    EXPECT_FLOAT_EQ(f.Vertex(4)[k], m[k][1] + m[k][3] / 768.0f) << k;
    EXPECT_FLOAT_EQ(f.Vertex(6)[k], m[k][3]) << k;
  }
  EXPECT_EQ(f.Vertex(7), (std::array<float, 4>{1, 2, 3, 1}));
  EXPECT_EQ(f.Vertex(9), (std::array<float, 4>{0, 0, 1, -3}));  // view depth = z - 3
  EXPECT_FLOAT_EQ(view->GetSetup().projection.m[1][1], 1024.0f / 768.0f);

  // Depth 0 at the near plane (0.1), 1 at the scaled far distance.
  CGeoCamera camera = view->GetCamera();
  // Works on a copy of the camera, so the view's own setup keeps its depth range.
  camera.ScaleDepth(100.0f);
  auto depth = [&](float z) {
    const auto& s = camera.GetViewProjection().m;
    // A point z units straight ahead of the camera, which stands at (1, 2, 3).
    const float p[4] = {1, 2, 3 + z, 1};
    float clip[4] = {};
    for (int c = 0; c < 4; ++c) {
      for (int r = 0; r < 4; ++r) clip[c] += p[r] * s[r][c];
    }
    return clip[2] / clip[3];
  };
  EXPECT_NEAR(depth(0.1f), 0.0f, 1e-5f);
  EXPECT_NEAR(depth(100.0f), 1.0f, 1e-5f);
  view->EndScene();
}

TEST(DspView, ProjectionScalesFollowTheAspectAndAReset) {
  SViewFixture f(1280, 720);
  CDspView* view = f.display.Main().CreateView("main", nullptr, 0);
  view->SetPerspectiveCamera(CGeoTransform(), -1.0f, 1.0f);
  // The width scale is the derived one this time: 720 / 1280 = 0.5625.
  EXPECT_FLOAT_EQ(view->GetSetup().projection.m[0][0], 0.5625f);
  EXPECT_FLOAT_EQ(view->GetSetup().projection.m[1][1], 1.0f);

  view->SetPerspectiveCamera(CGeoTransform(), 1.0f, -1.0f);
  // The window gets its new size first; ResizeBackBuffer then brings the target and the projection
  // into line with it.
  f.display.Window()->SetWindowPos(0, 0, 1600, 900, true);
  f.display.Main().ResizeBackBuffer();
  EXPECT_EQ(view->GetTargetWidth(), 1600u);
  EXPECT_FLOAT_EQ(view->GetSetup().projection.m[0][0], 1.0f);
  EXPECT_FLOAT_EQ(view->GetSetup().projection.m[1][1], 1600.0f / 900.0f);

  view->SetOrthoCamera(CGeoTransform(), 2.0f, 4.0f);
  const auto& p = view->GetSetup().projection.m;
  // The sizes act as half extents: x = 2 lands on clip 2 x 0.5 = 1, the edge of the view.
  EXPECT_FLOAT_EQ(p[0][0], 0.5f);
  EXPECT_FLOAT_EQ(p[1][1], 0.25f);
  // Depth runs from 0 at z = 0.01 to 1 at z = 1000; this is the constant term of that mapping.
  EXPECT_FLOAT_EQ(p[3][2], -0.01f / (1000.0f - 0.01f));
}

// Behind the scene a view's draws land at the far depth (the device's depth
// range pinned to 1), kept through a nested view's scene and given back after.
TEST(DspView, BehindTheSceneDrawsAtTheFarDepthThroughNestedScenes) {
  SViewFixture f(800, 600);
  CDspRendertargetTexture target(256, 128, kDspPfA8R8G8B8, 0);
  ASSERT_TRUE(target.IsValid());
  CDspView* a = f.display.Main().CreateView("a", nullptr, 0);
  CDspView* b = f.display.Main().CreateView("b", &target, 0);
  a->SetBehindScene(true);
  ASSERT_TRUE(a->BeginScene(kDspPassColor));
  EXPECT_EQ(f.device->GetState().viewport, (SDspViewport9{0, 0, 800, 600, 1, 1}));
  ASSERT_TRUE(b->BeginScene(kDspPassColor));
  // The pinned range belongs to view a alone, so the nested scene gets the normal 0 to 1.
  EXPECT_EQ(f.device->GetState().viewport, (SDspViewport9{0, 0, 256, 128, 0, 1}));
  b->EndScene();
  EXPECT_EQ(f.device->GetState().viewport, (SDspViewport9{0, 0, 800, 600, 1, 1}));
  // Switching inside a running scene reaches the device at once, without a new BeginScene.
  a->SetBehindScene(false);
  EXPECT_EQ(f.device->GetState().viewport, (SDspViewport9{0, 0, 800, 600, 0, 1}));
  a->EndScene();
}

TEST(DspView, NestedScenesRestoreTheOuterViewAndViewportsClipOnTheDeviceOnly) {
  SViewFixture f(800, 600);
  CDspRendertargetTexture target(256, 128, kDspPfA8R8G8B8, 0);
  ASSERT_TRUE(target.IsValid());
  CDspView* a = f.display.Main().CreateView("a", nullptr, 0);
  CDspView* b = f.display.Main().CreateView("b", &target, 0);
  ASSERT_TRUE(a->BeginScene(kDspPassColor));
  const uint32_t backBufferId = f.device->GetState().renderTargetId;
  ASSERT_TRUE(b->BeginScene(kDspPassDepth));
  EXPECT_NE(f.device->GetState().renderTargetId, backBufferId);
  EXPECT_EQ(f.device->GetState().viewport, (SDspViewport9{0, 0, 256, 128, 0, 1}));
  // Past the target: shortened on the device; y counts up from the bottom.
  b->SetViewport(200, 100, 100, 100);
  // Measured from the bottom, the rectangle spans rows 100 to 200 of a target 128 high, so 28 rows
  // remain and they start at the top. Across, 256 - 200 leaves 56.
  EXPECT_EQ(f.device->GetState().viewport, (SDspViewport9{200, 0, 56, 28, 0, 1}));
  uint32_t x, y, w, h;
  b->GetViewport(x, y, w, h);
  // The view still reports the size it was given; only the device sees the clipped one.
  EXPECT_EQ(w, 100u);
  b->EndScene();
  EXPECT_EQ(a->GetPass(), uint32_t{kDspPassColor});
  EXPECT_EQ(f.device->GetState().renderTargetId, backBufferId);
  EXPECT_EQ(f.device->GetState().viewport, (SDspViewport9{0, 0, 800, 600, 0, 1}));
  EXPECT_EQ(f.display.Main().GetActiveViews().size(), 1u);
  a->EndScene();
  EXPECT_TRUE(f.display.Main().GetActiveViews().empty());

  // Slot 9 counts y from the top.
  CDspView* rect = f.display.Main().CreateViewRect("r", 10, 20, 100, 50, nullptr, 0);
  rect->GetViewport(x, y, w, h);
  // The view stores y from the bottom: 600 - 20 - 50 = 530.
  EXPECT_EQ(y, 600u - 20 - 50);
}

TEST(DspView, WorldTransformsAndDrawsGoThroughTheCacheAndTheStatistics) {
  SViewFixture f(800, 600);
  CDspView* view = f.display.Main().CreateView("main", nullptr, 0);
  bool reset = false;
  ASSERT_TRUE(f.display.Main().BeginFrame(reset));
  ASSERT_TRUE(view->BeginScene(kDspPassColor));
  // Flushes what BeginScene wrote, so that vertexEnd below reflects the world transform alone.
  f.state->Commit();
  CGeoTransform t;
  t.rotation.m[0][0] = t.rotation.m[1][1] = t.rotation.m[2][2] = 2.0f;
  t.translation = {5, 6, 7};
  EXPECT_EQ(view->SetWorldTransform(t), 8u);
  EXPECT_EQ(f.Vertex(0), (std::array<float, 4>{2, 0, 0, 5}));
  EXPECT_EQ(f.Vertex(2), (std::array<float, 4>{0, 0, 2, 7}));
  // The inverse of the scale: the squares of the three 2s add up to 12, and sqrt(12) x 0.57735 is
  // about 2, which gives 0.5.
  EXPECT_NEAR(f.Vertex(8)[0], 1.0f / (std::sqrt(12.0f) * 0.57735f), 1e-6f);
  // One past the highest register written, number 8.
  EXPECT_EQ(f.state->vertexEnd, 9u);

  SDspFrameStats* stats = SDspFrameStats::Get();
  // Starts the counters afresh, so the two draws below are the only ones counted.
  stats->BeginFrame();
  view->Draw(2, 0, kDspTriangleList);
  ASSERT_EQ(f.device->GetDraws().size(), 1u);
  EXPECT_EQ(f.device->GetDraws()[0].type, D3DPT_TRIANGLELIST);
  EXPECT_EQ(f.device->GetDraws()[0].GetVertexConstant(8)->at(0), f.Vertex(8)[0]);  // committed first
  view->DrawIndexed(4, 2, 0, kDspTriangleStrip);
  EXPECT_EQ(stats->drawCalls, 2u);
  EXPECT_EQ(stats->primitives, 4u);
  view->EndScene();
  f.display.Main().EndFrame();
}

TEST(DspGeometry, ThreePlanesMeetInOnePoint) {
  // A plane holds the points where normal · p + distance is 0, so a distance of -1 means x = 1.
  const CGeoPlane x({1, 0, 0}, -1.0f), y({0, 1, 0}, -2.0f), z({0, 0, 1}, -3.0f);
  EXPECT_EQ(IntersectPlanes(x, y, z), (CGeoVector3{1, 2, 3}));
  const CGeoVector3 parallel = IntersectPlanes(x, CGeoPlane({1, 0, 0}, -5.0f), z);
  // Parallel planes share no point. The result then has a component that is not finite, which a
  // caller has to test for.
  EXPECT_FALSE(std::isfinite(parallel.x) && std::isfinite(parallel.y) && std::isfinite(parallel.z));
}

TEST(DspDrawParams, LightsBonesAndResetKeepTheirRules) {
  SDspDrawParams p;
  SDspPointLight light;
  light.color[0] = light.color[1] = light.color[2] = 0.5f;
  light.intensity = 2.0f;
  light.range = 10.0f;
  for (int i = 0; i < 8; ++i) p.AddPointLight(light, 0.35f);
  // The value matches 0.5 raised to 2.2, about 0.2176, times the intensity 2.
  EXPECT_NEAR(p.pointLights[0].color[0], 0.435f, 1e-3f);
  EXPECT_FLOAT_EQ(p.pointLights[0].inverseRangeSquared, 0.01f);
  const SDspDrawParams before = p;
  p.AddPointLight(light, 1.0f);
  EXPECT_EQ(p.pointLightCount, 8u);
  // With eight lights stored, a ninth is dropped and overwrites none of them.
  EXPECT_EQ(std::memcmp(&before.pointLights, &p.pointLights, sizeof p.pointLights), 0);

  p.opacity = 0.25f;
  p.tint[1] = 0.0f;
  p.shadowMatrix[2][3] = 42.0f;
  p.Reset();
  EXPECT_EQ(p.opacity, 1.0f);
  EXPECT_EQ(p.tint[1], 1.0f);
  EXPECT_EQ(p.pointLightCount, 0u);
  // Reset leaves the shadow matrix alone, unlike opacity, tint and the light count.
  EXPECT_EQ(p.shadowMatrix[2][3], 42.0f);

  SViewFixture f(800, 600);
  f.state->Commit();
  const uint16_t indices[2] = {1, 0};
  // Two bones of three registers with four floats. Every float equals its own index, so an
  // uploaded value tells where it came from.
  float matrices[24] = {};
  for (int i = 0; i < 24; ++i) matrices[i] = static_cast<float>(i);
  // The palette only points at the indices and matrices, so both must live until UploadBones has
  // run.
  const SDspBonePalette palette{indices, 2, matrices};
  p.palette = &palette;
  p.UploadBones(30);
  // 30 + 2 bones x 3 registers = 36. The palette's order decides the place, so bone 1 comes first.
  EXPECT_EQ(f.state->vertexEnd, 36u);
  EXPECT_EQ(f.Vertex(30), (std::array<float, 4>{12, 13, 14, 15}));  // bone 1's first register
  EXPECT_EQ(f.Vertex(35), (std::array<float, 4>{8, 9, 10, 11}));     // bone 0's third
}
