#pragma once
// A ring of a particle system's past world positions sampled at a fixed
// step, newest first on the way out: each particle is drawn where the system
// was when its life began, so a moving system leaves a trail.

#include <cstdint>
#include <vector>

class CPtlTrailHistory {
 public:
  static constexpr float kMinStep = 0.0001f;

  // The step is kept as given; `SetStep` applies the lower limit.
  CPtlTrailHistory(uint32_t count, float step);

  void SetStep(float step);
  // The next push then finds the history stale unless the duration exceeds
  // its time.
  void Reset() { m_newestTime = 0.0f; }
  // A push after more than the duration refills every entry; otherwise the
  // ring advances one step at a time until the newest sample lies past `t`.
  // A time before the newest sample writes nothing.
  void Push(const float position[3], const float orientation[9], float t);
  // n points (x, y, z, 1), newest first, wrapping through the ring.
  void CopyPositions(float* destination, uint32_t n) const;
  // The same without the fourth component.
  void CopyPositionsXYZ(float* destination, uint32_t n) const;
  void CopyOrientations(float* destination, uint32_t n) const;

  uint32_t GetCount() const { return m_count; }
  float GetStep() const { return m_step; }
  float GetDuration() const { return m_duration; }
  float GetNewestTime() const { return m_newestTime; }
  uint32_t GetNewestIndex() const { return m_newest; }

 private:
  void Write(uint32_t index, const float position[3], const float orientation[9]);
  // Entry k back from the newest.
  uint32_t Back(uint32_t k) const { return (m_newest + m_count - k % m_count) % m_count; }

  uint32_t m_count;
  std::vector<float> m_positions;
  std::vector<float> m_orientations;
  float m_step;
  float m_newestTime = 0.0f;
  float m_duration;
  uint32_t m_newest = 0;
};
