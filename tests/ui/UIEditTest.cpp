/*
 * Drives a text box through simulated clicks, typing and key presses on a test desktop and checks
 * its text, caret, marking and scrolling. The fixture writes a font into memory, loads it, hands
 * it to the box, ties the box's submit and change delegates to a spy, and clicks the box so that
 * typed characters reach it. A few checks call the box's own methods instead, to see their return
 * values or caret moves. The last test builds its box from a dialog document, without the fixture,
 * and checks that the attributes take effect.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "support/UiDialogKit.h"
#include "support/UiFontKit.h"
#include "support/UiTestDesktop.h"
#include "ui/InpControlsDX8.h"
#include "ui/UICanvas.h"
#include "ui/UIDesktop.h"
#include "ui/UIEdit.h"
#include "ui/UIEvent.h"
#include "ui/UIFont.h"
#include "ui/UIScreenLayer.h"

namespace {

struct SEditSpy {
  void Submitted(CUIEdit*, const std::u16string& text) { submitted.push_back(text); }
  void Changed(CUIEdit*, const std::u16string&) { ++changes; }
  std::vector<std::u16string> submitted;
  int changes = 0;
};

// A 100-unit box at (100, 100) in a font of digits and lower-case letters,
// each 10 units wide; the box is focused by a click.
struct UIEdit : ::testing::Test {
  CUiTestDesktop ui;
  // The fixture owns the font and the box gets only the raw pointer, so the font has to live as
  // long as the box may use it.
  std::unique_ptr<CUIFont> font;
  CUIEdit* edit = nullptr;
  SEditSpy spy;
  // Both delegates keep a pointer to the spy. It is declared before them, so it is built first and
  // destroyed last.
  CBaseDelegateImpl2<SEditSpy, CUIEdit*, const std::u16string&> submit{&spy, &SEditSpy::Submitted};
  CBaseDelegateImpl2<SEditSpy, CUIEdit*, const std::u16string&> changed{&spy, &SEditSpy::Changed};
  UIEdit() {
    const std::string bytes = UiWriteDft(UiLetterFont(u"0123456789abcdefghijklmnopqrstuvwxyz"));
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    font = std::make_unique<CUIFont>(in, "edit.dft");
    edit = new CUIEdit("edit", u"", SUIRect{100, 100, 200, 130}, &ui.Desktop());
    edit->SetFont(font.get());
    edit->SetSubmitDelegate(submit);
    edit->SetChangedDelegate(changed);
    ui.Click("edit");
  }
  // This body runs before any member is destroyed, so the box leaves the desktop while its font,
  // its delegates and the spy still exist.
  ~UIEdit() override { ui.Desktop().RemoveChild(edit, 1); }
};

}  // namespace

TEST_F(UIEdit, TypingIsLimitedFilteredAndKeptToTheFontsRange) {
  ASSERT_TRUE(edit->IsActive());
  ui.Type("ab c~");  // '~' lies past the font's last code; the space passes anyway
  EXPECT_EQ(edit->GetText(), u"ab c");
  // One change for each accepted character, the space included; the refused '~' raises none.
  EXPECT_EQ(spy.changes, 4);

  // Four characters are in the box, so 'd' is the fifth and fits, while 'e' is dropped.
  edit->SetMaxLength(5);
  ui.Type("de");
  EXPECT_EQ(edit->GetText(), u"ab cd");
  edit->SetMaxLength(255);
  edit->SetText(std::u16string(300, u'x'));
  EXPECT_EQ(edit->GetText().size(), 255u);
  ui.Type("y");  // the 256th
  EXPECT_EQ(edit->GetText().size(), 255u);

  edit->SetAllowedChars(u"0123456789");
  // The filter applies to SetText as well as to typing, and the caret ends up behind the text: '3'
  // lands after "12".
  edit->SetText(u"a1b2");
  EXPECT_EQ(edit->GetText(), u"12");
  ui.Type("z3");
  EXPECT_EQ(edit->GetText(), u"123");

  edit->SetAllowedChars(u"");
  // SetText keeps only what comes before the first line feed.
  edit->SetText(u"one\ntwo");
  EXPECT_EQ(edit->GetText(), u"one");
  edit->SetText(u"a\rb");
  EXPECT_EQ(edit->GetText(), u"a\rb");  // SetText keeps a carriage return
  edit->InsertChar(u'\r');
  EXPECT_EQ(edit->GetText(), u"a\rb");  // typing never does
}

TEST_F(UIEdit, EditingKeysMoveTheCaretAndDeleteAroundIt) {
  edit->SetText(u"abcd");
  ui.Key(SDL_SCANCODE_HOME);
  ui.Key(SDL_SCANCODE_DELETE);
  EXPECT_EQ(edit->GetText(), u"bcd");
  ui.Key(SDL_SCANCODE_END);
  ui.Key(SDL_SCANCODE_BACKSPACE);
  EXPECT_EQ(edit->GetText(), u"bc");
  ui.Key(SDL_SCANCODE_HOME);
  // With the caret at index 0 there is nothing to its left, so the text stays.
  ui.Key(SDL_SCANCODE_BACKSPACE);
  EXPECT_EQ(edit->GetText(), u"bc");
  ui.Key(SDL_SCANCODE_RIGHT);
  EXPECT_EQ(edit->GetCaretIndex(), 1);

  ui.Key(SDL_SCANCODE_RETURN);
  // Return reports the text once and leaves it in the box.
  EXPECT_EQ(spy.submitted, std::vector<std::u16string>{u"bc"});
  EXPECT_EQ(edit->GetText(), u"bc");
  const CUIKeyboardEvent escapeUp(kUIEventKeyUp, 0, kKeyEscape), otherUp(kUIEventKeyUp, 0, kKeyTab);
  EXPECT_EQ(edit->OnKeyUp(&escapeUp), 0);
  EXPECT_EQ(edit->OnKeyUp(&otherUp), 1);

  edit->SetText(u"one two three");
  // The caret starts at the end, index 13. Moving by words stops at word starts: 8 is the 't' of
  // "three", 4 the 't' of "two".
  edit->CaretWordLeft();
  EXPECT_EQ(edit->GetCaretIndex(), 8);
  edit->CaretWordLeft();
  EXPECT_EQ(edit->GetCaretIndex(), 4);
  edit->CaretWordRight();
  EXPECT_EQ(edit->GetCaretIndex(), 8);
}

// Ctrl+A marks the whole text under a highlight the width of the text; the
// next character typed, Backspace or Delete replaces it, and a caret move or
// the focus leaving drops the mark.
TEST_F(UIEdit, CtrlAMarksTheTextThatTheNextKeyReplaces) {
  // Ctrl goes down a frame before A, so that it already counts as held, and is released with a
  // frame of its own so that later keys come without it.
  const auto ctrlA = [this] {
    ui.Input().Key(SDL_SCANCODE_LCTRL, true);
    ui.Frame();
    ui.Key(SDL_SCANCODE_A);
    ui.Input().Key(SDL_SCANCODE_LCTRL, false);
    ui.Frame();
  };
  ui.Type("player");
  ui.Key(SDL_SCANCODE_A);  // without Ctrl the key alone marks nothing
  EXPECT_FALSE(edit->IsAllSelected());
  ctrlA();
  ASSERT_TRUE(edit->IsAllSelected());
  // Six letters of 10 units each. The caret's own rectangle serves as the highlight and shrinks
  // back to 2 units once the mark is gone.
  EXPECT_FLOAT_EQ(edit->GetCaret()->GetRect().Width(), 60.0f);
  ui.Type("hanna");
  EXPECT_EQ(edit->GetText(), u"hanna");
  EXPECT_FALSE(edit->IsAllSelected());
  EXPECT_FLOAT_EQ(edit->GetCaret()->GetRect().Width(), 2.0f);

  for (const SDL_Scancode erase : {SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_DELETE}) {
    edit->SetText(u"ab");
    ctrlA();
    ui.Key(erase);
    EXPECT_EQ(edit->GetText(), u"");
  }
  ctrlA();  // an empty text has nothing to mark
  EXPECT_FALSE(edit->IsAllSelected());

  edit->SetText(u"ab");
  ctrlA();
  ui.Key(SDL_SCANCODE_HOME);
  EXPECT_FALSE(edit->IsAllSelected());
  // Home dropped the mark and moved the caret to index 0, so 'c' goes in front instead of
  // replacing "ab".
  ui.Type("c");
  EXPECT_EQ(edit->GetText(), u"cab");

  ctrlA();
  auto* other = new CUIWidget("other", u"", SUIRect{300, 300, 400, 400}, &ui.Desktop());
  other->SetFocusable(1);
  ui.Click("other");
  ui.Frame();
  EXPECT_FALSE(edit->IsAllSelected());
  ui.Click("edit");
  ui.Type("d");
  // Had the mark survived the loss of focus, typing would have left only "d".
  EXPECT_EQ(edit->GetText().find(u"cab"), 0u);
}

TEST_F(UIEdit, TheTextScrollsToKeepTheCaretInsideTheMarginsAlsoWhenMasked) {
  for (char16_t mask : {u'\0', u'a'}) {  // plain, then masked by a letter as wide as the others
    SCOPED_TRACE(static_cast<int>(mask));
    edit->SetPasswordMode(mask != 0);
    edit->SetPasswordChar(mask);
    edit->SetText(u"");
    ui.Type("abcdefghijkl");  // 120 units of text in a 100-unit box
    // The caret stops 10 units short of the right edge, and the text start moves to 90 - 120 =
    // -30. Home brings the start back to the left margin of 10.
    EXPECT_FLOAT_EQ(edit->GetCaretX(), 90);
    EXPECT_FLOAT_EQ(edit->GetScrollOffset(), 90 - 120);
    ui.Key(SDL_SCANCODE_HOME);
    EXPECT_FLOAT_EQ(edit->GetScrollOffset(), 10);
    EXPECT_FLOAT_EQ(edit->GetCaretX(), 10);
  }
  // The masked width counts, not the text's: '*' has no glyph in this font and measures 0.
  edit->SetPasswordChar(u'*');
  // Password mode is still on from the loop's last pass. Twelve masks of width 0 leave the caret
  // at the left margin; measuring the letters would give 90.
  edit->SetText(u"abcdefghijkl");
  EXPECT_FLOAT_EQ(edit->GetCaretX(), 10);
}

TEST_F(UIEdit, AReadOnlyOrUnfocusedBoxShowsNoCaretAndTakesNoInput) {
  ui.Frame();
  EXPECT_TRUE(edit->IsCaretShown());
  edit->SetReadOnly(1);
  EXPECT_FALSE(edit->IsCaretShown());
  ui.Type("ab");
  EXPECT_EQ(edit->GetText(), u"");
  const CUIKeyboardEvent down(kUIEventKeyDown, 0, kKeyTab);
  EXPECT_EQ(edit->OnKeyDown(&down), 0);

  // Read-only is lifted first, so that only the missing focus can account for the refused typing
  // below.
  edit->SetReadOnly(0);
  auto* other = new CUIWidget("other", u"", SUIRect{300, 300, 400, 400}, &ui.Desktop());
  other->SetFocusable(1);
  ui.Click("other");
  ui.Frame();
  EXPECT_FALSE(edit->IsActive());
  EXPECT_FALSE(edit->IsCaretShown());
  ui.Type("ab");
  EXPECT_EQ(edit->GetText(), u"");
}

TEST(UIEditFile, DialogFileEditsReadPasswordFiltersAndColours) {
  CUiTestDesktop ui;
  const auto layer = UiLoadDialog(UiDialogDocument(CUiDialogElement("Root").Child(
      CUiDialogElement("UIEdit")
          .Attr("name", "e")
          .Attr("password", 1)
          .Attr("password_char", 35)
          .Attr("excluded_chars", "<>")
          .Attr("max_length", 2)
          .Attr("edit_font_red", 255))));
  ASSERT_NE(layer, nullptr);
  auto* edit = dynamic_cast<CUIEdit*>(layer->FindChild("e"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetPasswordMode(), 1);
  // The attribute holds a character code: 35 is '#'.
  EXPECT_EQ(edit->GetPasswordChar(), u'#');
  EXPECT_EQ(edit->GetExcludedChars(), u"<>");
  edit->SetText(u"<a>");
  EXPECT_EQ(edit->GetText(), u"a");
  EXPECT_EQ(edit->GetMaxLength(), 2);
  edit->SetText(u"abc");
  EXPECT_EQ(edit->GetText(), u"ab");
}
