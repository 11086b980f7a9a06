/*
 * Runs timed effects from a map keyed by id and implements the two that pulse a widget's colour.
 * Each manager update reads the frame timer once, deletes the expired effects and passes the time
 * to the rest. A pulse advances four channel ramps, packs them into one colour, turns round at
 * either end and applies the result through its derived class. The widget's own colour is saved
 * when the target is set and written back by the destructor, so the widget must outlive the
 * effect.
 */
#include "ui/UIFX.h"

#include <cmath>

#include "base/BaseTimer.h"
#include "ui/UIWidget.h"

namespace {

// Shifts of the red, green, blue and alpha bytes.
constexpr int kShifts[4] = {16, 8, 0, 24};

float Byte(uint32_t color, int channel) { return static_cast<float>((color >> kShifts[channel]) & 0xFF); }

}  // namespace

// The step is held between the old value and the target: a speed that points
// away from the target leaves the value where it is instead of running off.
void SmoothValue::Advance(float delta) {
  if (current == target) return;
  const float next = current + speed * delta;
  // Clamping lands current exactly on target, which lets the pulse's whole-colour comparison see
  // the end of a swing. From 0 to 255 at 510 per second, a step of 0.6 s computes 306 and stores
  // 255.
  current = std::fmin(std::fmax(next, std::fmin(current, target)), std::fmax(current, target));
}

CUIFXManager::~CUIFXManager() { Clear(); }

int32_t CUIFXManager::Add(CUIFXBase* effect, float start, float end, int32_t keep) {
  const int32_t id = ++m_lastId;
  m_entries[id] = {start, end, keep, effect};
  return id;
}

void CUIFXManager::Remove(int32_t id) {
  auto it = m_entries.find(id);
  if (it == m_entries.end()) return;
  CUIFXBase* effect = it->second.effect;
  // The entry leaves the map before the destructor runs, so nothing called from there can find a
  // dying effect under this id.
  m_entries.erase(it);
  delete effect;
}

void CUIFXManager::Clear() {
  while (!m_entries.empty()) Remove(m_entries.begin()->first);
}

void CUIFXManager::Update() {
  const CBaseTimer* timer = CBaseTimer::Instance();
  const SUIFXTime time{timer->GetTime(), timer->GetFrameTime()};
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    // An effect whose end equals the current time counts as expired and gets no last Update.
    if (it->second.end <= time.time && it->second.keep == 0) {
      CUIFXBase* effect = it->second.effect;
      it = m_entries.erase(it);
      delete effect;
    } else {
      it->second.effect->Update(time);
      ++it;
    }
  }
}

CUIFXPulseBase::CUIFXPulseBase(uint32_t colorA, uint32_t colorB, float halfPeriod)
    : m_colorA(colorA), m_colorB(colorB), m_halfPeriod(halfPeriod) {
  StartRamp(colorA, colorB, halfPeriod);
  m_current = colorA;
}

void CUIFXPulseBase::StartRamp(uint32_t from, uint32_t to, float duration) {
  for (int c = 0; c < 4; ++c) {
    SmoothValue& r = m_ramps[c];
    r.duration = duration;
    r.target = Byte(to, c);
    // A zero duration cannot be divided by, so the channel jumps to its target and the pulse swaps
    // its colours on each update.
    if (duration == 0) {
      r.current = r.target;
    } else {
      r.current = Byte(from, c);
      r.speed = (Byte(to, c) - Byte(from, c)) / duration;
    }
  }
}

void CUIFXPulseBase::Update(const SUIFXTime& time) {
  uint32_t color = 0;
  for (int c = 0; c < 4; ++c) {
    m_ramps[c].Advance(time.delta);
    const float v = std::fmin(std::fmax(m_ramps[c].current, 0.0f), 255.0f);
    color |= static_cast<uint32_t>(v) << kShifts[c];
  }
  m_current = color;
  if (color == m_colorA) StartRamp(m_colorA, m_colorB, m_halfPeriod);
  else if (color == m_colorB) StartRamp(m_colorB, m_colorA, m_halfPeriod);
  if (m_target) Apply(color);
}

CUIFXPulse::~CUIFXPulse() {
  if (m_target) m_target->SetBackgroundColor(m_saved);
}

void CUIFXPulse::SetTarget(CUIWidget* widget) {
  CUIFXBase::SetTarget(widget);
  if (widget) m_saved = widget->GetBackgroundColor();
}

void CUIFXPulse::Apply(uint32_t color) { m_target->SetBackgroundColor(color); }

CUIFXPulseText::~CUIFXPulseText() {
  if (m_target) m_target->SetFontColor(m_saved);
}

void CUIFXPulseText::SetTarget(CUIWidget* widget) {
  CUIFXBase::SetTarget(widget);
  if (widget) m_saved = widget->GetFontColor();
}

void CUIFXPulseText::Apply(uint32_t color) { m_target->SetFontColor(color); }
