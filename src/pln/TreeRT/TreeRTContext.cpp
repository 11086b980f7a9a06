/*
 * Fills two tables of the context: the wind matrices, reset to identities on each resize, and the
 * camera-facing card, turned about the y axis.
 */
#include "pln/TreeRT/TreeRTContext.h"

#include <cmath>

#include "pln/TreeRT/TreeMath.h"

CTreeRTContext::CTreeRTContext(CTreeRandom::ClockSource clock) : m_random(std::move(clock)) {
  ResizeWindMatrices(4);
}

CTreeRTContext::~CTreeRTContext() = default;

void CTreeRTContext::ResizeWindMatrices(uint16_t count) {
  // Overwrites every matrix, so earlier values are lost and pointers from GetWindMatrix may
  // dangle.
  m_windMatrices.assign(static_cast<size_t>(count) * 16, 0.0f);
  for (size_t m = 0; m < count; ++m) {
    for (size_t d = 0; d < 4; ++d) m_windMatrices[16 * m + 5 * d] = 1.0f;
  }
}

void CTreeRTContext::ComputeCameraFacingCard(const float d[3]) {
  // d[1] is ignored, which keeps the card upright. For d = (-1, 0, 0) the angle is 0 and the first
  // corner (0, 1, 0.5).
  const float azimuth = std::atan2(d[2], -d[0]) / kTreeDegToRad;
  // The fixed unit corners (0, .5, 1), (0, -.5, 1), (0, -.5, 0), (0, .5, 0) in
  // the output frame.
  static constexpr float kUnit[4][3] = {{0, 1, 0.5f}, {0, 1, -0.5f}, {0, 0, -0.5f}, {0, 0, 0.5f}};
  const float c = std::cos(azimuth * kTreeDegToRad);
  const float s = std::sin(azimuth * kTreeDegToRad);
  // Ry: rows (c, 0, -s), (0, 1, 0), (s, 0, c); corner = row vector x Ry.
  for (int k = 0; k < 4; ++k) {
    const float x = kUnit[k][0], y = kUnit[k][1], z = kUnit[k][2];
    m_facingCard[3 * k + 0] = x * c + z * s;
    m_facingCard[3 * k + 1] = y;
    m_facingCard[3 * k + 2] = -x * s + z * c;
  }
}
