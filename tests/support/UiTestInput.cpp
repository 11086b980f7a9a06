/*
 * Turns the helpers' calls into SDL events for one window, translates them at once, and lets Frame
 * consume the outcome. The input clock, the frame timer and the controls are shared by the whole
 * process: the constructor replaces them and the destructor takes them down, so two instances
 * cannot be used side by side.
 */
#include "support/UiTestInput.h"

#include <cstring>

#include "base/BaseTimer.h"
#include "platform/window/InputState.h"
#include "platform/window/Window.h"
#include "ui/InpControlsDX8.h"

namespace {

plat::LResult Procedure(plat::CWindow* w, uint32_t m, plat::WParam wp, plat::LParam lp) {
  return plat::DefWindowProc(w, m, wp, lp);
}

// The host stamps events when they are translated: translating each at once
// gives it the manual clock's time of the call.
void Push(SDL_Event& e) {
  SDL_PushEvent(&e);
  plat::PumpEvents();
}

}  // namespace

CUiTestInput::CUiTestInput(int32_t width, int32_t height) {
  plat::RegisterWindowClass(u"UiTestInput", Procedure, -1);
  m_window = plat::CWindow::Create(u"UiTestInput", u"ui", plat::WS_POPUP, 0, 0, width, height);
  plat::SetInputClock(&m_clock);
  // Drops device events left over from earlier use, which would carry stamps of another clock.
  plat::ClearDeviceEvents();
  // A fresh frame timer on the manual clock, stepping exactly one frame.
  CBaseTimer::Destroy();
  CBaseTimer::SetClock(&m_clock);
  // 20 ms becomes a step of 0.02 seconds.
  CBaseTimer::Instance()->SetFixedStep(static_cast<float>(kFrameMs) / 1000.0f);
  // The timer averages three frames: fill them, so that every frame of the
  // test lasts exactly one step.
  for (int i = 0; i < 3; ++i) CBaseTimer::Instance()->Update();
  CInpControlsDX8::Destroy();
  CreateInputControls(m_window, width, height, 0);
  m_controls = CInpControlsDX8::Get();
}

CUiTestInput::~CUiTestInput() {
  // The controls go while their window still exists, and both clock pointers are reset before the
  // member clock they refer to is destroyed.
  DestroyInputControls();
  CBaseTimer::Destroy();
  CBaseTimer::SetClock(nullptr);
  plat::SetInputClock(nullptr);
  delete m_window;
}

void CUiTestInput::Key(SDL_Scancode scan, bool down, bool repeat) {
  SDL_Event e;
  // Zeroing leaves the fields not set below, such as key modifiers, at a defined value.
  SDL_zero(e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = m_window->GetId();
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = scan;
  e.key.keysym.sym = SDL_GetKeyFromScancode(scan);
  Push(e);
}

void CUiTestInput::Text(const std::string& utf8) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_TEXTINPUT;
  e.text.windowID = m_window->GetId();
  // The copy stops one byte short of SDL's fixed buffer, and the zeroed last byte ends the string;
  // longer text is cut there.
  std::strncpy(e.text.text, utf8.c_str(), sizeof(e.text.text) - 1);
  Push(e);
}

void CUiTestInput::Button(uint8_t button, bool down) {
  SDL_Event e;
  SDL_zero(e);
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = m_window->GetId();
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  // Buttons carry the position tracked by the last move, so move the pointer before pressing.
  e.button.x = m_x;
  e.button.y = m_y;
  Push(e);
}

// Goes through the relative move, so position and deltas agree: from (100, 50) to (130, 40) sends
// (30, -10).
void CUiTestInput::MoveTo(int32_t x, int32_t y) { MoveBy(x - m_x, y - m_y); }

void CUiTestInput::MoveBy(int32_t dx, int32_t dy) {
  m_x += dx;
  m_y += dy;
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = m_window->GetId();
  e.motion.x = m_x;
  e.motion.y = m_y;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  Push(e);
}

void CUiTestInput::Wheel(int32_t notches) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = m_window->GetId();
  e.wheel.y = notches;
  Push(e);
}

void CUiTestInput::FocusLost() {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = m_window->GetId();
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(e);
}

void CUiTestInput::Frame() {
  // The clock must move before the timer and the devices read it. Messages are drained last, so
  // those that polling produces still belong to this frame.
  m_clock.Advance(kFrameMs);
  CBaseTimer::Instance()->Update();
  m_controls->Poll();
  plat::SMessage m;
  while (plat::PeekMessage(m)) {
    // The application frame's part: activation switches the devices.
    if (m.message == plat::WM_ACTIVATEAPP) m_controls->SetActive(m.wParam != 0);
    if (m_sink) m_sink(m);
    else m_messages.push_back(m);
  }
}

std::vector<plat::SMessage> CUiTestInput::TakeMessages() {
  std::vector<plat::SMessage> out;
  // Swapping empties the stored list, so each message is handed out once.
  out.swap(m_messages);
  return out;
}
