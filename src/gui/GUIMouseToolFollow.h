#pragma once
// Orders the selected own figures to follow the figure under the cursor.

#include <cstdint>

#include "gui/GUIMouseToolScroll.h"

class CGUIMouseToolFollow : public CGUIMouseToolScroll {
 public:
  explicit CGUIMouseToolFollow(CGUIGameControls* controls);
  ~CGUIMouseToolFollow() override;

  // Selection slot 0 holds own figures.
  bool CanActivate() const;
  uint32_t GetHoveredFigure() const { return m_hovered; }

  void Update() override;
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;
  int32_t OnClick(const CUIMouseEvent* e) override;
  void Activate() override;

 private:
  bool CanFollow(uint32_t figure) const;

  uint32_t m_hovered = 0;
};
