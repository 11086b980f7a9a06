/*
 * Fills and reads a ring of positions and orientations that share one index. Push moves the newest
 * entry forward in time, and the copy methods walk back from it, repeating entries when asked for
 * more than the ring holds.
 */
#include "fx/PtlTrailHistory.h"

#include <algorithm>

namespace {

constexpr float kPtlIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

}  // namespace

// At least one entry, since the ring arithmetic divides by the count.
CPtlTrailHistory::CPtlTrailHistory(uint32_t count, float step)
    : m_count(std::max(count, 1u)),
      m_positions(3 * static_cast<size_t>(m_count), 0.0f),
      m_orientations(9 * static_cast<size_t>(m_count)),
      m_step(step),
      m_duration(step * static_cast<float>(m_count)) {
  for (uint32_t i = 0; i < m_count; ++i) std::copy(kPtlIdentity, kPtlIdentity + 9, &m_orientations[9 * i]);
}

void CPtlTrailHistory::SetStep(float step) {
  m_step = std::max(step, kMinStep);
  m_duration = m_step * static_cast<float>(m_count);
}

void CPtlTrailHistory::Write(uint32_t index, const float position[3], const float orientation[9]) {
  std::copy(position, position + 3, &m_positions[3 * index]);
  std::copy(orientation, orientation + 9, &m_orientations[9 * index]);
}

void CPtlTrailHistory::Push(const float position[3], const float orientation[9], float t) {
  if (m_newestTime + m_duration < t) {
    for (uint32_t i = 0; i < m_count; ++i) Write(i, position, orientation);
    m_newest = 0;
    m_newestTime = t;
    return;
  }
  // Written as a negation so that a NaN time also returns here.
  if (!(m_newestTime <= t)) return;
  // With a step of 0.5 and the newest sample at 10, a push at 11.2 writes the same pose for 10.5,
  // 11 and 11.5; a push at 11.3 then writes nothing.
  for (uint32_t i = 0; i < m_count; ++i) {
    m_newest = (m_newest + 1) % m_count;
    Write(m_newest, position, orientation);
    m_newestTime += m_step;
    if (m_newestTime > t) break;
  }
}

void CPtlTrailHistory::CopyPositions(float* d, uint32_t n) const {
  for (uint32_t k = 0; k < n; ++k) {
    const float* p = &m_positions[3 * Back(k)];
    d[4 * k] = p[0];
    d[4 * k + 1] = p[1];
    d[4 * k + 2] = p[2];
    d[4 * k + 3] = 1.0f;
  }
}

void CPtlTrailHistory::CopyPositionsXYZ(float* d, uint32_t n) const {
  for (uint32_t k = 0; k < n; ++k) std::copy_n(&m_positions[3 * Back(k)], 3, d + 3 * k);
}

void CPtlTrailHistory::CopyOrientations(float* d, uint32_t n) const {
  for (uint32_t k = 0; k < n; ++k) std::copy_n(&m_orientations[9 * Back(k)], 9, d + 9 * k);
}
