// The interface on the OpenGL device: a labelled button in the baked
// "Medium" font, drawn through the display surface the game installs.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "GlTestGameFolder.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/display/DspDevice9Types.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImages.h"
#include "content/DspPostEffectFiles.h"
#include "content/TempFolder.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIDspDrawSurface.h"
#include "ui/UIFontManager.h"
#include "ui/UIImageManager.h"
#include "ui/UIToolkit.h"

namespace {

// A rectangle of the back buffer, opaque: its format has no alpha, so the
// alpha the blending left there means nothing.
CTestImage Crop(const CTestImage& image, uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
  CTestImage out(width, height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      std::array<uint8_t, 4> rgba = image.At(left + x, top + y);
      rgba[3] = 255;
      out.Set(x, y, rgba);
    }
  }
  return out;
}

// The toolkit for one test: started with the fonts of the working folder.
struct SToolkit {
  SToolkit() { InitUIToolkit(1024, 768, false, "", nullptr, nullptr, nullptr); }
  ~SToolkit() { ShutdownUIToolkit(); }
};

}  // namespace

TEST(UIButtonGl, ALabelledButtonInTheMediumFont) {
  CTestDisplay display(EDspDeviceKind::Gl, 1024, 768);
  ASSERT_TRUE(display.CreateDevice(1024, 768));
  MB2_SKIP_WITHOUT_GL(display);
  CTestTempFolder folder;
  CTestWorkingFolder cwd(folder.Path());
  std::string message;
  ASSERT_TRUE(GlTestBakeFonts(folder, message)) << message;

  CUIDspDrawSurfaceInstall install(display.Main());
  std::optional<SToolkit> toolkit(std::in_place);
  ASSERT_NE(CUIFontManager::Instance(), nullptr);
  CUIDesktop* desktop = CUIDesktop::Instance();
  // An opaque backdrop: every pixel of the frame is the interface's.
  auto* backdrop = new CUIWidget("backdrop", u"", SUIRect{0, 0, 1024, 768}, desktop);
  backdrop->SetBackgroundColor(0xFF141419);
  auto* button = new CUIButton("start", u"Start the game", SUIRect{40, 30, 240, 70}, backdrop);
  button->SetFontByName("Medium");
  ASSERT_NE(button->GetFont(), nullptr);
  button->SetBackgroundColor(0xFF30506E);
  button->SetFontColor(0xFFFFE8B0);
  button->SetFontOutlineColor(0xFF000000);

  desktop->Draw(true);
  const CTestImage image = display.Capture();
  toolkit.reset();
  EXPECT_EQ(install.Surface().GetSkippedCount(), 0u) << display.LogText();

  std::string renderer;
  display.Main().GetAdapterDescription(renderer, 0);
  MB2_EXPECT_GOLDEN(Crop(image, 24, 16, 232, 70), "ui", "UIButtonMedium", renderer);
}

// Interface images live in an atlas that code fills: a reset of the device
// (a resize, a lost device, a new display mode) must leave them drawing.
TEST(UIButtonGl, AnImageDrawsTheSameAfterADeviceReset) {
  CTestDisplay display(EDspDeviceKind::Gl, 256, 128);
  ASSERT_TRUE(display.CreateDevice(256, 128));
  MB2_SKIP_WITHOUT_GL(display);
  CTestTempFolder folder;
  CTestWorkingFolder cwd(folder.Path());
  // The reset reads the post-effect files again, from this working folder.
  TestStagePostEffects(folder.Path());
  STestTgaSpec tga;
  tga.width = tga.height = 16;
  tga.bits = 24;
  tga.pixels = [](uint32_t, uint32_t, uint32_t x, uint32_t y, uint32_t) {
    return 0xFF000000u | (x * 16u) << 16 | (y * 16u) << 8 | 0x80u;
  };
  folder.WriteFile("face.tga", TestWriteTga(tga));

  CUIDspDrawSurfaceInstall install(display.Main());
  std::optional<SToolkit> toolkit(std::in_place);
  CUIDesktop* desktop = CUIDesktop::Instance();
  auto* backdrop = new CUIWidget("backdrop", u"", SUIRect{0, 0, 1024, 768}, desktop);
  backdrop->SetBackgroundColor(0xFF000000);
  auto* image = new CUIWidget("image", u"", SUIRect{0, 0, 512, 384}, backdrop);
  image->SetBackgroundColor(0xFFFFFFFF);  // the image as it is
  image->SetTexture("face.tga", 0);

  desktop->Draw(true);
  const CTestImage before = display.Capture();
  // The image shows: blue where the backdrop has none.
  EXPECT_GT(before.At(64, 32)[2], 0x40);

  display.Main().ResetDevice();
  desktop->RestoreDeviceResources();
  desktop->Draw(true);
  const CTestImage after = display.Capture();
  toolkit.reset();
  CUIImageManager::Destroy();
  EXPECT_EQ(after.CountDifferent(before, 0), 0u) << display.LogText();
}
