#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/BaseTimer.h"
#include "support/UiFakeDisplay.h"
#include "support/UiTestDesktop.h"
#include "ui/UIBatchRenderer.h"
#include "ui/UIDesktop.h"
#include "ui/UIFX.h"
#include "ui/UISelectionRectangle.h"

namespace {

// The frame timer at a fixed 0.1 s step.
class UIEffects : public ::testing::Test {
 protected:
  UIEffects() {
    CBaseTimer::Destroy();
    CBaseTimer::Instance()->SetFixedStep(0.1f);
    for (int i = 0; i < 3; ++i) CBaseTimer::Instance()->Update();
    widget.SetBackgroundColor(0xFF123456);
  }
  ~UIEffects() override { CBaseTimer::Destroy(); }
  float Now() const { return CBaseTimer::Instance()->GetTime(); }
  // One frame: the timer, then the widget's update.
  uint32_t Frame() {
    CBaseTimer::Instance()->Update();
    widget.Update();
    return widget.GetBackgroundColor();
  }

  CUIWidget widget;
};

}  // namespace

TEST_F(UIEffects, APulseSwingsOnceWithinItsTimeAndGivesTheColourBack) {
  widget.AddEffect(new CUIFXPulse(0xFF000000, 0xFFFFFFFF, 0.5f), Now(), Now() + 0.5f, 0);
  std::vector<uint32_t> seen;
  while (widget.GetEffects().GetCount() > 0 && seen.size() < 20) seen.push_back(Frame());
  // 255 per 0.5 s: 51 a frame from black towards white, one way only, then
  // the widget's own colour once the end time has come.
  ASSERT_GE(seen.size(), 5u);
  EXPECT_EQ(seen[0], 0xFF333333u);
  EXPECT_EQ(seen[3], 0xFFCCCCCCu);
  for (size_t i = 1; i + 1 < seen.size(); ++i) EXPECT_GT(seen[i] & 0xFF, seen[i - 1] & 0xFF);
  EXPECT_EQ(seen.back(), 0xFF123456u);
  EXPECT_EQ(widget.GetEffects().GetCount(), 0u);
}

TEST_F(UIEffects, AHalfPeriodOfZeroAlternatesEveryFrameAndAKeptEffectOutlivesItsEnd) {
  const int32_t id = widget.AddEffect(new CUIFXPulse(0xFF000000, 0xFFFFFFFF, 0.0f), Now(), Now(), 1);
  EXPECT_EQ(Frame(), 0xFFFFFFFFu);
  EXPECT_EQ(Frame(), 0xFF000000u);
  EXPECT_EQ(Frame(), 0xFFFFFFFFu);
  EXPECT_EQ(widget.GetEffects().GetCount(), 1u);
  widget.RemoveEffect(id);
  EXPECT_EQ(widget.GetBackgroundColor(), 0xFF123456u);

  // Text pulses restore the text colour; two effects each restore what they saved.
  widget.SetFontColor(0xFF010203);
  widget.AddEffect(new CUIFXPulseText(0xFF000000, 0xFFFFFFFF, 0.0f), Now(), Now() + 10, 0);
  Frame();
  EXPECT_EQ(widget.GetFontColor(), 0xFFFFFFFFu);
  widget.ClearEffects();
  EXPECT_EQ(widget.GetFontColor(), 0xFF010203u);
}

TEST(UISelectionRectangle, StaysOnTheScreenAndDrawsAnOutlineOnlyWhenItHasArea) {
  CUiTestDesktop ui;
  auto* band = new CUISelectionRectangle("band", u"", SUIRect{}, &ui.Desktop());
  EXPECT_FALSE(band->IsVisible());
  band->Begin({100, 100});
  band->DragTo({300, 50});
  EXPECT_EQ(band->GetRect(), (SUIRect{100, 50, 300, 100}));
  band->DragTo({1100, 200});  // past the screen's right edge: the last rectangle stays
  EXPECT_EQ(band->GetRect(), (SUIRect{100, 50, 300, 100}));
  EXPECT_TRUE(band->IsShowing());

  CUIBatchRenderer batches;
  band->Render(batches, nullptr, SUIRect{0, 0, 1024, 768}, 0);
  size_t lines = 0, quads = 0;
  for (const auto& [key, batch] : batches.GetBatches()) {
    if (key.primitiveType == 1) lines += batch.vertices.GetSize() / 32;
    else quads += batch.vertices.GetSize() / 32;
  }
  EXPECT_EQ(lines, 8u);
  EXPECT_EQ(quads, 6u);

  batches.Clear();
  band->DragTo({100, 300});  // no width
  EXPECT_FALSE(band->IsShowing());
  band->Render(batches, nullptr, SUIRect{0, 0, 1024, 768}, 0);
  for (const auto& [key, batch] : batches.GetBatches()) EXPECT_EQ(batch.vertices.GetSize(), 0u);
  band->End();
  EXPECT_FALSE(band->IsVisible());
}
