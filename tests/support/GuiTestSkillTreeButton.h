#pragma once
// A skill-line button that records the colour matrix and hover effect the
// skill tree gives it, registered for layouts as "GUISkillTreeButton".

#include <cstdint>

#include "gui/GUISkillTreeDialog.h"
#include "ui/UIButton.h"
#include "ui/UIFactory.h"

class CTestSkillTreeButton : public CUIButton, public IGUISkillTreeButton {
 public:
  static constexpr const char* kName = "GUISkillTreeButton";
  CTestSkillTreeButton(CUIWidget* parent, CXmlHandle& element) : CUIButton(parent, element) {}

  void SetColorMatrix(const ColorMatrix& m) override { matrix = m; }
  void SetHoverEffect(uint32_t on) override { hover = on; }
  static void Register(CUIFactory& factory) {
    factory.RegisterClass(kName, [](CUIWidget* parent, CXmlHandle& element) -> CUIWidget* {
      return new CTestSkillTreeButton(parent, element);
    });
  }

  ColorMatrix matrix = kIdentity;
  uint32_t hover = 1;
};
