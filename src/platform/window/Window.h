#pragma once
// The application window, its message queue and the cursor. Handlers receive
// window messages (WindowMessages.h); the host's events are turned into them
// when the queue is read, on the thread that owns the window.
//
// Without a display (no X11 or Wayland session) the layer runs headless on
// SDL's offscreen driver, whose windows can carry an OpenGL context (EGL);
// when that driver cannot start, or SDL_VIDEODRIVER=dummy asks for it, on the
// dummy driver, which has no OpenGL. Headless windows exist without being
// drawn, a shown window counts as the active one, and message boxes are
// answered without a dialog.

#include <cstdint>
#include <string>

#include "platform/window/WindowMessages.h"

namespace plat {

using WindowProc = LResult (*)(CWindow* window, uint32_t message, WParam wParam, LParam lParam);

// Starts the video layer (once per process). False when no driver can start.
bool InitVideo();
// Ends it; windows must be gone. Queued messages are dropped.
void ShutdownVideo();
// True when nothing is shown on a screen (dummy or offscreen video driver).
bool IsHeadless();
// Name of the video driver in use ("x11", "wayland", "dummy" ...), "" before start.
const char* GetVideoDriverName();

// Registers a window class. A name that is already registered keeps its first
// registration and the call returns false.
bool RegisterWindowClass(const std::u16string& className, WindowProc procedure, int iconId);

// Desktop mode of the first display: size and refresh rate (0 when unknown).
bool GetDesktopDisplayMode(uint32_t& width, uint32_t& height, uint32_t& refreshRate);
// Size of the first display in pixels.
void GetScreenSize(int32_t& width, int32_t& height);
// The largest mode of the first display (never smaller than the desktop).
bool GetLargestDisplayMode(uint32_t& width, uint32_t& height);

// Grows a client rectangle to the window rectangle of a style. Window managers
// draw their frames outside the client area here, so the rectangle is kept.
SRect AdjustWindowRect(const SRect& client, uint32_t style);

class CWindow {
 public:
  // Creates a hidden window of a registered class: a borderless one for
  // WS_POPUP, else one with a caption and no sizing border. The class procedure
  // receives WM_CREATE before this returns. Null when the class is unknown or
  // the window cannot be created. An OpenGL device needs a window made with
  // `openGl` (the dummy driver refuses such windows).
  static CWindow* Create(const std::u16string& className, const std::u16string& title, uint32_t style,
                         int32_t x, int32_t y, int32_t width, int32_t height, bool openGl = false);
  ~CWindow();
  CWindow(const CWindow&) = delete;
  CWindow& operator=(const CWindow&) = delete;

  // Number of windows alive in the process.
  static int GetCount();
  // Makes every later creation fail (tests of the callers' error paths).
  static void SetCreationFails(bool fails);

  uint32_t GetStyle() const { return m_style; }
  // Screen rectangle of the window and the client rectangle (origin 0, 0).
  SRect GetWindowRect() const;
  SRect GetClientRect() const;
  // Moves and sizes the window by its window rectangle; shows it when asked.
  void SetWindowPos(int32_t x, int32_t y, int32_t width, int32_t height, bool show);
  void Show();
  bool IsVisible() const;

  // Calls the class procedure at once.
  LResult SendMessage(uint32_t message, WParam wParam, LParam lParam);

  // The host's window object (an SDL_Window), for the display back end.
  void* GetNativeHandle() const { return m_handle; }
  // Host identity of the window (event routing).
  uint32_t GetId() const { return m_id; }
  static CWindow* FromId(uint32_t id);

 private:
  CWindow() = default;

  void* m_handle = nullptr;
  uint32_t m_id = 0;
  uint32_t m_style = 0;
  WindowProc m_procedure = nullptr;
};

// The default handling of a message nobody handled: Alt+F4 closes the window,
// hit tests answer the client area, everything else 0.
LResult DefWindowProc(CWindow* window, uint32_t message, WParam wParam, LParam lParam);

// Message queue of the thread that owns the windows.
// Takes the next message without waiting; false when there is none.
bool PeekMessage(SMessage& message);
// Waits for the next message; false when it is WM_QUIT (the message is filled either way).
bool GetMessage(SMessage& message);
// Hands a message to its window's procedure; messages without a window return 0.
LResult DispatchMessage(const SMessage& message);
// Queues a message; callable from any thread once the video layer runs.
bool PostMessage(CWindow* window, uint32_t message, WParam wParam, LParam lParam);
// Queues WM_QUIT with the exit code as wParam.
void PostQuitMessage(int exitCode);

enum class ECursor { Arrow, None };
// The arrow, or no cursor over the application's windows.
void SetCursor(ECursor cursor);

// The display device's hardware cursor: its level-0 image (0xAARRGGBB words,
// row by row), hot spot and visibility. Shown as a colour cursor of the host,
// so captures of the back buffer never contain it; one host cursor is made
// per image and kept. The last call of this or SetCursor wins.
//
// Cursor calls only record the wanted state; the message queue applies it
// when it runs dry, so at most once per pump: a hide followed by a show within
// one pump (WM_SETCURSOR) changes nothing on screen. Headless, nothing is shown
// and the state is only recorded.
void SetDeviceCursor(const uint32_t* argb, uint32_t width, uint32_t height, uint32_t hotSpotX, uint32_t hotSpotY,
                     bool visible);
// Applies the wanted cursor now if it differs from the applied one.
void ApplyCursor();

// What the cursor layer last applied (tests).
enum class EAppliedCursor { Arrow, None, Device };
struct SCursorState {
  EAppliedCursor kind = EAppliedCursor::Arrow;
  uint64_t imageKey = 0;  // identity of the device image, 0 for none
  uint32_t width = 0, height = 0, hotSpotX = 0, hotSpotY = 0;
  uint32_t applyCount = 0;    // changes applied since the video layer started
  uint32_t imagesMade = 0;    // distinct device images turned into host cursors
};
SCursorState GetCursorState();
// Keeps the mouse inside a screen rectangle of the application's window, or
// frees it (null). A 1 x 1 rectangle holds the pointer where it is and reports
// the mouse's motion only (camera drags); the pointer is put back on release.
void ClipCursor(const SRect* rect);
// True while a 1 x 1 confinement holds the pointer.
bool IsCursorHeld();

}  // namespace plat
