/*
 * Gives senders and handlers one message record and the constants to fill and read it. A sender
 * packs two 16-bit values into an LParam with MakeLParam, and the handler takes them apart with
 * LowWord and HighWord. The numbers match the Windows API, so renumbering one would break that
 * match. There is no shared state.
 */
#pragma once
// Window messages as the application frame and the interface handle them: the
// codes, flags and parameter packing of the Windows message set, so that
// handlers keep one vocabulary whatever the host's event system is.

#include <cstdint>

namespace plat {

class CWindow;

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

// Stores edges, not origin and size: left 10 and right 110 give a width of 100. Nothing orders the
// edges, so a right edge below the left one gives a negative width.
struct SRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const SRect&) const = default;
};

struct SMessage {
  CWindow* window = nullptr;  // null for messages to the thread (WM_QUIT)
  uint32_t message = 0;
  WParam wParam = 0;
  LParam lParam = 0;
};

// Each argument loses what lies above bit 15. The cast through int32_t sign-extends the result
// where LParam has 64 bits: MakeLParam(5, 0xFFFF) packs 0xFFFF0005 and returns -65531.
inline constexpr LParam MakeLParam(uint32_t low, uint32_t high) {
  return static_cast<LParam>(static_cast<int32_t>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16)));
}
// Both halves come back unsigned. A coordinate of -1 packs as 0xFFFF and reads as 65535, so signed
// values need a cast to int16_t after unpacking.
inline constexpr uint32_t LowWord(uintptr_t v) { return static_cast<uint32_t>(v & 0xFFFFu); }
inline constexpr uint32_t HighWord(uintptr_t v) { return static_cast<uint32_t>((v >> 16) & 0xFFFFu); }

// Message codes.
inline constexpr uint32_t WM_CREATE = 0x0001;
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
inline constexpr uint32_t WM_SETCURSOR = 0x0020;
inline constexpr uint32_t WM_DISPLAYCHANGE = 0x007E;
inline constexpr uint32_t WM_NCHITTEST = 0x0084;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;
// With Alt held, Windows sends the two SYS codes in place of WM_KEYDOWN and WM_KEYUP, so tracking
// held keys takes both pairs.
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint32_t WM_MBUTTONUP = 0x0208;
// The high word of wParam is the signed wheel turn: 0xFF88 is -120, one notch of WHEEL_DELTA
// towards the user.
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A;

// WM_SIZE kinds.
inline constexpr WParam SIZE_RESTORED = 0;
inline constexpr WParam SIZE_MINIMIZED = 1;
inline constexpr WParam SIZE_MAXIMIZED = 2;

// Hit-test answer for the client area.
inline constexpr LResult HTCLIENT = 1;

// Mouse-message key flags.
inline constexpr WParam MK_LBUTTON = 0x0001;
inline constexpr WParam MK_RBUTTON = 0x0002;
inline constexpr WParam MK_SHIFT = 0x0004;
inline constexpr WParam MK_CONTROL = 0x0008;
inline constexpr WParam MK_MBUTTON = 0x0010;
inline constexpr int32_t WHEEL_DELTA = 120;

// Window styles.
inline constexpr uint32_t WS_POPUP = 0x80000000u;
inline constexpr uint32_t WS_VISIBLE = 0x10000000u;
// Two bits, 0x00800000 and 0x00400000. Compare the masked style with the whole constant, since a
// plain border alone already gives a nonzero result.
inline constexpr uint32_t WS_CAPTION = 0x00C00000u;
inline constexpr uint32_t WS_SYSMENU = 0x00080000u;
inline constexpr uint32_t WS_MINIMIZEBOX = 0x00020000u;

// Virtual-key codes (letters and digits are their upper-case ASCII codes).
inline constexpr uint32_t VK_BACK = 0x08;
inline constexpr uint32_t VK_TAB = 0x09;
inline constexpr uint32_t VK_RETURN = 0x0D;
inline constexpr uint32_t VK_SHIFT = 0x10;
inline constexpr uint32_t VK_CONTROL = 0x11;
inline constexpr uint32_t VK_MENU = 0x12;
inline constexpr uint32_t VK_PAUSE = 0x13;
inline constexpr uint32_t VK_CAPITAL = 0x14;
inline constexpr uint32_t VK_ESCAPE = 0x1B;
inline constexpr uint32_t VK_SPACE = 0x20;
inline constexpr uint32_t VK_PRIOR = 0x21;
inline constexpr uint32_t VK_NEXT = 0x22;
inline constexpr uint32_t VK_END = 0x23;
inline constexpr uint32_t VK_HOME = 0x24;
inline constexpr uint32_t VK_LEFT = 0x25;
inline constexpr uint32_t VK_UP = 0x26;
inline constexpr uint32_t VK_RIGHT = 0x27;
inline constexpr uint32_t VK_DOWN = 0x28;
inline constexpr uint32_t VK_SNAPSHOT = 0x2C;
inline constexpr uint32_t VK_INSERT = 0x2D;
inline constexpr uint32_t VK_DELETE = 0x2E;
inline constexpr uint32_t VK_LWIN = 0x5B;
inline constexpr uint32_t VK_RWIN = 0x5C;
inline constexpr uint32_t VK_APPS = 0x5D;
// The keypad digits run on from here: 5 is 0x65. The range overlaps lower-case ASCII ('a' is
// 0x61), so a virtual-key code is not a character.
inline constexpr uint32_t VK_NUMPAD0 = 0x60;
inline constexpr uint32_t VK_MULTIPLY = 0x6A;
inline constexpr uint32_t VK_ADD = 0x6B;
inline constexpr uint32_t VK_SUBTRACT = 0x6D;
inline constexpr uint32_t VK_DECIMAL = 0x6E;
inline constexpr uint32_t VK_DIVIDE = 0x6F;
inline constexpr uint32_t VK_F1 = 0x70;
inline constexpr uint32_t VK_F4 = 0x73;
inline constexpr uint32_t VK_F10 = 0x79;
inline constexpr uint32_t VK_NUMLOCK = 0x90;
inline constexpr uint32_t VK_SCROLL = 0x91;
// The characters noted beside the OEM codes are those of the US layout; other layouts may differ.
inline constexpr uint32_t VK_OEM_1 = 0xBA;       // ;
inline constexpr uint32_t VK_OEM_PLUS = 0xBB;    // =
inline constexpr uint32_t VK_OEM_COMMA = 0xBC;
inline constexpr uint32_t VK_OEM_MINUS = 0xBD;
inline constexpr uint32_t VK_OEM_PERIOD = 0xBE;
inline constexpr uint32_t VK_OEM_2 = 0xBF;       // /
inline constexpr uint32_t VK_OEM_3 = 0xC0;       // `
inline constexpr uint32_t VK_OEM_4 = 0xDB;       // [
inline constexpr uint32_t VK_OEM_5 = 0xDC;       // backslash
inline constexpr uint32_t VK_OEM_6 = 0xDD;       // ]
inline constexpr uint32_t VK_OEM_7 = 0xDE;       // '
inline constexpr uint32_t VK_OEM_102 = 0xE2;

}  // namespace plat
