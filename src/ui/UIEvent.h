#pragma once
// The toolkit's events: small heap objects posted into the desktop's queue,
// which owns them from then on and deletes them once routed. They come from a
// recycling pool, so a steady frame allocates nothing for them.

#include <cstddef>
#include <cstdint>

class CUIWidget;

enum EUIEventKind : int32_t {
  kUIEventNone = 0,
  kUIEventKeyDown = 1,
  kUIEventKeyUp = 2,
  kUIEventKeyRepeat = 3,  // a quick second press, sent before its key-down
  kUIEventDoubleLeft = 16,
  kUIEventDoubleRight = 17,
  kUIEventDoubleMiddle = 18,
  kUIEventLeftDown = 19,
  kUIEventRightDown = 20,
  kUIEventMiddleDown = 21,
  kUIEventLeftUp = 22,
  kUIEventRightUp = 23,
  kUIEventMiddleUp = 24,
  kUIEventMouseMove = 25,
  kUIEventMouseWheel = 26,
  kUIEventTimer = 256,
  kUIEventClose = 4096,
  kUIEventChar = 4097,
  kUIEventWmKeyDown = 4098,
  kUIEventBroadcast = 0x10000,
};

enum EUIModifier : uint32_t {
  kUIModLeftCtrl = 1,
  kUIModRightCtrl = 2,
  kUIModLeftAlt = 4,
  kUIModRightAlt = 8,
  kUIModLeftShift = 0x10,
  kUIModRightShift = 0x20,
};

enum EUIMouseButton : uint32_t { kUIButtonLeft = 1, kUIButtonRight = 2, kUIButtonMiddle = 4 };

class CUIEvent {
 public:
  CUIEvent(int32_t kind, int32_t argument) : m_kind(kind), m_argument(argument) {}
  virtual ~CUIEvent() = default;
  virtual bool IsBroadcast() const { return false; }

  int32_t GetKind() const { return m_kind; }
  // The modifier bits of keyboard and mouse events, 0 for the others.
  int32_t GetArgument() const { return m_argument; }

  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size);
  // Frees the pooled blocks (toolkit shutdown).
  static void ReleasePool();

 private:
  int32_t m_kind;
  int32_t m_argument;
};

class CUIKeyboardEvent : public CUIEvent {
 public:
  CUIKeyboardEvent(int32_t kind, uint32_t modifiers, int32_t key)
      : CUIEvent(kind, static_cast<int32_t>(modifiers)), m_key(key) {}
  int32_t GetKey() const { return m_key; }
  uint32_t GetModifiers() const { return static_cast<uint32_t>(GetArgument()); }

 private:
  int32_t m_key;  // EUIKeyCode
};

struct SUIPoint {
  float x = 0;
  float y = 0;
};

class CUIMouseEvent : public CUIEvent {
 public:
  CUIMouseEvent(int32_t kind, SUIPoint position, SUIPoint delta, uint32_t buttons, uint32_t modifiers, int32_t wheel)
      : CUIEvent(kind, static_cast<int32_t>(modifiers)),
        m_x(position.x),
        m_y(position.y),
        m_dx(delta.x),
        m_dy(delta.y),
        m_buttons(buttons),
        m_wheel(wheel) {}
  SUIPoint GetPosition() const { return {m_x, m_y}; }
  float GetX() const { return m_x; }
  float GetY() const { return m_y; }
  float GetDX() const { return m_dx; }
  float GetDY() const { return m_dy; }
  uint32_t GetButtons() const { return m_buttons; }
  uint32_t GetModifiers() const { return static_cast<uint32_t>(GetArgument()); }
  int32_t GetWheel() const { return m_wheel; }

 private:
  float m_x, m_y;    // virtual units
  float m_dx, m_dy;  // virtual units
  uint32_t m_buttons;  // EUIMouseButton bits held
  int32_t m_wheel;     // steps
};

class CUITimerEvent : public CUIEvent {
 public:
  CUITimerEvent(int32_t kind, int32_t timerId) : CUIEvent(kind, 0), m_timerId(timerId) {}
  int32_t GetTimerId() const { return m_timerId; }

 private:
  int32_t m_timerId;
};

// Asks the parent of the sender to delete it when the event is processed.
class CUICloseEvent : public CUIEvent {
 public:
  explicit CUICloseEvent(const CUIWidget* sender);
  int32_t GetWidgetId() const { return m_widgetId; }

 private:
  int32_t m_widgetId;  // 0 without a sender
};

class CUIBroadcastEvent : public CUIEvent {
 public:
  CUIBroadcastEvent(int32_t kind, void* data, int32_t argument = 0) : CUIEvent(kind, argument), m_data(data) {}
  bool IsBroadcast() const override { return true; }
  void* GetData() const { return m_data; }

 private:
  void* m_data;  // not owned
};

// A character the window's keyboard layout made (one UTF-16 unit).
class CUI_WM_CHAR_Event : public CUIEvent {
 public:
  CUI_WM_CHAR_Event(uint32_t charCode, uint32_t charCode2, uint32_t keyData)
      : CUIEvent(kUIEventChar, 0),
        m_charByte(static_cast<uint8_t>(charCode & 0xFF)),
        m_char(static_cast<char16_t>(charCode2)),
        m_repeatCount(keyData & 0xFFFF),
        m_scanBits(keyData & 0x00FF0000) {}
  uint8_t GetCharByte() const { return m_charByte; }
  char16_t GetChar() const { return m_char; }
  uint32_t GetRepeatCount() const { return m_repeatCount; }
  uint32_t GetScanBits() const { return m_scanBits; }

 private:
  uint8_t m_charByte;
  char16_t m_char;
  uint32_t m_repeatCount;
  uint32_t m_scanBits;
};

// An editing key from the window, auto-repeat included, as a toolkit key code.
class CUI_WM_KEYDOWN_Event : public CUIEvent {
 public:
  explicit CUI_WM_KEYDOWN_Event(uint32_t keyCode) : CUIEvent(kUIEventWmKeyDown, 0), m_keyCode(keyCode) {}
  uint32_t GetKeyCode() const { return m_keyCode; }

 private:
  uint32_t m_keyCode;
};
