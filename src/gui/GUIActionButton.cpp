#include "gui/GUIActionButton.h"

#include <cmath>

#include "gui/GUIAction.h"
#include "ui/UIEvent.h"
#include "vis/core/VisTime.h"

namespace {

constexpr std::array<float, 3> kGreyWeights = {0.3f, 0.5f, 0.2f};

}  // namespace

SGUIColorTransform SGUIColorTransform::Then(const SGUIColorTransform& next) const {
  SGUIColorTransform out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 3; ++k) sum += At(r, k) * next.At(k, c);
      out.m[static_cast<size_t>(r * 3 + c)] = sum;
    }
  }
  for (int c = 0; c < 3; ++c) {
    float sum = next.t[static_cast<size_t>(c)];
    for (int k = 0; k < 3; ++k) sum += t[static_cast<size_t>(k)] * next.At(k, c);
    out.t[static_cast<size_t>(c)] = sum;
  }
  return out;
}

std::array<float, 3> SGUIColorTransform::Apply(const std::array<float, 3>& rgb) const {
  std::array<float, 3> out{};
  for (int c = 0; c < 3; ++c) {
    float sum = t[static_cast<size_t>(c)];
    for (int r = 0; r < 3; ++r) sum += rgb[static_cast<size_t>(r)] * At(r, c);
    out[static_cast<size_t>(c)] = sum;
  }
  return out;
}

SGUIColorTransform MakeBrightnessTransform(float amount, float contrast) {
  SGUIColorTransform out;
  const float scale = (1.0f + amount) * (1.0f + contrast);
  out.m = {scale, 0, 0, 0, scale, 0, 0, 0, scale};
  out.t = {-contrast / 2, -contrast / 2, -contrast / 2};
  return out;
}

SGUIColorTransform MakeSaturationTransform(float saturation, const std::array<float, 3>& weights) {
  SGUIColorTransform out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      out.m[static_cast<size_t>(r * 3 + c)] = (r == c ? saturation : 0.0f) + (1.0f - saturation) * weights[size_t(r)];
    }
  }
  return out;
}

SGUIColorTransform MakeChannelTransform(float amount, const std::array<float, 3>& factors) {
  SGUIColorTransform out;
  for (int i = 0; i < 3; ++i) out.m[static_cast<size_t>(i * 4)] = (1.0f - amount) + amount * factors[size_t(i)];
  return out;
}

const SGUIActionButtonLooks& GetActionButtonLooks() {
  // Constants, made once.
  static const SGUIActionButtonLooks looks = [] {
    SGUIActionButtonLooks l;
    l.hover = MakeBrightnessTransform(0.5f, 0.0f);
    l.unusable = MakeSaturationTransform(0.0f, kGreyWeights).Then(MakeBrightnessTransform(-0.4f, 0.0f));
    l.cooldownLit = MakeBrightnessTransform(-0.25f, 0.0f);
    l.cooldownDark = MakeSaturationTransform(0.0f, kGreyWeights).Then(MakeBrightnessTransform(-0.8f, 0.0f));
    return l;
  }();
  return looks;
}

uint8_t GetActionButtonClockAlpha(uint32_t row, uint32_t column) {
  const float angle = std::atan2(static_cast<float>(column) - 31.5f, static_cast<float>(row) - 31.5f);
  const float value = 255.0f - (angle * 0.15915494f + 0.5f) * 255.0f;
  return static_cast<uint8_t>(static_cast<int32_t>(value));
}

CGUIActionButton::CGUIActionButton() { Init(); }

CGUIActionButton::CGUIActionButton(const std::string& name, const std::u16string& text, const SUIRect& rect,
                                   CUIWidget* parent)
    : CUIButton(name, text, rect, parent) {
  Init();
}

CGUIActionButton::CGUIActionButton(CUIWidget* parent, CXmlHandle& element) : CUIButton(parent, element) { Init(); }

void CGUIActionButton::Init() { SetTexture(kEmptyTexture, 0); }

void CGUIActionButton::SetAction(CGUIAction* action) {
  m_action = action;
  if (!action) {
    ClearAction();
    return;
  }
  if (action->HasIconTexture()) {
    const std::string icon = action->GetIconTexture();
    SetTexture(icon.empty() ? kEmptyTexture : icon, 0);
  }
  const SGUIActionButtonLooks& looks = GetActionButtonLooks();
  if (action->GetEnabled() != 0) {
    m_state = looks.identity;
    m_hover = IsButtonMouseOver() ? looks.hover : looks.identity;
  } else {
    m_state = looks.unusable;
    m_hover = looks.identity;
  }
}

void CGUIActionButton::ClearAction() {
  m_state = GetActionButtonLooks().identity;
  m_action = nullptr;
  SetTexture(kEmptyTexture, 0);
}

float CGUIActionButton::GetNow() const {
  if (m_stepTimeOverride >= 0.0f) return m_stepTimeOverride;
  const CVisTime* clock = CVisTime::Instance();
  return clock ? clock->GetStepTime() : 0.0f;
}

void CGUIActionButton::Update() {
  const SGUIActionButtonLooks& looks = GetActionButtonLooks();
  if (m_action) {
    const bool usable = m_action->GetEnabled() != 0;
    SetEnabled(usable ? 1 : 0);
    const float now = GetNow();
    const float end = m_action->GetProgress();
    const float start = m_action->GetProgressMax();
    if (end > 0.0f && end > now) {
      m_progress = 0.0f;
      if (end - start > 0.0f) {
        m_progress = 1.0f - (end - now) / (end - start);
        if (m_progress < 0.0f) m_progress = 0.0f;
        if (!(m_progress < 1.0f)) m_progress = 1.0f;
      }
      m_first = m_action->IsEnabled() ? looks.cooldownLit : looks.unusable;
      m_second = looks.cooldownDark;
    } else {
      m_first = usable ? m_state.Then(m_hover) : looks.unusable;
      m_second = looks.identity;
      m_progress = 1.0f;
    }
  } else {
    m_first = m_state;
  }
  CUIButton::Update();
}

void CGUIActionButton::GetDrawOffsets(SUIPoint& topLeft, SUIPoint& bottomRight) {
  if (IsPressed() && IsButtonMouseOver()) {
    topLeft = {2.0f, 2.0f};
    bottomRight = {-2.0f, -2.0f};
  } else {
    topLeft = {0, 0};
    bottomRight = {0, 0};
  }
}

int32_t CGUIActionButton::OnMouseEnter(const CUIMouseEvent* e) {
  m_hover = GetActionButtonLooks().hover;
  return CUIButton::OnMouseEnter(e);
}

int32_t CGUIActionButton::OnMouseLeave(const CUIMouseEvent* e) {
  m_hover = GetActionButtonLooks().identity;
  return CUIButton::OnMouseLeave(e);
}

int32_t CGUIActionButton::OnMouseDown(const CUIMouseEvent* e) {
  // The action runs on the press, not on the release.
  if (e && e->GetKind() == kUIEventLeftDown && m_action) m_action->Execute();
  return CUIButton::OnMouseDown(e);
}
