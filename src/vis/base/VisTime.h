#pragma once
// The clock of the visual and sound side. Simulation steps come in jumps;
// drawing needs a time that runs smoothly, never ahead of the step after the
// current one, and a factor saying how far a frame lies between two steps.
// Real-time mode (the menus) follows the frame timer instead.

#include <cstdint>

class CGdTriggerManager;

class CVisTime {
 public:
  // `mode` non-zero: real-time mode.
  static CVisTime* CreateInstance(uint32_t mode);
  static CVisTime* Instance();
  static void DestroyInstance();

  virtual ~CVisTime() = default;

  // Time, delta, day offset, factor and frame count to 0, day speed 1, and
  // the next update's delta 0; mode and rate stay.
  void Reset();
  // Once a frame from the visual main: `now` and `start` on the frame
  // timer's clock, `step` the session's current step.
  void Update(double now, uint32_t step, double start, float stepsPerSecond);

  // Real-time mode: the frame timer's time; else the accumulated time.
  float GetTime() const;
  float GetStepTime() const { return GetTime() * m_stepsPerSecond; }
  uint32_t GetFrameCount() const { return m_frameCount; }
  float GetFrameDelta() const { return m_frameDelta; }
  float GetStepsPerSecond() const { return m_stepsPerSecond; }
  float GetInterpolationFactor() const { return m_interpolation; }

  // The displayed time of day from the simulation's, with offset and speed.
  float GetDayTime() const;
  void SetDayTime(float fraction);
  void SetDayTimeSpeed(float speed) { m_dayTimeSpeed = speed; }
  float GetDayTimeSpeed() const { return m_dayTimeSpeed; }

  uint32_t GetRealTimeMode() const { return m_realTime; }
  // The game widget's flip: non-zero becomes 0, 0 becomes 1.
  void FlipMode() { m_realTime = m_realTime ? 0 : 1; }

  // Where the simulation's time of day comes from; null without a game
  // (day time 0). The visual main points it at its game.
  void SetDayTimeSource(const CGdTriggerManager* triggers) { m_triggers = triggers; }

 private:
  explicit CVisTime(uint32_t mode) : m_realTime(mode) {}
  static CVisTime* s_instance;
  float SimulationDayTime() const;

  uint32_t m_realTime;
  float m_stepsPerSecond = 10.0f;
  float m_time = 0.0f;
  float m_frameDelta = 0.0f;
  float m_dayTimeOffset = 0.0f;
  float m_dayTimeSpeed = 1.0f;
  float m_interpolation = 0.0f;
  uint8_t m_firstUpdate = 1;
  uint32_t m_frameCount = 0;
  const CGdTriggerManager* m_triggers = nullptr;
};
