// Particles on llvmpipe: one particle of an emitter and of a satellite,
// drawn through the render list as the scene draws them, lands where its
// settings put it in the colour they give.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "base/GeoTransform.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwRenderList.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "fx/PtlEmitter.h"
#include "fx/PtlEmitterNode.h"
#include "fx/PtlSatellite.h"
#include "platform/display/DspPixelFormat.h"
#include "content/TempFolder.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImage.h"
#include "support/DspTestImages.h"

namespace {

// A white particle texture beside the test.
std::string PtlWhiteTexture(CTestTempFolder& folder) {
  STestDdsSpec spec;
  spec.pixels = [](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return 0xFFFFFFFFu; };
  folder.WriteFile("white.dds", TestWriteDds(spec));
  return folder / "white.dds";
}

// Draws the node 5 m ahead of a camera at the origin on black; the pixels
// at the centre and at a corner.
std::array<std::array<uint8_t, 4>, 2> PtlDrawAhead(CTestDisplay& display, CDrwNode& node) {
  CGeoTransform ahead;
  ahead.translation = CGeoVector3(0, 0, 5);
  node.SetLocalTransform(ahead);
  bool reset = false;
  EXPECT_TRUE(display.Main().BeginFrame(reset));
  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  EXPECT_TRUE(view->BeginScene(kDspPassColor));
  const float black[3] = {0, 0, 0};
  display.Main().ClearColor(black, 1.0f);
  display.Main().ClearDepth();
  view->SetPerspectiveCamera(CGeoTransform(), 1.0f, -1.0f);
  CDrwRenderList list(view);
  list.Begin(nullptr, 1);
  list.AddNode(&node);
  list.Finish(1000.0f);
  list.RenderAll();
  view->EndScene();
  display.Main().EndFrame();
  const CTestImage image = display.Capture();
  return {image.At(32, 32), image.At(2, 2)};
}

}  // namespace

TEST(PtlParticlesGl, OneEmitterParticleAndOneSatelliteParticleAtTheirNode) {
  CTestDisplay display(EDspDeviceKind::Gl, 64, 64);
  ASSERT_TRUE(display.CreateDevice(64, 64));
  MB2_SKIP_WITHOUT_GL(display);
  CTestTempFolder folder;
  const std::string texture = PtlWhiteTexture(folder);
  const float red[3] = {1, 0, 0}, zero[3] = {0, 0, 0};
  {
    CPtlEmitterNode node(0, texture, nullptr, nullptr);
    CPtlEmitter& e = node.GetEmitter();
    e.SetLegacy(0);
    e.SetParticleCount(1);
    e.SetForce(0.0f);
    e.SetForceVariance(zero);
    e.SetStartColor(red);
    e.SetEndColor(red);
    e.SetEndAlpha(1.0f);
    e.SetRandomColor(0.0f);
    e.SetStartSize(2.0f);
    e.SetEndSize(2.0f);
    e.SetBlendMode(1);
    e.ApplyChanges();
    const auto pixels = PtlDrawAhead(display, node);
    SCOPED_TRACE("emitter");
    EXPECT_NEAR(pixels[0][0], 255, 2);
    EXPECT_NEAR(pixels[0][1], 0, 2);
    EXPECT_NEAR(pixels[1][0], 0, 2);  // a 2 m quad at 5 m leaves the corners black
  }
  {
    // The legacy format without radiance: the colour times 2^ln 2.
    CPtlEmitterNode node(0, texture, nullptr, nullptr);
    CPtlEmitter& e = node.GetEmitter();
    const float halfRed[3] = {0.5f, 0, 0};
    e.SetParticleCount(1);
    e.SetForce(0.0f);
    e.SetForceVariance(zero);
    e.SetStartColor(halfRed);
    e.SetEndColor(halfRed);
    e.SetEndAlpha(1.0f);
    e.SetRandomColor(0.0f);
    e.SetStartSize(2.0f);
    e.SetEndSize(2.0f);
    e.SetBlendMode(1);
    e.ApplyChanges();
    const auto pixels = PtlDrawAhead(display, node);
    SCOPED_TRACE("legacy");
    EXPECT_NEAR(pixels[0][0], 0.5 * 1.6168 * 255, 2);
  }
  {
    CPtlSatelliteNode node(1, texture, nullptr, nullptr);
    CPtlSatellite& s = node.GetSatellite();
    const float green[3] = {0, 1, 0};
    s.SetStartColor(green);
    s.SetEndColor(green);
    s.SetRandomColor(0.0f);
    s.SetRadius(0.0f);
    s.SetGeometry(zero);
    s.SetStartSize(2.0f);
    s.SetEndSize(2.0f);
    s.SetBlendMode(1);
    s.ApplyChanges(1);
    const auto pixels = PtlDrawAhead(display, node);
    SCOPED_TRACE("satellite");
    EXPECT_NEAR(pixels[0][0], 0, 2);
    EXPECT_NEAR(pixels[0][1], 255, 2);
    EXPECT_NEAR(pixels[1][1], 0, 2);
  }
}
