/*
 * Gives the mouse tools their common base: key events update the shared pressed-key set, and
 * cursor calls go to the cursor manager, or nowhere when the tool has no controls.
 */
#include "gui/GUIMouseTool.h"

#include "gui/GUIGameControls.h"
#include "gui/GUIMouseCursorManager.h"
#include "ui/UIEvent.h"
#include "ui/UIPressedKeys.h"

int32_t CGUIMouseTool::OnKeyDown(const CUIKeyboardEvent* e) {
  UIPressedKeys().insert(e->GetKey());
  return 0;
}

int32_t CGUIMouseTool::OnKeyUp(const CUIKeyboardEvent* e) {
  UIPressedKeys().erase(e->GetKey());
  return 0;
}

void CGUIMouseTool::SetCursor(const std::string& name) {
  if (m_controls != nullptr) m_controls->GetCursorManager().SetCursor(name);
}

void CGUIMouseTool::ShowCursor(int32_t show) {
  if (m_controls != nullptr) m_controls->GetCursorManager().ShowCursor(show);
}
