#pragma once
// Immediate keyboard and mouse state for the input devices, kept in step with
// the key and mouse messages as the message queue reads them.

#include <cstdint>

namespace plat {

class CWindow;

// Keyboard state as 256 bytes indexed by PC scan code (set 1; extended keys
// with bit 7 set, e.g. 0xC8 for the Up arrow): 0x80 while the key is down.
// Every key reads up while no window of the application has the focus.
void GetKeyboardState(uint8_t state[256]);

struct SMouseState {
  int32_t dx = 0;     // movement since the previous read, in pixels
  int32_t dy = 0;
  int32_t wheel = 0;  // wheel movement since the previous read, 120 per notch
  bool buttons[3] = {false, false, false};  // left, right, middle, now
};
// Movement and wheel since the previous call, and the buttons now.
void ReadMouseState(SMouseState& state);

// Cursor position in screen coordinates.
void GetCursorPos(int32_t& x, int32_t& y);
// Turns screen coordinates into the client coordinates of a window.
void ScreenToClient(const CWindow* window, int32_t& x, int32_t& y);

}  // namespace plat
