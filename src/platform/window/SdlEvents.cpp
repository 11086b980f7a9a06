/*
 * Turns SDL events into Win32-style window messages and, in the same pass, keeps the keyboard,
 * mouse and device-event state that the input readers poll. TranslateSdlEvent is the entry: for
 * keyboard, mouse motion, button and wheel events it updates the globals and device buffers first,
 * then appends messages to the caller's queue if the event's window still exists. Input state
 * therefore moves on even when no message results. The readers further down drain that state:
 * movement, wheel and buffered events are consumed by a read, while keys and buttons stay. The
 * globals have no lock, so translation and reads must share one thread.
 */
#include "platform/window/SdlEvents.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/PlatformClock.h"
#include "platform/window/InputState.h"
#include "platform/window/Window.h"

namespace plat {

namespace {

// SDL event types stay within 16 bits, so this start value matches no real event until
// SdlSetPostedEventType is called.
uint32_t g_postedType = static_cast<uint32_t>(-1);

// Keyboard and mouse state fed by the events; read by the input devices on the
// same (main) thread.
std::array<uint8_t, 256> g_keys{};
// dx, dy and wheel are sums that grow until ReadMouseState takes them; the buttons are current
// state and also feed MouseKeyFlags.
SMouseState g_mouse;
// The pointer as the last motion left it, in screen coordinates: the headless
// driver has no pointer of its own, and relative mode holds it in place.
int32_t g_cursorX = 0;
// Both values keep their last point through focus loss, since ResetInputState leaves them alone;
// only ResetInputDevices zeroes them.
int32_t g_cursorY = 0;

// One device's events in arrival order, filled from index 0. Entries at or past count are stale
// and must not be read. Once overflowed is set, the whole content is given up at the next read.
struct SDeviceBuffer {
  std::array<SDeviceEvent, kDeviceBufferSize> events{};
  uint32_t count = 0;
  bool overflowed = false;
};
std::array<SDeviceBuffer, 2> g_devices;
// Incremented before use, so the first event after a reset carries 1. Both devices draw from it,
// which lets a reader merge the two buffers back into their real order.
uint32_t g_sequence = 0;
// Borrowed, not owned: a clock set here has to outlive its use or be replaced with null first.
IPlatClock* g_inputClock = nullptr;

// Sums of host amounts are kept inside 32 bits whatever the host reports.
int32_t SaturatingAdd(int32_t a, int64_t b) {
  // The sum is formed in 64 bits and clamped before narrowing, so it sticks at the limit instead
  // of wrapping: INT32_MAX plus 5 stays INT32_MAX. The 64-bit b also lets a caller pass the
  // negation of INT32_MIN.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
}

// Several SDL positions may share one PC code (both backslash positions give 0x2B) and then share
// one slot in g_keys. Bit 7 of pc marks an extended key, which TranslateKey turns into the
// extended bit of lParam.
struct SScanPair {
  SDL_Scancode sdl;
  uint8_t pc;
};

// SDL scan codes (USB usage positions) to PC set-1 scan codes.
constexpr SScanPair kScanPairs[] = {
    {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09}, {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B}, {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F}, {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33}, {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36}, {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39}, {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42}, {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D}, {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53}, {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58}, {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_PAUSE, 0xC5}, {SDL_SCANCODE_HOME, 0xC7}, {SDL_SCANCODE_UP, 0xC8},
    {SDL_SCANCODE_PAGEUP, 0xC9}, {SDL_SCANCODE_LEFT, 0xCB}, {SDL_SCANCODE_RIGHT, 0xCD},
    {SDL_SCANCODE_END, 0xCF}, {SDL_SCANCODE_DOWN, 0xD0}, {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2}, {SDL_SCANCODE_DELETE, 0xD3}, {SDL_SCANCODE_LGUI, 0xDB},
    {SDL_SCANCODE_RGUI, 0xDC}, {SDL_SCANCODE_APPLICATION, 0xDD},
};

// Left and right Shift, Ctrl and Alt share one code here, as do Return and keypad Enter. A
// receiver that must tell them apart has to look at the scan code and extended bit in lParam.
struct SVkPair {
  SDL_Scancode sdl;
  uint32_t vk;
};

// Keys whose virtual-key code follows the position (letters and digits follow
// the layout, see SdlKeyToVirtualKey).
constexpr SVkPair kVkPairs[] = {
    {SDL_SCANCODE_BACKSPACE, VK_BACK}, {SDL_SCANCODE_TAB, VK_TAB}, {SDL_SCANCODE_RETURN, VK_RETURN},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN}, {SDL_SCANCODE_LSHIFT, VK_SHIFT}, {SDL_SCANCODE_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_LCTRL, VK_CONTROL}, {SDL_SCANCODE_RCTRL, VK_CONTROL}, {SDL_SCANCODE_LALT, VK_MENU},
    {SDL_SCANCODE_RALT, VK_MENU}, {SDL_SCANCODE_PAUSE, VK_PAUSE}, {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE}, {SDL_SCANCODE_SPACE, VK_SPACE}, {SDL_SCANCODE_PAGEUP, VK_PRIOR},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT}, {SDL_SCANCODE_END, VK_END}, {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_LEFT, VK_LEFT}, {SDL_SCANCODE_UP, VK_UP}, {SDL_SCANCODE_RIGHT, VK_RIGHT},
    {SDL_SCANCODE_DOWN, VK_DOWN}, {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT}, {SDL_SCANCODE_INSERT, VK_INSERT},
    {SDL_SCANCODE_DELETE, VK_DELETE}, {SDL_SCANCODE_LGUI, VK_LWIN}, {SDL_SCANCODE_RGUI, VK_RWIN},
    {SDL_SCANCODE_APPLICATION, VK_APPS}, {SDL_SCANCODE_KP_0, VK_NUMPAD0}, {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1},
    {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2}, {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3}, {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4},
    {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5}, {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6}, {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7},
    {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8}, {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY}, {SDL_SCANCODE_KP_PLUS, VK_ADD},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT}, {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE}, {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL}, {SDL_SCANCODE_SEMICOLON, VK_OEM_1},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS}, {SDL_SCANCODE_COMMA, VK_OEM_COMMA}, {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD}, {SDL_SCANCODE_SLASH, VK_OEM_2}, {SDL_SCANCODE_GRAVE, VK_OEM_3},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4}, {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5}, {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7}, {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
};

// Appends at the back, so the order of calls is the order in which messages are read. The window
// may be null for messages addressed to the thread.
void Push(std::deque<SMessage>& out, CWindow* window, uint32_t message, WParam wParam, LParam lParam) {
  out.push_back(SMessage{window, message, wParam, lParam});
}

// The callbacks used here only append messages and leave the window list unchanged during the
// walk.
template <class Fn>
void ForEachWindow(Fn fn) {
  for (CWindow* w : SdlAllWindows()) fn(w);
}

// Builds the wParam flags of mouse messages. Buttons come from g_mouse, so a button event must be
// stored there before this is called: a left press then carries MK_LBUTTON and its release does
// not.
WParam MouseKeyFlags(uint16_t mods) {
  WParam flags = 0;
  if (g_mouse.buttons[0]) flags |= MK_LBUTTON;
  if (g_mouse.buttons[1]) flags |= MK_RBUTTON;
  if (g_mouse.buttons[2]) flags |= MK_MBUTTON;
  if (mods & KMOD_SHIFT) flags |= MK_SHIFT;
  if (mods & KMOD_CTRL) flags |= MK_CONTROL;
  return flags;
}

// Gives no modifiers while SDL's video subsystem is down, so events can be translated without it.
uint16_t CurrentMods() { return SDL_WasInit(SDL_INIT_VIDEO) ? static_cast<uint16_t>(SDL_GetModState()) : 0; }

// Keys whose key-down messages the text widgets act on, repeats included.
bool IsEditingKey(uint32_t vk) {
  return vk == VK_BACK || vk == VK_RETURN || vk == VK_END || vk == VK_HOME || vk == VK_LEFT || vk == VK_UP ||
         vk == VK_RIGHT || vk == VK_DOWN || vk == VK_DELETE;
}

// Feeds the device side first and the message side second, with separate rules: the device needs a
// PC scan code and ignores repeats, the messages need a live window and a virtual key.
void TranslateKey(const SDL_KeyboardEvent& key, std::deque<SMessage>& out) {
  CWindow* window = CWindow::FromId(key.windowID);
  const bool down = key.state == SDL_PRESSED;
  const uint8_t scan = SdlScancodeToPcScan(key.keysym.scancode);
  // Zero means the key has no PC scan code; storing it would mark slot 0 as a pressed key.
  if (scan != 0 && !key.repeat) {
    g_keys[scan] = down ? 0x80 : 0;
    PushDeviceEvent(EInputDevice::Keyboard, scan, down ? 0x80u : 0u);
  }
  if (!window) return;

  const uint32_t vk = SdlKeyToVirtualKey(key.keysym);
  if (vk == 0) return;
  // The device sees a held key once; text editing still wants its repeats.
  if (key.repeat && !IsEditingKey(vk)) return;
  // The test for VK_MENU covers the Alt key's own events, whose modifier state may no longer show
  // Alt on release.
  const bool alt = (key.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU;
  const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
  // Alt combinations and F10 are system keys; Ctrl+Alt (AltGr) is not.
  const bool system = (alt && !ctrl) || vk == VK_F10;

  // Repeat count 1, scan code, extended bit, Alt context, previous and transition state.
  uint32_t bits = 1u | (static_cast<uint32_t>(scan & 0x7F) << 16);
  // Up arrow, scan 0xC8: the low seven bits 0x48 go to bits 16 to 22 and bit 7 sets bit 24, so a
  // first press gives 0x01480001 and the release 0xC1480001.
  if (scan & 0x80) bits |= 1u << 24;
  if (alt) bits |= 1u << 29;
  if (!down || key.repeat) bits |= 1u << 30;
  if (!down) bits |= 1u << 31;
  // Going through int32_t extends the sign when LParam is wider than 32 bits, so a release, with
  // bit 31 set, arrives as a negative value.
  const LParam lParam = static_cast<LParam>(static_cast<int32_t>(bits));

  const uint32_t message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  Push(out, window, message, vk, lParam);
  // Keys that type a control character; text input covers the printable ones.
  if (down && !key.repeat && !system && (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE)) {
    Push(out, window, WM_CHAR, vk, lParam);
  }
}

// Next code point of UTF-8 text; a malformed or cut sequence takes one byte
// and gives U+FFFD, as do surrogates and overlong forms.
uint32_t NextCodePoint(const unsigned char* s, size_t size, size_t& i) {
  const uint32_t lead = s[i++];
  if (lead < 0x80) return lead;
  // Number of continuation bytes, or -1 for a byte that cannot start a sequence: 0x80 to 0xC1
  // (continuations and overlong leads) and anything above 0xF4.
  const int extra = lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 ? (lead <= 0xEF ? 2 : -1) : lead >= 0xC2 ? 1 : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) > size) return 0xFFFD;
  // The mask keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for one, two or three further
  // bytes. E2 82 AC starts with 2, becomes 0x82, then 0x20AC.
  uint32_t cp = lead & (0x3Fu >> extra);
  for (int k = 0; k < extra; ++k) {
    if ((s[i + static_cast<size_t>(k)] & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (s[i + static_cast<size_t>(k)] & 0x3Fu);
  }
  // Smallest code point that needs each length, indexed by the number of continuation bytes; a
  // lower value is an overlong form.
  static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  i += static_cast<size_t>(extra);
  return cp;
}

void TranslateText(const SDL_TextInputEvent& text, std::deque<SMessage>& out) {
  CWindow* window = CWindow::FromId(text.windowID);
  if (!window) return;
  // One WM_CHAR per UTF-16 unit: a character beyond the BMP gives two.
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.text);
  // Bounded by the event's fixed array, so text that fills it without a terminator is not read
  // past its end.
  const size_t size = ::strnlen(text.text, sizeof(text.text));
  for (size_t i = 0; i < size;) {
    const uint32_t cp = NextCodePoint(bytes, size, i);
    if (cp >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600: the top ten bits 0x3D give 0xD83D and the low ten bits
      // 0x200 give 0xDE00. The high unit must be queued first. The lParam of 1 is a repeat count
      // of one.
      Push(out, window, WM_CHAR, 0xD800 + ((cp - 0x10000) >> 10), 1);
      Push(out, window, WM_CHAR, 0xDC00 + ((cp - 0x10000) & 0x3FF), 1);
    } else {
      Push(out, window, WM_CHAR, cp, 1);
    }
  }
}

void TranslateWindowEvent(const SDL_WindowEvent& e, std::deque<SMessage>& out) {
  CWindow* window = CWindow::FromId(e.windowID);
  if (!window) return;
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      Push(out, window, WM_ACTIVATEAPP, 1, 0);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Releases that happen while another program has the focus may never arrive here, so keys
      // and buttons would stay down. Events already in the device buffers are kept, and no release
      // events are added to them.
      ResetInputState();
      Push(out, window, WM_ACTIVATEAPP, 0, 0);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: {
      // The size is asked of the window at translation time, not taken from the event's own data
      // fields.
      const SRect client = window->GetClientRect();
      const WParam kind = e.event == SDL_WINDOWEVENT_MAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED;
      Push(out, window, WM_SIZE, kind,
           MakeLParam(static_cast<uint32_t>(client.Width()), static_cast<uint32_t>(client.Height())));
      break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
      Push(out, window, WM_SIZE, SIZE_MINIMIZED, 0);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      Push(out, window, WM_CLOSE, 0, 0);
      break;
    default:
      break;
  }
}

// Cuts both coordinates to 16 bits, so a negative value cannot spill into the other half. A drag
// to x = -2 is stored as 0xFFFE, and the receiver must read it as signed 16-bit to get -2 back.
LParam PointLParam(int32_t x, int32_t y) {
  return MakeLParam(static_cast<uint32_t>(static_cast<uint16_t>(x)), static_cast<uint32_t>(static_cast<uint16_t>(y)));
}

}  // namespace

uint32_t SdlPostedEventType() { return g_postedType; }
void SdlSetPostedEventType(uint32_t type) { g_postedType = type; }

// Linear search; 0 reports a key without a PC code, a value no table entry uses.
uint8_t SdlScancodeToPcScan(SDL_Scancode code) {
  for (const SScanPair& p : kScanPairs) {
    if (p.sdl == code) return p.pc;
  }
  return 0;
}

// The first rule that matches wins, and 0 means no virtual key. On a French layout the key at the
// Q position types a, so it gives 'A' here, while its scan code for the input device remains 0x10.
uint32_t SdlKeyToVirtualKey(const SDL_Keysym& key) {
  // Letters and digits by the layout's character, as the host's keyboard
  // layout names them; everything else by position.
  const SDL_Keycode sym = key.sym;
  if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<uint32_t>('A' + (sym - SDLK_a));
  // Keypad positions are kept out so that they reach the table and give VK_NUMPAD codes. The range
  // test works because SDL orders them KP_1 to KP_9, then KP_0.
  if (sym >= SDLK_0 && sym <= SDLK_9 && !(key.scancode >= SDL_SCANCODE_KP_1 && key.scancode <= SDL_SCANCODE_KP_0)) {
    return static_cast<uint32_t>(sym);
  }
  if (key.scancode >= SDL_SCANCODE_F1 && key.scancode <= SDL_SCANCODE_F12) {
    return VK_F1 + static_cast<uint32_t>(key.scancode - SDL_SCANCODE_F1);
  }
  for (const SVkPair& p : kVkPairs) {
    if (p.sdl == key.scancode) return p.vk;
  }
  // Letter and digit positions of layouts whose characters lie elsewhere.
  if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) {
    return static_cast<uint32_t>('A' + (key.scancode - SDL_SCANCODE_A));
  }
  if (key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_0) {
    // SDL places 0 after 9, so it cannot be reached by counting up from '1'.
    return key.scancode == SDL_SCANCODE_0 ? '0' : static_cast<uint32_t>('1' + (key.scancode - SDL_SCANCODE_1));
  }
  return 0;
}

// Also discards mouse movement and wheel not yet read, but leaves the device buffers, sequence and
// cursor as they are.
void ResetInputState() {
  g_keys.fill(0);
  g_mouse = SMouseState{};
}

// Full return to the starting input state; the input clock and the posted event type survive it.
void ResetInputDevices() {
  ResetInputState();
  ClearDeviceEvents();
  g_sequence = 0;
  g_cursorX = g_cursorY = 0;
}

void TranslateSdlEvent(const SDL_Event& event, std::deque<SMessage>& out) {
  // Tested before the switch because the type is a run-time value and cannot be a case label. A
  // posted event carries the message in code and its two parameters in the data pointers, which
  // are converted back to integers and not dereferenced here.
  if (event.type == g_postedType) {
    CWindow* window = nullptr;
    // Window id 0 marks a message for the thread, which is queued with a null window.
    if (event.user.windowID != 0) {
      window = CWindow::FromId(event.user.windowID);
      if (!window) return;  // posted to a window that is gone
    }
    Push(out, window, static_cast<uint32_t>(event.user.code), reinterpret_cast<WParam>(event.user.data1),
         reinterpret_cast<LParam>(event.user.data2));
    return;
  }
  switch (event.type) {
    case SDL_QUIT: {
      // A termination request (signal, session end) closes the windows the
      // way the user would; without a window the thread is told to quit.
      bool any = false;
      ForEachWindow([&](CWindow* w) {
        Push(out, w, WM_CLOSE, 0, 0);
        any = true;
      });
      if (!any) Push(out, nullptr, WM_QUIT, 0, 0);
      break;
    }
    case SDL_WINDOWEVENT:
      TranslateWindowEvent(event.window, out);
      break;
    case SDL_DISPLAYEVENT: {
      uint32_t w = 0, h = 0, hz = 0;
      GetDesktopDisplayMode(w, h, hz);
      // The 32 is the colour depth in bits per pixel that WM_DISPLAYCHANGE carries in wParam.
      ForEachWindow([&](CWindow* window) { Push(out, window, WM_DISPLAYCHANGE, 32, MakeLParam(w, h)); });
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      TranslateKey(event.key, out);
      break;
    case SDL_TEXTINPUT:
      TranslateText(event.text, out);
      break;
    case SDL_MOUSEMOTION: {
      g_mouse.dx = SaturatingAdd(g_mouse.dx, event.motion.xrel);
      g_mouse.dy = SaturatingAdd(g_mouse.dy, event.motion.yrel);
      // Each axis gets its own device event, and an axis that did not move gets none; a diagonal
      // move is thus two events with consecutive sequence numbers. Negative amounts travel as
      // their two's complement bits.
      if (event.motion.xrel != 0) {
        PushDeviceEvent(EInputDevice::Mouse, kMouseOffsetX, static_cast<uint32_t>(event.motion.xrel));
      }
      if (event.motion.yrel != 0) {
        PushDeviceEvent(EInputDevice::Mouse, kMouseOffsetY, static_cast<uint32_t>(event.motion.yrel));
      }
      if (CWindow* window = CWindow::FromId(event.motion.windowID)) {
        // Motion coordinates are relative to the window, so its origin is added: left 100 and x 30
        // give 130, which ScreenToClient turns back into 30 with the same rectangle. In relative
        // mode the pointer is held, so the stored point stays.
        if (!SDL_GetRelativeMouseMode()) {
          const SRect r = window->GetWindowRect();
          g_cursorX = SaturatingAdd(r.left, event.motion.x);
          g_cursorY = SaturatingAdd(r.top, event.motion.y);
        }
        // Queued ahead of the move, so the window can choose its cursor before it handles the
        // motion.
        Push(out, window, WM_SETCURSOR, 0, MakeLParam(static_cast<uint32_t>(HTCLIENT), WM_MOUSEMOVE));
        Push(out, window, WM_MOUSEMOVE, MouseKeyFlags(CurrentMods()), PointLParam(event.motion.x, event.motion.y));
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      const uint8_t b = event.button.button;
      // Other buttons fall outside this range; they change no state and produce no message.
      if (b >= SDL_BUTTON_LEFT && b <= SDL_BUTTON_RIGHT) {
        // SDL numbers left, middle, right; the state keeps left, right, middle.
        static constexpr int kIndex[] = {0, 2, 1};
        // The middle button is 2 in SDL: kIndex[1] gives index 2, so its device offset is 12 + 2 =
        // 14.
        const int index = kIndex[b - SDL_BUTTON_LEFT];
        g_mouse.buttons[index] = down;
        PushDeviceEvent(EInputDevice::Mouse, kMouseOffsetButton0 + static_cast<uint32_t>(index), down ? 0x80u : 0u);
      }
      uint32_t message = 0;
      if (b == SDL_BUTTON_LEFT) message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
      if (b == SDL_BUTTON_RIGHT) message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
      if (b == SDL_BUTTON_MIDDLE) message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
      CWindow* window = CWindow::FromId(event.button.windowID);
      if (message != 0 && window) {
        Push(out, window, message, MouseKeyFlags(CurrentMods()), PointLParam(event.button.x, event.button.y));
      }
      break;
    }
    case SDL_MOUSEWHEEL: {
      // Limits the notches so that the multiplied amount still fits 32 bits: at 120 per notch the
      // limit is 17895697, or 2147483640. The symmetric range also makes the negation below well
      // defined.
      int32_t notches = std::clamp(event.wheel.y, -(INT32_MAX / WHEEL_DELTA), INT32_MAX / WHEEL_DELTA);
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      g_mouse.wheel = SaturatingAdd(g_mouse.wheel, int64_t{notches} * WHEEL_DELTA);
      if (notches != 0) {
        PushDeviceEvent(EInputDevice::Mouse, kMouseOffsetWheel, static_cast<uint32_t>(notches * WHEEL_DELTA));
      }
      if (CWindow* window = CWindow::FromId(event.wheel.windowID)) {
        int32_t x = 0, y = 0;
        // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages built here,
        // which use the event's window coordinates.
        GetCursorPos(x, y);
        // Passing through uint16_t keeps the sign from spreading into the upper bits: one notch
        // back is -120, stored as 0xFF88 in the high word above the key flags.
        const WParam delta = static_cast<uint16_t>(static_cast<int16_t>(notches * WHEEL_DELTA));
        Push(out, window, WM_MOUSEWHEEL, (delta << 16) | MouseKeyFlags(CurrentMods()), PointLParam(x, y));
      }
      break;
    }
    default:
      break;
  }
}

// A snapshot that consumes nothing; the caller must supply 256 bytes. A key pressed and released
// between two calls does not show here, only in the buffered events.
void GetKeyboardState(uint8_t state[256]) {
  for (size_t i = 0; i < g_keys.size(); ++i) state[i] = g_keys[i];
}

void ReadMouseState(SMouseState& state) {
  state.dx = g_mouse.dx;
  state.dy = g_mouse.dy;
  state.wheel = g_mouse.wheel;
  // Reading consumes the movement, so two callers would split it between them: each sees only what
  // came since the other's read.
  g_mouse.dx = g_mouse.dy = g_mouse.wheel = 0;
  for (int i = 0; i < 3; ++i) state.buttons[i] = g_mouse.buttons[i];
}

void GetCursorPos(int32_t& x, int32_t& y) {
  x = g_cursorX;
  y = g_cursorY;
  // A real screen knows the pointer also outside the windows; the headless
  // driver and relative mode know only what the motions told.
  if (!SDL_WasInit(SDL_INIT_VIDEO) || IsHeadless() || SDL_GetRelativeMouseMode()) return;
  // Over one of our windows the motions told the point, measured from the
  // window's own idea of its position, as ScreenToClient takes it back:
  // without a window manager (Xvfb) that position can differ from where the
  // server put the window, and queued motions (the UI driver) reach only here.
  if (SDL_GetMouseFocus()) return;
  SDL_GetGlobalMouseState(&x, &y);
}

int32_t ReadDeviceEvents(EInputDevice device, SDeviceEvent* out) {
  SDeviceBuffer& buffer = g_devices[static_cast<size_t>(device)];
  const bool overflowed = buffer.overflowed;
  const uint32_t count = buffer.count;
  // The buffer is emptied before the overflow check, so a failed read also clears the condition
  // and the next read starts fresh.
  buffer.count = 0;
  buffer.overflowed = false;
  if (overflowed) return -1;
  std::copy_n(buffer.events.begin(), count, out);
  return static_cast<int32_t>(count);
}

void PushDeviceEvent(EInputDevice device, uint32_t offset, uint32_t data) {
  SDeviceBuffer& buffer = g_devices[static_cast<size_t>(device)];
  // The 257th event since the last read sets the flag and is dropped without using a sequence
  // number. Later ones are dropped too, until a read or ClearDeviceEvents empties the buffer.
  if (buffer.count == kDeviceBufferSize) {
    buffer.overflowed = true;
    return;
  }
  buffer.events[buffer.count++] = SDeviceEvent{offset, data, GetInputTime(), ++g_sequence};
}

// The sequence counter runs on, so events pushed after a clear still sort behind the earlier ones.
void ClearDeviceEvents() {
  for (SDeviceBuffer& buffer : g_devices) {
    buffer.count = 0;
    buffer.overflowed = false;
  }
}

void SetInputClock(IPlatClock* clock) { g_inputClock = clock; }

uint32_t GetInputTime() {
  IPlatClock& clock = g_inputClock ? *g_inputClock : MonotonicClock();
  const int64_t frequency = clock.GetFrequency();
  // Guards the divisions below; such a clock stamps every event with 0.
  if (frequency <= 0) return 0;
  // Whole ms, wrapping at 2^32 as the device stamps do.
  const int64_t counter = clock.GetCounter();
  // Seconds and remainder are scaled apart, because counter * 1000 could overflow on a large
  // counter. At 10000000 ticks a second, 123456789 gives 12 * 1000 + 345 = 12345 ms.
  const int64_t ms = counter / frequency * 1000 + counter % frequency * 1000 / frequency;
  return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

void ScreenToClient(const CWindow* window, int32_t& x, int32_t& y) {
  // Without a window the point is left in screen coordinates.
  if (!window) return;
  const SRect r = window->GetWindowRect();
  // The origin is widened before it is negated, since negating INT32_MIN in 32 bits would
  // overflow.
  x = SaturatingAdd(x, -int64_t{r.left});
  y = SaturatingAdd(y, -int64_t{r.top});
}

}  // namespace plat
