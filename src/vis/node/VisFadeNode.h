#pragma once
// A value that runs between 0 and 1 over time: mixed into overlays and part
// visuals as a second base. It runs on the frame timer's seconds, or on the
// visual clock's simulation steps; a fade-out that reaches 0 tells the owner
// once (`OnFadedOut`), which as a rule deletes the object.

#include <cstdint>

class IDrwRenderScene;

class CVisFadeNode {
 public:
  enum EState : uint32_t {
    kStateFading = 0,     // fading in (construction, FadeIn)
    kStateSettled = 1,    // target reached, or fading to an explicit target
    kStateFadingOut = 2,  // reports when the value reaches 0
  };

  // The visual clock is the one of `scene`'s services (the scene the owner
  // is built on).
  // Fades in over `seconds` from construction; 0 starts at 1.
  CVisFadeNode(const IDrwRenderScene* scene, float seconds);
  // Step-clocked: over `toStep - fromStep` simulation steps; a range that
  // ends before it starts is empty, so the value jumps.
  CVisFadeNode(const IDrwRenderScene* scene, uint32_t fromStep, uint32_t toStep);

  virtual void FadeIn();
  virtual void FadeOut();
  virtual void SetFadeSteps(uint32_t fromStep, uint32_t toStep);
  virtual void SetFadeDuration(float duration);
  virtual ~CVisFadeNode() = default;
  // The fade-out reached 0; the object may delete itself here.
  virtual void OnFadedOut() = 0;

  // Once per visual frame: advances the value towards the target (a zero
  // duration jumps). False when a fade-out ended and `OnFadedOut` ran: the
  // caller must not touch the object any more.
  bool Update();
  // Fades to `target` without a report at 0.
  void FadeTo(float target);

  float GetPublishedValue() const { return m_published; }
  float GetValue() const { return m_value; }
  float GetTarget() const { return m_target; }
  float GetRate() const { return m_rate; }
  float GetDuration() const { return m_duration; }
  uint32_t GetState() const { return m_state; }
  bool IsStepClocked() const { return m_stepClock != 0; }

 protected:
  // The reading of this node's clock (frame-timer seconds or visual steps).
  double ReadClock() const;
  double GetClock() const { return m_clock; }
  void SetClock(double clock) { m_clock = clock; }

 private:
  // Rate towards the target over the duration; none for a zero duration.
  float RateTo(float target, float from) const;
  static float StepDuration(uint32_t fromStep, uint32_t toStep);
  // The visual clock's seconds, 0 without a clock.
  double VisualTime() const;

  const IDrwRenderScene* m_scene;

  uint32_t m_state = kStateFading;
  float m_target = 1.0f;
  float m_value = 0.0f;
  float m_rate = 0.0f;
  float m_duration = 0.0f;
  double m_commandTime = 0.0;
  double m_clock = 0.0;
  float m_published = 0.0f;
  float m_lastTarget = 1.0f;
  uint64_t m_lastFrame = 0;
  float m_initialDuration = 0.0f;
  uint32_t m_stepClock = 0;
};
