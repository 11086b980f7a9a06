#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/UiDialogKit.h"
#include "support/UiTestDesktop.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIDropDown.h"
#include "ui/UIEdit.h"
#include "ui/UIScreenLayer.h"
#include "ui/UIScrollView.h"

namespace {

struct SChoiceSpy {
  void Take(CUIDropDown*, const CUIWidget* entry) { seen.push_back(entry); }
  std::vector<const CUIWidget*> seen;
};

// A static drop-down at (100, 100), 150 x 20, with three 150 x 20 entries:
// the open list spans y 120..200, the entries 120..180.
struct UIDropDown : ::testing::Test {
  CUiTestDesktop ui;
  SChoiceSpy spy;
  CBaseDelegateImpl2<SChoiceSpy, CUIDropDown*, const CUIWidget*> delegate{&spy, &SChoiceSpy::Take};
  CUIDropDownStatic* drop = nullptr;
  UIDropDown() {
    drop = new CUIDropDownStatic("drop", u"", SUIRect{100, 100, 250, 120}, &ui.Desktop());
    for (const char16_t* text : {u"one", u"two", u"three"}) new CUIWidget("entry", text, SUIRect{0, 0, 150, 20}, drop);
    drop->SetSelectionDelegate(delegate);
  }
  void Open() {
    ui.Click("drop_down_btn");
    ASSERT_TRUE(drop->IsListOpen());
  }
  void ReleaseAt(float x, float y) {
    ui.PointAt(x, y);
    ui.Press();
    ui.Release();
  }
};

}  // namespace

TEST_F(UIDropDown, AReleaseOnAnEntryChoosesItOnceAndClosesTheList) {
  Open();
  ReleaseAt(175, 150);
  EXPECT_FALSE(drop->IsListOpen());
  EXPECT_EQ(drop->GetSelectedIndex(), 1);
  ASSERT_EQ(spy.seen.size(), 1u);
  EXPECT_EQ(spy.seen[0], drop->GetSelected());
  EXPECT_EQ(drop->GetText(), u"two");
}

// Right-aligned, the chosen entry's text ends where the opener begins, not
// under it (each choice again); left-aligned text stays at the left.
TEST_F(UIDropDown, RightAlignedTextEndsAtTheOpener) {
  CUiFixedFont font(8, 20);
  drop->SetFont(&font);
  drop->SetTextAlignHoriz(CUIWidget::kAlignRight, 0);
  const float opener = drop->GetOpenButton()->GetRect().left;
  for (int32_t index : {2, 0}) {
    SCOPED_TRACE(index);
    drop->SetSelectedIndex(index);
    ASSERT_GT(drop->GetTextWidth(), 0.0f);
    EXPECT_NEAR(drop->GetTextOffset().x + drop->GetTextWidth(), opener, 0.01f);
  }
  drop->SetTextAlignHoriz(CUIWidget::kAlignLeft, 0);
  drop->SetSelectedIndex(1);
  EXPECT_EQ(drop->GetTextOffset().x, 0.0f);
}

TEST_F(UIDropDown, EmptyListSpaceAnotherWidgetAndEscapeCloseWithoutAChoice) {
  drop->SetSelectedIndex(0);
  spy.seen.clear();
  Open();
  ReleaseAt(175, 190);  // inside the view area, below the entries
  EXPECT_FALSE(drop->IsListOpen());
  new CUIWidget("other", u"", SUIRect{500, 500, 600, 600}, &ui.Desktop());
  Open();
  ReleaseAt(550, 550);
  EXPECT_FALSE(drop->IsListOpen());
  Open();
  ui.Key(SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(drop->IsListOpen());
  ui.Key(SDL_SCANCODE_ESCAPE);  // closed: nothing happens
  EXPECT_FALSE(drop->IsListOpen());
  EXPECT_TRUE(spy.seen.empty());
  EXPECT_EQ(drop->GetSelectedIndex(), 0);
}

TEST_F(UIDropDown, IndicesOutOfRangeChangeNothingAndRemovingTheChoiceClearsIt) {
  EXPECT_EQ(drop->SetSelectedIndex(2), 2);
  EXPECT_EQ(drop->SetSelectedIndex(5), -1);
  EXPECT_EQ(drop->GetSelectedIndex(), 2);
  EXPECT_EQ(drop->GetText(), u"three");
  spy.seen.clear();
  drop->RemoveChild(drop->GetSelected(), 1);
  EXPECT_EQ(spy.seen, std::vector<const CUIWidget*>{nullptr});
  EXPECT_EQ(drop->GetText(), u"");
  EXPECT_EQ(drop->GetItemCount(), 2);

  drop->SetEnabled(0);
  EXPECT_EQ(drop->GetOpenButton()->GetDrawState(), 1);  // the opener's disabled texture
}

TEST_F(UIDropDown, DeletingAnOpenDropDownTakesItsListOutOfTheDesktop) {
  Open();
  CUIScrollView* list = drop->GetList();
  const CUIWidget* gone = drop;
  delete drop;
  const auto& captures = ui.Desktop().GetInputCaptureLayers();
  EXPECT_TRUE(std::find(captures.begin(), captures.end(), gone) == captures.end());
  EXPECT_FALSE(ui.Desktop().IsOverlay(list));
  ui.Frames(2);  // drawing the overlays must not touch the freed list
}

TEST(UIDropDownEdit, AChosenEntryGoesIntoTheEditBoxThroughItsFilter) {
  CUiTestDesktop ui;
  const auto layer = UiLoadDialog(UiDialogDocument(CUiDialogElement("Root").Child(
      CUiDialogElement("UIDropDownEdit")
          .Attr("name", "d")
          .Attr("width", 150)
          .Attr("height", 20)
          .Attr("dropdown_height", 60)
          .Child(CUiDialogElement("Children").Child(
              CUiDialogElement("UIWidget").Attr("name", "e").Attr("text", "a-b").Attr("width", 150).Attr("height", 20))))));
  ASSERT_NE(layer, nullptr);
  auto* drop = dynamic_cast<CUIDropDownEdit*>(layer->FindChild("d"));
  ASSERT_NE(drop, nullptr);
  EXPECT_FLOAT_EQ(drop->GetDropDownHeight(), 60);
  ASSERT_EQ(drop->GetItemCount(), 1);
  drop->GetEdit()->SetExcludedChars(u"-");
  drop->SetSelectedIndex(0);
  EXPECT_EQ(drop->GetEdit()->GetText(), u"ab");
}
