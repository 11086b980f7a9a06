// The day-time widget: its clock text in both forms, the strip's window
// around the time of day, and the widget as a layout builds it.
#include "gui/GUIDayTimeWidget.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/Config.h"
#include "base/StringConversion.h"
#include "gui/GUIFactory.h"
#include "support/PgTestGameFolder.h"
#include "support/UiDialogKit.h"
#include "support/UiFakeTextures.h"
#include "support/UiTestDesktop.h"
#include "ui/UIDesktop.h"
#include "ui/UIScreenLayer.h"

namespace {

// Checks the day-time widget on two levels: the first test calls the static FormatTime and
// StripRect directly, while the fixture tests load the widget from a layout and read what it put
// on its display and overlay children. Clock cuts a tooltip down to its visible text, so most
// checks do not depend on the markup. The fixture tests call OnBroadcast before they read the
// tooltip, because that call writes it.
std::string Clock(const std::u16string& tooltip) {
  // The time and its suffix around the rich-text wrapper.
  const std::string text = WideToUtf8(tooltip);
  // The inner search starts at the span tag, so the ">" that closes <body> is passed over and the
  // one that ends the span's attributes is found.
  const size_t open = text.find(">", text.find("<span")) + 1;
  const size_t close = text.find("</span>");
  // 7 is the length of "</body>". For "...>10:00</span></body> h" the two parts are "10:00" and "
  // h".
  return text.substr(open, close - open) + text.substr(text.find("</body>") + 7);
}

TEST(GUIDayTimeWidget, ShowsTheClockToTheQuarterHourInEitherForm) {
  // A day has 14400 steps, so an hour has 600 and a quarter 150, and the clock rounds down: 6140
  // is 10 hours and 140 steps, still 10:00, while 6150 reaches 10:15. The last step, 14399, gives
  // 23:45.
  const struct {
    uint32_t stepOfDay;
    bool twentyFour;
    const char* text;
  } cases[] = {{6000, true, "10:00 h"},   {0, false, "00:00 am"},  {7500, false, "12:30 am"},
               {7800, false, "01:00 pm"}, {6140, true, "10:00 h"}, {6150, true, "10:15 h"},
               {14399, true, "23:45 h"},  {14399, false, "11:45 pm"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stepOfDay);
    EXPECT_EQ(Clock(CGUIDayTimeWidget::FormatTime(c.stepOfDay, c.twentyFour)), c.text);
  }
  // Clock drops the markup, so the whole string is compared once here.
  EXPECT_EQ(WideToUtf8(CGUIDayTimeWidget::FormatTime(6000, true)),
            "<body><span style=\"text-align:center;color:#ffffffff\">10:00</span></body> h");
  // The window keeps the sign of its left edge: the strip wraps.
  const SUIRect r = CGUIDayTimeWidget::StripRect(0.05f, 0.2f);
  // The window is 0.2 wide and centred on 0.05, so it runs from 0.05 - 0.1 to 0.05 + 0.1.
  EXPECT_FLOAT_EQ(r.left, -0.05f);
  EXPECT_FLOAT_EQ(r.top, 1.0f);
  EXPECT_FLOAT_EQ(r.right, 0.15f);
  EXPECT_FLOAT_EQ(r.bottom, 0.0f);
}

class GUIDayTimeWidgetLayoutTest : public testing::Test {
 protected:
  GUIDayTimeWidgetLayoutTest() { ui.Desktop().GetFactory().CopyClasses(CGUIFactory()); }

  // The returned widget belongs to layer and is valid until layer is reset or loaded again. The
  // null check is an EXPECT because gtest's ASSERT macros need a function that returns void.
  CGUIDayTimeWidget& Load(bool strip) {
    CUiDialogElement widget("GUIDaytimeWidget");
    widget.Attr("name", "daytime").Attr("pos_x", 10.0).Attr("pos_y", 20.0).Attr("width", 140.0).Attr("height", 30.0);
    if (strip) widget.Attr("daytime_texture", "strip.tga");
    widget.Attr("frame_overlay_texture", "frame.tga");
    layer = UiLoadDialog(UiDialogDocument(CUiDialogElement("UIScreenLayer").Attr("name", "bar").Child(widget)));
    auto* found = dynamic_cast<CGUIDayTimeWidget*>(layer->FindChild("daytime"));
    EXPECT_NE(found, nullptr);
    return *found;
  }

  CPgTestGameFolder folder;
  CUiTestDesktop ui;
  CUiFakeTextures textures;
  // Declared last and so destroyed first, while the desktop and the fake textures still exist.
  std::unique_ptr<CUIScreenLayer> layer;
};

TEST_F(GUIDayTimeWidgetLayoutTest, TheStripShowsTheTimeOfDayInTheMiddleOfItsWindow) {
  // The image is registered before the widget loads; its width of 484 is the divisor of the
  // visible share below.
  textures.AddImage("strip.tga", 484, 16);
  CGUIDayTimeWidget& w = Load(true);
  ASSERT_NE(w.GetDisplay(), nullptr);
  ASSERT_NE(w.GetOverlay(), nullptr);
  EXPECT_EQ(w.GetDisplay()->GetName(), CGUIDayTimeWidget::kDisplayName);
  EXPECT_EQ(w.GetDisplay()->GetRect(), (SUIRect{5, 5, 126, 21}));
  // The rectangle is relative to the display, which starts at 5, 5: -5 cancels that offset, and
  // the size is the widget's 140 by 30.
  EXPECT_EQ(w.GetOverlay()->GetRect(), (SUIRect{-5, -5, 135, 25})) << "it covers the whole widget";
  // Step 0 of a day that starts at 10:00; the display shows 121 of 484 texels.
  const SUIStateTexture* shown = w.GetDisplay()->GetStateTexture(0);
  ASSERT_NE(shown, nullptr);
  const float visible = 121.0f / 484.0f;
  // The visible share is 0.25, so the window reaches 0.125 to each side of 6000 / 14400, from
  // about 0.2917 to 0.5417.
  EXPECT_FLOAT_EQ(shown->textureRect.left, 6000.0f / 14400.0f - visible * 0.5f);
  EXPECT_FLOAT_EQ(shown->textureRect.right, 6000.0f / 14400.0f + visible * 0.5f);
  ASSERT_EQ(textures.GetTextures().size(), 1u);
  const CUiFakeTextures::STexture& strip = textures.GetTextures().begin()->second;
  EXPECT_EQ(strip.name, "strip.tga");
  EXPECT_EQ(strip.option, 1u);
  EXPECT_EQ(strip.samplers.at(2565), 0x501u);
  EXPECT_EQ(strip.samplers.at(2561), 0x603u);
  EXPECT_NE(w.GetOverlay()->GetStateTexture(0), nullptr);

  // A step broadcast writes the tooltip; the configured form follows changes.
  w.OnBroadcast(nullptr);
  EXPECT_EQ(Clock(w.GetOverlay()->GetTooltipText()), "10:00 h");
  // Through the settings, as the options dialog changes them.
  const auto set = [](const char* section, const char* key, int32_t value) {
    ASSERT_TRUE(CConfig::Instance()->SetInt(section, key, value));
  };
  set("gui", "time_24h_mode", 0);
  w.OnBroadcast(nullptr);
  EXPECT_EQ(Clock(w.GetOverlay()->GetTooltipText()), "10:00 am");
  set("gui", "other_key", 1);
  set("sound", "time_24h_mode", 1);
  // Each of the two calls above matches the real setting in only one of section and key. A widget
  // that compared just one of them would switch back to the 24-hour form here.
  w.OnBroadcast(nullptr);
  EXPECT_EQ(Clock(w.GetOverlay()->GetTooltipText()), "10:00 am") << "other keys change nothing";
  set("gui", "time_24h_mode", 1);
  w.OnBroadcast(nullptr);
  EXPECT_EQ(Clock(w.GetOverlay()->GetTooltipText()), "10:00 h");

  // Destroys the widget, so w must not be used from here on.
  layer.reset();
  EXPECT_TRUE(textures.GetTextures().empty()) << "the strip goes with the widget";
}

TEST_F(GUIDayTimeWidgetLayoutTest, WithoutAStripTheDisplayKeepsItsPlainLook) {
  CGUIDayTimeWidget& w = Load(false);
  // Only the strip is missing; the clock text below still works because it sits on the overlay.
  EXPECT_EQ(w.GetDisplay()->GetStateTexture(0), nullptr);
  w.OnBroadcast(nullptr);
  EXPECT_EQ(Clock(w.GetOverlay()->GetTooltipText()), "10:00 h");
  EXPECT_TRUE(textures.GetTextures().empty());
}

}  // namespace
