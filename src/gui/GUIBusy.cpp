/*
 * Swaps the desktop's cursor for a scope; a nested scope saves the busy cursor itself, so the
 * outer one still restores.
 */
#include "gui/GUIBusy.h"

#include "ui/UIDesktop.h"

CGUIBusy::CGUIBusy() {
  CUIDesktop* desktop = CUIDesktop::Instance();
  if (!desktop) return;
  m_previous = desktop->GetCurrentCursorName();
  desktop->SetMouseCursor(kBusyCursor);
}

CGUIBusy::~CGUIBusy() {
  CUIDesktop* desktop = CUIDesktop::Instance();
  if (desktop && desktop->GetCurrentCursorName() == kBusyCursor) desktop->SetMouseCursor(m_previous);
}
