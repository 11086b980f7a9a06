#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "content/TempFolder.h"
#include "platform/NamedMutex.h"
#include "platform/window/SdlMessageBox.h"
#include "platform/window/Window.h"
#include "support/HeadlessVideo.h"
#include "support/TestScopedEnv.h"

using namespace plat;

namespace {

// What the dialog box last handed to SDL.
SDL_Window* g_owner = nullptr;
std::string g_text;
int g_shows = 0;
int g_result = 0;

int RecordShow(const void* data, int* pressed) {
  const auto* box = static_cast<const SDL_MessageBoxData*>(data);
  g_owner = box->window;
  g_text = box->message;
  ++g_shows;
  *pressed = box->numbuttons - 1;
  return g_result;
}

LResult PlainProc(CWindow* window, uint32_t message, WParam wParam, LParam lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

// The runtime folder (where the lock file lies) for a scope.
struct SScopedRuntimeFolder {
  CTestTempFolder folder;
  CTestScopedEnv env{"XDG_RUNTIME_DIR", folder.Path().c_str()};
};

}  // namespace

// A box asked while the game's window is shown stands above it (its owner);
// before the window is shown (the start-up check) and from other threads it
// has none. A box SDL cannot show asks nothing: Ask says so, and Show falls
// back to the headless answer.
TEST(PlatformSdlMessageBox, BoxesFromTheWindowsThreadStandAboveTheShownWindow) {
  const CTestScopedEnv dialogs("MB2_NATIVE_DIALOGS", nullptr);  // shown, not refused as in test runs
  CTestHeadlessVideo video;
  RegisterWindowClass(u"BoxOwnerClass", PlainProc, -1);
  CWindow* window = CWindow::Create(u"BoxOwnerClass", u"Game", WS_CAPTION, 0, 0, 320, 200);
  ASSERT_NE(window, nullptr);
  CSdlMessageBox box;
  box.SetShowFunction(&RecordShow);
  SetMessageBox(&box);
  g_result = 0;
  g_owner = reinterpret_cast<SDL_Window*>(1);
  EXPECT_EQ(ShowMessageBox("before", "c", EMessageBoxButtons::OkCancel, EMessageBoxIcon::None),
            EMessageBoxAnswer::Cancel);
  EXPECT_EQ(g_owner, nullptr);

  window->Show();
  ASSERT_TRUE(window->IsVisible());
  EXPECT_EQ(ShowMessageBox("Error while loading savegame!", "Error!", EMessageBoxButtons::Ok,
                           EMessageBoxIcon::Error),
            EMessageBoxAnswer::Ok);
  EXPECT_EQ(g_owner, static_cast<SDL_Window*>(window->GetNativeHandle()));
  EXPECT_EQ(g_text, "Error while loading savegame!");

  g_owner = reinterpret_cast<SDL_Window*>(1);
  std::thread([] { ShowMessageBox("thread", "c", EMessageBoxButtons::Ok, EMessageBoxIcon::None); }).join();
  EXPECT_EQ(g_owner, nullptr);

  g_result = -1;
  g_shows = 0;
  EXPECT_FALSE(AskMessageBox("no dialog", "c", EMessageBoxButtons::OkCancel, EMessageBoxIcon::None).has_value());
  EXPECT_EQ(ShowMessageBox("no dialog", "c", EMessageBoxButtons::OkCancel, EMessageBoxIcon::None),
            EMessageBoxAnswer::Cancel);
  EXPECT_EQ(g_shows, 2);
  g_result = 0;
  SetMessageBox(nullptr);
  delete window;
}

// Under MB2_NATIVE_DIALOGS=fail (the test runs) the box shows nothing: its
// question goes to standard error and the process ends at once.
TEST(PlatformSdlMessageBoxDeathTest, ANativeDialogInATestRunEndsTheProcessWithItsQuestion) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::setenv("MB2_NATIVE_DIALOGS", "fail", 1);
        CSdlMessageBox box;
        box.SetShowFunction(&RecordShow);
        box.Show("Apply the recommended settings?", "Mythbinder 2", EMessageBoxButtons::OkCancel,
                 EMessageBoxIcon::Information);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(kExitNativeDialog), "\"Mythbinder 2\" \\(OK/Cancel\\)\\]\nApply the recommended settings\\?");
}

namespace {

// The "game" of the next test: it owns the single-instance lock and shows a
// box the way SDL shows one on X11, from a forked child that it waits for.
int g_report = -1;

int ForkingShow(const void* /*data*/, int* pressed) {
  const pid_t child = ::fork();
  if (child == 0) {
    for (;;) ::pause();
  }
  (void)!::write(g_report, &child, sizeof child);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  *pressed = 0;
  return 0;
}

[[noreturn]] void RunGameWithAnOpenBox(int report) {
  plat::CNamedMutex lock;
  if (lock.Create("MB2_Mutex") != CNamedMutex::EResult::Created) std::_Exit(2);
  // The game's own handler (SDL's) turns SIGTERM into a quit message, which
  // a game held in its box never reads.
  struct sigaction quit {};
  quit.sa_handler = [](int) {};
  sigemptyset(&quit.sa_mask);
  ::sigaction(SIGTERM, &quit, nullptr);
  g_report = report;
  CSdlMessageBox box;
  box.SetShowFunction(&ForkingShow);
  box.Show("Your graphics adapter has changed.", "Mythbinder 2", EMessageBoxButtons::OkCancel,
           EMessageBoxIcon::Information);
  std::_Exit(0);
}

bool Gone(pid_t pid) {
  if (::kill(pid, 0) != 0) return true;
  // Reparented and not yet reaped.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidText, name, state;
  stat >> pidText >> name >> state;
  return state == "Z" || state == "X";
}

bool WaitGone(pid_t pid) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!Gone(pid)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Waits for a child of the test, within 20 s; its status, or -1.
int WaitChild(pid_t pid) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return status;
}

}  // namespace

// A game killed (kill -9) while its box is open leaves no box behind and
// its name free at once: the next start runs. SIGTERM ends a game whose box
// is open, and the box with it.
TEST(PlatformSdlMessageBox, AGameKilledWithItsBoxOpenLeavesNeitherTheBoxNorTheLock) {
  const CTestScopedEnv dialogs("MB2_NATIVE_DIALOGS", nullptr);  // shown, not refused as in test runs
  const SScopedRuntimeFolder runtime;
  for (const int signal : {SIGKILL, SIGTERM}) {
    SCOPED_TRACE(signal == SIGKILL ? "kill -9" : "SIGTERM");
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t game = ::fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
      ::close(pipeFds[0]);
      RunGameWithAnOpenBox(pipeFds[1]);
    }
    ::close(pipeFds[1]);
    pid_t box = -1;
    pollfd ready{pipeFds[0], POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 20000), 1);
    ASSERT_EQ(::read(pipeFds[0], &box, sizeof box), static_cast<ssize_t>(sizeof box));
    ::close(pipeFds[0]);
    ASSERT_GT(box, 0);

    ASSERT_EQ(::kill(game, signal), 0);
    const int status = WaitChild(game);
    if (status == -1) ::kill(game, SIGKILL), ::waitpid(game, nullptr, 0);
    ASSERT_NE(status, -1) << "the game did not end";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    // At once, while the box may still be on its way out.
    CNamedMutex next;
    EXPECT_EQ(next.Create("MB2_Mutex"), CNamedMutex::EResult::Created);
    next.Close();
    const bool boxGone = WaitGone(box);
    if (!boxGone) {
      ::kill(box, SIGKILL);
      WaitGone(box);
    }
    EXPECT_TRUE(boxGone) << "the box outlived the game";
  }
}

// The lock is the process's own: a forked child (SDL's box is one) does not
// keep it once the owner lets go or dies, however long the child lives.
TEST(PlatformNamedMutex, AForkedChildDoesNotKeepTheName) {
  const SScopedRuntimeFolder runtime;
  CNamedMutex owner;
  ASSERT_EQ(owner.Create("MB2_Mutex"), CNamedMutex::EResult::Created);
  int started[2];
  ASSERT_EQ(::pipe(started), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // (The fork's handlers have run by now.)
    (void)!::write(started[1], "x", 1);
    for (;;) ::pause();
  }
  char x = 0;
  ASSERT_EQ(::read(started[0], &x, 1), 1);
  ::close(started[0]);
  ::close(started[1]);
  owner.Close();
  CNamedMutex next;
  EXPECT_EQ(next.Create("MB2_Mutex"), CNamedMutex::EResult::Created);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}
