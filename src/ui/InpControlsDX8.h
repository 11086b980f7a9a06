#pragma once
// The keyboard and mouse of the application window, read once per frame into
// a table of key and button counters indexed by key code. Fed by the platform
// layer's keyboard and mouse state.

#include <array>
#include <cstdint>

#include "ui/InpControls.h"

namespace plat {
class CWindow;
}

// Key and record codes: 0-9 digits, 10-35 letters, 36-47 F1-F12, then the
// other keys up to 102; 104-106 mouse buttons (left, right, middle); 107-109
// their double clicks; 110 wheel notches; 111, 112 cursor x and y; 113, 114
// mouse movement.
enum EUIKeyCode : int32_t {
  kKeyCount = 103,
  kKeyMouseLeft = 104,
  kKeyMouseRight = 105,
  kKeyMouseMiddle = 106,
  kKeyMouseWheel = 110,
  kKeyCursorX = 111,
  kKeyCursorY = 112,
  kKeyMouseMoveX = 113,
  kKeyMouseMoveY = 114,
  kKeyStateCount = 115,
};

class CInpControlsDX8 : public Input::CControls {
 public:
  // Creates the single instance unless there is one.
  static void Create(plat::CWindow* window, int32_t clientWidth, int32_t clientHeight, bool screenMode);
  static void Destroy();
  // The instance, or null.
  static CInpControlsDX8* Get();

  ~CInpControlsDX8() override;

  void Poll() override;
  void SetMouseSensitivity(float sensitivity) override { m_sensitivity = sensitivity; }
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

  // PC scan code that each key code reads.
  static uint8_t GetKeyScanCode(int32_t code);

 private:
  CInpControlsDX8(plat::CWindow* window, int32_t clientWidth, int32_t clientHeight, bool screenMode);

  static void Count(int32_t& entry, bool down);

  std::array<int32_t, kKeyStateCount> m_state{};
  plat::CWindow* m_window;
  float m_sensitivity = 1.0f;
  bool m_acquired = true;
  bool m_active = true;
  float m_doublePressTime = 0.3f;
  uint32_t m_doubleClickTime = 300;
  uint32_t m_doubleClickDistance = 20;
  bool m_screenMode;
  int32_t m_clientWidth;
  int32_t m_clientHeight;
};

// The application window's calls: create the devices unless they exist, and delete them.
void CreateInputControls(plat::CWindow* window, int32_t width, int32_t height, uint32_t fullscreen);
void DestroyInputControls();
