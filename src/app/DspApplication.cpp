#include "app/DspApplication.h"

#include <cstring>
#include <exception>

#include "base/BaseSingleton.h"
#include "base/BaseTimer.h"
#include "base/DbgCrashReport.h"
#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "mtl/MtlRegister.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/window/Window.h"
#include "ui/InpControlsDX8.h"
#include "ui/UIDesktop.h"

namespace {

CDspApplication* g_current = nullptr;

constexpr char16_t kWindowClass[] = u"KVXClass";

}  // namespace

CDspApplication::CDspApplication(uint32_t width, uint32_t height, int fullscreen, uint32_t maxShader,
                                 uint32_t refreshRate)
    : m_width(static_cast<int32_t>(width)),
      m_height(static_cast<int32_t>(height)),
      m_fullscreen(fullscreen != 0 ? 1u : 0u),
      m_maxShader(maxShader),
      m_refreshRate(fullscreen != 0 ? refreshRate : 0) {
  if (width == 0 || height == 0) {
    // The desktop's refresh rate is taken even for a window.
    uint32_t w = 0, h = 0, hz = 0;
    if (plat::GetDesktopDisplayMode(w, h, hz)) {
      m_width = static_cast<int32_t>(w);
      m_height = static_cast<int32_t>(h);
      m_refreshRate = hz;
    }
  }
  // Compared in double against the float 1.4, so that exactly 1.4 counts as wide.
  m_wideScreen = m_height > 0 && static_cast<double>(m_width) / static_cast<double>(m_height) >
                                     static_cast<double>(1.4f)
                     ? 1u
                     : 0u;
  g_current = this;
}

CDspApplication::~CDspApplication() {
  DestroyWindowObjects();
  if (g_current == this) g_current = nullptr;
}

CDspApplication* CDspApplication::GetCurrent() { return g_current; }

void CDspApplication::DestroyWindowObjects() {
  // The window outlives a run only when the run never started or failed.
  if (!m_window) return;
  DestroyDisplayDriver();
  DestroyInputControls();
  m_created = 0;
  delete m_window;
  m_window = nullptr;
}

int CDspApplication::Create(uint32_t restarted) {
  m_restarted = restarted;
  // The calling thread is not pinned to the first processor. Pinning keeps a
  // counter that drifts between processors steady; the monotonic clock the
  // timer reads agrees across processors. And a pinned thread's mask passes
  // to every thread it starts later (the task workers, the rasteriser's and
  // the sound mixer's), which would all share that one processor.
  // The class of the first cycle stays registered for the restarted ones.
  plat::RegisterWindowClass(kWindowClass, &CDspApplication::WindowProcThunk, GetIconId());

  const uint32_t style =
      m_fullscreen ? plat::WS_POPUP : (plat::WS_CAPTION | plat::WS_SYSMENU | plat::WS_MINIMIZEBOX);
  const plat::SRect outer = plat::AdjustWindowRect(plat::SRect{0, 0, m_width, m_height}, style);
  int32_t screenWidth = 0, screenHeight = 0;
  plat::GetScreenSize(screenWidth, screenHeight);
  // An OpenGL device needs a window made for it; the dummy driver refuses
  // such windows (the device then falls back or fails by its own rules).
  const bool openGl = m_displayDevice.kind == EDspDeviceKind::Gl && m_displayDevice.openGl && plat::InitVideo() &&
                      std::strcmp(plat::GetVideoDriverName(), "dummy") != 0;
  const int32_t x = (screenWidth - m_width) / 2, y = (screenHeight - m_height) / 2;
  plat::CWindow* window = plat::CWindow::Create(kWindowClass, GetTitle(), style, x, y, outer.Width(), outer.Height(),
                                                openGl);
  if (!window && openGl) window = plat::CWindow::Create(kWindowClass, GetTitle(), style, x, y, outer.Width(),
                                                         outer.Height());
  if (!window) return -1;

  m_window = window;
  m_style = window->GetStyle();
  ReadRects();
  CreateInputControls(window, m_width, m_height, m_fullscreen);
  CreateDisplayDriver(0, window, m_maxShader, m_displayDevice);
  MtlRegisterMaterials();
  m_created = 1;
  return 1;
}

int CDspApplication::Run() {
  m_running = 1;
  CDspBaseMain* display = GetDisplayDriver();
  if (!display || !display->CreateDevice(kDspPfX8R8G8B8, static_cast<uint32_t>(m_width),
                                         static_cast<uint32_t>(m_height), m_refreshRate, m_fullscreen)) {
    DestroyInputControls();
    m_running = 0;
    m_created = 0;
    return kRunNoDevice;
  }
  m_window->Show();

  // Only the frame loop runs under the crash guard.
  int result = kRunQuit;
  CDbgCrashReport::RunGuarded([&] { result = MainLoop(); });

  m_running = 0;
  m_created = 0;
  DestroyShell();
  DestroyDisplayDriver();
  DestroyInputControls();
  if (CFsFileSystem::HasInstance()) CFsFileSystem::Destroy();
  delete m_window;
  m_window = nullptr;
  CBaseSingletonRegistry::DestroyAll();
  return result;
}

int CDspApplication::MainLoop() {
  try {
    if (!CreateShell()) return kRunContinue;
    for (;;) {
      if (m_active || IsShellActive()) {
        CBaseTimer::Instance()->Update();
        if (CInpControlsDX8* input = CInpControlsDX8::Get()) input->Poll();
        Update();
      }
      const int result = PumpMessages();
      if (result != kRunContinue) return result;
    }
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->Log(
        kLogError, "BASE",
        std::string("The application ran into an unhandled exception. Exception message is: \n\n") + e.what());
    plat::ClipCursor(nullptr);
    throw;
  }
}

int CDspApplication::PumpMessages() {
  int result = m_closeRequested ? kRunQuit : kRunContinue;
  for (;;) {
    plat::SMessage message;
    // Waiting is only for an idle, inactive window. A close request stops the
    // waiting too, so that closing an inactive window ends the loop at once.
    if (m_active || IsShellActive() || m_closeRequested) {
      if (!plat::PeekMessage(message)) break;
      if (message.message == plat::WM_QUIT) result = message.wParam == 1 ? kRunRestart : kRunQuit;
    } else if (!plat::GetMessage(message)) {
      result = message.wParam == 1 ? kRunRestart : kRunQuit;
      break;
    }
    plat::DispatchMessage(message);
  }

  if (!m_active) return result;
  if (CUIDesktop* desktop = CUIDesktop::Instance(); desktop && desktop->m_suspendDrawing) return result;
  CDspBaseMain* display = GetDisplayDriver();
  bool reset = false;
  if (!display || !display->BeginFrame(reset)) return result;
  if (reset) OnDeviceRestored();
  Render();
  display->EndFrame();
  return result;
}

plat::LResult CDspApplication::WindowProcThunk(plat::CWindow* window, uint32_t message, plat::WParam wParam,
                                               plat::LParam lParam) {
  if (!g_current) return plat::DefWindowProc(window, message, wParam, lParam);
  return g_current->OnWindowMessage(message, wParam, lParam);
}

plat::LResult CDspApplication::OnWindowMessage(uint32_t message, plat::WParam wParam, plat::LParam lParam) {
  switch (message) {
    case plat::WM_CREATE:
      plat::SetCursor(plat::ECursor::Arrow);
      return 1;
    case plat::WM_SIZE:
      if (m_running) OnSize();
      return 1;
    case plat::WM_CLOSE:
      // The window stays; the next pump ends the loop.
      m_closeRequested = 1;
      return 1;
    case plat::WM_ACTIVATEAPP:
      return OnActivateApp(wParam != 0);
    case plat::WM_DISPLAYCHANGE:
      if (m_running) OnDisplayChange();
      return 1;
    case plat::WM_NCHITTEST:
      if (m_fullscreen) return plat::HTCLIENT;
      return plat::DefWindowProc(m_window, message, wParam, lParam);
    case plat::WM_KEYDOWN:
      return 1;  // key presses reach the game through the input devices
    default:
      return plat::DefWindowProc(m_window, message, wParam, lParam);
  }
}

plat::LResult CDspApplication::OnActivateApp(bool active) {
  // Between Create and Run (the hardware check's message boxes) nothing changes.
  if (m_created && !m_running) return 1;
  const uint32_t state = active ? 1u : 0u;
  if (state == m_active) return 1;
  m_active = state;
  if (CInpControlsDX8* input = CInpControlsDX8::Get()) input->SetActive(active);
  OnActivate(active);

  CDspBaseMain* display = GetDisplayDriver();
  if (active) {
    if (m_fullscreen) OnDeviceRestored();
    if (display) display->SetGamma(m_savedGamma);
  } else if (display) {
    m_savedGamma = display->GetGamma();
    display->SetGamma(1.0f);
  }
  return 1;
}

void CDspApplication::OnActivate(bool /*active*/) { ApplyWindowRect(); }

void CDspApplication::OnDisplayChange() { ApplyWindowRect(); }

void CDspApplication::ApplyWindowRect() {
  if (m_fullscreen || !m_window) return;
  const plat::SRect current = m_window->GetWindowRect();
  const plat::SRect outer = plat::AdjustWindowRect(m_clientRect, m_window->GetStyle());
  m_window->SetWindowPos(current.left, current.top, outer.Width(), outer.Height(), true);
}

void CDspApplication::OnSize() {
  if (m_fullscreen || !m_window) return;
  const plat::SRect old = m_clientRect;
  ReadRects();
  if (m_clientRect.Width() == old.Width() && m_clientRect.Height() == old.Height()) return;
  if (m_clientRect.Width() <= 0 || m_clientRect.Height() <= 0) {
    // Minimised: the size comes back with the window.
    m_clientRect = old;
    return;
  }
  if (m_clientRect.Width() != m_width || m_clientRect.Height() != m_height) {
    // The window has no sizing border, and the interface, the mouse and the
    // back buffer are laid out for its one size: a size it did not choose (a
    // window manager that ignores the fixed-size hints, a tool that sizes
    // windows directly) is taken back.
    m_clientRect = plat::SRect{0, 0, m_width, m_height};
    ApplyWindowRect();
    ReadRects();
    if (m_clientRect.Width() == old.Width() && m_clientRect.Height() == old.Height()) return;
  }
  if (CDspBaseMain* display = GetDisplayDriver()) display->ResizeBackBuffer();
  if (CInpControlsDX8* input = CInpControlsDX8::Get()) {
    input->SetClientSize(m_clientRect.Width(), m_clientRect.Height());
  }
}

void CDspApplication::ReadRects() {
  m_windowRect = m_window->GetWindowRect();
  m_clientRect = m_window->GetClientRect();
}
