#pragma once
// The process-wide camera shake: the figure visuals start it, the iso camera
// adds its offset to the eye. At most one runs; not saved.

#include <cstdint>

class CVisTime;

// The shake runs on the visual clock its callers hand it (null: time and
// frame 0).
class CVisCameraShake {
 public:
  // Restarts a running shake with the new duration, or starts one.
  static void Start(double duration, const CVisTime* clock);
  static void Stop();
  // The running shake, null while none runs.
  static CVisCameraShake* Current();

  // Advances the shake by one visual frame and writes its offset into the
  // first two components; the first evaluation in a frame (or the frame it
  // started in) leaves the offset alone. Ends the shake (deleting it) once
  // its time has passed.
  void Evaluate(float offset[2], const CVisTime* clock);

  double GetElapsed() const { return m_elapsed; }
  double GetDuration() const { return m_duration; }

 private:
  CVisCameraShake(double duration, const CVisTime* clock);
  void Restart(double duration, const CVisTime* clock);

  double m_elapsed = 0.0;
  double m_duration = 0.0;
  uint64_t m_frameStamp = 0;
  double m_lastTime = 0.0;
};
