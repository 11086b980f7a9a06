#pragma once
// The keyboard handlers of a running game. The game widget hands every key
// event to its current handler after the current mouse tool. Nearly all
// actions happen on the release of a key; only Return acts on the raw
// key-down. One release runs the hot keys, then (with debug controls on) the
// debug keys, then the base keys, so one key may act in all three.

#include <cstdint>

class CGUIGameWidget;
class CUIKeyboardEvent;
class CUI_WM_KEYDOWN_Event;

// The base keys: the game console, the pause layer and screenshots.
class CGUIKeyboardHandler {
 public:
  // The widget may be null: a handler without a game does nothing.
  explicit CGUIKeyboardHandler(CGUIGameWidget* widget = nullptr) : m_widget(widget) {}
  virtual ~CGUIKeyboardHandler() = default;
  virtual int32_t OnKeyDown(const CUIKeyboardEvent* /*e*/) { return 0; }
  virtual int32_t OnKeyUp(const CUIKeyboardEvent* e);
  virtual int32_t OnKeyRepeat(const CUIKeyboardEvent* /*e*/) { return 0; }
  virtual int32_t OnWmKeyDown(const CUI_WM_KEYDOWN_Event* /*e*/) { return 0; }

  CGUIGameWidget* GetWidget() const { return m_widget; }

 protected:
  CGUIGameWidget* m_widget;  // not owned
};

// The developers' keys, acting only with the widget's debug controls on.
class CGUIKeyboardHandlerDebug : public CGUIKeyboardHandler {
 public:
  using CGUIKeyboardHandler::CGUIKeyboardHandler;
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;

  // The frame timer's scale after keypad + and keypad - with these modifiers.
  static float RaisedTimeScale(float scale, uint32_t modifiers);
  static float LoweredTimeScale(float scale, uint32_t modifiers);

 private:
  // Z shows the debug overlay, X and C page, V and B step the value.
  void DebugOverlayKey(int32_t key);
};

// The hot keys of normal play.
class CGUIKeyboardHandlerDefault : public CGUIKeyboardHandlerDebug {
 public:
  using CGUIKeyboardHandlerDebug::CGUIKeyboardHandlerDebug;
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;
  // Return opens the chat input of a joined network session (Shift: to the team).
  int32_t OnWmKeyDown(const CUI_WM_KEYDOWN_Event* e) override;
};
