/*
 * Retests the hover state on each mouse event, then returns 0.
 */
#include "ui/UILabel.h"

int32_t CUILabel::OnMouseEvent(CUIMouseEvent* e) {
  SetMouseOver(IsPointInside(e->GetPosition()) ? 1 : 0, e);
  return 0;
}
