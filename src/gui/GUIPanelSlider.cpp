/*
 * Slides groups of panels between their shown and hidden places along one axis. AddPanel records
 * both places, SlideGroup copies a group's panels into the moving list and gives each a target and
 * speed, and Advance moves those copies each frame until they arrive. Widgets are held by plain
 * pointer, so a panel must be removed before its widget goes away.
 */
#include "gui/GUIPanelSlider.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/BaseTimer.h"
#include "ui/UIWidget.h"

namespace {

// Directions outside 4 to 7, including unknown ones, are handled along x.
bool IsVertical(uint32_t direction) { return direction >= 4 && direction <= 7; }

// The tolerance is relative to the size of the values, so near a target of 0 only exactly 0 counts
// as equal.
bool NearlyEqual(float a, float b) { return std::fabs(a - b) * 2.0f <= std::fabs(a + b) * FLT_EPSILON; }

}  // namespace

void CGUIPanelSlider::AddPanel(CUIWidget* widget, uint32_t group, uint32_t direction, float fullDuration) {
  // The current rectangle is taken as the shown place, so a panel must be added while it stands
  // there.
  const SUIRect& r = widget->GetRect();
  SGUISlidingPanel p;
  p.widget = widget;
  p.shownLeft = r.left;
  p.shownTop = r.top;
  p.shownRight = r.right;
  p.shownBottom = r.bottom;
  p.hiddenX = r.left;
  p.hiddenY = r.top;
  const float w = r.right - r.left;
  const float h = r.bottom - r.top;
  switch (direction) {
    // Ends with the right edge at 0: a panel from 100 to 300 gets a hidden left of -200.
    case 0: p.hiddenX = r.left - r.right; break;
    case 1:
    case 2: p.hiddenX = r.left + w; break;
    case 3: p.hiddenX = r.left - w; break;
    case 4: p.hiddenY = r.top - r.bottom; break;
    case 5: p.hiddenY = r.top + h; break;
    case 6: p.hiddenY = 2.0f * r.top; break;
    case 7: p.hiddenY = r.top - h; break;
    default: break;
  }
  p.lastX = r.left;
  p.lastY = r.top;
  p.group = group;
  p.direction = direction;
  p.fullDuration = fullDuration;
  const float dx = p.hiddenX - p.shownLeft;
  const float dy = p.hiddenY - p.shownTop;
  p.distance = std::sqrt(dx * dx + dy * dy);
  m_panels.push_back(p);
}

void CGUIPanelSlider::RemovePanel(CUIWidget* widget, uint32_t group) {
  auto same = [&](const SGUISlidingPanel& p) { return p.widget == widget && p.group == group; };
  auto it = std::find_if(m_panels.begin(), m_panels.end(), same);
  if (it != m_panels.end()) m_panels.erase(it);
  // The moving list holds its own copies, so removing only the registered panel would let Advance
  // go on using the widget.
  it = std::find_if(m_moving.begin(), m_moving.end(), same);
  if (it != m_moving.end()) m_moving.erase(it);
}

void CGUIPanelSlider::SlideGroup(uint32_t group, bool slideIn) {
  // Dropping the group's old copies first keeps one panel from being driven by two slides.
  std::erase_if(m_moving, [&](const SGUISlidingPanel& p) { return p.group == group; });
  for (const SGUISlidingPanel& p : m_panels) {
    if (p.group == group) m_moving.push_back(p);
  }
  for (SGUISlidingPanel& p : m_moving) {
    const SUIRect& r = p.widget->GetRect();
    p.lastX = r.left;
    p.lastY = r.top;
    const bool vertical = IsVertical(p.direction);
    const float current = vertical ? r.top : r.left;
    const float target = slideIn ? (vertical ? p.shownTop : p.shownLeft) : (vertical ? p.hiddenY : p.hiddenX);
    // A panel that cannot move (zero distance) would otherwise get 0/0 and
    // never arrive: it is where it goes at once.
    p.slideDuration = p.distance > 0.0f ? std::fabs(current - target) / p.distance * p.fullDuration : 0.0f;
    p.motion.target = target;
    if (p.slideDuration == 0.0f) {
      p.motion.current = target;
      p.motion.speed = 0.0f;
    } else {
      p.motion.current = current;
      // Duration shrinks with the way left, so the pace stays the same: 100 of a distance of 200
      // at 0.5 seconds takes 0.25 seconds, a speed of 400.
      p.motion.speed = (target - current) / p.slideDuration;
    }
    p.motion.duration = p.slideDuration;
    p.widget->OnSlideStart(static_cast<uint8_t>(p.direction));
  }
}

void CGUIPanelSlider::Update() { Advance(CBaseTimer::Instance()->GetFrameTime()); }

void CGUIPanelSlider::Advance(float dt) {
  for (size_t i = 0; i < m_moving.size();) {
    SGUISlidingPanel& p = m_moving[i];
    p.motion.Advance(dt);
    SUIRect r = p.widget->GetRect();
    const bool vertical = IsVertical(p.direction);
    float value = p.motion.current;
    bool ended = false;
    // Only the target ends a slide: a panel that has not left its place yet
    // (a frame of time scale 0) keeps going once time runs again. Kinds above
    // 7 have hidden = shown and so end at once where they are.
    if (NearlyEqual(value, p.motion.target)) {
      value = p.motion.target;
      ended = true;
    }
    if (vertical) {
      // The far edge moves first, while the old near edge is still known; this keeps the size.
      r.bottom += value - r.top;
      r.top = value;
    } else {
      r.right += value - r.left;
      r.left = value;
    }
    p.widget->SetRect(r, 0);
    p.lastX = r.left;
    p.lastY = r.top;
    if (ended) {
      // Erasing invalidates p, so what the callback needs is copied beforehand.
      CUIWidget* widget = p.widget;
      const uint8_t direction = static_cast<uint8_t>(p.direction);
      m_moving.erase(m_moving.begin() + static_cast<std::ptrdiff_t>(i));
      widget->OnSlideEnd(direction);
    } else {
      ++i;
    }
  }
}
