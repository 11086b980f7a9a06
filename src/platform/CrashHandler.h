#pragma once
// The last line of defence around the frame loop: a fatal signal (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP) raised on the guarded thread, or an
// exception escaping the guarded function, writes a crash report (signal,
// address, backtrace), hands over to the sink for the engine's part and ends
// the process with exit code 1.

#include <functional>
#include <string>

namespace plat {

class IPlatCrashSink {
 public:
  virtual ~IPlatCrashSink() = default;
  // Native path of the report, asked when the guard is entered (a signal
  // handler cannot build strings); "" writes no report.
  virtual std::string GetReportPath() = 0;
  // Runs after the report, outside the signal handler and with the default
  // signal actions back in place; the process then exits with 1.
  virtual void OnCrash(bool reportWritten) = 0;
};

// Runs `fn` under the guard and returns when it returns. Guards may nest; the
// innermost one on the crashing thread takes the crash. A signal on another
// thread writes the report too, then ends the process by the signal's
// default action.
void RunGuarded(const std::function<void()>& fn, IPlatCrashSink& sink);

// What the crash path must undo of the window layer's hold on the user's
// input (a cursor kept inside the window): the window layer installs it while
// it runs, so that the crash report itself needs no window. Null removes it.
void SetCrashCursorRelease(void (*release)());
// Runs the installed release, if any.
void ReleaseCursorAfterCrash();

}  // namespace plat
