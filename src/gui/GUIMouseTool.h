#pragma once
// The operations the game widget calls on its current mouse tool and
// keyboard handler. The tools and handlers themselves come with the selection
// and keyboard work; until then the widget has none, and every call is
// null-safe.

#include <cstdint>

class CGUIEvent;
class CGUIEventDetailView;
class CGUIEventMiniMap;
class CGUIEventSelection;
class CGUIEventTopBar;
class CUIKeyboardEvent;
class CUIMouseEvent;
class CUI_WM_KEYDOWN_Event;

class CGUIMouseTool {
 public:
  virtual ~CGUIMouseTool() = default;

  virtual void Update() {}
  virtual void Draw() {}
  virtual void Reset(uint32_t /*flag*/) {}

  virtual int32_t OnMouseMove(const CUIMouseEvent* /*e*/) { return 0; }
  virtual int32_t OnDoubleClick(const CUIMouseEvent* /*e*/) { return 0; }
  virtual int32_t OnMouseDown(const CUIMouseEvent* /*e*/) { return 0; }
  virtual int32_t OnMouseUp(const CUIMouseEvent* /*e*/) { return 0; }
  virtual int32_t OnClick(const CUIMouseEvent* /*e*/) { return 0; }
  virtual int32_t OnMouseWheel(const CUIMouseEvent* /*e*/) { return 0; }
  virtual void OnBroadcast(void* /*data*/) {}
  virtual int32_t OnKeyDown(const CUIKeyboardEvent* /*e*/) { return 0; }
  virtual int32_t OnKeyUp(const CUIKeyboardEvent* /*e*/) { return 0; }
  virtual int32_t OnKeyRepeat(const CUIKeyboardEvent* /*e*/) { return 0; }

  // GUI events the widget hands on.
  virtual void OnDetailViewClick(const CGUIEventDetailView* /*e*/) {}
  virtual void OnDetailViewCommand(const CGUIEvent* /*e*/) {}
  virtual void OnMiniMapClick(const CGUIEventMiniMap* /*e*/) {}
  virtual void OnTopBarEvent(const CGUIEventTopBar* /*e*/) {}
  virtual void OnSelectionEvent(const CGUIEventSelection* /*e*/) {}
  virtual void OnGuiEvent(const CGUIEvent* /*e*/) {}
};

class CGUIKeyboardHandler {
 public:
  virtual ~CGUIKeyboardHandler() = default;
  virtual int32_t OnKeyDown(const CUIKeyboardEvent* /*e*/) { return 0; }
  virtual int32_t OnKeyUp(const CUIKeyboardEvent* /*e*/) { return 0; }
  virtual int32_t OnKeyRepeat(const CUIKeyboardEvent* /*e*/) { return 0; }
  virtual int32_t OnWmKeyDown(const CUI_WM_KEYDOWN_Event* /*e*/) { return 0; }
};
