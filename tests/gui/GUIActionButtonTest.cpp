#include <gtest/gtest.h>

#include <array>

#include "gui/GUIAction.h"
#include "gui/GUIActionButton.h"
#include "gui/GUIActionButtonMaterial.h"
#include "dsp/DspTexture.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/display/DspPixelFormat.h"
#include "support/DspTestRecordDisplay.h"
#include "ui/UIDisplayServices.h"
#include "ui/UIDspDisplayServices.h"
#include "ui/UIEvent.h"

namespace {

// An action with a settable state that counts its runs.
class CFakeAction : public CGUIAction {
 public:
  explicit CFakeAction(uint32_t enabled) : CGUIAction(nullptr, kGUIActionCastSpell) { m_enabled = enabled; }
  int Execute() override { return ++runs; }
  int Update() override { return 1; }
  int IsEqual(const CGUIAction&) const override { return 0; }
  std::string GetIconTexture() const override { return "icon.tga"; }
  float GetProgress() const override { return end; }
  float GetProgressMax() const override { return start; }
  int IsEnabled() const override { return lit; }
  int runs = 0;
  float end = 0, start = 0;
  int lit = 1;
};

std::array<float, 3> White(const SGUIColorTransform& t) { return t.Apply({1.0f, 1.0f, 1.0f}); }

void ExpectGrey(const SGUIColorTransform& t, float level) {
  // A pure red pixel turns into 0.3 × the level on every channel.
  const auto red = t.Apply({1.0f, 0.0f, 0.0f});
  for (float v : red) EXPECT_NEAR(v, 0.3f * level, 1e-5f);
  for (float v : White(t)) EXPECT_NEAR(v, level, 1e-5f);
}

CUIMouseEvent Press(int32_t kind) { return CUIMouseEvent(kind, {5, 5}, {0, 0}, 0, 0, 0); }

}  // namespace

TEST(GUIActionButton, ClockTexture) {
  const struct {
    uint32_t row, column;
    uint8_t alpha;
  } cases[] = {{0, 32, 0}, {0, 31, 254}, {31, 63, 63}, {63, 32, 126}, {32, 0, 190}, {31, 32, 31}, {32, 31, 159}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
    EXPECT_EQ(GetActionButtonClockAlpha(c.row, c.column), c.alpha);
  }
}

TEST(GUIActionButton, LooksFollowTheActionAndTheMouse) {
  CGUIActionButton button("b", u"", {0, 0, 32, 32}, nullptr);
  ASSERT_NE(button.GetStateTexture(0), nullptr);
  EXPECT_EQ(button.GetStateTexture(0)->imageName, CGUIActionButton::kEmptyTexture);
  button.Update();
  EXPECT_EQ(button.GetFirstTransform(), SGUIColorTransform());

  CFakeAction usable(1);
  button.SetAction(&usable);
  EXPECT_EQ(button.GetStateTexture(0)->imageName, "icon.tga");
  CUIMouseEvent move(kUIEventMouseMove, {5, 5}, {0, 0}, 0, 0, 0);
  button.OnMouseEnter(&move);
  button.Update();
  for (float v : White(button.GetFirstTransform())) EXPECT_FLOAT_EQ(v, 1.5f);
  EXPECT_EQ(button.GetProgress(), 1.0f);

  // The right press runs nothing; the left press runs the action at once and
  // shrinks the icon by two units a side while held.
  CUIMouseEvent right = Press(kUIEventRightDown);
  button.OnMouseDown(&right);
  EXPECT_EQ(usable.runs, 0);
  CUIMouseEvent left = Press(kUIEventLeftDown);
  button.OnMouseDown(&left);
  EXPECT_EQ(usable.runs, 1);
  SUIPoint tl, br;
  button.GetDrawOffsets(tl, br);
  EXPECT_EQ(tl.x, 2.0f);
  EXPECT_EQ(br.y, -2.0f);

  CFakeAction unusable(0);
  button.SetAction(&unusable);
  button.Update();
  EXPECT_FALSE(button.IsEnabled());
  ExpectGrey(button.GetFirstTransform(), 0.6f);

  button.ClearAction();
  EXPECT_EQ(button.GetAction(), nullptr);
  EXPECT_EQ(button.GetStateTexture(0)->imageName, CGUIActionButton::kEmptyTexture);
}

TEST(GUIActionButton, CoolDownSweep) {
  CGUIActionButton button("b", u"", {0, 0, 32, 32}, nullptr);
  CFakeAction action(1);
  action.start = 100;
  action.end = 200;
  button.SetAction(&action);
  button.SetStepTimeOverride(150);
  button.Update();
  EXPECT_FLOAT_EQ(button.GetProgress(), 0.5f);
  for (float v : White(button.GetFirstTransform())) EXPECT_FLOAT_EQ(v, 0.75f);
  ExpectGrey(button.GetSecondTransform(), 0.2f);
  action.lit = 0;
  button.Update();
  ExpectGrey(button.GetFirstTransform(), 0.6f);

  action.start = 200;  // end equal to start: no sweep
  button.Update();
  EXPECT_EQ(button.GetProgress(), 0.0f);

  button.SetStepTimeOverride(200);  // the wait is over
  button.Update();
  EXPECT_EQ(button.GetProgress(), 1.0f);
  EXPECT_EQ(button.GetSecondTransform(), SGUIColorTransform());
}

TEST(GUIActionButtonMaterial, SplitFormMatchesEveryLook) {
  // The pixel program evaluates the split form: it must give the transform's
  // own colour for each look (the 0.0001 addend costs at most 1e-4).
  const SGUIActionButtonLooks& looks = GetActionButtonLooks();
  const SGUIColorTransform cases[] = {looks.identity,    looks.hover,        looks.unusable,
                                      looks.cooldownLit, looks.cooldownDark, looks.unusable.Then(looks.hover)};
  const std::array<float, 3> colours[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.8f, 0.4f, 0.2f}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(testing::Message() << "case " << i);
    const SGUISplitColorTransform split = SplitColorTransform(cases[i]);
    for (const auto& rgb : colours) {
      const auto want = cases[i].Apply(rgb);
      const auto got = split.Apply(rgb);
      for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 2e-4f);
    }
  }
}

TEST(GUIActionButtonMaterial, PixelConstants) {
  const SGUIActionButtonLooks& looks = GetActionButtonLooks();
  CGuiActionButtonMaterial material(nullptr, looks.hover, 0.0f);
  EXPECT_EQ(material.GetTypeId(), 0x6162);
  EXPECT_EQ(material.GetSecondTransform(), looks.identity);
  material.SetSecondTransform(looks.cooldownDark);
  material.progress = 0.25f;
  float c[6][4];
  material.GetPixelConstants(c);
  // Second transform (0.2 × grey) in c0-c2: weights 0.3/0.5/0.2 with no own
  // channel, every scale 0.2; first (1.5 ×) in c3-c5: own channel only.
  const float r = 0.7071f;
  EXPECT_NEAR(c[0][0], 0.3f * r, 1e-3f);
  EXPECT_NEAR(c[0][1], 0.5f * r, 1e-3f);
  EXPECT_NEAR(c[0][3], 0.0f, 1e-3f);
  EXPECT_NEAR(c[1][2], 0.2f * r, 1e-3f);
  EXPECT_EQ(c[1][3], 0.0f);
  EXPECT_NEAR(c[3][3], r, 1e-3f);
  EXPECT_NEAR(c[4][0], 1.5f * r, 1e-3f);
  EXPECT_EQ(c[5][0], 0.0f);
  EXPECT_FLOAT_EQ(c[5][3], -0.25f);
}

TEST(GUIActionButtonMaterial, ButtonWithoutADisplayTextureHasNone) {
  // An image with no display texture behind it (no display here): the
  // button draws as a plain widget.
  CGUIActionButton button("b", u"", {0, 0, 32, 32}, nullptr);
  CFakeAction action(1);
  button.SetAction(&action);
  button.Update();
  EXPECT_EQ(button.GetMaterial(), nullptr);
}

// A portrait cell (the resurrect action's icon) over the display core's own
// services: the button's material takes the cell's texture as its icon, so
// the action shader never draws with nothing bound.
TEST(GUIActionButton, APortraitCellBecomesTheMaterialsIcon) {
  CTestRecordDisplay display{0, 1024, 768};
  ASSERT_TRUE(display.CreateDevice(1024, 768));
  CUIDspDisplayServices services(display.Main(), nullptr);
  UISetDisplayServices(&services);
  const UITextureHandle cell = services.CreateDynamicTexture(64, 64, kDspPfA8R8G8B8);
  ASSERT_NE(cell, 0u);
  class CPortraitAction : public CFakeAction {
   public:
    explicit CPortraitAction(uint32_t image) : CFakeAction(1), m_image(image) {}
    uint32_t HasIconTexture() const override { return 0; }
    void GetIconImage(uint32_t& image, SGUIIconRect& rect) const override {
      image = m_image;
      rect = {0.0f, 0.0f, 0.5f, 0.5f};
    }
    uint32_t m_image;
  } portrait(cell);
  {
    CGUIActionButton button("b", u"", {0, 0, 32, 32}, nullptr);
    button.SetAction(&portrait);
    SUIRect t, source;
    auto* material = dynamic_cast<CGuiActionButtonMaterial*>(button.GetTexture(t, source));
    ASSERT_NE(material, nullptr) << "drawn through the action button's material";
    ASSERT_NE(material->iconTexture, nullptr);
    EXPECT_EQ(CUIDspDisplayServices::FromDsp(material->iconTexture->GetHandle()), cell);
    EXPECT_EQ(t.right, 0.5f);
  }
  services.ReleaseTexture(cell);
  UISetDisplayServices(nullptr);
}
