/*
 * Reads keyboard and mouse once per Poll into two parallel forms: m_state, a table of counters and
 * axis values indexed by key code, and m_records, a list of device events that waits until
 * TakeRecords swaps it out. A further list, m_held, keeps a ready release record for keys and
 * buttons that are down, so that switching off or a failed read still produces their releases. One
 * instance sits behind g_controls from Create until Destroy.
 */
#include "ui/InpControlsDX8.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/BaseTimer.h"
#include "platform/window/InputState.h"

namespace {

CInpControlsDX8* g_controls = nullptr;

// Records nobody takes (no desktop yet) are dropped past this many.
constexpr size_t kMaxWaitingRecords = 4096;

// Scan code read by each key code.
constexpr uint8_t kKeyScanCodes[kKeyCount] = {
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,                    // 0-9
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A-M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N-Z
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58,        // F1-F12
    0x01, 0x0F, 0x39, 0x0E, 0x33, 0x34, 0x35, 0x1C,  // Escape Tab Space Backspace , . / Return
    0xDD, 0xD3, 0xD2, 0xC5, 0xC7, 0xCF, 0x46, 0x3A,  // Apps Delete Insert Pause Home End Scroll Caps
    0x0C, 0x4E, 0x0D, 0x27, 0x28, 0x29,              // - pad+ = ; ' `
    0x90, 0x91, 0x2B, 0x1A, 0x1B,                    // ^ @ \ [ ]
    0x9D, 0x1D, 0xB8, 0x38, 0x36, 0x2A,              // right/left Ctrl, Alt, Shift
    0xC8, 0xD0, 0xCB, 0xCD, 0xC9, 0xD1,              // Up Down Left Right PageUp PageDown
    0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49,  // pad 0-9
    0x4E, 0x4A, 0x37, 0xB5, 0x9C, 0x45,              // pad + - * / Enter, Num Lock
};

// Movement times the sensitivity, truncated and kept inside 32 bits.
int32_t Scaled(int32_t amount, float sensitivity) {
  // Double holds each 32-bit amount exactly; float would round amounts above 2^24.
  const double v = static_cast<double>(amount) * static_cast<double>(sensitivity);
  // The negated test also catches NaN, which becomes 0. Clamping precedes the cast because
  // converting an out-of-range double to an integer is undefined. With sensitivity 0.5, 3 gives 1
  // and -3 gives -1.
  if (!(v > INT32_MIN)) return v != v ? 0 : INT32_MIN;
  return v < INT32_MAX ? static_cast<int32_t>(v) : INT32_MAX;
}

}  // namespace

void CInpControlsDX8::Create(plat::CWindow* window, int32_t clientWidth, int32_t clientHeight, bool screenMode) {
  // A second call keeps the existing instance and ignores the new arguments.
  if (!g_controls) g_controls = new CInpControlsDX8(window, clientWidth, clientHeight, screenMode);
}

void CInpControlsDX8::Destroy() {
  // Deleting null does nothing, so a repeated Destroy is harmless; resetting the pointer lets
  // Create build a new instance.
  delete g_controls;
  g_controls = nullptr;
}

CInpControlsDX8* CInpControlsDX8::Get() { return g_controls; }

CInpControlsDX8::CInpControlsDX8(plat::CWindow* window, int32_t clientWidth, int32_t clientHeight, bool screenMode)
    : m_window(window), m_screenMode(screenMode), m_clientWidth(clientWidth), m_clientHeight(clientHeight) {
  // Scroll Lock, Caps Lock and the keys of scans 0x90 and 0x91 make no
  // records; where two codes read one scan (numeric-pad Add) the lower wins.
  m_keyEventMap.fill(-1);
  // Counting down writes the lower code last: scan 0x4E first gets 97, then 65 over it.
  for (int32_t c = kKeyCount - 1; c >= 0; --c) {
    // These four codes still have counters in m_state, because Poll reads kKeyScanCodes directly
    // and not this map.
    if (c == 62 || c == 63 || c == 70 || c == 71) continue;
    m_keyEventMap[kKeyScanCodes[c]] = static_cast<int16_t>(c);
  }
  m_records.reserve(2 * plat::kDeviceBufferSize);
  m_held.reserve(64);
  // Without this the first Poll would take the branch that drops events and zeroes the key
  // counters.
  AcquireKeyboard();
}

CInpControlsDX8::~CInpControlsDX8() = default;

uint8_t CInpControlsDX8::GetKeyScanCode(int32_t code) {
  return code >= 0 && code < kKeyCount ? kKeyScanCodes[code] : 0;
}

int32_t CInpControlsDX8::GetState(int32_t code) const {
  return code >= 0 && code < kKeyStateCount ? m_state[static_cast<std::size_t>(code)] : 0;
}

void CInpControlsDX8::TakeRecords(std::vector<SInpRecord>& out) {
  // Cleared before the swap, so that old contents of `out` do not come back as waiting records.
  out.clear();
  out.swap(m_records);
}

// Down, down, up, up turns an entry of 0 into 1, 2, -1, 0; the -1 lasts for one poll.
void CInpControlsDX8::Count(int32_t& entry, bool down) {
  if (down) ++entry;
  else entry = entry > 0 ? -1 : 0;
}

// The count is kept as a flag: a second activation must not leave the
// keyboard acquired after one deactivation.
void CInpControlsDX8::AcquireKeyboard() { m_keyboardAcquireCount = 1; }

void CInpControlsDX8::ReleaseKeyboard() { m_keyboardAcquireCount = 0; }

void CInpControlsDX8::Poll() {
  plat::PumpEvents();
  if (m_records.size() > kMaxWaitingRecords) m_records.clear();
  // Taken after the possible clear, so that it remains a valid start for the sort below. Records
  // left from earlier polls keep their places.
  const size_t firstOfPoll = m_records.size();

  // The first poll after a release only resynchronises: it reacquires the keyboard and reads no
  // keys. A key still held counts from 1 at the next poll.
  if (m_keyboardAcquireCount <= 0) {
    // Events of the time away are dropped with it.
    plat::SDeviceEvent dropped[plat::kDeviceBufferSize];
    plat::ReadDeviceEvents(plat::EInputDevice::Keyboard, dropped);
    AcquireKeyboard();
    for (int32_t c = 0; c < kKeyCount; ++c) m_state[static_cast<std::size_t>(c)] = 0;
  } else {
    uint8_t keys[256];
    plat::GetKeyboardState(keys);
    for (int32_t c = 0; c < kKeyCount; ++c) Count(m_state[static_cast<std::size_t>(c)], (keys[kKeyScanCodes[c]] & 0x80) != 0);
    ReadKeyboardEvents();
  }

  plat::SMouseState mouse;
  plat::ReadMouseState(mouse);
  // A released mouse is replaced by a default state, so the counters and movement below run on
  // without a separate branch.
  if (!m_mouseAcquired) mouse = plat::SMouseState{};
  const float now = CBaseTimer::Instance()->GetTime();
  for (std::size_t i = 0; i < 3; ++i) {
    int32_t& entry = m_state[kKeyMouseLeft + i];
    Count(entry, mouse.buttons[i]);
    m_state[kKeyDoubleLeft + i] = 0;
    // A release arms the button with its time and the next press decides. Released at 10.0 s and
    // pressed at 10.2 s, it sets the double entry, as 0.2 is below the default 0.3. The entry
    // lasts one poll, being zeroed above each time.
    if (entry == -1 && !m_pressPending[i]) {
      m_lastReleaseTime[i] = now;
      m_pressPending[i] = true;
    } else if (entry > 0 && m_pressPending[i]) {
      m_state[kKeyDoubleLeft + i] = now - m_lastReleaseTime[i] < m_doublePressTime ? 1 : 0;
      m_pressPending[i] = false;
    }
  }
  m_state[kKeyMouseMoveX] = Scaled(mouse.dx, m_sensitivity);
  m_state[kKeyMouseMoveY] = Scaled(mouse.dy, m_sensitivity);
  // 120 units make one notch and the division truncates: 240 gives 2, -120 gives -1, 60 gives 0.
  m_state[kKeyMouseWheel] = mouse.wheel / 120;

  int32_t x = 0, y = 0;
  plat::GetCursorPos(x, y);
  // m_active is set anew here, so a value stored by SetActive lasts until the next poll. In a
  // window it means that the pointer is inside the client area, edges included.
  if (m_screenMode) {
    m_active = true;
  } else {
    plat::ScreenToClient(m_window, x, y);
    m_active = x >= 0 && x <= m_clientWidth && y >= 0 && y <= m_clientHeight;
  }
  m_state[kKeyCursorX] = x;
  m_state[kKeyCursorY] = y;
  ReadMouseEvents();

  // The keyboard's records were appended before the mouse's; sorting merges them by sequence.
  // Stability matters because a double click shares the sequence of the release it follows.
  std::stable_sort(m_records.begin() + static_cast<std::ptrdiff_t>(firstOfPoll), m_records.end(),
                   [](const SInpRecord& a, const SInpRecord& b) { return a.sequence < b.sequence; });
}

void CInpControlsDX8::AddRecord(uint32_t code, const plat::SDeviceEvent& event) {
  SInpRecord record{code, (event.data & 0x80) != 0 ? 1u : 0u, event.data, event.timeStamp, event.sequence};
  m_records.push_back(record);
  if (!record.pressed) {
    auto held = std::find_if(m_held.begin(), m_held.end(), [&](const SInpRecord& h) { return h.code == code; });
    // A release with no held entry is still recorded; there is just nothing to remove.
    if (held != m_held.end()) m_held.erase(held);
  } else if (code < kKeyDoubleLeft || code > kKeyMouseMoveY) {
    // Axis amounts can have bit 7 set too (a movement of -1 does), so the range test keeps them
    // out of m_held. The stored copy differs from the press in `pressed` alone: data, time and
    // sequence remain those of the press.
    record.pressed = 0;
    m_held.push_back(record);
  }
}

void CInpControlsDX8::ReadKeyboardEvents() {
  plat::SDeviceEvent events[plat::kDeviceBufferSize];
  const int32_t count = plat::ReadDeviceEvents(plat::EInputDevice::Keyboard, events);
  // After a failed read releases may be lost, so held keys, and held mouse buttons with them, are
  // released now.
  if (count < 0) {
    ReleaseAllHeld();
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    const plat::SDeviceEvent& e = events[i];
    if (e.offset < m_keyEventMap.size() && m_keyEventMap[e.offset] >= 0) {
      AddRecord(static_cast<uint32_t>(m_keyEventMap[e.offset]), e);
    }
  }
}

void CInpControlsDX8::ReadMouseEvents() {
  plat::SDeviceEvent events[plat::kDeviceBufferSize];
  const int32_t read = plat::ReadDeviceEvents(plat::EInputDevice::Mouse, events);
  // A released mouse reads nothing; what came meanwhile is dropped.
  const int32_t count = m_mouseAcquired ? read : -1;
  if (count < 0) {
    ReleaseAllHeld();
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    const plat::SDeviceEvent& e = events[i];
    uint32_t code = 0;
    switch (e.offset) {
      case plat::kMouseOffsetX: code = kKeyMouseMoveX; break;
      case plat::kMouseOffsetY: code = kKeyMouseMoveY; break;
      case plat::kMouseOffsetWheel: code = kKeyMouseWheel; break;
      case plat::kMouseOffsetButton0:
      case plat::kMouseOffsetButton0 + 1:
      case plat::kMouseOffsetButton0 + 2: code = kKeyMouseLeft + (e.offset - plat::kMouseOffsetButton0); break;
      default: continue;
    }
    AddRecord(code, e);
    // Unscaled movement is summed between button releases; the cast restores the sign.
    if (code == kKeyMouseMoveX) m_moveX += static_cast<int32_t>(e.data);
    if (code == kKeyMouseMoveY) m_moveY += static_cast<int32_t>(e.data);
    // From here on only button releases matter.
    if (code < kKeyMouseLeft || code > kKeyMouseMiddle || (e.data & 0x80) != 0) continue;
    const std::size_t button = code - kKeyMouseLeft;
    // Unsigned subtraction survives a wrap of the time stamp: 0x10 - 0xFFFFFFF0 is 32 ms.
    const bool quick = e.timeStamp - m_lastReleaseStamp[button] < m_doubleClickTime;
    // The sums are signed, so movement out and back cancels: +30 and -30 leave 0.
    if (quick && std::llabs(m_moveX) <= m_doubleClickDistance && std::llabs(m_moveY) <= m_doubleClickDistance) {
      // Double clicks run from release to release here, unlike the release-to-press test in Poll.
      // This record bypasses AddRecord and never enters m_held.
      m_records.push_back(SInpRecord{kKeyDoubleLeft + static_cast<uint32_t>(button), 1, e.data, e.timeStamp, e.sequence});
    }
    // Stamps are kept per button, but the movement sums are shared and restart at any button's
    // release.
    m_lastReleaseStamp[button] = e.timeStamp;
    m_moveX = m_moveY = 0;
  }
}

void CInpControlsDX8::ReleaseAllHeld() {
  m_records.insert(m_records.end(), m_held.begin(), m_held.end());
  m_held.clear();
}

void CInpControlsDX8::SetActive(bool active) {
  // m_held is emptied here, so switching off twice does not repeat the releases.
  if (!active) ReleaseAllHeld();
  if (active) AcquireKeyboard();
  else ReleaseKeyboard();
  m_active = active;
  m_mouseAcquired = active;
}

void CInpControlsDX8::SetDoublePressTime(float seconds) {
  m_doublePressTime = seconds;
  // The same limit in milliseconds, for device time stamps: 0.25 s gives 250.
  m_doubleClickTime = static_cast<uint32_t>(seconds * 1000.0f);
}

void CInpControlsDX8::SetClientSize(int32_t width, int32_t height) {
  m_clientWidth = width;
  m_clientHeight = height;
}

void CreateInputControls(plat::CWindow* window, int32_t width, int32_t height, uint32_t fullscreen) {
  CInpControlsDX8::Create(window, width, height, fullscreen != 0);
}

void DestroyInputControls() { CInpControlsDX8::Destroy(); }
