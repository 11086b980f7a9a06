#pragma once
// The keyboard and mouse as the input devices read them: the immediate state
// (keys and buttons down, movement since the last read, the cursor) and the
// buffered device events, both kept in step with the host's events as they are
// translated (the message queue's readers and PumpEvents).

#include <cstdint>

namespace plat {

class CWindow;
class IPlatClock;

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

// Buffered device events, one buffer per device, each holding up to
// kDeviceBufferSize events between two reads. Keyboard events carry the PC
// scan code as their offset and 0x80 (down) or 0 (up) as their data; key
// repeats make none. Mouse offsets: X and Y movement and the wheel (120 per
// notch) carry the signed amount, buttons left, right, middle 0x80 or 0.
enum class EInputDevice : uint8_t { Keyboard = 0, Mouse = 1 };

struct SDeviceEvent {
  uint32_t offset = 0;
  uint32_t data = 0;
  uint32_t timeStamp = 0;  // ms of the input clock
  uint32_t sequence = 0;   // one counter across both devices: orders them
};

inline constexpr uint32_t kDeviceBufferSize = 256;
inline constexpr uint32_t kMouseOffsetX = 0;
inline constexpr uint32_t kMouseOffsetY = 4;
inline constexpr uint32_t kMouseOffsetWheel = 8;
inline constexpr uint32_t kMouseOffsetButton0 = 12;  // then 13 right, 14 middle

// Moves a device's buffered events, oldest first, into `out` (room for
// kDeviceBufferSize) and empties the buffer. Returns their number, or -1 when
// the buffer overflowed since the last read: the events are then dropped
// whole, as a failed read of the device.
int32_t ReadDeviceEvents(EInputDevice device, SDeviceEvent* out);
// Appends an event stamped with the input clock and the next sequence number.
void PushDeviceEvent(EInputDevice device, uint32_t offset, uint32_t data);
// Empties both buffers (and forgets an overflow).
void ClearDeviceEvents();

// The clock that stamps device events, in ms; null restores the monotonic one.
void SetInputClock(IPlatClock* clock);
uint32_t GetInputTime();

// Translates every event the host has queued: window messages wait in the
// queue for PeekMessage and GetMessage, device events in the buffers.
void PumpEvents();

}  // namespace plat
