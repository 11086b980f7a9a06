/*
 * Draws a button's icon through a material whose colour transform is worked out again on each
 * update. Mouse entry and exit only store a hover look; Update joins it with the state look set
 * from outside, or takes the fixed disabled look instead, and hands the result to the material.
 * While there is no material, drawing and texture lookup fall back to the base button.
 */
#include "gui/GUISkillTreeButton.h"

#include "gui/GUIActionButtonMaterial.h"

namespace {

constexpr float kSkillPressInset = 2.0f;

}  // namespace

CGUISkillTreeButton::CGUISkillTreeButton() { ResetColorTransforms(); }

CGUISkillTreeButton::CGUISkillTreeButton(const std::string& name, const std::u16string& text, const SUIRect& rect,
                                         CUIWidget* parent)
    : CUIButton(name, text, rect, parent) {
  ResetColorTransforms();
}

CGUISkillTreeButton::CGUISkillTreeButton(CUIWidget* parent, CXmlHandle& element) : CUIButton(parent, element) {
  ResetColorTransforms();
  // A layout's icon was read before this class took over its textures.
  if (GetStateTexture(0)) UpdateMaterial();
}

CGUISkillTreeButton::~CGUISkillTreeButton() = default;

const SGUIColorTransform& CGUISkillTreeButton::GetHoverLook() { return GetActionButtonLooks().hover; }

const SGUIColorTransform& CGUISkillTreeButton::GetDisabledLook() {
  // The order matters: saturation 0 first mixes the channels into one grey, with weights that add
  // up to 1, and the brightness step then halves it. Built once, on the first call.
  static const SGUIColorTransform disabled =
      MakeSaturationTransform(0.0f, {0.3f, 0.5f, 0.2f}).Then(MakeBrightnessTransform(-0.5f, 0.0f));
  return disabled;
}

void CGUISkillTreeButton::ResetColorTransforms() {
  m_available = 1;
  m_state = SGUIColorTransform{};
}

void CGUISkillTreeButton::Update() {
  // The hover look comes first, so a state look that keeps one channel filters the already
  // brightened icon. A disabled button ignores both.
  m_first = IsEnabled() ? m_hover.Then(m_state) : GetDisabledLook();
  if (m_material) m_material->SetFirstTransform(m_first);
  CUIButton::Update();
}

void CGUISkillTreeButton::UpdateMaterial() {
  const SUIStateTexture* entry = GetStateTexture(0);
  CDspTexture* icon = entry ? GetImageTexture(entry->material) : nullptr;
  if (!icon) return;
  // One material is made and then only pointed at each new icon, until RemoveTexture drops it.
  if (!m_material) {
    m_material = std::make_unique<CGuiActionButtonMaterial>(icon, SGUIColorTransform{}, 0.0f);
    m_material->progress = 1.0f;
  }
  m_material->iconTexture = icon;
}

void CGUISkillTreeButton::SetTexture(const std::string& imageName, int32_t state) {
  // No default icon: an empty name keeps the current one.
  if (imageName.empty()) return;
  const SUIStateTexture* current = GetStateTexture(state);
  // Setting the same image again returns here, so repeated refreshes keep the entry and its
  // material.
  if (current && current->imageName == imageName) return;
  if (current) RemoveTexture(state);
  CUIButton::SetTexture(imageName, state);
  if (state == 0) UpdateMaterial();
}

void CGUISkillTreeButton::SetTextureDirect(uint32_t texture, const SUIRect& textureRect, int32_t state) {
  RemoveTexture(state);
  CUIButton::SetTextureDirect(texture, textureRect, state);
  if (state == 0) UpdateMaterial();
}

void CGUISkillTreeButton::RemoveTexture(int32_t state) {
  // The material refers to the icon's texture, so it goes before the base class removes the entry.
  m_material.reset();
  CUIButton::RemoveTexture(state);
}

CDspMaterial* CGUISkillTreeButton::GetTexture(SUIRect& textureRect, SUIRect& sourceRect) {
  const SUIStateTexture* entry = GetStateTexture(0);
  if (!m_material || !entry) return CUIButton::GetTexture(textureRect, sourceRect);
  textureRect = entry->textureRect;
  sourceRect = entry->sourceRect;
  return m_material.get();
}

void CGUISkillTreeButton::GetDrawOffsets(SUIPoint& topLeft, SUIPoint& bottomRight) {
  // Opposite signs pull both corners inwards by 2, so the icon shrinks towards its middle instead
  // of shifting.
  if (IsPressed() && IsButtonMouseOver() && m_available != 0) {
    topLeft = {kSkillPressInset, kSkillPressInset};
    bottomRight = {-kSkillPressInset, -kSkillPressInset};
  } else {
    topLeft = {0, 0};
    bottomRight = {0, 0};
  }
}

void CGUISkillTreeButton::Draw(CUIBatchRenderer& batches, const SUIRect& screenRect, CDspView* view,
                               const SUIRect& clip) {
  if (!m_material || !m_material->iconTexture) {
    CUIButton::Draw(batches, screenRect, view, clip);
    return;
  }
  DrawIconButton(*this, batches, screenRect, view, clip, 0x00000000);
}

int32_t CGUISkillTreeButton::OnMouseEnter(const CUIMouseEvent* e) {
  // The flag is read at entry only; a change made while the mouse is over the button affects the
  // brightening from the next entry on.
  m_hover = m_available != 0 ? GetHoverLook() : SGUIColorTransform{};
  return CUIButton::OnMouseEnter(e);
}

int32_t CGUISkillTreeButton::OnMouseLeave(const CUIMouseEvent* e) {
  m_hover = SGUIColorTransform{};
  return CUIButton::OnMouseLeave(e);
}
