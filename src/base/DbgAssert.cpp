#include "base/DbgAssert.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/DbgLogger.h"
#include "platform/Debugger.h"
#include "platform/MessageBox.h"
#include "platform/PlatformThread.h"

namespace {

// An assertion failing while its own report is made (in the logger, say) is
// shown but not logged again, so that the report cannot recurse.
thread_local bool t_reporting = false;

std::string AssertText(const char* file, int line, const char* expression) {
  return std::string(file ? file : "") + "\n[" + std::to_string(line) + "]" + (expression ? expression : "") +
         "\n: error: Assertment failed!";
}

void Report(const std::string& text) {
  if (!t_reporting) {
    t_reporting = true;
    CDbgLogger::Instance()->Log(kLogError, "SYS", text);
    t_reporting = false;
  }
  const bool debugger = plat::IsDebuggerAttached();
  const plat::EMessageBoxAnswer answer =
      plat::ShowMessageBox(text, "Critical Error",
                           debugger ? plat::EMessageBoxButtons::AbortRetryIgnore : plat::EMessageBoxButtons::RetryCancel,
                           plat::EMessageBoxIcon::Error);
  switch (answer) {
    case plat::EMessageBoxAnswer::Retry:
      plat::DebugBreak();
      return;
    case plat::EMessageBoxAnswer::Ignore:
      return;
    default:
      // Process-wide objects go the normal way; the application's teardown does not run.
      std::exit(-1);
  }
}

}  // namespace

void BaseAssert(const char* file, int line, const char* expression) { Report(AssertText(file, line, expression)); }

void BaseAssertMsg(const char* file, int line, const char* expression, const char* format, ...) {
  char buf[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  Report(AssertText(file, line, expression) + "\nMessage: " + buf);
}
