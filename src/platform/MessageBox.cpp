/*
 * Sends a box to the installed implementation or, with none, to the headless one, which answers at
 * once from its set answer. ShowMessageBox and AskMessageBox both go through GetMessageBox; in the
 * headless box Show takes its answer from AnswerFor and logs it with the two name functions. The
 * installed pointer is shared state, atomic so that it can be changed while other threads read it.
 */
#include "platform/MessageBox.h"

#include <cstdio>

namespace plat {

namespace {
// Not owned: the box must stay alive until SetMessageBox replaces it and calls already inside it
// have returned.
std::atomic<IPlatMessageBox*> g_box{nullptr};
}  // namespace

const char* MessageBoxButtonsName(EMessageBoxButtons buttons) {
  switch (buttons) {
    case EMessageBoxButtons::Ok: return "OK";
    case EMessageBoxButtons::RetryCancel: return "Retry/Cancel";
    case EMessageBoxButtons::AbortRetryIgnore: return "Abort/Retry/Ignore";
    case EMessageBoxButtons::OkCancel: return "OK/Cancel";
    case EMessageBoxButtons::CancelTryContinue: return "Cancel/Try Again/Continue";
    case EMessageBoxButtons::YesNo: return "Yes/No";
  }
  // Reached only by a value outside the enumeration.
  return "?";
}

const char* MessageBoxAnswerName(EMessageBoxAnswer answer) {
  switch (answer) {
    case EMessageBoxAnswer::Ok: return "OK";
    case EMessageBoxAnswer::Cancel: return "Cancel";
    case EMessageBoxAnswer::Abort: return "Abort";
    case EMessageBoxAnswer::Retry: return "Retry";
    case EMessageBoxAnswer::Ignore: return "Ignore";
    case EMessageBoxAnswer::TryAgain: return "Try Again";
    case EMessageBoxAnswer::Continue: return "Continue";
    case EMessageBoxAnswer::Yes: return "Yes";
    case EMessageBoxAnswer::No: return "No";
  }
  return "?";
}

EMessageBoxAnswer MessageBoxWayOut(EMessageBoxButtons buttons) {
  switch (buttons) {
    case EMessageBoxButtons::Ok: return EMessageBoxAnswer::Ok;
    case EMessageBoxButtons::AbortRetryIgnore: return EMessageBoxAnswer::Abort;
    case EMessageBoxButtons::YesNo: return EMessageBoxAnswer::No;
    // These three all offer Cancel; the boxes above lack it and need an answer of their own.
    case EMessageBoxButtons::RetryCancel:
    case EMessageBoxButtons::OkCancel:
    case EMessageBoxButtons::CancelTryContinue: break;
  }
  return EMessageBoxAnswer::Cancel;
}

EMessageBoxAnswer CPlatHeadlessMessageBox::AnswerFor(EMessageBoxButtons buttons) const {
  // Read once, as another thread may set it between the comparisons below.
  const EMessageBoxAnswer wanted = m_answer;
  switch (buttons) {
    case EMessageBoxButtons::Ok:
      return EMessageBoxAnswer::Ok;
    case EMessageBoxButtons::RetryCancel:
      return wanted == EMessageBoxAnswer::Retry ? wanted : EMessageBoxAnswer::Cancel;
    case EMessageBoxButtons::AbortRetryIgnore:
      // This box has no Cancel, so the initial answer Cancel gives Abort.
      return wanted == EMessageBoxAnswer::Retry || wanted == EMessageBoxAnswer::Ignore ? wanted
                                                                                       : EMessageBoxAnswer::Abort;
    case EMessageBoxButtons::OkCancel:
      return wanted == EMessageBoxAnswer::Ok ? wanted : EMessageBoxAnswer::Cancel;
    case EMessageBoxButtons::CancelTryContinue:
      // Ok and Ignore also count as going on; Try Again falls to Cancel.
      return wanted == EMessageBoxAnswer::Continue || wanted == EMessageBoxAnswer::Ok || wanted == EMessageBoxAnswer::Ignore
                 ? EMessageBoxAnswer::Continue
                 : EMessageBoxAnswer::Cancel;
    case EMessageBoxButtons::YesNo:
      // Only Yes gives Yes: a set answer of Ok ends as No.
      return wanted == EMessageBoxAnswer::Yes ? wanted : EMessageBoxAnswer::No;
  }
  return EMessageBoxAnswer::Cancel;
}

EMessageBoxAnswer CPlatHeadlessMessageBox::Show(const std::string& text, const std::string& caption,
                                                EMessageBoxButtons buttons, EMessageBoxIcon /*icon*/) {
  const EMessageBoxAnswer answer = AnswerFor(buttons);
  std::fprintf(stderr, "[Message box \"%s\" (%s)]\n%s\n[answered %s]\n", caption.c_str(), MessageBoxButtonsName(buttons),
               text.c_str(), MessageBoxAnswerName(answer));
  std::fflush(stderr);
  return answer;
}

CPlatHeadlessMessageBox& GetHeadlessMessageBox() {
  // Built on first use, so it is ready even for a box shown during static initialisation.
  static CPlatHeadlessMessageBox box;
  return box;
}

void SetMessageBox(IPlatMessageBox* box) { g_box = box; }

IPlatMessageBox& GetMessageBox() {
  // One load, so the test and the use see the same pointer.
  IPlatMessageBox* box = g_box;
  return box ? *box : GetHeadlessMessageBox();
}

EMessageBoxAnswer ShowMessageBox(const std::string& text, const std::string& caption, EMessageBoxButtons buttons,
                                 EMessageBoxIcon icon) {
  return GetMessageBox().Show(text, caption, buttons, icon);
}

std::optional<EMessageBoxAnswer> AskMessageBox(const std::string& text, const std::string& caption,
                                               EMessageBoxButtons buttons, EMessageBoxIcon icon) {
  // The headless box does not override Ask, so its answer comes back through Show and is never
  // empty.
  return GetMessageBox().Ask(text, caption, buttons, icon);
}

}  // namespace plat
