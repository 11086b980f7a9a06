#include "platform/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "platform/CrashHandler.h"
#include "platform/window/SdlEvents.h"

namespace plat {

namespace {

struct SWindowClass {
  WindowProc procedure = nullptr;
  int iconId = -1;
};

// Main-thread state: classes, live windows (by host id, oldest first) and the
// messages that events have been turned into but nobody has fetched yet.
std::map<std::u16string, SWindowClass> g_classes;
std::vector<CWindow*> g_windows;
std::deque<SMessage> g_pending;
std::atomic<bool> g_videoStarted{false};  // read by posting threads
bool g_creationFails = false;
// The pointer held in place by a 1 x 1 confinement (relative mode).
struct {
  bool active = false;
  uint32_t window = 0;
  int x = 0;
  int y = 0;
} g_holding;

// The cursor: what the program asked for last, what is on screen, and the
// host cursors made from device images (kept until the video layer ends).
struct SWantedCursor {
  EAppliedCursor kind = EAppliedCursor::Arrow;
  uint64_t key = 0;
  uint32_t width = 0, height = 0, hotSpotX = 0, hotSpotY = 0;
  std::vector<uint32_t> argb;  // only while the image has no host cursor yet
};
SWantedCursor g_wantedCursor;
SCursorState g_appliedCursor;
bool g_cursorApplied = false;  // false: the host shows whatever it likes
std::map<uint64_t, SDL_Cursor*> g_hostCursors;

uint64_t CursorKey(const uint32_t* argb, uint32_t width, uint32_t height, uint32_t hotSpotX, uint32_t hotSpotY) {
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (8 * i)) & 0xFFu;
      h *= 1099511628211ull;
    }
  };
  mix(width);
  mix(height);
  mix(hotSpotX);
  mix(hotSpotY);
  for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) mix(argb[i]);
  return h ? h : 1;
}

void FreeHostCursors() {
  for (auto& [key, cursor] : g_hostCursors) {
    if (cursor) SDL_FreeCursor(cursor);
  }
  g_hostCursors.clear();
}

SDL_Window* Sdl(void* handle) { return static_cast<SDL_Window*>(handle); }

std::string ToUtf8(const std::u16string& text) {
  if (text.empty()) return {};
  // The terminator goes through the conversion too, so the result ends in one.
  char* utf8 = SDL_iconv_string("UTF-8", "UTF-16LE", reinterpret_cast<const char*>(text.c_str()),
                                (text.size() + 1) * sizeof(char16_t));
  if (!utf8) return {};
  std::string result = utf8;
  SDL_free(utf8);
  return result;
}

bool HasDisplayServer() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// Turns queued events into messages until one is there; with `wait`, sleeps
// in the host's event wait meanwhile.
bool FillPending(bool wait) {
  while (g_pending.empty()) {
    if (!g_videoStarted) return false;
    SDL_Event event;
    const int got = wait ? SDL_WaitEvent(&event) : SDL_PollEvent(&event);
    if (!got) return false;
    TranslateSdlEvent(event, g_pending);
  }
  return true;
}

}  // namespace

std::vector<CWindow*> SdlAllWindows() { return g_windows; }

bool InitVideo() {
  if (g_videoStarted) return true;
  // Without a display server, run headless instead of probing for consoles.
  if (!std::getenv("SDL_VIDEODRIVER") && !HasDisplayServer()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  // Focus loss must not minimise a full-screen window behind a message box.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  }
  const uint32_t type = SDL_RegisterEvents(1);
  if (type == static_cast<uint32_t>(-1)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SdlSetPostedEventType(type);
  g_videoStarted = true;
  // A crash report frees the cursor that a frame may have kept in the window.
  SetCrashCursorRelease([] { ClipCursor(nullptr); });
  return true;
}

void ShutdownVideo() {
  if (!g_videoStarted) return;
  SetCrashCursorRelease(nullptr);
  FreeHostCursors();
  g_wantedCursor = {};
  g_appliedCursor = {};
  g_cursorApplied = false;
  g_pending.clear();
  ResetInputDevices();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  g_videoStarted = false;
}

bool IsHeadless() {
  if (!InitVideo()) return true;
  const char* driver = SDL_GetCurrentVideoDriver();
  return !driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
}

const char* GetVideoDriverName() {
  const char* driver = g_videoStarted ? SDL_GetCurrentVideoDriver() : nullptr;
  return driver ? driver : "";
}

bool RegisterWindowClass(const std::u16string& className, WindowProc procedure, int iconId) {
  return g_classes.emplace(className, SWindowClass{procedure, iconId}).second;
}

bool GetDesktopDisplayMode(uint32_t& width, uint32_t& height, uint32_t& refreshRate) {
  if (!InitVideo()) return false;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
  width = static_cast<uint32_t>(mode.w);
  height = static_cast<uint32_t>(mode.h);
  refreshRate = static_cast<uint32_t>(mode.refresh_rate);
  return true;
}

bool GetLargestDisplayMode(uint32_t& width, uint32_t& height) {
  uint32_t hz = 0;
  if (!GetDesktopDisplayMode(width, height, hz)) return false;
  // Modes come largest first.
  SDL_DisplayMode mode;
  if (SDL_GetNumDisplayModes(0) > 0 && SDL_GetDisplayMode(0, 0, &mode) == 0) {
    width = std::max(width, static_cast<uint32_t>(mode.w));
    height = std::max(height, static_cast<uint32_t>(mode.h));
  }
  return true;
}

void GetScreenSize(int32_t& width, int32_t& height) {
  uint32_t w = 0, h = 0, hz = 0;
  GetDesktopDisplayMode(w, h, hz);
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
}

SRect AdjustWindowRect(const SRect& client, uint32_t /*style*/) { return client; }

CWindow* CWindow::Create(const std::u16string& className, const std::u16string& title, uint32_t style,
                         int32_t x, int32_t y, int32_t width, int32_t height, bool openGl) {
  auto cls = g_classes.find(className);
  if (g_creationFails || cls == g_classes.end() || !InitVideo()) return nullptr;
  uint32_t flags = SDL_WINDOW_HIDDEN;
  if (openGl) flags |= SDL_WINDOW_OPENGL;
  if (style & WS_POPUP) flags |= SDL_WINDOW_BORDERLESS;
  SDL_Window* sdl = SDL_CreateWindow(ToUtf8(title).c_str(), x, y, std::max(width, 1), std::max(height, 1), flags);
  if (!sdl) return nullptr;

  CWindow* window = new CWindow();
  window->m_handle = sdl;
  window->m_id = SDL_GetWindowID(sdl);
  window->m_style = style & ~WS_VISIBLE;
  window->m_procedure = cls->second.procedure;
  g_windows.push_back(window);
  if (window->SendMessage(WM_CREATE, 0, 0) == -1) {
    delete window;
    return nullptr;
  }
  return window;
}

CWindow::~CWindow() {
  SendMessage(WM_DESTROY, 0, 0);
  std::erase(g_windows, this);
  std::erase_if(g_pending, [this](const SMessage& m) { return m.window == this; });
  SDL_DestroyWindow(Sdl(m_handle));
  // Events of this window still in the host queue find no window and are dropped.
}

void CWindow::SetCreationFails(bool fails) { g_creationFails = fails; }

int CWindow::GetCount() { return static_cast<int>(g_windows.size()); }

CWindow* CWindow::FromId(uint32_t id) {
  for (CWindow* w : g_windows) {
    if (w->m_id == id) return w;
  }
  return nullptr;
}

SRect CWindow::GetWindowRect() const {
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(Sdl(m_handle), &x, &y);
  SDL_GetWindowSize(Sdl(m_handle), &w, &h);
  return SRect{x, y, x + w, y + h};
}

SRect CWindow::GetClientRect() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(Sdl(m_handle), &w, &h);
  return SRect{0, 0, w, h};
}

void CWindow::SetWindowPos(int32_t x, int32_t y, int32_t width, int32_t height, bool show) {
  SDL_SetWindowPosition(Sdl(m_handle), x, y);
  SDL_SetWindowSize(Sdl(m_handle), std::max(width, 1), std::max(height, 1));
  if (show) Show();
}

void CWindow::Show() {
  const bool wasVisible = IsVisible();
  SDL_ShowWindow(Sdl(m_handle));
  m_style |= WS_VISIBLE;
  // Without a screen no focus ever arrives: the shown window is the active one.
  if (!wasVisible && IsHeadless()) PostMessage(this, WM_ACTIVATEAPP, 1, 0);
}

bool CWindow::IsVisible() const { return (SDL_GetWindowFlags(Sdl(m_handle)) & SDL_WINDOW_SHOWN) != 0; }

LResult CWindow::SendMessage(uint32_t message, WParam wParam, LParam lParam) {
  if (!m_procedure) return DefWindowProc(this, message, wParam, lParam);
  return m_procedure(this, message, wParam, lParam);
}

LResult DefWindowProc(CWindow* window, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_SYSKEYDOWN:
      // Alt+F4: the context bit says Alt is held.
      if (window && wParam == VK_F4 && (lParam & (LParam{1} << 29))) window->SendMessage(WM_CLOSE, 0, 0);
      return 0;
    case WM_NCHITTEST:
      return HTCLIENT;
    default:
      return 0;
  }
}

void PumpEvents() {
  if (!g_videoStarted) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) TranslateSdlEvent(event, g_pending);
}

bool PeekMessage(SMessage& message) {
  if (!FillPending(false)) {
    // The pump has run dry: the cursor state of all it dispatched goes on screen.
    ApplyCursor();
    return false;
  }
  message = g_pending.front();
  g_pending.pop_front();
  return true;
}

bool GetMessage(SMessage& message) {
  if (g_pending.empty()) ApplyCursor();
  if (!FillPending(true)) {
    // No event source left: answer as if told to quit instead of spinning.
    message = SMessage{nullptr, WM_QUIT, 0, 0};
    return false;
  }
  message = g_pending.front();
  g_pending.pop_front();
  return message.message != WM_QUIT;
}

LResult DispatchMessage(const SMessage& message) {
  if (!message.window) return 0;
  return message.window->SendMessage(message.message, message.wParam, message.lParam);
}

bool PostMessage(CWindow* window, uint32_t message, WParam wParam, LParam lParam) {
  if (!g_videoStarted && !InitVideo()) return false;
  SDL_Event event;
  SDL_zero(event);
  event.type = SdlPostedEventType();
  event.user.windowID = window ? window->GetId() : 0;
  event.user.code = static_cast<Sint32>(message);
  event.user.data1 = reinterpret_cast<void*>(wParam);
  event.user.data2 = reinterpret_cast<void*>(lParam);
  return SDL_PushEvent(&event) == 1;
}

void PostQuitMessage(int exitCode) {
  PostMessage(nullptr, WM_QUIT, static_cast<WParam>(static_cast<intptr_t>(exitCode)), 0);
}

void SetCursor(ECursor cursor) {
  g_wantedCursor.kind = cursor == ECursor::Arrow ? EAppliedCursor::Arrow : EAppliedCursor::None;
}

void SetDeviceCursor(const uint32_t* argb, uint32_t width, uint32_t height, uint32_t hotSpotX, uint32_t hotSpotY,
                     bool visible) {
  if (!visible || !argb || width == 0 || height == 0) {
    g_wantedCursor.kind = EAppliedCursor::None;
    return;
  }
  g_wantedCursor.kind = EAppliedCursor::Device;
  // The device hands the image over on every move of its cursor: compare
  // before copying anything.
  const uint64_t key = CursorKey(argb, width, height, hotSpotX, hotSpotY);
  if (key == g_wantedCursor.key) return;
  g_wantedCursor.key = key;
  g_wantedCursor.width = width;
  g_wantedCursor.height = height;
  g_wantedCursor.hotSpotX = hotSpotX;
  g_wantedCursor.hotSpotY = hotSpotY;
  g_wantedCursor.argb.clear();
  if (!g_hostCursors.contains(key)) g_wantedCursor.argb.assign(argb, argb + static_cast<size_t>(width) * height);
}

void ApplyCursor() {
  const SWantedCursor& w = g_wantedCursor;
  SCursorState& a = g_appliedCursor;
  const uint64_t key = w.kind == EAppliedCursor::Device ? w.key : 0;
  if (g_cursorApplied && a.kind == w.kind && a.imageKey == key) return;
  const bool show = g_videoStarted && !IsHeadless();
  SDL_Cursor* host = nullptr;
  if (key) {
    auto it = g_hostCursors.find(key);
    if (it == g_hostCursors.end()) {
      if (show && !w.argb.empty()) {
        SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(w.argb.data()), static_cast<int>(w.width), static_cast<int>(w.height), 32,
            static_cast<int>(w.width * 4), SDL_PIXELFORMAT_ARGB8888);
        if (image) {
          host = SDL_CreateColorCursor(image, static_cast<int>(w.hotSpotX), static_cast<int>(w.hotSpotY));
          SDL_FreeSurface(image);
        }
      }
      g_hostCursors.emplace(key, host);
      ++a.imagesMade;
      g_wantedCursor.argb.clear();
    } else {
      host = it->second;
    }
  }
  if (show) {
    if (w.kind == EAppliedCursor::None) {
      SDL_ShowCursor(SDL_DISABLE);
    } else {
      // A device image the host could not take falls back to the arrow.
      SDL_SetCursor(host ? host : SDL_GetDefaultCursor());
      SDL_ShowCursor(SDL_ENABLE);
    }
  }
  g_cursorApplied = true;
  a.kind = w.kind;
  a.imageKey = key;
  a.width = key ? w.width : 0;
  a.height = key ? w.height : 0;
  a.hotSpotX = key ? w.hotSpotX : 0;
  a.hotSpotY = key ? w.hotSpotY : 0;
  ++a.applyCount;
}

SCursorState GetCursorState() { return g_appliedCursor; }

void ClipCursor(const SRect* rect) {
  // A 1 x 1 rectangle holds the pointer still while the mouse turns the camera:
  // relative mode reports the motion, and the pointer returns where it was.
  const bool hold = rect && rect->Width() == 1 && rect->Height() == 1;
  if (hold && !g_holding.active) {
    SDL_Window* focus = SDL_GetMouseFocus();
    g_holding.active = true;
    g_holding.window = focus ? SDL_GetWindowID(focus) : 0;
    SDL_GetMouseState(&g_holding.x, &g_holding.y);
    SDL_SetRelativeMouseMode(SDL_TRUE);
  } else if (!hold && g_holding.active) {
    g_holding.active = false;
    SDL_SetRelativeMouseMode(SDL_FALSE);
    if (SDL_Window* sdl = SDL_GetWindowFromID(g_holding.window)) SDL_WarpMouseInWindow(sdl, g_holding.x, g_holding.y);
  }
  for (CWindow* window : g_windows) {
    SDL_Window* sdl = Sdl(window->GetNativeHandle());
    if (!rect || hold) {
      SDL_SetWindowMouseRect(sdl, nullptr);
      continue;
    }
    const SRect w = window->GetWindowRect();
    const SDL_Rect r{rect->left - w.left, rect->top - w.top, rect->Width(), rect->Height()};
    SDL_SetWindowMouseRect(sdl, &r);
  }
}

bool IsCursorHeld() { return g_holding.active; }

}  // namespace plat
