// The visual timer's countdown label and the team-score texts, alone and as
// the running game's widget creates and drives them.
#include "gui/GUITimerDisplay.h"

#include <gtest/gtest.h>

#include "GUIRunningGameTest.h"
#include "base/StringConversion.h"
#include "gui/GUIGameWidget.h"
#include "support/UiTestDesktop.h"

namespace {

std::string Text(const CUIWidget& w) { return WideToUtf8(w.GetText()); }

// The label divides by 60: 125 seconds give 2 minutes and 5 over, written "2 : 05". Minutes are
// neither padded nor carried into hours, so 3600 reads "60 : 00".
TEST(GUITimerDisplay, ShowsMinutesAndTwoDigitSecondsAndHidesAtZero) {
  CUiTestDesktop ui;
  auto* timer = new CGUITimerDisplay(CGUITimerDisplay::kName, u"", SUIRect{874, 106, 974, 126}, nullptr);
  ui.Desktop().AddChild(timer);
  EXPECT_FALSE(timer->IsVisible());
  EXPECT_EQ(timer->GetBackgroundColor(), 0x80808080u);
  const struct {
    uint32_t seconds;
    const char* text;
  } cases[] = {{0, "0 : 00"}, {59, "0 : 59"}, {60, "1 : 00"}, {125, "2 : 05"}, {3600, "60 : 00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    timer->SetSeconds(c.seconds);
    EXPECT_EQ(Text(*timer), c.text);
    EXPECT_FALSE(timer->IsVisible()) << "setting the time shows nothing";
  }
  // ShowSeconds sets the text and makes the label visible in one call, which SetSeconds alone does
  // not. Hide also puts the text back to zero, so the 42 does not stay behind in the hidden label.
  timer->ShowSeconds(42);
  EXPECT_TRUE(timer->IsVisible());
  EXPECT_EQ(Text(*timer), "0 : 42");
  timer->Hide();
  EXPECT_FALSE(timer->IsVisible());
  EXPECT_EQ(Text(*timer), "0 : 00");

  auto* score = new CGUITextDisplay(CGUITextDisplay::kName, u"", SUIRect{0, 0, 100, 20}, nullptr);
  ui.Desktop().AddChild(score);
  EXPECT_FALSE(score->IsVisible());
  score->ShowText("");
  EXPECT_TRUE(score->IsVisible()) << "an empty text still shows its background";
  score->ShowText("Team 1: 3 + 4");
  EXPECT_EQ(Text(*score), "Team 1: 3 + 4");
}

class GUITimerDisplayGameTest : public CGUIRunningGameTest {};

TEST_F(GUITimerDisplayGameTest, TheGameWidgetCountsTheScriptTimerDownOnItsDisplay) {
  StartGame();
  // A fatal assertion inside StartGame returns from that helper alone, so the test has to stop
  // here itself before it uses the widget.
  if (HasFatalFailure()) return;
  CGUITimerDisplay* timer = widget->GetTimerDisplay();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->GetName(), "gui_timer_display_label");
  EXPECT_FALSE(timer->IsVisible());
  for (uint32_t k = 0; k < 3; ++k) {
    ASSERT_NE(widget->GetTextDisplay(k), nullptr);
    EXPECT_FALSE(widget->GetTextDisplay(k)->IsVisible()) << k;
    EXPECT_EQ(widget->GetTextDisplay(k)->GetBackgroundColor(), 0xFF646482u) << k;
  }
  widget->OnVisualTimerStarted(125);
  EXPECT_TRUE(timer->IsVisible());
  EXPECT_EQ(Text(*timer), "2 : 05");
  // Reaching zero does not end the display: the tick writes "0 : 00" and the label stays visible
  // until the stop event hides it.
  widget->OnVisualTimerTick(0);
  EXPECT_EQ(Text(*timer), "0 : 00");
  EXPECT_TRUE(timer->IsVisible());
  widget->OnVisualTimerStopped(0);
  EXPECT_FALSE(timer->IsVisible());
  Frames(2);
}

}  // namespace
