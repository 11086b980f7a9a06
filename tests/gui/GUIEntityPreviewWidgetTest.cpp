// The entity preview: its viewport and texture rectangle at the widget's
// size, its layout attributes, and when it renders its scene (the scene is
// the stand-in that keeps what it is asked).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "gui/GUIEntityPreviewWidget.h"
#include "gui/GUIFactory.h"
#include "support/UiDialogKit.h"
#include "support/UiTestDesktop.h"
#include "ui/UIDesktop.h"
#include "ui/UIScreenLayer.h"
#include "ui/UIToolkit.h"

namespace {

CGUIPreviewSceneStandIn& Scene(const CGUIEntityPreviewWidget& w) {
  return *dynamic_cast<CGUIPreviewSceneStandIn*>(w.GetScene());
}

// A widget of that many screen pixels.
SUIRect PixelRect(float width, float height) {
  // Widget rectangles are in virtual units. Dividing by the screen scale here makes the widget
  // come out at the asked pixel size again, so the expected viewports hold at whatever scale the
  // test desktop has.
  const SUIScreenScale& s = UIGetScreenScale();
  return {0, 0, width / s.virtualToPixelX, height / s.virtualToPixelY};
}

}  // namespace

TEST(GUIEntityPreviewWidget, TheViewportKeepsTheWidgetsAspectInTheSquareTexture) {
  CUiTestDesktop ui;
  // The scale is the 256 texels of the texture over the widget's width: 256 / 128 = 2 turns 128 x
  // 64 into a 256 x 128 viewport, and 256 / 512 = 0.5 shrinks the large square to 256 x 256. The
  // texture edges lie on the last texel used, (128 - 1) / 256 and (256 - 1) / 256, and top is
  // above bottom in value, so the picture is read flipped.
  const struct {
    float width, height;
    float scale;
    int32_t viewport[4];
    SUIRect textureRect;
  } cases[] = {
      {128, 64, 2.0f, {0, 0, 256, 128}, {0, 127.0f / 256, 255.0f / 256, 0}},
      {512, 512, 0.5f, {0, 0, 256, 256}, {0, 255.0f / 256, 255.0f / 256, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    CGUIEntityPreviewWidget w("p", u"", PixelRect(c.width, c.height), nullptr);
    EXPECT_FLOAT_EQ(w.GetScale(), c.scale);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Scene(w).viewport[i], c.viewport[i]) << i;
    EXPECT_FLOAT_EQ(w.GetTextureRect().top, c.textureRect.top);
    EXPECT_FLOAT_EQ(w.GetTextureRect().right, c.textureRect.right);
    EXPECT_EQ(w.GetTextureRect().left, 0.0f);
    EXPECT_EQ(w.GetTextureRect().bottom, 0.0f);
    EXPECT_EQ(Scene(w).target, w.GetRenderTarget());
  }
}

TEST(GUIEntityPreviewWidget, LayoutAttributesAndTheirDefaults) {
  CUiTestDesktop ui;
  // The loader can build GUIEntityPreviewWidget elements only once the desktop's factory knows the
  // class, so this comes before the layout is loaded.
  ui.Desktop().GetFactory().CopyClasses(CGUIFactory());
  const std::unique_ptr<CUIScreenLayer> layout = UiLoadDialog(UiDialogDocument(
      CUiDialogElement("UIScreenLayer")
          .Attr("name", "l")
          .Child(CUiDialogElement("Children")
                     .Child(CUiDialogElement("GUIEntityPreviewWidget").Attr("name", "plain"))
                     .Child(CUiDialogElement("GUIEntityPreviewWidget")
                                .Attr("name", "set")
                                .Attr("entity_bg_red", 10.7)
                                .Attr("entity_bg_green", 300.0)
                                .Attr("entity_bg_blue", 0.0)
                                .Attr("entity_bg_alpha", 128.0)
                                .Attr("entity_scene_type", 3)
                                .Attr("texture_dimension", 128)))));
  const auto& plain = dynamic_cast<const CGUIEntityPreviewWidget&>(*layout->FindChild("plain"));
  EXPECT_EQ(plain.GetTextureDimension(), 256u);
  EXPECT_EQ(plain.GetSceneType(), 2u);
  EXPECT_EQ(Scene(plain).rendererKind, 2u);
  // The bytes run blue, green, red, alpha; the default is opaque magenta.
  const uint8_t* bgra = plain.GetClearColor();
  EXPECT_EQ((std::array<uint8_t, 4>{bgra[0], bgra[1], bgra[2], bgra[3]}), (std::array<uint8_t, 4>{255, 0, 255, 255}));
  // The scene gets each byte times roughly 1/255 as a float. Blue and red are equal in the
  // default, so this check doesn't tell which of them comes first.
  EXPECT_EQ((std::array<float, 4>{Scene(plain).clear[0], Scene(plain).clear[1], Scene(plain).clear[2],
                                  Scene(plain).clear[3]}),
            (std::array<float, 4>{255 * 0.003921569f, 0, 255 * 0.003921569f, 255 * 0.003921569f}));

  const auto& set = dynamic_cast<const CGUIEntityPreviewWidget&>(*layout->FindChild("set"));
  EXPECT_EQ(set.GetTextureDimension(), 128u);
  EXPECT_EQ(set.GetSceneType(), 3u);
  // Red 10.7 becomes 10, and green 300 is 256 + 44, which leaves 44 in a byte rather than being
  // clamped to 255.
  bgra = set.GetClearColor();
  // Truncated, the low eight bits kept.
  EXPECT_EQ((std::array<uint8_t, 4>{bgra[0], bgra[1], bgra[2], bgra[3]}), (std::array<uint8_t, 4>{0, 44, 10, 128}));
}

// The scene's counters are not reset between steps, so each expected render count builds on the
// one before: 0, 1, 2, 3, 4, then 7. A frame added anywhere shifts the later numbers.
TEST(GUIEntityPreviewWidget, RendersOnceAfterAChangeUnlessContinuousAndAnimatesWhileVisible) {
  CUiTestDesktop ui;
  auto* w = new CGUIEntityPreviewWidget("p", u"", {0, 0, 100, 100}, nullptr);
  ui.Desktop().AddChild(w);
  CGUIPreviewSceneStandIn& scene = Scene(*w);
  ui.Frames(2);
  EXPECT_EQ(scene.renders, 0u) << "nothing shown, nothing changed";

  w->SetEntity({2, 0, 7}, 0);
  EXPECT_EQ(scene.shown, 1u);
  ui.Frames(3);
  EXPECT_EQ(scene.renders, 1u) << "continuous 0: once after SetEntity";
  EXPECT_EQ(w->IsDirty(), 0u);
  // Setting the same entity again still asks for a new picture, hence the second render, but
  // builds no second object.
  w->SetEntity({2, 0, 7}, 0);
  EXPECT_EQ(scene.builds, 1u) << "the same entity keeps its object";
  ui.Frames(2);
  EXPECT_EQ(scene.renders, 2u);

  // Two turns of 90 degrees: 180 about the vertical axis, rendered once.
  w->Rotate(90);
  w->Rotate(90);
  EXPECT_NEAR(scene.angle, 3.14159265f, 1e-5f);
  ui.Frame();
  EXPECT_EQ(scene.renders, 3u);
  // A lost device loses the picture.
  w->OnDeviceReset();
  ui.Frame();
  EXPECT_EQ(scene.renders, 4u);

  // Continuous: every frame. Frozen reaches the scene; hidden: no animation.
  w->SetEntity({1, 0, 8}, 1);
  // The second argument of SetEntity was 1 this time, so three frames add three renders to the
  // four so far.
  ui.Frames(3);
  EXPECT_EQ(scene.renders, 7u);
  w->SetFrozen(1);
  EXPECT_EQ(scene.frozen, 1u);
  // Earlier visible frames have already moved this value, so it is read just before hiding and
  // compared for equality afterwards.
  const float animated = scene.animated;
  w->SetVisible(0);
  ui.Frames(2);
  EXPECT_EQ(scene.animated, animated);

  // Clear: nothing shown, the object kept for the last picture.
  w->Clear();
  EXPECT_EQ(w->GetContent(), CGUIEntityPreviewWidget::kContentNone);
  EXPECT_EQ(scene.shown, 0u);
}

TEST(GUIEntityPreviewWidget, FiguresStartTheirFirstAnimationAtOneOrDirectlyAtZero) {
  CUiTestDesktop ui;
  // This widget never joins the desktop and no frame runs: the setters alone must have reached the
  // scene by the time they return.
  CGUIEntityPreviewWidget w("p", u"", {0, 0, 100, 100}, nullptr);
  GUIPreviewEquipment equipment;
  equipment[7] = CResItemSlot();
  w.SetFigure(equipment, 12, 1, 0);
  EXPECT_EQ(w.GetContent(), CGUIEntityPreviewWidget::kContentFigure);
  EXPECT_EQ(Scene(w).firstAnimation, 1.0f);
  EXPECT_EQ(w.GetHead(), 12u);
  EXPECT_EQ(w.GetFemale(), 1u);
  EXPECT_EQ(w.GetEquipment(), equipment);
  w.SetFigureDirect(equipment, 12, 1, 0);
  EXPECT_EQ(Scene(w).firstAnimation, 0.0f);
  w.SetRenderKind(2);
  EXPECT_EQ(Scene(w).rendererKind, 2u);
}
