/*
 * Builds small dialog documents in memory, loads them and checks the widget tree, attributes,
 * texts and textures that come out. An element tree is written as document text in a chosen
 * encoding, then read into a screen layer that the test owns and searches by child index or by
 * name. Fake textures stand in for image files. One test works on the class factory alone, and the
 * last one measures how deep a nested document is followed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/UiDialogKit.h"
#include "support/UiFakeTextures.h"
#include "support/UiTestDesktop.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIFactory.h"
#include "ui/UIImageManager.h"
#include "ui/UILabel.h"
#include "ui/UIScreenLayer.h"

namespace {

using E = CUiDialogElement;

class UIDialogFile : public ::testing::Test {
 protected:
  // The body runs before the members are destroyed, so the image manager goes while the fake
  // textures and the desktop still exist.
  ~UIDialogFile() override { CUIImageManager::Destroy(); }
  // The caller owns the returned layer and with it the widgets; raw widget pointers taken from it
  // end with the layer.
  std::unique_ptr<CUIScreenLayer> Load(const E& root, const std::string& encoding = "UTF-8") {
    return UiLoadDialog(UiDialogDocument(root, encoding));
  }
  CUiTestDesktop ui;
  CUiFakeTextures textures;
};

}  // namespace

TEST_F(UIDialogFile, OnlyTheFirstChildElementIsReadAndChildrenListsNest) {
  auto layer = Load(E("Screen")
                        .Comment("skipped")
                        .Child(E("UIWidget").Attr("name", "a").Child(E("UILabel").Attr("name", "only")).Child(
                            E("UILabel").Attr("name", "ignored")))
                        .Child(E("UIWidget").Attr("name", "sibling")));
  // The comment node does not count as the first child element, so "a" is taken and "sibling"
  // dropped. One level down the same rule keeps "only" and drops "ignored".
  ASSERT_EQ(layer->GetChildren().size(), 1u);
  CUIWidget* a = layer->GetChildren()[0];
  EXPECT_EQ(a->GetName(), "a");
  ASSERT_EQ(a->GetChildren().size(), 1u);
  EXPECT_EQ(a->GetChildren()[0]->GetName(), "only");

  // The assignment destroys the first layer, so a dangles until it is set again below.
  layer = Load(E("Screen").Child(
      E("Children")
          .Child(E("UIWidget")
                     .Attr("name", "a")
                     .Child(E("Children")
                                .Child(E("UILabel").Attr("name", "b"))
                                .Comment("note")
                                .Child(E("InactiveArea").Attr("pos_x", 0).Attr("pos_y", 0).Attr("width", 10).Attr(
                                    "height", 10))))
          .Child(E("UIUnknownThing").Attr("name", "skipped"))
          .Child(E("Children").Child(E("UIPushButton").Attr("name", "nested")))));
  // Of the three entries two widgets remain. The unknown element is passed over without ending the
  // list, and the inner Children list adds its button to the same parent instead of forming a
  // widget of its own.
  ASSERT_EQ(layer->GetChildren().size(), 2u);
  a = layer->GetChildren()[0];
  ASSERT_EQ(a->GetChildren().size(), 1u);
  EXPECT_NE(dynamic_cast<CUILabel*>(a->GetChildren()[0]), nullptr);
  EXPECT_EQ(a->GetChildren()[0]->GetName(), "b");
  // An InactiveArea in the list becomes a rectangle of the widget, not a child: position 0 plus
  // size 10 gives the right and bottom edges of 10.
  ASSERT_EQ(a->GetInactiveAreas().size(), 1u);
  EXPECT_EQ(a->GetInactiveAreas()[0].right, 10);
  EXPECT_EQ(a->GetInactiveAreas()[0].bottom, 10);
  EXPECT_NE(dynamic_cast<CUIPushButton*>(layer->GetChildren()[1]), nullptr);
}

TEST_F(UIDialogFile, CommonAttributes) {
  auto layer = Load(E("Screen").Child(
      E("Children")
          .Child(E("UIWidget")
                     .Attr("name", "w")
                     .Attr("pos_x", 10)
                     .Attr("pos_y", 20)
                     .Attr("width", 30)
                     .Attr("bg_alpha", 128)
                     .Attr("font_red", 511.7)
                     .Attr("focus_idx", 2.9)
                     .Attr("tooltip_pos_x", 40)
                     .Attr("tooltip_corner", "ul")
                     .Attr("text_align_horiz", "Center")
                     .Attr("text_align_vert", "user")
                     .Attr("text_y_offset", 7))
          .Child(E("UIWidget")
                     .Attr("name", "v")
                     .Attr("visible", 0)
                     .Attr("focus_idx", -1.5)
                     .Attr("tooltip_pos_x", 40)
                     .Attr("tooltip_corner", "middle")
                     .Attr("text_align_horiz", "right"))
          .Child(E("UILabel").Attr("name", "t").Attr("loca_tag", "menu_start").Attr("text", "ignored"))
          .Child(E("UILabel").Attr("name", "x").Attr("text", "Gr\xC3\xBC\xC3\x9F" "e").Attr("tooltip", "tip"))));
  CUIWidget* w = layer->FindChild("w");
  ASSERT_NE(w, nullptr);
  // Rectangles hold edges, not sizes: 10 + 30 gives the right edge 40, and 20 + 1 the bottom edge
  // 21.
  EXPECT_EQ(w->GetRect(), (SUIRect{10, 20, 40, 21}));  // a missing height is 1
  // Only the alpha is given: 128 becomes 0x80 in the top byte and the colour bytes stay at 0xFF.
  EXPECT_EQ(w->GetBackgroundColor(), 0x80FFFFFFu);
  EXPECT_EQ(w->GetFontColor(), 0xFFFF0000u);  // 511 keeps its low byte
  // Fractions are cut toward zero: 2.9 gives 2 here, and -1.5 gives -1 further down, where
  // rounding down would give -2.
  EXPECT_EQ(w->GetFocusIndex(), 2);
  EXPECT_EQ(w->GetTooltipCorner(), 1);
  EXPECT_EQ(w->GetTooltipPos().x, 40);
  EXPECT_EQ(w->GetTextAlignHoriz(), CUIWidget::kAlignCenter);  // keywords match exactly
  EXPECT_EQ(w->GetTextAlignVert(), CUIWidget::kAlignUser);
  EXPECT_TRUE(w->IsVisible());
  EXPECT_EQ(w->GetTooltipWidth(), 150);

  CUIWidget* v = layer->FindChild("v");
  ASSERT_NE(v, nullptr);
  EXPECT_FALSE(v->IsVisible());
  EXPECT_EQ(v->GetFocusIndex(), -1);
  // An unknown corner word gives 0, where "ul" gave 1, but its mere presence is enough for the
  // position to be read.
  EXPECT_EQ(v->GetTooltipCorner(), 0);
  EXPECT_EQ(v->GetTooltipPos().x, 40);  // read with any corner text
  EXPECT_EQ(v->GetTextAlignHoriz(), CUIWidget::kAlignRight);
  // When both are given, loca_tag wins over text; here the tag itself comes out in angle brackets.
  EXPECT_EQ(layer->FindChild("t")->GetText(), u"<menu_start>");
  EXPECT_EQ(layer->FindChild("x")->GetText(), u"Gr\u00FC\u00DFe");
  EXPECT_EQ(layer->FindChild("x")->GetTooltipText(), u"tip");

  // Without a corner the tooltip position is not read.
  layer = Load(E("Screen").Child(E("UIWidget").Attr("name", "n").Attr("tooltip_pos_x", 40)));
  EXPECT_EQ(layer->FindChild("n")->GetTooltipPos().x, 0);
}

TEST_F(UIDialogFile, TextsFollowTheDocumentEncodingAndStopAt511Characters) {
  // The literal is split because a hex escape would take the following e as another digit. The
  // bytes 0xFC, 0xDF and 0x80 are one character each in windows-1252, and the last one becomes
  // U+20AC, so a plain widening of bytes would fail here.
  auto layer = Load(E("Screen").Child(E("UILabel").Attr("name", "x").Attr("text", "Gr\xFC\xDF" "e \x80")),
                    "windows-1252");
  EXPECT_EQ(layer->FindChild("x")->GetText(), u"Gr\u00FC\u00DFe \u20AC");
  // Text that is too long is cut, not refused: of 600 letters the label keeps 511.
  layer = Load(E("Screen").Child(E("UILabel").Attr("name", "x").Attr("text", std::string(600, 'a'))));
  EXPECT_EQ(layer->FindChild("x")->GetText().size(), 511u);
}

TEST_F(UIDialogFile, TexturesComeFromTheImageCacheAndButtonsReadTheirOwnAttributes) {
  textures.AddImage("ui\\up.tga", 32, 32);
  textures.AddImage("ui\\down.tga", 32, 32);
  auto layer = Load(E("Screen").Child(E("UIButton")
                                          .Attr("name", "b")
                                          .Attr("texture", "ui\\up.tga")
                                          .Attr("texture_pressed", "ui\\down.tga")
                                          .Attr("click_sound", "ui/click.wav")
                                          .Attr("click_sound_enabled", 0)));
  auto* b = dynamic_cast<CUIButton*>(layer->FindChild("b"));
  ASSERT_NE(b, nullptr);
  // State 0 holds the image of the plain texture attribute under the name written in the document,
  // backslash included; state 3 is filled as well.
  ASSERT_NE(b->GetStateTexture(0), nullptr);
  EXPECT_EQ(b->GetStateTexture(0)->imageName, "ui\\up.tga");
  ASSERT_NE(b->GetStateTexture(3), nullptr);
  EXPECT_EQ(b->GetClickSound(), "ui/click.wav");
  EXPECT_FALSE(b->IsClickSoundEnabled());
}

TEST(UIFactory, TheFirstRegistrationOfANameWinsAndNamesAreCaseSensitive) {
  CUIFactory factory;
  // Static storage lets the lambdas return it without a capture, so they can convert to plain
  // function pointers.
  static CUIWidget* made = nullptr;
  factory.RegisterClass("UILabel", [](CUIWidget*, CXmlHandle&) -> CUIWidget* { return made; });
  // A new factory already has an entry for UILabel, so the lookup must not give the creator at the
  // back of the class list.
  EXPECT_NE(factory.FindClass("UILabel")->creator, factory.GetClasses().back().creator);
  EXPECT_EQ(factory.FindClass("uilabel"), nullptr);
  factory.RegisterClass("UIMine", [](CUIWidget*, CXmlHandle&) -> CUIWidget* { return made; });
  EXPECT_NE(factory.FindClass("UIMine"), nullptr);
}

// Every widget reads its own children: the nesting bound counts the whole
// file, so a deeply nested one stops at the bound instead of using up the stack.
TEST_F(UIDialogFile, NestingIsBoundedAcrossTheWidgetsOfTheFile) {
  // Wraps a leaf in the given number of widgets, each with its own Children list, loads the result
  // and counts the widgets below the layer by following first children until one has none.
  const auto depthOf = [this](int levels) {
    E inner = E("UIWidget").Attr("name", "leaf");
    for (int i = 0; i < levels; ++i) inner = E("UIWidget").Child(E("Children").Child(inner));
    auto layer = Load(E("Screen").Child(E("Children").Child(inner)));
    int depth = 0;
    for (const CUIWidget* w = layer.get(); !w->GetChildren().empty(); w = w->GetChildren()[0]) ++depth;
    return depth;
  };
  // Five wrappers and the leaf make six; the layer itself is not counted.
  EXPECT_EQ(depthOf(5), 6);
  // A hundred widgets deep (the file reader takes it): the reading stops at
  // the bound, each widget and its children list counting one level each.
  const int deep = depthOf(100);
  // The lower limit shows that the widgets above the bound are kept, not thrown away with the
  // rest.
  EXPECT_GT(deep, 10);
  EXPECT_LE(deep, 33);
}
