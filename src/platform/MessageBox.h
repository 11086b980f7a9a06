#pragma once
// Message boxes: a small service whose implementation is replaceable. Without
// a window (tests, tools, servers) the headless box answers by itself; the
// application's window installs one that really asks the user.

#include <atomic>
#include <optional>
#include <string>

namespace plat {

enum class EMessageBoxButtons { Ok, RetryCancel, AbortRetryIgnore, OkCancel, CancelTryContinue, YesNo };
enum class EMessageBoxIcon { None, Error, Warning, Information };
enum class EMessageBoxAnswer { Ok, Cancel, Abort, Retry, Ignore, TryAgain, Continue, Yes, No };

class IPlatMessageBox {
 public:
  virtual ~IPlatMessageBox() = default;
  // Blocks the calling thread (only) until answered.
  virtual EMessageBoxAnswer Show(const std::string& text, const std::string& caption, EMessageBoxButtons buttons,
                                 EMessageBoxIcon icon) = 0;
  // The same, but nothing when no dialog could be put to the user (no
  // screen, no fonts, no helper program), so that a caller which can ask
  // later in another way does not take the headless answer for the user's.
  virtual std::optional<EMessageBoxAnswer> Ask(const std::string& text, const std::string& caption,
                                               EMessageBoxButtons buttons, EMessageBoxIcon icon) {
    return Show(text, caption, buttons, icon);
  }
};

// Writes the box to standard error and answers with the set answer, or the
// nearest one the buttons offer: Cancel stands for Abort and back, and an
// answer the box lacks becomes the one that ends (Cancel, Abort, No) or Ok. It
// never answers Try Again, which would only bring the same box back.
class CPlatHeadlessMessageBox : public IPlatMessageBox {
 public:
  EMessageBoxAnswer Show(const std::string& text, const std::string& caption, EMessageBoxButtons buttons,
                         EMessageBoxIcon icon) override;

  // Cancel until set: a failed assertion without anyone to ask ends the process.
  void SetDefaultAnswer(EMessageBoxAnswer answer) { m_answer = answer; }
  EMessageBoxAnswer GetDefaultAnswer() const { return m_answer; }
  // The answer given for a box with these buttons.
  EMessageBoxAnswer AnswerFor(EMessageBoxButtons buttons) const;

 private:
  std::atomic<EMessageBoxAnswer> m_answer{EMessageBoxAnswer::Cancel};
};

// The headless box, always there.
CPlatHeadlessMessageBox& GetHeadlessMessageBox();
// Installs the implementation every box goes to (not owned); null goes back
// to the headless one.
void SetMessageBox(IPlatMessageBox* box);
IPlatMessageBox& GetMessageBox();

EMessageBoxAnswer ShowMessageBox(const std::string& text, const std::string& caption, EMessageBoxButtons buttons,
                                 EMessageBoxIcon icon);
// Asks through the installed box; nothing when it could show no dialog.
std::optional<EMessageBoxAnswer> AskMessageBox(const std::string& text, const std::string& caption,
                                               EMessageBoxButtons buttons, EMessageBoxIcon icon);

const char* MessageBoxAnswerName(EMessageBoxAnswer answer);
// What a box answers when it is closed without a button: the way out.
EMessageBoxAnswer MessageBoxWayOut(EMessageBoxButtons buttons);
const char* MessageBoxButtonsName(EMessageBoxButtons buttons);

}  // namespace plat
