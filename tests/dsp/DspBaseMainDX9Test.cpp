#include <gtest/gtest.h>

#include "dsp/DspBaseMainDX9.h"
#include "platform/window/Window.h"
#include "support/HeadlessVideo.h"
#include "support/TempFolder.h"

namespace {

plat::LResult Proc(plat::CWindow* w, uint32_t m, plat::WParam wp, plat::LParam lp) {
  return plat::DefWindowProc(w, m, wp, lp);
}

}  // namespace

TEST(DspDisplayDriver, OneDriverWhoseDeviceKeepsItsModeAndSurvivesLoss) {
  CTestTempFolder docs(true);
  CTestHeadlessVideo video;
  plat::RegisterWindowClass(u"DspTest", Proc, -1);
  plat::CWindow* window = plat::CWindow::Create(u"DspTest", u"t", plat::WS_CAPTION, 0, 0, 320, 200);
  ASSERT_NE(window, nullptr);
  SHwAdapterInfo adapter;
  adapter.description = "Radeon 9600";
  CDspBaseMainDX9::SetAdapterOverride(&adapter);

  EXPECT_FALSE(CreateDisplayDriver(1, window, 0));  // only kind 0 exists
  ASSERT_TRUE(CreateDisplayDriver(0, window, 3));
  CDspBaseMainDX9* driver = GetDisplayDriver();
  EXPECT_TRUE(CreateDisplayDriver(0, window, 7));
  EXPECT_EQ(GetDisplayDriver(), driver);
  EXPECT_EQ(driver->GetMaxShader(), 3u);
  EXPECT_EQ(driver->GetAdapterInfo(0).description, "Radeon 9600");

  bool reset = true;
  EXPECT_FALSE(driver->GetValidDevice(reset));  // no device yet
  EXPECT_FALSE(reset);
  EXPECT_EQ(driver->CreateDevice(1, 320, 200, 0, 0), 0);  // only the 32-bit format
  ASSERT_EQ(driver->CreateDevice(CDspBaseMainDX9::kFormatX8R8G8B8, 320, 200, 0, 0), 1);
  EXPECT_TRUE(driver->GetValidDevice(reset));
  EXPECT_FALSE(reset);
  driver->LoseDevice();
  EXPECT_EQ(driver->EndFrame(), 0);
  EXPECT_TRUE(driver->GetValidDevice(reset));
  EXPECT_TRUE(reset);
  EXPECT_EQ(driver->EndFrame(), 1);

  window->SetWindowPos(0, 0, 640, 480, false);
  driver->OnWindowResized();
  EXPECT_EQ(driver->GetWidth(), 640u);
  driver->SetGamma(1.5f);
  EXPECT_EQ(driver->GetGamma(), 1.5f);

  CDspBaseMainDX9::SetDeviceCreationFails(true);
  EXPECT_EQ(driver->CreateDevice(CDspBaseMainDX9::kFormatX8R8G8B8, 320, 200, 0, 0), 0);
  CDspBaseMainDX9::SetDeviceCreationFails(false);
  CDspBaseMainDX9::SetAdapterOverride(nullptr);
  DestroyDisplayDriver();
  EXPECT_EQ(GetDisplayDriver(), nullptr);
  delete window;
}
