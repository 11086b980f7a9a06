#include "base/DbgAssert.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

// Minimal report until the logger and message boxes exist: the text goes to
// standard error and the process ends with -1, as a Cancel would.
namespace {
[[noreturn]] void Report(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::exit(-1);
}

std::string AssertText(const char* file, int line, const char* expression) {
  return std::string(file) + "\n[" + std::to_string(line) + "]" + expression + "\n: error: Assertment failed!";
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
