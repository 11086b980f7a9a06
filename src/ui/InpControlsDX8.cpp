#include "ui/InpControlsDX8.h"

#include <cstddef>

#include "platform/window/InputState.h"

namespace {

CInpControlsDX8* g_controls = nullptr;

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

}  // namespace

void CInpControlsDX8::Create(plat::CWindow* window, int32_t clientWidth, int32_t clientHeight, bool screenMode) {
  if (!g_controls) g_controls = new CInpControlsDX8(window, clientWidth, clientHeight, screenMode);
}

void CInpControlsDX8::Destroy() {
  delete g_controls;
  g_controls = nullptr;
}

CInpControlsDX8* CInpControlsDX8::Get() { return g_controls; }

CInpControlsDX8::CInpControlsDX8(plat::CWindow* window, int32_t clientWidth, int32_t clientHeight, bool screenMode)
    : m_window(window), m_screenMode(screenMode), m_clientWidth(clientWidth), m_clientHeight(clientHeight) {}

CInpControlsDX8::~CInpControlsDX8() = default;

uint8_t CInpControlsDX8::GetKeyScanCode(int32_t code) {
  return code >= 0 && code < kKeyCount ? kKeyScanCodes[code] : 0;
}

int32_t CInpControlsDX8::GetState(int32_t code) const {
  return code >= 0 && code < kKeyStateCount ? m_state[static_cast<std::size_t>(code)] : 0;
}

void CInpControlsDX8::Count(int32_t& entry, bool down) {
  if (down) ++entry;
  else entry = entry > 0 ? -1 : 0;
}

void CInpControlsDX8::Poll() {
  if (!m_acquired) {
    // Released devices read as all keys up until they are acquired again.
    m_acquired = m_active;
    for (int32_t c = 0; c < kKeyCount; ++c) m_state[static_cast<std::size_t>(c)] = 0;
  } else {
    uint8_t keys[256];
    plat::GetKeyboardState(keys);
    for (int32_t c = 0; c < kKeyCount; ++c) Count(m_state[static_cast<std::size_t>(c)], (keys[kKeyScanCodes[c]] & 0x80) != 0);
  }

  plat::SMouseState mouse;
  plat::ReadMouseState(mouse);
  for (int i = 0; i < 3; ++i) Count(m_state[static_cast<std::size_t>(kKeyMouseLeft + i)], m_active && mouse.buttons[i]);
  m_state[kKeyMouseMoveX] = static_cast<int32_t>(static_cast<float>(mouse.dx) * m_sensitivity);
  m_state[kKeyMouseMoveY] = static_cast<int32_t>(static_cast<float>(mouse.dy) * m_sensitivity);
  m_state[kKeyMouseWheel] = mouse.wheel / 120;

  int32_t x = 0, y = 0;
  plat::GetCursorPos(x, y);
  if (!m_screenMode) plat::ScreenToClient(m_window, x, y);
  m_state[kKeyCursorX] = x;
  m_state[kKeyCursorY] = y;
}

void CInpControlsDX8::SetActive(bool active) {
  m_active = active;
  if (!active) m_acquired = false;
}

void CInpControlsDX8::SetDoublePressTime(float seconds) {
  m_doublePressTime = seconds;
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
