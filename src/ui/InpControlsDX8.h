#pragma once
// The keyboard and mouse of the application window, read once per frame in
// two ways: the immediate state as a table of key and button counters indexed
// by key code, and the buffered device events as a time-ordered list of input
// records, which the desktop turns into keyboard and mouse events.

#include <array>
#include <cstdint>
#include <vector>

#include "ui/InpControls.h"

namespace plat {
class CWindow;
struct SDeviceEvent;
}

// Key and record codes: 0-9 digits, 10-35 letters, 36-47 F1-F12, then the
// other keys up to 102 (48 Escape, 49 Tab, 51 Backspace, 63 Caps Lock, 65 and
// 97 numeric-pad Add, 75-80 Ctrl, Alt and Shift right and left); 104-106
// mouse buttons (left, right, middle); 107-109 their double clicks; 110 wheel
// notches; 111, 112 cursor x and y; 113, 114 mouse movement.
enum EUIKeyCode : int32_t {
  kKeyEscape = 48,
  kKeyTab = 49,
  kKeyBackspace = 51,
  kKeyReturn = 55,
  kKeyDelete = 57,
  kKeyHome = 60,
  kKeyEnd = 61,
  kKeyCapsLock = 63,
  kKeyPadAdd = 65,
  kKeyRightCtrl = 75,
  kKeyLeftCtrl = 76,
  kKeyRightAlt = 77,
  kKeyLeftAlt = 78,
  kKeyRightShift = 79,
  kKeyLeftShift = 80,
  kKeyLeft = 83,
  kKeyRight = 84,
  kKeyPadAdd2 = 97,
  kKeyCount = 103,
  kKeyMouseLeft = 104,
  kKeyMouseRight = 105,
  kKeyMouseMiddle = 106,
  kKeyDoubleLeft = 107,
  kKeyDoubleRight = 108,
  kKeyDoubleMiddle = 109,
  kKeyMouseWheel = 110,
  kKeyCursorX = 111,
  kKeyCursorY = 112,
  kKeyMouseMoveX = 113,
  kKeyMouseMoveY = 114,
  kKeyStateCount = 115,
};

// One buffered device event in the toolkit's terms.
struct SInpRecord {
  uint32_t code = 0;      // EUIKeyCode
  uint32_t pressed = 0;   // 1 for a key or button going down (bit 7 of data)
  uint32_t data = 0;      // 0x80 or 0 for keys and buttons, the amount of an axis
  uint32_t time = 0;      // device time stamp, ms
  uint32_t sequence = 0;  // device sequence number

  bool operator==(const SInpRecord&) const = default;
};

class CInpControlsDX8 : public Input::CControls {
 public:
  // Creates the single instance unless there is one.
  static void Create(plat::CWindow* window, int32_t clientWidth, int32_t clientHeight, bool screenMode);
  static void Destroy();
  // The instance, or null.
  static CInpControlsDX8* Get();

  ~CInpControlsDX8() override;

  // Pumps the host's events, then reads the state and the device events.
  void Poll() override;
  void SetMouseSensitivity(float sensitivity) override { m_sensitivity = sensitivity; }
  // Switched off, every held key and button gets its release record.
  void SetActive(bool active) override;
  bool IsActive() const override { return m_active; }
  void SetDoublePressTime(float seconds) override;
  float GetDoublePressTime() const override { return m_doublePressTime; }
  void SetDoubleClickDistance(uint32_t distance) override { m_doubleClickDistance = distance; }

  void SetClientSize(int32_t width, int32_t height);
  void SetScreenMode(bool screenMode) { m_screenMode = screenMode; }
  int32_t GetClientWidth() const { return m_clientWidth; }
  int32_t GetClientHeight() const { return m_clientHeight; }

  // Keys and buttons: 0 up, -1 released since the previous poll, n >= 1 down
  // for n polls. See EUIKeyCode for the rest.
  int32_t GetState(int32_t code) const;

  // The records not yet taken, ordered by sequence within each poll.
  const std::vector<SInpRecord>& GetRecords() const { return m_records; }
  // Hands the records over: `out` receives them and the list is emptied
  // (the two vectors swap, so both keep their capacity).
  void TakeRecords(std::vector<SInpRecord>& out);

  // PC scan code that each key code reads.
  static uint8_t GetKeyScanCode(int32_t code);

 private:
  CInpControlsDX8(plat::CWindow* window, int32_t clientWidth, int32_t clientHeight, bool screenMode);

  static void Count(int32_t& entry, bool down);
  void AcquireKeyboard();
  void ReleaseKeyboard();
  void ReadKeyboardEvents();
  void ReadMouseEvents();
  void AddRecord(uint32_t code, const plat::SDeviceEvent& event);
  void ReleaseAllHeld();

  std::array<int32_t, kKeyStateCount> m_state{};
  std::vector<SInpRecord> m_records;
  std::vector<SInpRecord> m_held;
  std::array<int16_t, 256> m_keyEventMap{};  // scan code -> key code, -1 none
  plat::CWindow* m_window;
  float m_sensitivity = 1.0f;
  int32_t m_keyboardAcquireCount = 0;
  bool m_mouseAcquired = true;
  std::array<bool, 3> m_pressPending{};
  std::array<float, 3> m_lastReleaseTime{};
  float m_doublePressTime = 0.3f;
  uint32_t m_doubleClickTime = 300;
  std::array<uint32_t, 3> m_lastReleaseStamp{};
  uint32_t m_doubleClickDistance = 20;
  int64_t m_moveX = 0;  // 64 bits: no host amount can overflow the sums
  int64_t m_moveY = 0;
  bool m_active = true;
  bool m_screenMode;
  int32_t m_clientWidth;
  int32_t m_clientHeight;
};

// The application window's calls: create the devices unless they exist, and delete them.
void CreateInputControls(plat::CWindow* window, int32_t width, int32_t height, uint32_t fullscreen);
void DestroyInputControls();
