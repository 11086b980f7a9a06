// The action button's icon material on the OpenGL device: the colour
// transforms of each look and the cool-down sweep, probed against the
// transforms applied on the CPU.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "dsp/dx9/DspBaseMainDX9.h"
#include "gui/GUIAction.h"
#include "gui/GUIActionButton.h"
#include "gui/GUIActionButtonMaterial.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestImages.h"
#include "content/TempFolder.h"
#include "ui/UIDesktop.h"
#include "ui/UIDspDrawSurface.h"
#include "ui/UIImageManager.h"
#include "ui/UIToolkit.h"

namespace {

constexpr uint32_t kProbeIcon = 0xFFC86432;  // (200, 100, 50)

class CProbeAction : public CGUIAction {
 public:
  CProbeAction(uint32_t usable, float startStep, float endStep) : CGUIAction(nullptr, kGUIActionCastSpell) {
    m_enabled = usable;
    start = startStep;
    end = endStep;
  }
  int Execute() override { return 0; }
  int Update() override { return 1; }
  int IsEqual(const CGUIAction&) const override { return 0; }
  std::string GetIconTexture() const override { return "icon.tga"; }
  float GetProgress() const override { return end; }
  float GetProgressMax() const override { return start; }
  int IsEnabled() const override { return 1; }
  float start, end;
};

struct SActionButtonToolkit {
  SActionButtonToolkit() { InitUIToolkit(1024, 768, false, "", nullptr, nullptr, nullptr); }
  ~SActionButtonToolkit() { ShutdownUIToolkit(); }
};

// The icon colour through a transform, as 8-bit channels.
std::array<int, 3> ExpectedIcon(const SGUIColorTransform& t) {
  const auto out = t.Apply({200 / 255.0f, 100 / 255.0f, 50 / 255.0f});
  std::array<int, 3> rgb{};
  for (size_t i = 0; i < 3; ++i) rgb[i] = static_cast<int>(std::lround(std::clamp(out[i], 0.0f, 1.0f) * 255.0f));
  return rgb;
}

void ExpectIconPixel(const CTestImage& image, uint32_t x, uint32_t y, const std::array<int, 3>& rgb) {
  SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
  const std::array<uint8_t, 4> got = image.At(x, y);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(int(got[i]), rgb[i], 2) << "channel " << i;
}

}  // namespace

TEST(GUIActionButtonGl, LooksAndTheCooldownSweep) {
  CTestDisplay display(EDspDeviceKind::Gl, 1024, 768);
  ASSERT_TRUE(display.CreateDevice(1024, 768));
  MB2_SKIP_WITHOUT_GL(display);
  CTestTempFolder folder;
  CTestWorkingFolder cwd(folder.Path());
  STestTgaSpec icon;
  icon.width = icon.height = 32;
  icon.pixels = [](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return kProbeIcon; };
  folder.WriteFile("icon.tga", TestWriteTga(icon));

  CUIDspDrawSurfaceInstall install(display.Main());
  std::optional<SActionButtonToolkit> toolkit(std::in_place);
  CUIDesktop* desktop = CUIDesktop::Instance();
  auto* backdrop = new CUIWidget("backdrop", u"", SUIRect{0, 0, 1024, 768}, desktop);
  backdrop->SetBackgroundColor(0xFF000000);

  // Plain, unusable, and waiting from step 100 to 200 at step 150.
  CProbeAction plain(1, 0, 0), unusable(0, 0, 0), waiting(1, 100, 200);
  auto* a = new CGUIActionButton("a", u"", SUIRect{64, 64, 128, 128}, backdrop);
  auto* b = new CGUIActionButton("b", u"", SUIRect{192, 64, 256, 128}, backdrop);
  auto* w = new CGUIActionButton("w", u"", SUIRect{320, 64, 384, 128}, backdrop);
  a->SetAction(&plain);
  b->SetAction(&unusable);
  w->SetAction(&waiting);
  for (CGUIActionButton* button : {a, b, w}) {
    button->SetStepTimeOverride(150.0f);
    button->Update();
    ASSERT_NE(button->GetMaterial(), nullptr) << button->GetName();
  }
  EXPECT_FLOAT_EQ(w->GetMaterial()->progress, 0.5f);

  desktop->Draw(true);
  const CTestImage image = display.Capture();
  EXPECT_EQ(install.Surface().GetSkippedCount(), 0u) << display.LogText();
  toolkit.reset();
  // The image cache holds the atlas's material: it goes while the display does.
  CUIImageManager::Destroy();

  const SGUIActionButtonLooks& looks = GetActionButtonLooks();
  ExpectIconPixel(image, 96, 96, ExpectedIcon(looks.identity));
  ExpectIconPixel(image, 224, 96, ExpectedIcon(looks.unusable));
  // Clockwise from 12 to 6 o'clock (the right half) the wait is over.
  ExpectIconPixel(image, 370, 72, ExpectedIcon(looks.cooldownLit));
  ExpectIconPixel(image, 370, 120, ExpectedIcon(looks.cooldownLit));
  ExpectIconPixel(image, 334, 72, ExpectedIcon(looks.cooldownDark));
  ExpectIconPixel(image, 334, 120, ExpectedIcon(looks.cooldownDark));
}
