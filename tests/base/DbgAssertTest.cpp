/*
 * Checks what a failed assertion or a crash leaves behind: the dialog text on stderr, the exit
 * code, the log and the crash report. Those paths end the process, so they run in a child, and the
 * parent then reads the files the child wrote to the diagnostics folder. The last test checks the
 * opposite, that a guarded call without a failure changes nothing.
 */
#include <gtest/gtest.h>

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "DiagFolderFixture.h"
#include "base/DbgAssert.h"
#include "base/DbgCrashReport.h"
#include "platform/MessageBox.h"

namespace {

using DbgReportTest = CDiagFolderTest;

// A store to an unmapped page that is not the null page, so that the
// sanitizers let it through to the processor.
void Segfault() {
  // Address 16 is the 0x10 that the report has to name. Volatile keeps the compiler from dropping
  // the store.
  volatile int* p = reinterpret_cast<volatile int*>(uintptr_t{16});
  *p = 1;
}

}  // namespace

TEST_F(DbgReportTest, FailedAssertionAnsweredCancelLogsAndExitsWithMinusOne) {
  // An exit code of -1 reaches the parent as 255, because only its low eight bits are kept.
  EXPECT_EXIT(BaseAssert("src/gd/Unit.cpp", 42, "hp > 0"), ::testing::ExitedWithCode(255),
              "Critical Error.*Retry/Cancel.*answered Cancel");
  EXPECT_EQ(Diag("log.txt"), "[ERROR][SYS]: src/gd/Unit.cpp\n[42]hp > 0\n: error: Assertment failed!\n");

  EXPECT_EXIT(BaseAssertMsg("f.cpp", 7, "ok", "value %d, 100%% %s", 5, "%s"), ::testing::ExitedWithCode(255), "");
  // The "%s" given as an argument must come out as it is, so the finished message may not be
  // formatted a second time. The first assertion's lines are gone, since the second child started
  // the log afresh.
  EXPECT_EQ(Diag("log.txt"), "[ERROR][SYS]: f.cpp\n[7]ok\n: error: Assertment failed!\nMessage: value 5, 100% %s\n");
}

TEST_F(DbgReportTest, UnderADebuggerIgnoreGoesOn) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Makes the parent the tracer, so the child counts as being debugged. Code 77 is kept for
    // systems that forbid this, and the parent turns it into a skip.
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(77);
    struct CRecorder : plat::IPlatMessageBox {
      plat::EMessageBoxButtons buttons{};
      plat::EMessageBoxAnswer Show(const std::string&, const std::string&, plat::EMessageBoxButtons b,
                                   plat::EMessageBoxIcon) override {
        buttons = b;
        return plat::EMessageBoxAnswer::Ignore;
      }
    } recorder;
    plat::SetMessageBox(&recorder);
    // With the answer Ignore the macro has to return. The exit code then tells whether the box was
    // offered with the buttons meant for a debugger.
    BASE_ASSERT(1 + 1 == 3);
    ::_exit(recorder.buttons == plat::EMessageBoxButtons::AbortRetryIgnore ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "tracing is not permitted here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(Diag("log.txt").find("]1 + 1 == 3\n: error: Assertment failed!\n"), std::string::npos) << Diag("log.txt");
}

TEST_F(DbgReportTest, FaultInsideTheGuardWritesTheReportAndExitsWithOne) {
  EXPECT_EXIT(CDbgCrashReport::RunGuarded(Segfault), ::testing::ExitedWithCode(1),
              "Access violation.*\nAn access violation occurred and the program must quit.");
  const std::string report = Diag("crashdata.mdmp");
  EXPECT_NE(report.find("Signal: 11 (SIGSEGV)\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Address: 0x10\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Backtrace:\n"), std::string::npos) << report;
  EXPECT_EQ(Diag("log.txt"), "[ERROR][BASE]: Unhandled exception error. Crash dump written.\n");

  // An exception that leaves the guarded function ends the same way as a fault: report, dialog and
  // exit code 1.
  EXPECT_EXIT(CDbgCrashReport::RunGuarded([] { throw std::runtime_error("frame failed"); }),
              ::testing::ExitedWithCode(1), "Access violation");
  EXPECT_NE(Diag("crashdata.mdmp").find("Message: frame failed\n"), std::string::npos) << Diag("crashdata.mdmp");
}

TEST_F(DbgReportTest, GuardLeavesNoTraceWhenNothingFails) {
  struct sigaction before{}, after{};
  ::sigaction(SIGSEGV, nullptr, &before);
  int calls = 0;
  // Guards may be nested. The inner one must not leave its handler behind when it ends, and the
  // outer one restores what was set before both.
  CDbgCrashReport::RunGuarded([&] { CDbgCrashReport::RunGuarded([&] { ++calls; }); });
  ::sigaction(SIGSEGV, nullptr, &after);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(before.sa_sigaction, after.sa_sigaction);
  EXPECT_FALSE(std::filesystem::exists(DiagPath("crashdata.mdmp")));
}
