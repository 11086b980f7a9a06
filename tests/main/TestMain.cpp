// The main of the test programs. After the tests it runs the leak check
// itself and leaves without the static destructors: under the sanitizers a
// short test spends about a fifth of its time destroying the statics of the
// libraries, GoogleTest and the drivers it loaded, which no test checks.
// What the tests leak is found as before: the check sees every static still
// in place, so what they hold is reachable and the rest is a leak.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "TestProcessorTime.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (!GTEST_FLAG_GET(list_tests)) TestPrintProcessorTime();
  // _exit flushes nothing: the test listing that CTest reads is on stdout.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
  // On leaks it reports them and ends the process with the sanitizer's exit
  // code, as the check at exit would; with detect_leaks=0 it does nothing.
  __lsan_do_leak_check();
#endif
  _exit(result);
}
