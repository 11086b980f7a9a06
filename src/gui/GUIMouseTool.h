#pragma once
// The operations the game widget calls on its current mouse tool (the
// keyboard handlers have their own header). Every tool keeps the shared
// pressed-key set right (its key-down and key-up run the base bookkeeping
// last) and names its cursor through the game controls' cursor manager.

#include <cstdint>
#include <string>

#include "gui/GUIKeyboardHandler.h"

class CGUIEvent;
class CGUIEventDetailView;
class CGUIEventMiniMap;
class CGUIEventSelection;
class CGUIEventTopBar;
class CGUIGameControls;
class CUIKeyboardEvent;
class CUIMouseEvent;
class CUI_WM_KEYDOWN_Event;

class CGUIMouseTool {
 public:
  CGUIMouseTool() = default;
  explicit CGUIMouseTool(CGUIGameControls* controls) : m_controls(controls) {}
  virtual ~CGUIMouseTool() = default;

  virtual void Update() {}
  // Pressed-key bookkeeping.
  virtual int32_t OnKeyDown(const CUIKeyboardEvent* e);
  virtual int32_t OnKeyUp(const CUIKeyboardEvent* e);
  virtual int32_t OnKeyRepeat(const CUIKeyboardEvent* /*e*/) { return 0; }
  virtual int32_t OnMouseWheel(const CUIMouseEvent* /*e*/) { return 0; }
  virtual int32_t OnMouseDown(const CUIMouseEvent* /*e*/) { return 0; }
  virtual int32_t OnMouseUp(const CUIMouseEvent* /*e*/) { return 0; }
  virtual int32_t OnMouseMove(const CUIMouseEvent* /*e*/) { return 0; }
  virtual int32_t OnClick(const CUIMouseEvent* /*e*/) { return 0; }
  virtual int32_t OnDoubleClick(const CUIMouseEvent* /*e*/) { return 0; }

  // GUI events the widget hands on.
  virtual void OnMiniMapClick(const CGUIEventMiniMap* /*e*/) {}
  virtual void OnDetailViewClick(const CGUIEventDetailView* /*e*/) {}
  virtual void OnTopBarEvent(const CGUIEventTopBar* /*e*/) {}
  virtual void OnSelectionEvent(const CGUIEventSelection* /*e*/) {}
  virtual void OnGuiEvent(const CGUIEvent* /*e*/) {}
  virtual void OnDetailViewCommand(const CGUIEvent* /*e*/) {}
  virtual void OnBroadcast(void* /*data*/) {}
  virtual void Draw() {}
  // The tool has just become current.
  virtual void Activate() {}
  // Before every camera jump (and with 1 after a map was loaded).
  virtual void Reset(uint32_t /*flag*/) {}
  virtual void StopCameraDrag() {}

  void SetCursor(const std::string& name);
  void ShowCursor(int32_t show);
  CGUIGameControls* GetControls() const { return m_controls; }

 protected:
  CGUIGameControls* m_controls = nullptr;
};

