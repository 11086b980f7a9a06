#include "platform/window/SdlMessageBox.h"

#include <SDL.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/window/SdlEvents.h"
#include "platform/window/Window.h"

namespace plat {

namespace {

struct SButton {
  EMessageBoxAnswer answer;
  const char* label;
};

std::vector<SButton> ButtonsOf(EMessageBoxButtons buttons) {
  switch (buttons) {
    case EMessageBoxButtons::Ok: return {{EMessageBoxAnswer::Ok, "OK"}};
    case EMessageBoxButtons::OkCancel: return {{EMessageBoxAnswer::Ok, "OK"}, {EMessageBoxAnswer::Cancel, "Cancel"}};
    case EMessageBoxButtons::RetryCancel:
      return {{EMessageBoxAnswer::Retry, "Retry"}, {EMessageBoxAnswer::Cancel, "Cancel"}};
    case EMessageBoxButtons::AbortRetryIgnore:
      return {{EMessageBoxAnswer::Abort, "Abort"}, {EMessageBoxAnswer::Retry, "Retry"},
              {EMessageBoxAnswer::Ignore, "Ignore"}};
    case EMessageBoxButtons::CancelTryContinue:
      return {{EMessageBoxAnswer::Cancel, "Cancel"}, {EMessageBoxAnswer::TryAgain, "Try Again"},
              {EMessageBoxAnswer::Continue, "Continue"}};
    case EMessageBoxButtons::YesNo: return {{EMessageBoxAnswer::Yes, "Yes"}, {EMessageBoxAnswer::No, "No"}};
  }
  return {{EMessageBoxAnswer::Ok, "OK"}};
}

uint32_t FlagsOf(EMessageBoxIcon icon) {
  switch (icon) {
    case EMessageBoxIcon::Error: return SDL_MESSAGEBOX_ERROR;
    case EMessageBoxIcon::Warning: return SDL_MESSAGEBOX_WARNING;
    case EMessageBoxIcon::Information: return SDL_MESSAGEBOX_INFORMATION;
    case EMessageBoxIcon::None: break;
  }
  return 0;
}

CSdlMessageBox g_sdlBox;

// SDL shows an X11 box from a forked child of the showing thread. While a
// box is open, such a child must end with the game: killed, the game would
// leave the box on screen with no one to answer to.
std::atomic<int> g_showing{0};
std::atomic<pid_t> g_showingProcess{0};

void OnForkChild() {
  if (g_showing.load() == 0) return;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The game may have died before the line above.
  if (::getppid() != g_showingProcess.load()) ::_exit(1);
}

std::once_flag g_forkHandler;

// While a box is open, the game's loop (which turns SIGTERM and SIGINT into
// a quit message) does not run: the signals end the process as they would a
// program without handlers.
class CDefaultTerminationSignals {
 public:
  CDefaultTerminationSignals() {
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(SIGTERM, &plain, &m_term);
    ::sigaction(SIGINT, &plain, &m_int);
  }
  ~CDefaultTerminationSignals() {
    ::sigaction(SIGTERM, &m_term, nullptr);
    ::sigaction(SIGINT, &m_int, nullptr);
  }
  CDefaultTerminationSignals(const CDefaultTerminationSignals&) = delete;
  CDefaultTerminationSignals& operator=(const CDefaultTerminationSignals&) = delete;

 private:
  struct sigaction m_term {};
  struct sigaction m_int {};
};

// The game's shown window, when asked from the thread that owns it: the box
// then stands above the window and a window manager cannot put it behind a
// full-screen game. Before the window is shown (the start-up check) there is
// no owner.
SDL_Window* OwnerWindow(unsigned long windowThread) {
  if (SDL_ThreadID() != windowThread) return nullptr;
  for (CWindow* w : SdlAllWindows()) {
    if (w->IsVisible()) return static_cast<SDL_Window*>(w->GetNativeHandle());
  }
  return nullptr;
}

bool NativeDialogsFail() {
  const char* setting = std::getenv("MB2_NATIVE_DIALOGS");
  return setting && std::strcmp(setting, "fail") == 0;
}

}  // namespace

CSdlMessageBox::CSdlMessageBox() : m_windowThread(SDL_ThreadID()) {}

EMessageBoxAnswer CSdlMessageBox::Show(const std::string& text, const std::string& caption,
                                       EMessageBoxButtons buttons, EMessageBoxIcon icon) {
  if (const std::optional<EMessageBoxAnswer> answer = Ask(text, caption, buttons, icon)) return *answer;
  // No dialog could be shown (no helper program, no screen): answer as a headless run would.
  return GetHeadlessMessageBox().Show(text, caption, buttons, icon);
}

std::optional<EMessageBoxAnswer> CSdlMessageBox::Ask(const std::string& text, const std::string& caption,
                                                     EMessageBoxButtons buttons, EMessageBoxIcon icon) {
  if (NativeDialogsFail()) {
    std::fprintf(stderr, "[Message box \"%s\" (%s)]\n%s\n[a native dialog in a run with MB2_NATIVE_DIALOGS=fail: ending]\n",
                 caption.c_str(), MessageBoxButtonsName(buttons), text.c_str());
    std::fflush(stderr);
    std::_Exit(kExitNativeDialog);
  }
  const std::vector<SButton> list = ButtonsOf(buttons);
  std::vector<SDL_MessageBoxButtonData> data;
  for (size_t i = 0; i < list.size(); ++i) {
    uint32_t flags = 0;
    if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    // Escape answers Cancel or No, or OK where that is the only button.
    if (list[i].answer == EMessageBoxAnswer::Cancel || list[i].answer == EMessageBoxAnswer::No ||
        buttons == EMessageBoxButtons::Ok) {
      flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    }
    data.push_back(SDL_MessageBoxButtonData{flags, static_cast<int>(i), list[i].label});
  }
  const SDL_MessageBoxData box{FlagsOf(icon), OwnerWindow(m_windowThread), caption.c_str(), text.c_str(),
                               static_cast<int>(data.size()), data.data(), nullptr};
  int pressed = -1;
  int shown;
  {
    std::call_once(g_forkHandler, [] { ::pthread_atfork(nullptr, nullptr, &OnForkChild); });
    const CDefaultTerminationSignals signals;
    g_showingProcess = ::getpid();
    ++g_showing;
    shown = m_show ? m_show(&box, &pressed) : SDL_ShowMessageBox(&box, &pressed);
    --g_showing;
  }
  if (shown != 0) return std::nullopt;
  if (pressed < 0 || static_cast<size_t>(pressed) >= list.size()) {
    // Closed without a button: the way out.
    return MessageBoxWayOut(buttons);
  }
  return list[static_cast<size_t>(pressed)].answer;
}

bool InstallSdlMessageBox() {
  if (IsHeadless()) return false;
  SetMessageBox(&g_sdlBox);
  return true;
}

}  // namespace plat
