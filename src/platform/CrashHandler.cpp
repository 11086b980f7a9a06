/*
 * Runs a function so that a fatal signal or an escaping exception ends in a report and a call to
 * the sink. RunGuarded installs the handlers at the outermost level and records a jump target per
 * level; Handler writes the report and jumps back there, and Finish removes the handlers, calls
 * the sink and exits. The state is global: depth and installation change under g_guardMutex, while
 * Handler reads what it needs without it, since a mutex may not be taken in a signal handler.
 */
#include "platform/CrashHandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <typeinfo>

namespace plat {

namespace {

struct SSignalName {
  int signal;
  const char* name;
};
constexpr SSignalName kSignals[] = {{SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},
                                    {SIGILL, "SIGILL"},   {SIGABRT, "SIGABRT"}, {SIGTRAP, "SIGTRAP"}};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr int kMaxFrames = 64;

// Everything the handler touches is set up before the guarded function runs.
std::mutex g_guardMutex;
// Number of nested guards on g_guardThread; at 0 the next RunGuarded installs the handlers.
int g_depth = 0;
pid_t g_guardThread = 0;
sigjmp_buf* g_jump = nullptr;
char g_reportPath[PATH_MAX];
struct sigaction g_previous[kSignalCount];
stack_t g_previousStack;
bool g_ownStack = false;
alignas(16) char g_altStack[64 * 1024];  // room for the handler after a stack overflow
// Carries the result across siglongjmp, whose value is already taken by the signal number.
volatile sig_atomic_t g_reportWritten = 0;

pid_t ThreadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// Async-signal-safe output: write(2) and hand-made number formatting only.
void Put(int fd, const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = ::write(fd, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

void PutHex(int fd, uintptr_t value) {
  // Room for 0x, two digits per byte and the terminator, filled from the end: 0x2F stores f, then
  // 2, then the prefix.
  char buf[2 + 2 * sizeof value + 1];
  char* p = buf + sizeof buf;
  *--p = '\0';
  do {
    *--p = "0123456789abcdef"[value & 0xF];
    value >>= 4;
  } while (value);
  *--p = 'x';
  *--p = '0';
  Put(fd, p);
}

void PutDec(int fd, long value) {
  char buf[24];
  char* p = buf + sizeof buf;
  *--p = '\0';
  const bool negative = value < 0;
  // Negated as unsigned, since -LONG_MIN does not fit in a long; -12 becomes 12 and prints as -12.
  unsigned long v = negative ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  if (negative) *--p = '-';
  Put(fd, p);
}

const char* SignalName(int sig) {
  for (const SSignalName& s : kSignals) {
    if (s.signal == sig) return s.name;
  }
  return "signal";
}

int OpenReport() {
  if (!g_reportPath[0]) return -1;
  return ::open(g_reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

// The crashing thread and its stack, then the file is closed.
void FinishReport(int fd) {
  Put(fd, "\nThread: ");
  PutDec(fd, ThreadId());
  Put(fd, "\nBacktrace:\n");
  void* frames[kMaxFrames];
  ::backtrace_symbols_fd(frames, ::backtrace(frames, kMaxFrames), fd);
  ::close(fd);
}

bool WriteSignalReport(int sig, const siginfo_t* info, const void* context) {
  const int fd = OpenReport();
  if (fd < 0) return false;
  Put(fd, "Crash report\nSignal: ");
  PutDec(fd, sig);
  Put(fd, " (");
  Put(fd, SignalName(sig));
  Put(fd, ")\nCode: ");
  PutDec(fd, info ? info->si_code : 0);
  Put(fd, "\nAddress: ");
  PutHex(fd, info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0);
#if defined(__x86_64__)
  if (context) {
    Put(fd, "\nInstruction: ");
    PutHex(fd, static_cast<uintptr_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]));
  }
#else
  (void)context;
#endif
  FinishReport(fd);
  return true;
}

bool WriteExceptionReport(const char* type, const char* what) {
  const int fd = OpenReport();
  if (fd < 0) return false;
  Put(fd, "Crash report\nException: ");
  Put(fd, type);
  Put(fd, "\nMessage: ");
  Put(fd, what);
  FinishReport(fd);
  return true;
}

void Handler(int sig, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  const bool written = WriteSignalReport(sig, info, context);
  // The jump buffer lies on the guarded thread's stack, so no other thread may jump to it. sig is
  // nonzero, which sends sigsetjmp in RunGuarded down its Finish branch.
  if (g_jump && ThreadId() == g_guardThread) {
    g_reportWritten = written ? 1 : 0;
    siglongjmp(*g_jump, sig);
  }
  // Not ours to handle: end the process as the signal would have.
  ::signal(sig, SIG_DFL);
  ::raise(sig);  // delivered when the handler returns
  errno = savedErrno;
}

void Install(const std::string& reportPath) {
  const size_t n = std::min(reportPath.size(), sizeof g_reportPath - 1);
  std::memcpy(g_reportPath, reportPath.data(), n);
  g_reportPath[n] = '\0';
  g_guardThread = ThreadId();

  // backtrace() loads its unwinder on first use, which a handler must not do.
  void* warm[1];
  ::backtrace(warm, 1);

  stack_t current{};
  ::sigaltstack(nullptr, &current);
  // An alternate stack belongs to one thread. One that the thread already has is kept, and
  // Uninstall then leaves it alone.
  g_ownStack = (current.ss_flags & SS_DISABLE) != 0;
  if (g_ownStack) {
    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    ::sigaltstack(&stack, &g_previousStack);
  }

  struct sigaction action{};
  action.sa_sigaction = Handler;
  // SA_ONSTACK runs Handler on the alternate stack; without it a stack overflow would leave the
  // handler no room.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i].signal, &action, &g_previous[i]);
}

void Uninstall() {
  for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i].signal, &g_previous[i], nullptr);
  if (g_ownStack) {
    ::sigaltstack(&g_previousStack, nullptr);
    g_ownStack = false;
  }
}

// Must be called with g_guardMutex free. The handlers go before OnCrash, so a second fault there
// does not jump back into this guard. std::exit does not unwind, so the mutex stays locked to the
// end and OnCrash must not enter RunGuarded.
[[noreturn]] void Finish(IPlatCrashSink& sink, bool written) {
  std::lock_guard<std::mutex> lock(g_guardMutex);
  if (g_depth > 0) {
    Uninstall();
    g_depth = 0;
    g_jump = nullptr;
  }
  sink.OnCrash(written);
  std::exit(1);
}

std::atomic<void (*)()> g_cursorRelease{nullptr};

}  // namespace

void SetCrashCursorRelease(void (*release)()) { g_cursorRelease = release; }

void ReleaseCursorAfterCrash() {
  // Loaded once, so a removal between the test and the call cannot leave a null pointer.
  if (void (*release)() = g_cursorRelease.load()) release();
}

void RunGuarded(const std::function<void()>& fn, IPlatCrashSink& sink) {
  bool foreign;
  {
    std::lock_guard<std::mutex> lock(g_guardMutex);
    foreign = g_depth > 0 && ThreadId() != g_guardThread;
    if (!foreign) {
      // Only the outermost sink is asked for a path. The count rises after Install, so a throwing
      // GetReportPath leaves it at 0.
      if (g_depth == 0) Install(sink.GetReportPath());
      ++g_depth;
    }
  }
  if (foreign) {
    fn();  // the guard belongs to the thread that entered it first
    return;
  }

  sigjmp_buf* const outer = g_jump;
  sigjmp_buf jump;
  // The 1 saves the signal mask, so the jump out of Handler also unblocks the signal it was
  // handling. g_jump is set only once the buffer is filled.
  if (sigsetjmp(jump, 1) != 0) Finish(sink, g_reportWritten != 0);
  g_jump = &jump;

  try {
    fn();
  } catch (const std::exception& e) {
    // The report is written before Finish runs. Its backtrace starts at this catch, as the stack
    // is already unwound. Finish exits, so an enclosing guard never sees the exception.
    Finish(sink, WriteExceptionReport(typeid(e).name(), e.what()));
  } catch (...) {
    Finish(sink, WriteExceptionReport("unknown", ""));
  }

  std::lock_guard<std::mutex> lock(g_guardMutex);
  g_jump = outer;
  if (--g_depth == 0) Uninstall();
}

}  // namespace plat
