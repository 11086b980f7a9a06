#pragma once
// Widget effects: small timed animations owned by a widget's effect manager,
// run once per frame from the widget's update and deleted when their end
// time has passed. The pulses swing a widget's background or text colour
// between two colours and give the widget its own colour back when they end.

#include <cstddef>
#include <cstdint>
#include <map>

class CUIWidget;

// A value that moves towards its target at a fixed speed, never past it; a
// speed of the wrong sign leaves it where it is.
struct SmoothValue {
  float target = 0;
  float current = 0;
  float speed = 0;  // per second
  float duration = 0;

  void Advance(float delta);
};

// The frame timer's {current time, frame delta}.
struct SUIFXTime {
  float time = 0;
  float delta = 0;
};

class CUIFXBase {
 public:
  virtual ~CUIFXBase() = default;
  virtual void Update(const SUIFXTime& /*time*/) {}
  virtual void SetTarget(CUIWidget* widget) { m_target = widget; }
  CUIWidget* GetTarget() const { return m_target; }

 protected:
  CUIWidget* m_target = nullptr;  // not owned
};

class CUIFXManager {
 public:
  struct SUIFXEntry {
    float start = 0;
    float end = 0;
    int32_t keep = 0;  // non-zero: never expires
    CUIFXBase* effect = nullptr;  // owned
  };

  CUIFXManager() = default;
  virtual ~CUIFXManager();
  CUIFXManager(const CUIFXManager&) = delete;
  CUIFXManager& operator=(const CUIFXManager&) = delete;

  // Takes the effect; ids start at 1 and are never reused.
  int32_t Add(CUIFXBase* effect, float start, float end, int32_t keep);
  void Remove(int32_t id);
  void Clear();
  // Ends the expired effects (their destructors restore what they changed)
  // and runs the others, in id order.
  void Update();
  size_t GetCount() const { return m_entries.size(); }

 private:
  std::map<int32_t, SUIFXEntry> m_entries;
  int32_t m_lastId = 0;
};

// Swings a colour between A and B, one swing per half period.
class CUIFXPulseBase : public CUIFXBase {
 public:
  CUIFXPulseBase(uint32_t colorA, uint32_t colorB, float halfPeriod);
  void Update(const SUIFXTime& time) override;

 protected:
  virtual void Apply(uint32_t color) = 0;
  void StartRamp(uint32_t from, uint32_t to, float duration);

  uint32_t m_colorA;
  uint32_t m_colorB;
  uint32_t m_current = 0xFFFF00FF;
  uint32_t m_saved = 0xFFFF00FF;
  float m_halfPeriod;
  SmoothValue m_ramps[4];  // red, green, blue, alpha
};

// The background colour.
class CUIFXPulse final : public CUIFXPulseBase {
 public:
  using CUIFXPulseBase::CUIFXPulseBase;
  ~CUIFXPulse() override;
  void SetTarget(CUIWidget* widget) override;

 private:
  void Apply(uint32_t color) override;
};

// The text colour.
class CUIFXPulseText final : public CUIFXPulseBase {
 public:
  using CUIFXPulseBase::CUIFXPulseBase;
  ~CUIFXPulseText() override;
  void SetTarget(CUIWidget* widget) override;

 private:
  void Apply(uint32_t color) override;
};
