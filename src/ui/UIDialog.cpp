/*
 * Reports Escape's release as Cancel; sends other keys to CUIWidget's handler.
 */
#include "ui/UIDialog.h"

#include "ui/InpControlsDX8.h"
#include "ui/UIEvent.h"

int32_t CUIDialog::OnKeyUp(const CUIKeyboardEvent* e) {
  if (e->GetKey() != kKeyEscape) return CUIWidget::OnKeyUp(e);
  FireResult(kMessageBoxCancel);
  return 1;
}
