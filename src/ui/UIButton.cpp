/*
 * Turns mouse events on a widget into the picture to draw and a click sound. The handlers keep two
 * flags, pointer over and pressed, and pass the event on to CUIWidget; GetDrawState maps the flags
 * to a state and GetTexture fetches its picture, falling back to the widget's own. The push button
 * adds m_pushState, which each enabled click toggles and which selects the pressed pictures while
 * it is 0.
 */
#include "ui/UIButton.h"

#include "base/XmlHandle.h"
#include "ui/InpControlsDX8.h"
#include "ui/UIDesktop.h"

namespace {

// The input device's codes of the three mouse buttons.
constexpr int32_t kMouseButtonCodes[] = {104, 105, 106};

bool AnyMouseButtonHeld() {
  const CInpControlsDX8* input = CInpControlsDX8::Get();
  if (!input) return false;
  for (int32_t code : kMouseButtonCodes) {
    // Positive counts mean down; the -1 of a fresh release does not count as held.
    if (input->GetState(code) > 0) return true;
  }
  return false;
}

}  // namespace

CUIButton::CUIButton() { ResetButtonState(); }

CUIButton::CUIButton(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent)
    : CUIWidget(name, text, rect, parent) {
  ResetButtonState();
}

CUIButton::CUIButton(CUIWidget* parent, CXmlHandle& element) : CUIWidget(parent, element) {
  // Must precede the reading of attributes, or it would overwrite the click sound settings they
  // give.
  ResetButtonState();
  ReadButtonAttributes(element);
}

void CUIButton::ResetButtonState() {
  m_buttonMouseOver = 0;
  m_pressed = 0;
  m_clickSoundEnabled = 1;
  m_clickSound = kDefaultClickSound;
}

void CUIButton::ReadButtonAttributes(CXmlHandle& element) {
  std::string text;
  float value = 0;
  if (element.GetAttribute("texture_pressed", text)) SetTexture(text, kStatePressed);
  element.GetAttribute("click_sound", m_clickSound);
  // Any non-zero number enables the sound; without the attribute the default of 1 stays.
  if (element.GetAttribute("click_sound_enabled", value)) m_clickSoundEnabled = value != 0 ? 1 : 0;
  // Push buttons' two further states; a plain button never draws them.
  if (element.GetAttribute("texture_pressed_disabled", text)) SetTexture(text, kStatePressedDisabled);
  if (element.GetAttribute("texture_pressed_mouseover", text)) SetTexture(text, kStatePressedMouseOver);
}

void CUIButton::SetEnabled(int32_t enabled) {
  // Acts only on the change from disabled to enabled, so it has to run before the base call alters
  // what IsEnabled returns.
  if (enabled && (enabled != 0) != IsEnabled()) {
    // Enabled under the pointer: show at once what the pointer does there.
    CUIDesktop* desktop = CUIDesktop::Instance();
    CUIWidget* under = desktop ? desktop->GetWidgetAtPoint({desktop->GetMouseX(), desktop->GetMouseY()}) : nullptr;
    if (under == this) {
      m_buttonMouseOver = 1;
      // Any of the three buttons held down shows the widget as pressed.
      m_pressed = AnyMouseButtonHeld() ? 1 : 0;
    } else {
      m_buttonMouseOver = 0;
      m_pressed = 0;
    }
  }
  // Disabling leaves both flags as they are: GetDrawState ignores them while disabled, and
  // enabling sets them afresh.
  CUIWidget::SetEnabled(enabled);
}

bool CUIButton::IsClickable() const { return IsVisibleInHierarchy() && IsEnabled(); }

int32_t CUIButton::GetDrawState() const {
  // Disabled outranks both flags. Pressed shows only with the pointer over: after a press and a
  // drag outside the state is 0, though m_pressed stays 1 until a mouse-up arrives.
  if (!IsEnabled()) return 1;
  if (m_buttonMouseOver) return m_pressed ? kStatePressed : 2;
  return 0;
}

CDspMaterial* CUIButton::StateTexture(int32_t state, SUIRect& textureRect, SUIRect& sourceRect) const {
  const SUIStateTexture* record = GetStateTexture(state);
  // Without a record both rectangles are left untouched.
  if (!record) return nullptr;
  textureRect = record->textureRect;
  sourceRect = record->sourceRect;
  return record->material;
}

CDspMaterial* CUIButton::GetTexture(SUIRect& textureRect, SUIRect& sourceRect) {
  // Qualified to bypass the push button's override: a pushed button lacking its picture falls back
  // to the plain states, for example 2 under the pointer.
  const int32_t state = CUIButton::GetDrawState();
  if (state != 0 && GetStateTexture(state)) return StateTexture(state, textureRect, sourceRect);
  return CUIWidget::GetTexture(textureRect, sourceRect);
}

int32_t CUIButton::OnMouseEnter(const CUIMouseEvent* e) {
  m_buttonMouseOver = 1;
  return CUIWidget::OnMouseEnter(e);
}

int32_t CUIButton::OnMouseLeave(const CUIMouseEvent* e) {
  m_buttonMouseOver = 0;
  return CUIWidget::OnMouseLeave(e);
}

int32_t CUIButton::OnMouseDown(const CUIMouseEvent* e) {
  m_pressed = 1;
  return CUIWidget::OnMouseDown(e);
}

int32_t CUIButton::OnMouseUp(const CUIMouseEvent* e) {
  m_pressed = 0;
  return CUIWidget::OnMouseUp(e);
}

int32_t CUIButton::OnClick(const CUIMouseEvent* e) {
  if (m_clickSoundEnabled) {
    // Without a desktop the sound is skipped, but the click still reaches the base class.
    if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->PlayUISound(m_clickSound, 1);
  }
  return CUIWidget::OnClick(e);
}

// 1 is the released position, in which a push button draws like a plain one.
CUIPushButton::CUIPushButton() { m_pushState = 1; }

CUIPushButton::CUIPushButton(const std::string& name, const std::u16string& text, const SUIRect& rect,
                             CUIWidget* parent)
    : CUIButton(name, text, rect, parent) {
  m_pushState = 1;
}

CUIPushButton::CUIPushButton(CUIWidget* parent, CXmlHandle& element) : CUIButton(parent, element) {
  m_pushState = 1;
}

int32_t CUIPushButton::GetDrawState() const {
  // While pushed in, m_pressed plays no part; only enabled and pointer over choose the picture.
  if (m_pushState == 0) {
    if (!IsEnabled()) return kStatePressedDisabled;
    return IsButtonMouseOver() ? kStatePressedMouseOver : kStatePressed;
  }
  return CUIButton::GetDrawState();
}

CDspMaterial* CUIPushButton::GetTexture(SUIRect& textureRect, SUIRect& sourceRect) {
  if (m_pushState == 0) {
    const int32_t state = GetDrawState();
    if (GetStateTexture(state)) return StateTexture(state, textureRect, sourceRect);
  }
  return CUIButton::GetTexture(textureRect, sourceRect);
}

int32_t CUIPushButton::OnClick(const CUIMouseEvent* e) {
  // Toggled before the base call, so anything the click sets off there meets the new state. A
  // disabled button keeps its position.
  if (IsEnabled()) m_pushState = m_pushState == 1 ? 0 : 1;
  return CUIButton::OnClick(e);
}
