#pragma once
// The camera shake of one visual world: the figure visuals and the
// earthquake start it, the iso camera adds its offset to the eye. The visual
// main owns the one shake of its world (so two worlds in one process shake
// apart); at most one runs at a time, and it is not saved.

#include <cstdint>

class CVisTime;

// The shake runs on the visual clock its callers hand it (null: time and
// frame 0).
class CVisCameraShake {
 public:
  // Restarts a running shake with the new duration, or starts one.
  void Start(double duration, const CVisTime* clock);
  void Stop() { m_running = false; }
  bool IsRunning() const { return m_running; }

  // Advances a running shake by one visual frame and writes its offset into
  // the first two components; the first evaluation in a frame (or the frame
  // it started in) leaves the offset alone. The shake ends once its time
  // has passed. Without a running shake nothing happens.
  void Evaluate(float offset[2], const CVisTime* clock);

  double GetElapsed() const { return m_elapsed; }
  double GetDuration() const { return m_duration; }

 private:
  bool m_running = false;
  double m_elapsed = 0.0;
  double m_duration = 0.0;
  uint64_t m_frameStamp = 0;
  double m_lastTime = 0.0;
};
