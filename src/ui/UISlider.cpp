/*
 * Keeps a step number between 0 and m_steps - 1 and mirrors it in the position of a handle. Clicks
 * on the track, handle drags, step buttons, held buttons and the mouse wheel all end in SetPos,
 * StepUp or StepDown, which store the step, fire the delegate and then move the handle. Both
 * constructors build the parts first, since layout and handle placement use them without checks.
 * Held buttons only set flags in their callbacks; Update turns those flags into repeated steps.
 */
#include "ui/UISlider.h"

#include <algorithm>
#include <cmath>

#include "base/BaseTimer.h"
#include "base/XmlHandle.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"

namespace {

// Seconds a button must be held before the first repeat, and also the least time between repeats.
constexpr float kRepeatDelay = 0.5f;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
// Texture attributes of a part in the order of the states they set.
constexpr const char* kStateSuffixes[] = {"_default", "_mouseover", "_pressed", "_disabled"};
// State numbers do not follow the suffix order: "_mouseover" sets state 2, "_pressed" 3 and
// "_disabled" 1.
constexpr int32_t kSuffixStates[] = {0, 2, 3, 1};

// A state whose attribute is not found keeps the texture the part already has.
void ReadPartTextures(CXmlHandle& element, const std::string& prefix, CUIWidget* part) {
  std::string path;
  for (int i = 0; i < 4; ++i) {
    if (element.GetAttribute(prefix + kStateSuffixes[i], path)) part->SetTexture(path, kSuffixStates[i]);
  }
}

float Now() { return CBaseTimer::Instance()->GetTime(); }

}  // namespace

CUISlider::CUISlider(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent)
    : CUIWidget(name, text, rect, parent) {
  BuildParts();
  // LayoutParts leaves the handle centred on the track; this moves it to where the current step
  // belongs.
  UpdateHandle();
}

CUISlider::CUISlider(CUIWidget* parent, CXmlHandle& element) : CUIWidget(parent, element) {
  BuildParts();
  float stepWidth = 20, handleWidth = 20, steps = 2;
  element.GetAttribute("step_btn_width", stepWidth);
  element.GetAttribute("slider_btn_width", handleWidth);
  // The range test keeps the cast to int32_t defined and also rejects NaN. The fraction is cut off
  // and small values are raised, so 4.7 gives 4 and -3 gives 2.
  if (element.GetAttribute("slider_steps", steps) && std::fabs(steps) < 2147483648.0f) {
    m_steps = static_cast<uint32_t>(std::max(2, static_cast<int32_t>(steps)));
  }
  ReadPartTextures(element, "step_left_texture", m_left);
  ReadPartTextures(element, "step_right_texture", m_right);
  ReadPartTextures(element, "slider_texture", m_handle);
  ReadPartTextures(element, "slidearea_texture", m_track);
  // This must come before UpdateHandle, which takes the handle's width from the rectangle set
  // here.
  LayoutParts(stepWidth, handleWidth);
  UpdateHandle();
}

void CUISlider::BuildParts() {
  m_dragging = 0;
  m_track = new CUIWidget("slider_track", u"", SUIRect{}, this);
  m_track->SetBackgroundColor(kOpaqueWhite);
  m_track->SetTexture(kTrackTexture, 0);
  m_track->SetRecordBinding(kRecClick, BindCallable<CUIWidget*, const CUIMouseEvent*>(
                                           [this](CUIWidget*, const CUIMouseEvent* e) { SetPosFromPointer(e->GetX()); }));

  // The handle is a child of the track, so its rectangle counts from the track's left edge and not
  // from the slider's.
  m_handle = new CUIButton("slider_handle", u"", SUIRect{}, m_track);
  m_handle->SetBackgroundColor(kOpaqueWhite);
  m_handle->SetTexture(kHandleTexture, 0);
  m_handle->SetRecordBinding(kRecMouseDown, BindCallable<CUIWidget*, const CUIMouseEvent*>(
                                                [this](CUIWidget*, const CUIMouseEvent*) { m_dragging = 1; }));
  // Movement over the handle counts only between its mouse-down and mouse-up; otherwise hovering
  // would change the step.
  m_handle->SetRecordBinding(kRecMouseMove, BindCallable<CUIWidget*, const CUIMouseEvent*>(
                                                [this](CUIWidget*, const CUIMouseEvent* e) {
                                                  if (m_dragging) SetPosFromPointer(e->GetX());
                                                }));
  m_handle->SetRecordBinding(kRecMouseUp, BindCallable<CUIWidget*, const CUIMouseEvent*>(
                                              [this](CUIWidget*, const CUIMouseEvent*) { m_dragging = 0; }));

  m_left = MakeStepButton("slider_left", kLeftTexture, false);
  m_right = MakeStepButton("slider_right", kRightTexture, true);
  LayoutParts(20, 20);
}

CUIButton* CUISlider::MakeStepButton(const std::string& name, const char* texture, bool up) {
  auto* button = new CUIButton(name, u"", SUIRect{}, this);
  // A widget made in code starts clear, and its colour tints its texture: a
  // clear step button showed the slider's own background in its place.
  button->SetBackgroundColor(kOpaqueWhite);
  button->SetTexture(texture, 0);
  // The callbacks keep a pointer to this member, so they depend on the slider staying at the same
  // address.
  int32_t* held = up ? &m_rightHeld : &m_leftHeld;
  button->SetRecordBinding(kRecMouseDown, BindCallable<CUIWidget*, const CUIMouseEvent*>(
                                              [this, held](CUIWidget*, const CUIMouseEvent*) {
                                                // Restarting the clock on press makes the first
                                                // repeat wait the full delay; without it an old time
                                                // could trigger a repeat at once.
                                                m_lastRepeatTime = Now();
                                                *held = 1;
                                              }));
  button->SetRecordBinding(kRecMouseUp, BindCallable<CUIWidget*, const CUIMouseEvent*>(
                                            [held](CUIWidget*, const CUIMouseEvent*) { *held = 0; }));
  button->SetRecordBinding(kRecClick, BindCallable<CUIWidget*, const CUIMouseEvent*>(
                                          [this, up](CUIWidget*, const CUIMouseEvent*) {
                                            if (up) StepUp();
                                            else StepDown();
                                          }));
  return button;
}

// a is the width of each step button and b that of the handle. With a slider 200 wide and both at
// 20, the track spans 20 to 180, the handle 70 to 90 within it, and the right button 180 to 200.
void CUISlider::LayoutParts(float a, float b) {
  const float w = GetRect().Width(), h = GetRect().Height();
  const float tw = w - 2 * a;
  m_left->SetRect({0, 0, a, h}, 0);
  m_track->SetRect({a, 0, w - a, h}, 0);
  m_handle->SetRect({(tw - b) / 2, 0, (tw + b) / 2, h}, 0);
  m_right->SetRect({w - a, 0, w, h}, 0);
}

void CUISlider::UpdateHandle() {
  const float tw = m_track->GetRect().Width();
  const SUIRect& r = m_handle->GetRect();
  const float hw = r.Width();
  // The handle travels the track width less its own width. With 5 steps, step 2, a track of 160
  // and a handle of 20, x is 2 / 4 * 140 = 70. The minimum of two steps keeps the divisor above
  // zero.
  const float x = static_cast<float>(m_step) / static_cast<float>(m_steps - 1) * (tw - hw);
  m_handle->SetRect({x, r.top, x + hw, r.bottom}, 0);
}

void CUISlider::FireStep() { InvokeBinding<CUISlider*, uint32_t>(m_stepDelegate, this, m_step); }

// The delegate fires even when the step stays the same, and it runs before the handle moves: a
// listener reads the new step but still finds the old handle position.
void CUISlider::SetPos(uint32_t step) {
  m_step = std::min(step, m_steps - 1);
  FireStep();
  UpdateHandle();
}

void CUISlider::SetSteps(uint32_t steps) {
  m_steps = std::max(2u, steps);
  // Fewer steps can leave the current one out of range, so it drops to the new last step.
  m_step = std::min(m_step, m_steps - 1);
  FireStep();
  UpdateHandle();
}

void CUISlider::StepUp() {
  if (m_step + 1 >= m_steps) return;
  ++m_step;
  FireStep();
  UpdateHandle();
}

void CUISlider::StepDown() {
  // The step is unsigned, so decrementing zero would wrap to a huge value.
  if (m_step == 0) return;
  --m_step;
  FireStep();
  UpdateHandle();
}

uint32_t CUISlider::StepFromX(float x) const {
  const float tw = m_track->GetRect().Width();
  // Written as a negation so that a NaN width is caught along with zero and negative ones before
  // the division.
  if (!(tw > 0)) return 0;
  x = std::clamp(x, 0.0f, tw);
  // The track is split into equal bands, one per step. With 5 steps on a width of 160, x = 100
  // gives 3.125, so step 3; x = 160 gives 5, which the next line lowers to 4.
  const auto s = static_cast<uint32_t>(x / tw * static_cast<float>(m_steps));
  return std::min(s, m_steps - 1);
}

void CUISlider::SetPosFromPointer(float x) { SetPos(StepFromX(x - m_track->GetAbsoluteRect().left)); }

void CUISlider::Update() {
  const float now = Now();
  const float elapsed = now - m_lastRepeatTime;
  const CUIDesktop* desktop = CUIDesktop::Instance();
  const SUIPoint pointer = desktop ? SUIPoint{desktop->GetMouseX(), desktop->GetMouseY()} : SUIPoint{};
  // Repeats pause while the pointer is off the button, but the clock is not reset, so a step can
  // follow as soon as it returns. If both flags are set, the right button goes first.
  if (m_rightHeld && elapsed > kRepeatDelay && m_right->IsPointInside(pointer)) {
    StepUp();
    m_lastRepeatTime = now;
  } else if (m_leftHeld && elapsed > kRepeatDelay) {
    if (m_left->IsPointInside(pointer)) {
      StepDown();
      m_lastRepeatTime = now;
    }
  }
  CUIWidget::Update();
}

int32_t CUISlider::OnMouseEvent(CUIMouseEvent* e) {
  if (IsEnabled() && IsVisibleInHierarchy() && e->GetKind() == kUIEventMouseWheel) {
    if (e->GetWheel() > 0) StepUp();
    else StepDown();
  }
  // The base class receives the event even after the wheel has changed the step.
  return CUIWidget::OnMouseEvent(e);
}
