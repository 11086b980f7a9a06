/*
 * Turns wind settings into rocking amplitudes and leaf rotation matrices, and scales billboard
 * cards. Each axis rotation multiplies the caller's matrix in place from the left, so the order of
 * the calls decides the result.
 */
#include "pln/TreeRT/WindState.h"

#include <cmath>

#include "base/BaseConstants.h"
#include "pln/TreeRT/TreeMath.h"
#include "pln/TreeRT/TreeRecords.h"

const std::array<float, 30> CWindState::kLeafAngleOffsets = kLeafRockingOffsets;

namespace {
void WindLeftMultiply(const float r[9], float m[9]) {
  // The product needs a buffer: writing into m directly would overwrite elements that later sums
  // still read.
  float out[9];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) out[3 * i + j] = r[3 * i] * m[j] + r[3 * i + 1] * m[3 + j] + r[3 * i + 2] * m[6 + j];
  }
  for (int k = 0; k < 9; ++k) m[k] = out[k];
}
}  // namespace

void TreeRotateX(float degrees, float m[9]) {
  const float c = std::cos(degrees * kTreeDegToRad), s = std::sin(degrees * kTreeDegToRad);
  const float r[9] = {1, 0, 0, 0, c, s, 0, -s, c};
  WindLeftMultiply(r, m);
}

void TreeRotateY(float degrees, float m[9]) {
  const float c = std::cos(degrees * kTreeDegToRad), s = std::sin(degrees * kTreeDegToRad);
  const float r[9] = {c, 0, -s, 0, 1, 0, s, 0, c};
  WindLeftMultiply(r, m);
}

void TreeRotateZ(float degrees, float m[9]) {
  const float c = std::cos(degrees * kTreeDegToRad), s = std::sin(degrees * kTreeDegToRad);
  const float r[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
  WindLeftMultiply(r, m);
}

void CWindState::SetFromSettings(const CWindSettings& settings) {
  rockingParameter1 = settings.rockingParameters[0];
  rockingParameter2 = settings.rockingParameters[1];
  // In degrees: strength 0.25 and parameter 0.5 give 22.5.
  rockingRange = settings.strength * settings.rockingParameters[0] * 180.0f;
  windStrength = settings.strength;
}

float CWindState::RockAngle(float t) const {
  // Maps the sine to 0..1. With leafRocking the angle then swings over plus or minus rockingRange,
  // otherwise over plus or minus 0.15 * rockingParameter1; both are 0 at t = 0.
  const float e = (std::sin(t) + 1.0f) * 0.5f;
  return leafRocking ? -rockingRange + e * 2.0f * rockingRange : rockingParameter1 * (-0.15f + e * 0.3f);
}

void CWindState::RockLeaf(float azimuth, float pitch, int leaf, float t, float m[9]) const {
  const float r = RockAngle(t);
  OrientLeaf(azimuth, pitch, leaf, m);
  TreeRotateX(-r, m);
}

void CWindState::OrientLeaf(float azimuth, float pitch, int leaf, float m[9]) const {
  // The leaf index must lie in 0..29, since it reads the table from both ends: leaf 0 takes entry
  // 0 here and entry 29 for the pitch.
  TreeRotateY(azimuth + kLeafAngleOffsets[static_cast<size_t>(leaf)], m);
  TreeRotateZ(pitch + kLeafAngleOffsets[static_cast<size_t>(29 - leaf)], m);
}

void SBillboardCorners::Compute(float width, float height, const std::array<float, 12>& card) {
  // A new width or height has no effect until computed is cleared.
  if (computed) return;
  for (int k = 0; k < 4; ++k) {
    corners[3 * k] = card[3 * k] * width;
    corners[3 * k + 1] = card[3 * k + 1] * height;
    corners[3 * k + 2] = card[3 * k + 2] * width;
  }
  computed = true;
}
