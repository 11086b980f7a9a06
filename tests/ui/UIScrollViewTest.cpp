/*
 * Tests a scroll view's bars, scroll position, selection and wheel handling. Entries are added as
 * children of a 200 x 100 view, whose list layout stacks them; the content size then decides which
 * bars show and how far they can move. Input goes through the desktop's pointer or straight to the
 * view's mouse handler, and a delegate records the selected entries. Tests that check the
 * content's position run a frame first. The last test builds a view from a dialog document
 * instead.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/UiDialogKit.h"
#include "support/UiTestDesktop.h"
#include "ui/UIButton.h"
#include "ui/UICanvas.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UIScreenLayer.h"
#include "ui/UIScrollBar.h"
#include "ui/UIScrollView.h"

namespace {

struct SSelectionSpy {
  void Take(CUIScrollView*, const CUIWidget* entry) { seen.push_back(entry); }
  std::vector<const CUIWidget*> seen;
};

// A 200 x 100 view at (100, 100) with a list layout.
struct UIScrollView : ::testing::Test {
  CUiTestDesktop ui;
  SSelectionSpy spy;
  CBaseDelegateImpl2<SSelectionSpy, CUIScrollView*, const CUIWidget*> delegate{&spy, &SSelectionSpy::Take};
  CUIScrollView* view = nullptr;
  UIScrollView() {
    view = new CUIScrollView("view", u"", SUIRect{100, 100, 300, 200}, new CUILayoutList(), &ui.Desktop());
    view->SetSelectionDelegate(delegate);
  }
  // The rect gives only the size that matters here; the list layout sets the position below the
  // earlier entries. The name is numbered by the current count.
  CUIWidget* Entry(float width, float height) {
    return new CUIWidget("e" + std::to_string(view->GetEntryCount(false)), u"", SUIRect{0, 0, width, height}, view);
  }
};

}  // namespace

TEST_F(UIScrollView, BarsAndTheCornerComeOnlyWhenTheContentDoesNotFit) {
  Entry(100, 40);
  EXPECT_FALSE(view->IsVerticalBarShown());
  EXPECT_FALSE(view->IsHorizontalBarShown());
  EXPECT_FALSE(view->IsCornerShown());

  // Taller only once the horizontal bar took its 15 units: a vertical bar too.
  Entry(250, 50);  // 90 high, 250 wide
  // 250 is wider than 200, so the horizontal bar comes and leaves 100 - 15 = 85 units of height.
  // The 90 units of content no longer fit, which brings the vertical bar and the corner.
  EXPECT_TRUE(view->IsHorizontalBarShown());
  EXPECT_TRUE(view->IsVerticalBarShown());
  EXPECT_TRUE(view->IsCornerShown());
  EXPECT_EQ(view->GetCorner()->GetRect(), (SUIRect{185, 85, 200, 100}));
  EXPECT_EQ(view->GetVerticalBar()->GetRect(), (SUIRect{185, 0, 200, 85}));
  EXPECT_EQ(view->GetHorizontalBar()->GetRect(), (SUIRect{0, 85, 185, 100}));
  EXPECT_EQ(view->GetViewArea(), (SUIRect{0, 0, 185, 85}));

  // Removing entries resets the bars they no longer need.
  view->GetVerticalBar()->SetPos(5);
  view->RemoveChild(view->GetEntry(1), 1);
  EXPECT_FALSE(view->IsVerticalBarShown());
  EXPECT_FALSE(view->IsCornerShown());
  EXPECT_FLOAT_EQ(view->GetVerticalBar()->GetPos(), 0);

  // Wider only because of a vertical bar: no horizontal bar.
  view->RemoveAllChildren(1);
  // 150 is higher than 100, so the vertical bar leaves 185 units of width. The entry's 195 exceed
  // that but would fit the full 200, and this alone must not bring a second bar.
  Entry(195, 150);
  EXPECT_TRUE(view->IsVerticalBarShown());
  EXPECT_FALSE(view->IsHorizontalBarShown());
}

TEST_F(UIScrollView, RemovingEntriesAtTheBottomKeepsTheLastOnesAtTheBottom) {
  for (int i = 0; i < 10; ++i) Entry(100, 20);  // 200 high in a 100-high view
  view->ScrollToEnd();
  ui.Frame();
  EXPECT_FLOAT_EQ(view->GetContent()->GetRect().top, -100);
  view->RemoveChild(view->GetEntry(9), 1);
  view->RemoveChild(view->GetEntry(8), 1);
  ui.Frame();
  EXPECT_FLOAT_EQ(view->GetContent()->GetRect().bottom, 100);
  // Eight entries are 160 high, so the furthest position is 160 - 100 = 60, down from 100.
  EXPECT_FLOAT_EQ(view->GetVerticalBar()->GetPos(), 60);
}

// A list scrolled to its end (a log, a chat) keeps its end in view as rows
// grow or come, also when it fitted the view at first; once scrolled up on
// its bar it keeps its place.
TEST_F(UIScrollView, AListAtItsEndStaysThereAsRowsGrowUntilScrolledUp) {
  // The height is the row's new total height, not an amount to add.
  auto grow = [](CUIWidget* row, float height) {
    const SUIRect& r = row->GetRect();
    row->SetRect({r.left, r.top, r.right, r.top + height}, 1);
  };
  for (int i = 0; i < 10; ++i) Entry(100, 20);  // 200 high in a 100-high view
  view->ScrollToEnd();
  grow(view->GetEntry(9), 40);
  grow(view->GetEntry(3), 30);
  ui.Frame();
  // Two rows grew from 20 to 40 and to 30, so the content is 230 high and its end lies at 130.
  EXPECT_FLOAT_EQ(view->GetVerticalBar()->GetPos(), 130);
  EXPECT_FLOAT_EQ(view->GetEntry(9)->GetAbsoluteRect().bottom, 200);

  view->GetVerticalBar()->ScrollBack(30);  // the player's wheel or arrow
  grow(view->GetEntry(9), 60);
  ui.Frame();
  // Scrolling back by 30 went from 130 to 100. The content is now 250 high with its end at 150,
  // but the view no longer follows it.
  EXPECT_FLOAT_EQ(view->GetVerticalBar()->GetPos(), 100);

  view->RemoveAllChildren(1);
  Entry(100, 20);
  // The request must be remembered although nothing can move yet: with eight rows, 160 high, the
  // view has to stand at 60.
  view->ScrollToEnd();  // fits: nothing to scroll yet
  for (int i = 0; i < 7; ++i) Entry(100, 20);
  ui.Frame();
  EXPECT_FLOAT_EQ(view->GetVerticalBar()->GetPos(), 60);
  EXPECT_FLOAT_EQ(view->GetEntry(7)->GetAbsoluteRect().bottom, 200);
  // Going to the start gives up following the end, so the next row leaves the position at 0.
  view->ScrollToStart();
  Entry(100, 20);
  ui.Frame();
  EXPECT_FLOAT_EQ(view->GetVerticalBar()->GetPos(), 0);
}

TEST_F(UIScrollView, PressesInTheViewAreaSelectWithAnyButtonAndTheBarStripDoesNot) {
  for (int i = 0; i < 10; ++i) Entry(300, 20);
  CUIWidget* second = view->GetEntry(1);
  for (uint8_t button : {SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_LEFT}) {
    SCOPED_TRACE(button);
    // Forgets whatever earlier presses or ClearSelection reported, so the list holds this press
    // alone.
    spy.seen.clear();
    // 25 units below the view's top, which falls in the second entry, 20 to 40.
    ui.PointAt(150, 125);
    ui.Press(button);
    ui.Release(button);
    EXPECT_EQ(view->GetSelectedEntry(), second);
    EXPECT_EQ(spy.seen, std::vector<const CUIWidget*>{second});
    view->ClearSelection();
  }
  spy.seen.clear();
  // 190 units from the view's left edge; the bar takes 185 to 200.
  ui.PointAt(290, 125);  // the vertical bar's strip
  ui.Press();
  ui.Release();
  EXPECT_TRUE(spy.seen.empty());

  view->SetEnabled(0);
  ui.PointAt(150, 125);
  ui.Press();
  ui.Release();
  EXPECT_TRUE(spy.seen.empty());
}

TEST_F(UIScrollView, TheWheelScrollsVerticallyAloneHorizontallyWithLeftCtrlAndOtherwiseNothing) {
  for (int i = 0; i < 10; ++i) Entry(400, 20);
  struct SCase {
    uint32_t modifiers;
    float vertical, horizontal;
  };
  // The modifiers must match exactly: left Ctrl together with left Shift scrolls nothing, and
  // right Ctrl does not stand in for left Ctrl.
  for (const SCase& c : {SCase{0, 5, 0}, SCase{kUIModLeftCtrl, 0, 10}, SCase{kUIModLeftShift, 0, 0},
                         SCase{kUIModLeftAlt, 0, 0}, SCase{kUIModRightCtrl, 0, 0},
                         SCase{kUIModLeftCtrl | kUIModLeftShift, 0, 0}}) {
    SCOPED_TRACE(c.modifiers);
    // Both bars go back to 0 so that each case measures its own step only.
    view->ScrollToStart();
    view->ScrollToStartHorizontal();
    CUIMouseEvent wheel(kUIEventMouseWheel, {150, 150}, {}, 0, c.modifiers, -1);
    view->OnMouseEvent(&wheel);
    EXPECT_FLOAT_EQ(view->GetVerticalBar()->GetPos(), c.vertical);      // 2.5 % of 200
    EXPECT_FLOAT_EQ(view->GetHorizontalBar()->GetPos(), c.horizontal);  // 2.5 % of 400
  }
  view->SetEnabled(0);
  view->ScrollToStart();
  CUIMouseEvent wheel(kUIEventMouseWheel, {150, 150}, {}, 0, 0, -1);
  view->OnMouseEvent(&wheel);
  EXPECT_FLOAT_EQ(view->GetVerticalBar()->GetPos(), 0);
}

TEST(UIScrollViewFile, ADialogFileViewKeepsEntriesWhereTheyAre) {
  CUiTestDesktop ui;
  const auto layer = UiLoadDialog(UiDialogDocument(CUiDialogElement("Root").Child(
      CUiDialogElement("UIScrollView")
          .Attr("name", "list")
          .Attr("width", 100)
          .Attr("height", 50)
          .Attr("vscroll_btn_texture", "ui\\thumb.tga")
          .Child(CUiDialogElement("Children").Child(
              CUiDialogElement("UIWidget").Attr("name", "e").Attr("pos_y", 70).Attr("height", 20))))));
  ASSERT_NE(layer, nullptr);
  auto* view = dynamic_cast<CUIScrollView*>(layer->FindChild("list"));
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->GetEntryCount(false), 1);
  // A list layout would have moved the only entry to the top; here it keeps its 70. It ends at 70
  // + 20 = 90, below the 50 units of the view, so the vertical bar shows.
  EXPECT_EQ(view->GetEntry(0)->GetRect().top, 70);
  EXPECT_TRUE(view->IsVerticalBarShown());
}
