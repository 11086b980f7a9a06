/*
 * Sends key events straight to a dialog's handlers and records the results it reports through its
 * delegate, first with no delegate set and then with one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/UiTestDesktop.h"
#include "ui/InpControlsDX8.h"
#include "ui/UIDesktop.h"
#include "ui/UIDialog.h"
#include "ui/UIEvent.h"

namespace {

struct SResultSpy {
  void Take(CUIDialog*, EMessageBoxResult result) { results.push_back(result); }
  std::vector<EMessageBoxResult> results;
};

}  // namespace

TEST(UIDialog, EscapesKeyUpCancelsThroughTheDelegateAndIsSwallowedWithoutOne) {
  CUiTestDesktop ui;
  auto* dialog = new CUIDialog("dlg", u"", SUIRect{0, 0, 100, 100}, &ui.Desktop());
  const CUIKeyboardEvent escapeUp(kUIEventKeyUp, 0, kKeyEscape), escapeDown(kUIEventKeyDown, 0, kKeyEscape);
  const CUIKeyboardEvent returnUp(kUIEventKeyUp, 0, kKeyReturn);
  EXPECT_EQ(dialog->OnKeyUp(&escapeUp), 1);  // no delegate: swallowed all the same
  // Compared with a plain widget's answer instead of a fixed number, so the test follows the base
  // class if that changes.
  EXPECT_EQ(dialog->OnKeyDown(&escapeDown), CUIWidget().OnKeyDown(&escapeDown));  // key-down as any widget

  SResultSpy spy;
  CBaseDelegateImpl2<SResultSpy, CUIDialog*, EMessageBoxResult> delegate{&spy, &SResultSpy::Take};
  dialog->SetResultDelegate(delegate);
  // Releasing Return must report nothing, so the single Cancel checked below can only come from
  // Escape.
  dialog->OnKeyUp(&returnUp);
  EXPECT_TRUE(spy.results.empty());
  EXPECT_EQ(dialog->OnKeyUp(&escapeUp), 1);
  EXPECT_EQ(spy.results, std::vector<EMessageBoxResult>{kMessageBoxCancel});
  EXPECT_TRUE(dialog->IsVisible());  // closing is the receiver's business
}
