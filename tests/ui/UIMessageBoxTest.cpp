/*
 * Checks the message box from opening to closing: which buttons it places, where it sits, how it
 * shows its message and which result it reports. Each test opens a box on a test desktop, drives
 * it by pointer or by a direct key event, and reads the results a delegate has collected. A frame
 * must run after the click or key before the box is looked up again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/UiTestDesktop.h"
#include "ui/UIButton.h"
#include "ui/UICanvas.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UILabelExt.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIScrollView.h"

namespace {

// Keeps the results in a list rather than just the last one, so a second report for the same box
// would fail the comparison.
struct SMessageBoxResultSpy {
  void Take(CUIDialog*, EMessageBoxResult result) { results.push_back(result); }
  std::vector<EMessageBoxResult> results;
};

struct UIMessageBox : ::testing::Test {
  CUiTestDesktop ui;
  SMessageBoxResultSpy spy;
  CBaseDelegateImpl2<SMessageBoxResultSpy, CUIDialog*, EMessageBoxResult> delegate{&spy, &SMessageBoxResultSpy::Take};
  CUIMessageBoxDialog* Open(int32_t buttons, CUIWidget* parent = nullptr) {
    auto* box = new CUIMessageBoxDialog(parent ? parent : &ui.Desktop(), u"Caption", u"a &lt; b", buttons, 0, delegate);
    ui.Frame();
    return box;
  }
};

}  // namespace

TEST_F(UIMessageBox, ButtonSetsPlaceTheirButtonsAndAClickReportsAndCloses) {
  CUIMessageBoxDialog* box = Open(kMessageBoxButtonsYesNo);
  ASSERT_NE(box->GetFirstButton(), nullptr);
  EXPECT_EQ(box->GetFirstButton()->GetRect(), (SUIRect{59, 145, 169, 174}));
  EXPECT_EQ(box->GetFirstButton()->GetText(), u"<MBBtnYes>");  // the desktop's text lookup
  EXPECT_EQ(box->GetSecondButton()->GetRect(), (SUIRect{205, 145, 315, 174}));
  // GetRect is relative to the parent, while the pointer needs screen positions, so the centre of
  // the button comes from its absolute rect.
  const SUIRect no = box->GetSecondButton()->GetAbsoluteRect();
  ui.PointAt((no.left + no.right) / 2, (no.top + no.bottom) / 2);
  ui.Press();
  ui.Release();
  ui.Frame();
  EXPECT_EQ(spy.results, std::vector<EMessageBoxResult>{kMessageBoxNo});
  EXPECT_EQ(ui.Desktop().FindChild("UIMessageBoxDialog"), nullptr);

  CUIMessageBoxDialog* none = Open(0);
  EXPECT_EQ(none->GetFirstButton(), nullptr);
  EXPECT_EQ(none->GetSecondButton(), nullptr);
  EXPECT_EQ(none->GetRetryButton(), nullptr);
}

TEST_F(UIMessageBox, ABoxOverAMovedParentIsStillCentredOnTheScreen) {
  auto* parent = new CUIWidget("parent", u"", SUIRect{100, 50, 600, 500}, &ui.Desktop());
  CUIMessageBoxDialog* box = Open(kMessageBoxButtonsOk, parent);
  // Relative to the parent at (100, 50), this puts the box at 324.5 and 287 on the screen, which
  // centres a 375 x 194 box on 1024 x 768.
  EXPECT_FLOAT_EQ(box->GetRect().left, 224.5f);
  EXPECT_FLOAT_EQ(box->GetRect().top, 237);
}

TEST_F(UIMessageBox, SetTextKeepsOneMessageLabelAndEscapeClosesTheBoxAsCancel) {
  CUIMessageBoxDialog* box = Open(kMessageBoxButtonsOkCancel);
  box->SetText(u"first");
  box->SetText(u"second");
  // The second SetText replaces the first message instead of adding an entry below it.
  ASSERT_EQ(box->GetMessageArea()->GetEntryCount(false), 1);
  EXPECT_EQ(box->GetMessage(), u"second");

  const CUIKeyboardEvent escapeUp(kUIEventKeyUp, 0, 48);
  EXPECT_EQ(box->OnKeyUp(&escapeUp), 1);
  ui.Frame();
  EXPECT_EQ(spy.results, std::vector<EMessageBoxResult>{kMessageBoxCancel});
  EXPECT_EQ(ui.Desktop().FindChild("UIMessageBoxDialog"), nullptr);  // closed: no second result can follow
}

TEST_F(UIMessageBox, TheMessageIsRichTextAndNeverItsMarkupDrawnAsPlainText) {
  CUIMessageBoxDialog* box = Open(kMessageBoxButtonsYesNo);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "as built" : "after SetText");
    // Looked up again in each pass, since SetText may have put a new label in place of the old
    // one.
    auto* label = dynamic_cast<CUILabelExt*>(box->FindChild("CUIMessageBoxDialog::pMessageLbl"));
    ASSERT_NE(label, nullptr);
    const std::u16string message = pass == 0 ? u"a &lt; b" : u"second";
    EXPECT_NE(label->GetText().find(u">" + message + u"</p>"), std::u16string::npos);
    // The widget's own text is drawn as it stands: it must stay empty.
    EXPECT_EQ(label->CUIWidget::GetText(), u"");
    box->SetText(u"second");
  }
}
