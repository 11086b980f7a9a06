/*
 * Holds the few reactions that special modes leave to mouse and keyboard: the cursor is hidden or
 * chosen, and clicks or key releases reach the game widget as a skip or as a request for the
 * game-over dialog.
 */
#include "gui/GUIMouseToolModes.h"

#include "gui/GUIDialogBottom.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIIngameDialogManager.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UIWidget.h"

namespace {
constexpr int32_t kModeKeySpace = 50;
constexpr int32_t kModeKeyEscape = 48;
}  // namespace

void CGUIMouseToolBinkVideo::Activate() {
  if (CGUIIngameDialogManager* dialogs = m_widget ? m_widget->GetIngameDialogManager() : nullptr) {
    dialogs->DropMouseItem();
  }
  // What the display shows, not what the tools asked for: a cut-scene hides
  // the cursor without changing that, and its cursor stays hidden after the video.
  if (CUIDesktop* desktop = CUIDesktop::Instance()) {
    // Must be read before the cursor is hidden, or the saved state would be hidden every time.
    m_savedCursor = desktop->IsMouseCursorShown() ? 1 : 0;
    desktop->ShowMouseCursor(false);
  }
}

void CGUIMouseToolDialog::Update() {
  const CUIWidget* under = m_controls ? m_controls->GetWidgetUnderCursor() : nullptr;
  SetCursor(under && under->IsClickable() ? "Active_Cursor" : "Default_Cursor");
}

int32_t CGUIKeyboardHandlerCutscene::OnKeyUp(const CUIKeyboardEvent* e) {
  // The skip does not use the key up; the debug handler still gets it afterwards.
  if (e->GetKey() == kModeKeyEscape && m_widget) m_widget->SkipCutscene();
  return CGUIKeyboardHandlerDebug::OnKeyUp(e);
}

int32_t CGUIKeyboardHandlerDialog::OnKeyUp(const CUIKeyboardEvent* e) {
  // Each link is tested because the bottom dialog may not exist when Space is released.
  if (e->GetKey() == kModeKeySpace && m_widget && m_widget->GetDialogBottom()) m_widget->GetDialogBottom()->Skip();
  return CGUIKeyboardHandlerDebug::OnKeyUp(e);
}

int32_t CGUIMouseToolGameOver::OnClick(const CUIMouseEvent*) {
  if (m_widget) m_widget->OpenGameOverDialog();
  return 1;
}

int32_t CGUIKeyboardHandlerGameOver::OnKeyUp(const CUIKeyboardEvent*) {
  if (m_widget) m_widget->OpenGameOverDialog();
  return 1;
}
