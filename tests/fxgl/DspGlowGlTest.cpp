// The glow on llvmpipe: a white square on black comes back from the
// accumulation chain with its light spread around it.

#include <gtest/gtest.h>

#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImage.h"

TEST(DspGlowGl, AWhiteSquareGlowsIntoItsSurroundings) {
  CTestDisplay display(EDspDeviceKind::Gl, 64, 64);
  ASSERT_TRUE(display.CreateDevice(64, 64));
  MB2_SKIP_WITHOUT_GL(display);
  bool reset = false;
  ASSERT_TRUE(display.Main().BeginFrame(reset));
  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  ASSERT_TRUE(view->BeginScene(kDspPassColor));
  const float black[3] = {0, 0, 0}, white[3] = {1, 1, 1};
  display.Main().ClearColor(black, 1.0f);
  view->SetViewport(24, 24, 16, 16);
  display.Main().ClearColor(white, 1.0f);
  view->SetViewport(0, 0, 64, 64);
  const size_t lines = CTestGlDevice::Log().size();
  EXPECT_EQ(display.Main().RunPostProcedure("glowProcedure"), 1);
  for (size_t i = lines; i < CTestGlDevice::Log().size(); ++i) ADD_FAILURE() << CTestGlDevice::Log()[i];
  view->EndScene();
  display.Main().EndFrame();
  const CTestImage image = display.Capture();
  EXPECT_GE(image.At(32, 32)[0], 250);  // the square stays white
  EXPECT_GT(image.At(21, 32)[0], 8);    // light beside it
  EXPECT_GT(image.At(21, 32)[0], image.At(12, 32)[0]);  // fading with the distance
  EXPECT_LE(image.At(1, 1)[0], 8);
}
