/*
 * Turns button presses, track presses and thumb drags into a position in content units, and places
 * the thumb to match. SetRect fixes the track length, SetRange derives the thumb length from it,
 * and every position change goes through UpdateThumb. Mouse handlers mostly set held or dragging
 * flags; Update reads the held flags and repeats the steps while the pointer stays on the bar.
 */
#include "ui/UIScrollBar.h"

#include <algorithm>

#include "base/BaseTimer.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"

namespace {

constexpr float kRepeatDelay = 0.01f;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

float Now() { return CBaseTimer::Instance()->GetTime(); }

template <class F>
SBaseDelegateBinding OnMouse(const F& f) {
  return BindCallable<CUIWidget*, const CUIMouseEvent*>(f);
}

}  // namespace

// The parts must exist before SetRect, which returns early without them and would leave the
// buttons unplaced.
CUIScrollBar::CUIScrollBar(int32_t orientation, const SUIRect& rect) : m_orientation(orientation) {
  BuildParts();
  SetRect(rect, 1);
}

void CUIScrollBar::BuildParts() {
  auto make = [this](const char* name) {
    auto* b = new CUIButton(name, u"", SUIRect{}, this);
    b->SetBackgroundColor(kOpaqueWhite);
    return b;
  };
  m_back = make("scroll_back");
  m_forward = make("scroll_forward");
  m_thumb = make("scroll_thumb");
  // A press steps once at once, then stamps the time so that Update waits for kRepeatDelay before
  // the next step.
  m_back->SetRecordBinding(kRecMouseDown, OnMouse([this](CUIWidget*, const CUIMouseEvent*) {
                             StepBack();
                             m_backHeld = 1;
                             m_lastRepeatTime = Now();
                           }));
  m_back->SetRecordBinding(kRecMouseUp, OnMouse([this](CUIWidget*, const CUIMouseEvent*) { m_backHeld = 0; }));
  m_forward->SetRecordBinding(kRecMouseDown, OnMouse([this](CUIWidget*, const CUIMouseEvent*) {
                                StepForward();
                                m_forwardHeld = 1;
                                m_lastRepeatTime = Now();
                              }));
  m_forward->SetRecordBinding(kRecMouseUp, OnMouse([this](CUIWidget*, const CUIMouseEvent*) { m_forwardHeld = 0; }));
  m_thumb->SetRecordBinding(kRecMouseDown, OnMouse([this](CUIWidget*, const CUIMouseEvent* e) {
                              m_dragging = 1;
                              m_dragAnchor = e->GetPosition();
                            }));
  m_thumb->SetRecordBinding(kRecMouseMove,
                            OnMouse([this](CUIWidget*, const CUIMouseEvent* e) { OnThumbMove(e->GetPosition()); }));
  m_thumb->SetRecordBinding(kRecMouseUp, OnMouse([this](CUIWidget*, const CUIMouseEvent*) { m_dragging = 0; }));
}

void CUIScrollBar::SetRect(const SUIRect& rect, int32_t notifyParent) {
  CUIWidget::SetRect(rect, notifyParent);
  const float w = rect.Width(), h = rect.Height();
  // The track is what the two end buttons leave: a vertical bar 200 high has 200 - 2 * 15 = 170.
  m_trackLength = (IsVertical() ? h : w) - 2 * kThickness;
  if (!m_back) return;  // during construction
  m_back->SetRect({0, 0, kThickness, kThickness}, 0);
  m_forward->SetRect({w - kThickness, h - kThickness, w, h}, 0);
  UpdateThumb();
}

void CUIScrollBar::SetVisible(int32_t visible) {
  if (m_back) {
    m_back->SetVisible(visible);
    m_forward->SetVisible(visible);
    m_thumb->SetVisible(visible);
  }
  CUIWidget::SetVisible(visible);
}

// Call after SetRect, because the thumb length is a share of the current track: track 170, visible
// 100 and total 400 give 42.5. A total of 0 fills the track. The bounds may come in either order,
// and the stored position is not clamped to them.
void CUIScrollBar::SetRange(float a, float b, float visibleSize, float totalSize) {
  m_minimum = std::min(a, b);
  m_maximum = std::max(a, b);
  m_visibleSize = visibleSize;
  m_totalSize = totalSize;
  m_thumbLength = totalSize > 0 ? m_trackLength * visibleSize / totalSize : m_trackLength;
  m_thumbLength = std::min(m_thumbLength, m_trackLength);
  UpdateThumb();
}

// Maps content units to pixels past the back button: position 100 of 400 on a track of 170 is
// offset 42.5, so the thumb starts at 57.5.
void CUIScrollBar::UpdateThumb() {
  const float offset = m_totalSize > 0 ? m_trackLength / m_totalSize * m_position : 0;
  const float start = kThickness + offset;
  if (IsVertical()) m_thumb->SetRect({0, start, kThickness, start + m_thumbLength}, 0);
  else m_thumb->SetRect({start, 0, start + m_thumbLength, kThickness}, 0);
}

void CUIScrollBar::SetPos(float position) {
  m_position = position;
  UpdateThumb();
}

void CUIScrollBar::SetPosClamped(float position) {
  m_position = std::min(std::max(position, m_minimum), m_maximum);
  UpdateThumb();
}

void CUIScrollBar::ScrollToStart() { SetPos(m_minimum); }

// One step is 0.5% of the total size times m_step. With the default 5 that is 2.5%, or 10 units of
// a total of 400.
void CUIScrollBar::StepBack() { SetPos(std::max(m_position - m_totalSize * 0.005f * m_step, m_minimum)); }

void CUIScrollBar::StepForward() { SetPos(std::min(m_position + m_totalSize * 0.005f * m_step, m_maximum)); }

void CUIScrollBar::ScrollBack(float amount) { SetPos(std::max(m_position - amount, m_minimum)); }

void CUIScrollBar::ScrollBy(float amount) { SetPosClamped(m_position + amount); }

// The inverse of UpdateThumb's mapping: with total 400 and track 170, dragging 17 pixels scrolls
// 40 units. The track check also avoids dividing by zero.
void CUIScrollBar::OnThumbMove(SUIPoint p) {
  if (m_dragging && m_trackLength > 0) {
    const float moved = IsVertical() ? p.y - m_dragAnchor.y : p.x - m_dragAnchor.x;
    ScrollBy(m_totalSize / m_trackLength * moved);
  }
  // Moved on each event, dragging or not, so the next one adds only the distance since this one.
  m_dragAnchor = p;
}

// A press on the track beside the thumb only sets a held flag; the stepping itself happens in
// Update.
int32_t CUIScrollBar::OnMouseDown(const CUIMouseEvent* e) {
  const SUIRect& thumb = m_thumb->GetAbsoluteRect();
  const float at = IsVertical() ? e->GetY() : e->GetX();
  const float start = IsVertical() ? thumb.top : thumb.left;
  const float end = IsVertical() ? thumb.bottom : thumb.right;
  if (at < start) m_backHeld = 1;
  else if (at > end) m_forwardHeld = 1;
  return CUIWidget::OnMouseDown(e);
}

int32_t CUIScrollBar::OnMouseUp(const CUIMouseEvent* e) {
  m_backHeld = 0;
  m_forwardHeld = 0;
  return CUIWidget::OnMouseUp(e);
}

// At most one step is made per call, and forward wins if both flags are set. A held press pauses
// while the pointer is off the bar and ends once the thumb reaches the pointer, so a track press
// stops where it was made.
void CUIScrollBar::Update() {
  const float now = Now();
  const float elapsed = now - m_lastRepeatTime;
  const CUIDesktop* desktop = CUIDesktop::Instance();
  const SUIPoint pointer = desktop ? SUIPoint{desktop->GetMouseX(), desktop->GetMouseY()} : SUIPoint{};
  if (m_forwardHeld && elapsed > kRepeatDelay) {
    if (m_forward->IsPointInside(pointer) || IsPointInside(pointer)) {
      StepForward();
      m_lastRepeatTime = now;
    }
    if (m_thumb->IsPointInside(pointer)) m_forwardHeld = 0;
  } else if (m_backHeld && elapsed > kRepeatDelay) {
    if (m_back->IsPointInside(pointer) || IsPointInside(pointer)) {
      StepBack();
      m_lastRepeatTime = now;
    }
    if (m_thumb->IsPointInside(pointer)) m_backHeld = 0;
  }
  CUIWidget::Update();
}

void CUIScrollBar::SetBackButtonTexture(const std::string& path, int32_t state) { m_back->SetTexture(path, state); }
void CUIScrollBar::SetForwardButtonTexture(const std::string& path, int32_t state) {
  m_forward->SetTexture(path, state);
}
void CUIScrollBar::SetThumbTexture(const std::string& path, int32_t state) { m_thumb->SetTexture(path, state); }
void CUIScrollBar::SetBackButtonColor(uint32_t color) { m_back->SetBackgroundColor(color); }
void CUIScrollBar::SetForwardButtonColor(uint32_t color) { m_forward->SetBackgroundColor(color); }
void CUIScrollBar::SetThumbColor(uint32_t color) { m_thumb->SetBackgroundColor(color); }
