/*
 * Checks how the headless message box turns a wanted answer into one that the offered buttons
 * allow, and that the message box service uses an installed implementation until it is removed.
 * The first test reuses one box for all its cases, while the second changes the global service and
 * has to put it back.
 */
#include <gtest/gtest.h>

#include "platform/MessageBox.h"

using plat::EMessageBoxAnswer;
using plat::EMessageBoxButtons;

TEST(HeadlessMessageBox, AnswersWithTheNearestOfferedButton) {
  struct Case {
    EMessageBoxAnswer wanted;
    EMessageBoxButtons buttons;
    EMessageBoxAnswer given;
  };
  // A wanted button that is offered is normally given. Otherwise a close match steps in, often the
  // declining one: Retry becomes Cancel for OkCancel but No for YesNo, and Ok becomes Continue for
  // CancelTryContinue.
  const Case cases[] = {
      {EMessageBoxAnswer::Cancel, EMessageBoxButtons::RetryCancel, EMessageBoxAnswer::Cancel},
      {EMessageBoxAnswer::Cancel, EMessageBoxButtons::AbortRetryIgnore, EMessageBoxAnswer::Abort},
      {EMessageBoxAnswer::Cancel, EMessageBoxButtons::Ok, EMessageBoxAnswer::Ok},
      {EMessageBoxAnswer::Ignore, EMessageBoxButtons::RetryCancel, EMessageBoxAnswer::Cancel},
      {EMessageBoxAnswer::Ignore, EMessageBoxButtons::AbortRetryIgnore, EMessageBoxAnswer::Ignore},
      {EMessageBoxAnswer::Retry, EMessageBoxButtons::RetryCancel, EMessageBoxAnswer::Retry},
      {EMessageBoxAnswer::Ok, EMessageBoxButtons::AbortRetryIgnore, EMessageBoxAnswer::Abort},
      {EMessageBoxAnswer::Ok, EMessageBoxButtons::OkCancel, EMessageBoxAnswer::Ok},
      {EMessageBoxAnswer::Retry, EMessageBoxButtons::OkCancel, EMessageBoxAnswer::Cancel},
      {EMessageBoxAnswer::Continue, EMessageBoxButtons::CancelTryContinue, EMessageBoxAnswer::Continue},
      {EMessageBoxAnswer::Ok, EMessageBoxButtons::CancelTryContinue, EMessageBoxAnswer::Continue},
      {EMessageBoxAnswer::Yes, EMessageBoxButtons::YesNo, EMessageBoxAnswer::Yes},
      {EMessageBoxAnswer::Cancel, EMessageBoxButtons::YesNo, EMessageBoxAnswer::No},
      {EMessageBoxAnswer::Retry, EMessageBoxButtons::YesNo, EMessageBoxAnswer::No},
      // Try Again would bring the same box back for ever.
      {EMessageBoxAnswer::TryAgain, EMessageBoxButtons::CancelTryContinue, EMessageBoxAnswer::Cancel},
  };
  plat::CPlatHeadlessMessageBox box;
  // Has to precede the loop, which overwrites the default.
  EXPECT_EQ(box.GetDefaultAnswer(), EMessageBoxAnswer::Cancel);
  for (const Case& c : cases) {
    box.SetDefaultAnswer(c.wanted);
    EXPECT_EQ(box.Show("text", "caption", c.buttons, plat::EMessageBoxIcon::Error), c.given)
        << plat::MessageBoxAnswerName(c.wanted) << " " << int(c.buttons);
  }
}

TEST(HeadlessMessageBox, ServiceTakesAnInstalledImplementation) {
  struct CFake : plat::IPlatMessageBox {
    std::string seen;
    EMessageBoxAnswer Show(const std::string& text, const std::string& caption, EMessageBoxButtons,
                           plat::EMessageBoxIcon) override {
      // Joined in the opposite order to the parameters, so "c: t" below also proves that text and
      // caption were not swapped on the way.
      seen = caption + ": " + text;
      return EMessageBoxAnswer::Retry;
    }
  } fake;
  plat::SetMessageBox(&fake);
  EXPECT_EQ(plat::ShowMessageBox("t", "c", EMessageBoxButtons::RetryCancel, plat::EMessageBoxIcon::None),
            EMessageBoxAnswer::Retry);
  EXPECT_EQ(fake.seen, "c: t");
  // The fake lives on this test's stack, so the service must let go of it before the test ends.
  // The expectations above do not return early, so this line runs even when they fail.
  plat::SetMessageBox(nullptr);
  EXPECT_EQ(&plat::GetMessageBox(), &plat::GetHeadlessMessageBox());
}
