/*
 * Drives drop-downs with simulated pointer and key input and checks the selection, the reports to
 * the delegate, the text layout and the cleanup. The fixture puts a static drop-down with three
 * entries on a test desktop; a test opens the list through the opener button, then releases the
 * pointer or presses a key and looks at what the spy saw. The editable kind is loaded from a
 * dialog document instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "support/UiDialogKit.h"
#include "support/UiFontKit.h"
#include "support/UiTestDesktop.h"
#include "ui/UIBatchRenderer.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIDropDown.h"
#include "ui/UIEdit.h"
#include "ui/UIFont.h"
#include "ui/UIScreenLayer.h"
#include "ui/UIScrollView.h"

namespace {

// Records each report in order, null included, which is how a cleared selection shows up.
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
    // Each entry gets the drop-down as its parent and the same rectangle; the places in the open
    // list are not set here.
    for (const char16_t* text : {u"one", u"two", u"three"}) new CUIWidget("entry", text, SUIRect{0, 0, 150, 20}, drop);
    drop->SetSelectionDelegate(delegate);
  }
  void Open() {
    ui.Click("drop_down_btn");
    // A failed ASSERT returns only from this helper, so the calling test still runs on.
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
  // Entries are 20 high from y = 120, so y = 150 falls in the second one, 140..160, which is index
  // 1.
  ReleaseAt(175, 150);
  EXPECT_FALSE(drop->IsListOpen());
  EXPECT_EQ(drop->GetSelectedIndex(), 1);
  ASSERT_EQ(spy.seen.size(), 1u);
  EXPECT_EQ(spy.seen[0], drop->GetSelected());
  EXPECT_EQ(drop->GetText(), u"two");
}

// The text lies in the part left of the opener, aligned within it; text
// wider than that part starts at the left and is cut at the opener, never
// drawn under it.
TEST_F(UIDropDown, TextIsAlignedAndCutLeftOfTheOpener) {
  const std::string bytes = UiWriteDft(UiLetterFont(u"abcdefghijklmnopqrstuvwxyz", 8));
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
  CUIFont font(in, "letters.dft");
  drop->SetFont(&font);
  const float opener = drop->GetOpenButton()->GetRect().left;  // 135 of the 150
  const std::u16string shortText = u"three";                     // 40 wide
  const std::u16string longText = u"abcdefghijklmnopqrstu";      // 168 wide
  // With 8 per letter the short text is 40 wide and leaves 95 of the 135 free: 47.5 on each side
  // when centred, all 95 on the left when right-aligned. The long text exceeds the 135, so each
  // alignment falls back to 0.
  const struct {
    int32_t align;
    const std::u16string* text;
    float x;  // where the text starts
  } cases[] = {
      {CUIWidget::kAlignLeft, &shortText, 0},   {CUIWidget::kAlignCenter, &shortText, (135 - 40) / 2.0f},
      {CUIWidget::kAlignRight, &shortText, 95}, {CUIWidget::kAlignLeft, &longText, 0},
      {CUIWidget::kAlignCenter, &longText, 0},  {CUIWidget::kAlignRight, &longText, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "align " << c.align << ", " << c.text->size() << " letters");
    drop->SetTextAlignHoriz(c.align, 0);
    drop->SetText(*c.text);
    // The measured width is that of the whole text, 168 for the long one; the cut shows only in
    // the drawn glyphs.
    ASSERT_FLOAT_EQ(drop->GetTextWidth(), 8.0f * static_cast<float>(c.text->size()));
    EXPECT_FLOAT_EQ(drop->GetTextOffset().x, c.x);
    CUIBatchRenderer drawn;
    const SUIRect& box = drop->GetAbsoluteRect();
    drop->Draw(drawn, box, nullptr, box);
    const std::vector<SUiDrawnGlyph> glyphs = UiDecodeGlyphs(drawn, font);
    ASSERT_FALSE(glyphs.empty());
    // Glyph edges are in desktop coordinates, so the limit is the drop-down's left edge plus the
    // opener's offset, 100 + 135 = 235.
    float right = 0;
    for (const SUiDrawnGlyph& g : glyphs) right = std::max(right, g.right);
    EXPECT_LE(right, drop->GetAbsoluteRect().left + opener);
  }
  // A choice from the list keeps to the same part.
  drop->SetTextAlignHoriz(CUIWidget::kAlignRight, 0);
  drop->SetSelectedIndex(0);
  EXPECT_FLOAT_EQ(drop->GetTextOffset().x + drop->GetTextWidth(), opener);
}

TEST_F(UIDropDown, EmptyListSpaceAnotherWidgetAndEscapeCloseWithoutAChoice) {
  // A known choice is set first so that a changed one would show at the end, and the spy is
  // emptied so that only later reports count.
  drop->SetSelectedIndex(0);
  spy.seen.clear();
  Open();
  ReleaseAt(175, 190);  // inside the view area, below the entries
  EXPECT_FALSE(drop->IsListOpen());
  // Gives the next release a widget to land on that is neither the drop-down nor its list.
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
  // The result is the index chosen, or -1 when it is out of range; a refused index leaves the
  // earlier choice and its text in place.
  EXPECT_EQ(drop->SetSelectedIndex(2), 2);
  EXPECT_EQ(drop->SetSelectedIndex(5), -1);
  EXPECT_EQ(drop->GetSelectedIndex(), 2);
  EXPECT_EQ(drop->GetText(), u"three");
  spy.seen.clear();
  drop->RemoveChild(drop->GetSelected(), 1);
  // Removing the chosen entry is reported exactly once, with null, and the text goes with it.
  EXPECT_EQ(spy.seen, std::vector<const CUIWidget*>{nullptr});
  EXPECT_EQ(drop->GetText(), u"");
  EXPECT_EQ(drop->GetItemCount(), 2);

  drop->SetEnabled(0);
  EXPECT_EQ(drop->GetOpenButton()->GetDrawState(), 1);  // the opener's disabled texture
}

TEST_F(UIDropDown, DeletingAnOpenDropDownTakesItsListOutOfTheDesktop) {
  Open();
  // Both addresses are taken before the delete and serve only for comparison afterwards. The
  // fixture's drop pointer dangles from then on, and the fixture never deletes it.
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
  // The filter must be in place before the selection, because it acts when the entry's text is put
  // into the edit box: "a-b" loses its hyphen there.
  drop->GetEdit()->SetExcludedChars(u"-");
  drop->SetSelectedIndex(0);
  EXPECT_EQ(drop->GetEdit()->GetText(), u"ab");
}
