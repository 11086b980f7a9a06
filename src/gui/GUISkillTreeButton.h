#pragma once
// The icon button of the skill-tree dialog ("GUISkillTreeButton"): its icon
// goes through the action button's material so that the dialog can tint
// each skill by its state; it brightens under the mouse and greys out when
// disabled.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "gui/GUIActionButton.h"
#include "ui/UIButton.h"

class CGuiActionButtonMaterial;

class CGUISkillTreeButton : public CUIButton {
 public:
  static constexpr const char* kName = "GUISkillTreeButton";

  CGUISkillTreeButton();
  CGUISkillTreeButton(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent);
  CGUISkillTreeButton(CUIWidget* parent, CXmlHandle& element);
  ~CGUISkillTreeButton() override;

  // Available again, and the state transform back to the identity.
  void ResetColorTransforms();
  // 0: no brightening under the mouse and no sinking when pressed.
  void SetAvailable(uint32_t available) { m_available = available; }
  uint32_t GetAvailable() const { return m_available; }
  void SetStateTransform(const SGUIColorTransform& transform) { m_state = transform; }
  // The dialog's name for the available flag.
  void SetHoverEffect(uint32_t on) { SetAvailable(on); }

  const SGUIColorTransform& GetStateTransform() const { return m_state; }
  // What the icon shows since the last update.
  const SGUIColorTransform& GetFirstTransform() const { return m_first; }
  // Null until an icon the image manager knows is set.
  CGuiActionButtonMaterial* GetMaterial() const { return m_material.get(); }

  void Update() override;
  void SetTexture(const std::string& imageName, int32_t state) override;
  void SetTextureDirect(uint32_t texture, const SUIRect& textureRect, int32_t state) override;
  void RemoveTexture(int32_t state) override;
  CDspMaterial* GetTexture(SUIRect& textureRect, SUIRect& sourceRect) override;
  void GetDrawOffsets(SUIPoint& topLeft, SUIPoint& bottomRight) override;
  void Draw(CUIBatchRenderer& batches, const SUIRect& screenRect, CDspView* view, const SUIRect& clip) override;
  int32_t OnMouseEnter(const CUIMouseEvent* e) override;
  int32_t OnMouseLeave(const CUIMouseEvent* e) override;

  // The fixed looks: hover 1.5 x brightness, disabled 0.5 x grey.
  static const SGUIColorTransform& GetHoverLook();
  static const SGUIColorTransform& GetDisabledLook();

 private:
  void UpdateMaterial();

  std::unique_ptr<CGuiActionButtonMaterial> m_material;
  SGUIColorTransform m_hover;
  uint32_t m_available = 1;
  SGUIColorTransform m_state;
  SGUIColorTransform m_first;
};
