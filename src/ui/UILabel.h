#pragma once
// Static text: draws like every widget but handles no mouse event; it only
// tracks the pointer for its tooltip and its enter and leave delegates.

#include "ui/UIWidget.h"

class CUILabel : public CUIWidget {
 public:
  CUILabel() = default;
  CUILabel(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent)
      : CUIWidget(name, text, rect, parent) {}
  CUILabel(CUIWidget* parent, CXmlHandle& element) : CUIWidget(parent, element) {}

  // Hover only; every mouse event is reported as not handled.
  int32_t OnMouseEvent(CUIMouseEvent* e) override;
};
