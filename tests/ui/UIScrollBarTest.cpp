#include <gtest/gtest.h>

#include "support/UiTestDesktop.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UIScrollBar.h"

namespace {

// A vertical bar 15 x 230 at (500, 100): a 200-unit track from y 115 to 315.
struct UIScrollBar : ::testing::Test {
  CUiTestDesktop ui;
  CUIScrollBar* bar = nullptr;
  UIScrollBar() {
    bar = new CUIScrollBar(1, SUIRect{500, 100, 515, 330});
    ui.Desktop().AddChild(bar);
    bar->UpdateAbsoluteRect();
  }
};

}  // namespace

TEST_F(UIScrollBar, RangesSizeTheThumbAndOnlyTheClampedSettersHoldTheRange) {
  EXPECT_FLOAT_EQ(bar->GetTrackLength(), 200);
  bar->SetRange(0, 0, 50, 0);  // no content: the thumb fills the track at its start
  EXPECT_EQ(bar->GetThumb()->GetRect(), (SUIRect{0, 15, 15, 215}));
  bar->StepForward();
  EXPECT_FLOAT_EQ(bar->GetPos(), 0);

  bar->SetRange(0, 100, 500, 400);  // more visible than there is: capped at the track
  EXPECT_FLOAT_EQ(bar->GetThumbLength(), 200);
  bar->SetRange(300, 0, 100, 400);  // the same as (0, 300)
  float lo = -1, hi = -1;
  bar->GetRange(lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 300);
  EXPECT_FLOAT_EQ(bar->GetThumbLength(), 50);

  bar->SetPos(500);  // stored as given, the thumb beyond the track
  EXPECT_FLOAT_EQ(bar->GetPos(), 500);
  EXPECT_FLOAT_EQ(bar->GetThumb()->GetRect().top, 15 + 250);
  bar->SetPosClamped(500);
  EXPECT_FLOAT_EQ(bar->GetPos(), 300);
  bar->StepForward();  // 2.5 % of 400 = 10, held at the maximum
  EXPECT_FLOAT_EQ(bar->GetPos(), 300);
  bar->StepBack();
  EXPECT_FLOAT_EQ(bar->GetPos(), 290);
  bar->ScrollBy(-1000);
  EXPECT_FLOAT_EQ(bar->GetPos(), 0);
}

TEST_F(UIScrollBar, ThumbDragsScaleByContentAndAShortBarCannotBeDragged) {
  bar->SetRange(0, 300, 100, 400);
  ui.PointAt("scroll_thumb");
  ui.Press();
  ui.PointAt(ui.Desktop().GetMouseX(), ui.Desktop().GetMouseY() + 10);  // 10 units of 200 of track
  ui.Release();
  EXPECT_FLOAT_EQ(bar->GetPos(), 20);

  auto* shortBar = new CUIScrollBar(0, SUIRect{100, 600, 125, 615});
  ui.Desktop().AddChild(shortBar);
  shortBar->SetRange(0, 100, 10, 200);
  EXPECT_LT(shortBar->GetTrackLength(), 0);
  // Its thumb is degenerate, so the drag goes to the thumb's handlers directly.
  const CUIMouseEvent down(kUIEventLeftDown, {110, 605}, {}, kUIButtonLeft, 0, 0);
  const CUIMouseEvent move(kUIEventMouseMove, {90, 605}, {-20, 0}, kUIButtonLeft, 0, 0);  // unchecked: +800
  shortBar->GetThumb()->OnMouseDown(&down);
  shortBar->GetThumb()->OnMouseMove(&move);
  EXPECT_FLOAT_EQ(shortBar->GetPos(), 0);
}

TEST_F(UIScrollBar, TrackPagingStopsOnceTheThumbIsUnderThePointerThoughTheButtonIsHeld) {
  bar->SetRange(0, 300, 100, 400);  // thumb 50 long, steps of 10 content units = 5 track units
  ui.PointAt(507, 250);
  ui.Press();
  ui.Frames(40);
  // The thumb started at 115..165 and pages down until it covers y 250.
  const SUIRect thumb = bar->GetThumb()->GetAbsoluteRect();
  EXPECT_LE(thumb.top, 250);
  EXPECT_GT(thumb.bottom, 250);
  const float stopped = bar->GetPos();
  ui.Frames(10);
  EXPECT_FLOAT_EQ(bar->GetPos(), stopped);
  ui.Release();
}
