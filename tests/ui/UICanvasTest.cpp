/*
 * Checks that a canvas sizes itself to its children, selects them by point, and places them
 * through a list layout. Adding or removing a child triggers the relayout, so the tests read
 * rectangles straight after those calls, without running a frame.
 */
#include <gtest/gtest.h>

#include "support/UiTestDesktop.h"
#include "ui/UICanvas.h"
#include "ui/UIDesktop.h"

TEST(UICanvas, SpansToTheFurthestChildEdgesAndShrinksWhenEmpty) {
  CUiTestDesktop ui;
  auto* canvas = new CUICanvas();
  ui.Desktop().AddChild(canvas);
  new CUIWidget("a", u"", SUIRect{-30, 10, 50, 40}, canvas);
  auto* b = new CUIWidget("b", u"", SUIRect{20, 60, 120, 90}, canvas);
  EXPECT_EQ(canvas->GetRect(), (SUIRect{0, 0, 120, 90}));  // the child at -30 does not widen it left

  // A point on a child's right or bottom edge selects nothing.
  canvas->SelectChildrenAt({120, 70}, CUIWidget::kSelected);
  EXPECT_EQ(canvas->GetFirstSelectedChild(), nullptr);
  // One unit inside b's right edge of 120 and bottom edge of 90.
  canvas->SelectChildrenAt({119, 89}, CUIWidget::kSelected);
  EXPECT_EQ(canvas->GetFirstSelectedChild(), b);
  EXPECT_EQ(canvas->FindChildAtPoint({0, 20}), canvas->FindChild("a"));
  canvas->ClearChildSelection();
  EXPECT_EQ(canvas->GetFirstSelectedChild(), nullptr);

  canvas->RemoveChild(b, 1);
  EXPECT_EQ(canvas->GetRect(), (SUIRect{0, 0, 50, 40}));
  canvas->RemoveChild(canvas->FindChild("a"), 1);
  EXPECT_EQ(canvas->GetRect(), (SUIRect{0, 0, 0, 0}));
}

TEST(UICanvas, AListLayoutStacksWithoutGapsAndANewLayoutWaitsForTheNextRelayout) {
  CUiTestDesktop ui;
  auto* canvas = new CUICanvas(new CUILayoutList());
  ui.Desktop().AddChild(canvas);
  auto* a = new CUIWidget("a", u"", SUIRect{5, 100, 105, 120}, canvas);
  auto* b = new CUIWidget("b", u"", SUIRect{0, 7, 60, 37}, canvas);
  // The layout keeps x and the size and replaces y: a, 20 high, starts at 0, so b starts at 20.
  EXPECT_EQ(a->GetRect(), (SUIRect{5, 0, 105, 20}));
  EXPECT_EQ(b->GetRect(), (SUIRect{0, 20, 60, 50}));
  EXPECT_EQ(canvas->GetRect(), (SUIRect{0, 0, 105, 50}));

  canvas->SetLayout(new CUILayoutList(10));
  EXPECT_EQ(a->GetRect(), (SUIRect{5, 0, 105, 20}));  // not re-placed yet
  canvas->RemoveChild(a, 1);                          // relayout
  // With a gone, b moves up to 0, and the new layout's 10 becomes its left edge.
  EXPECT_EQ(b->GetRect(), (SUIRect{10, 0, 70, 30}));

  // A list with a limit leaves later items where they are.
  auto* limited = new CUICanvas(new CUILayoutList(0, 1));
  ui.Desktop().AddChild(limited);
  new CUIWidget("c", u"", SUIRect{0, 50, 10, 60}, limited);
  auto* d = new CUIWidget("d", u"", SUIRect{0, 50, 10, 60}, limited);
  EXPECT_EQ(d->GetRect(), (SUIRect{0, 50, 10, 60}));
}
