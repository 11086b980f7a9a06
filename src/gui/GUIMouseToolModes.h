#pragma once
// The mouse tools and keyboard handlers of the interface's special modes: a
// video, a cut-scene and a conversation. While one plays, the widget makes
// its pair current, so selection, orders and hot keys are off; the debug
// keys still act where a handler passes keys on. The game-over pair waits
// for the player over the game-over camera's flight.

#include <cstdint>

#include "gui/GUIKeyboardHandler.h"
#include "gui/GUIMouseTool.h"

// Ignores every mouse input and hides the cursor while a video plays.
class CGUIMouseToolBinkVideo : public CGUIMouseTool {
 public:
  CGUIMouseToolBinkVideo(CGUIGameWidget* widget, CGUIGameControls* controls)
      : CGUIMouseTool(controls), m_widget(widget) {}
  // Settles an item carried on the mouse and hides the cursor; the video's
  // end shows or hides it again as the display had it.
  void Activate() override;
  int32_t GetSavedCursorVisibility() const { return m_savedCursor; }

 private:
  CGUIGameWidget* m_widget;  // not owned
  int32_t m_savedCursor = 1;
};

// Every mouse input is ignored.
class CGUIMouseToolCutscene : public CGUIMouseTool {
 public:
  using CGUIMouseTool::CGUIMouseTool;
};

// Only the cursor: active over a clickable child of the game widget.
class CGUIMouseToolDialog : public CGUIMouseTool {
 public:
  using CGUIMouseTool::CGUIMouseTool;
  void Update() override;
};

// Keys do nothing during a video, debug keys included.
class CGUIKeyboardHandlerBinkVideo : public CGUIKeyboardHandlerDebug {
 public:
  using CGUIKeyboardHandlerDebug::CGUIKeyboardHandlerDebug;
  int32_t OnKeyDown(const CUIKeyboardEvent*) override { return 0; }
  int32_t OnKeyUp(const CUIKeyboardEvent*) override { return 0; }
  int32_t OnKeyRepeat(const CUIKeyboardEvent*) override { return 0; }
  int32_t OnWmKeyDown(const CUI_WM_KEYDOWN_Event*) override { return 0; }
};

// Escape skips the cut-scene when it is released.
class CGUIKeyboardHandlerCutscene : public CGUIKeyboardHandlerDebug {
 public:
  using CGUIKeyboardHandlerDebug::CGUIKeyboardHandlerDebug;
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;
};

// Space ends the conversation's line (nothing while answers are offered).
class CGUIKeyboardHandlerDialog : public CGUIKeyboardHandlerDebug {
 public:
  using CGUIKeyboardHandlerDebug::CGUIKeyboardHandlerDebug;
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;
};

// A click over the view opens the game-over dialog (one more each click;
// the modal dialog normally takes the input afterwards).
class CGUIMouseToolGameOver : public CGUIMouseTool {
 public:
  CGUIMouseToolGameOver(CGUIGameWidget* widget, CGUIGameControls* controls)
      : CGUIMouseTool(controls), m_widget(widget) {}
  int32_t OnClick(const CUIMouseEvent* e) override;

 private:
  CGUIGameWidget* m_widget;  // not owned
};

// Any key's release opens the game-over dialog as the tool's click does;
// nothing else acts, debug keys included.
class CGUIKeyboardHandlerGameOver : public CGUIKeyboardHandlerDebug {
 public:
  using CGUIKeyboardHandlerDebug::CGUIKeyboardHandlerDebug;
  int32_t OnKeyDown(const CUIKeyboardEvent*) override { return 0; }
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;
  int32_t OnKeyRepeat(const CUIKeyboardEvent*) override { return 0; }
  int32_t OnWmKeyDown(const CUI_WM_KEYDOWN_Event*) override { return 0; }
};
