#pragma once
// Per tree: the wind methods of branches, fronds and leaves, leaf rocking and
// its amplitudes; the leaf rotations of the leaf cards; and the billboard
// corners scaled from the context's camera-facing card.

#include <array>
#include <cstdint>
#include <vector>

class CWindSettings;

class CWindState {
 public:
  void SetFromSettings(const CWindSettings& settings);
  void SetWindMatrixRange(uint32_t first, uint32_t count) {
    firstMatrix = first;
    matrixCount = count;
  }
  uint8_t FirstMatrix() const { return static_cast<uint8_t>(firstMatrix); }
  // The low byte of the count; a zero count maps every index to the first.
  uint8_t MatrixCount() const { return static_cast<uint8_t>(matrixCount); }
  uint8_t MapMatrix(int matrix) const {
    const int count = MatrixCount();
    const int m = count > 0 ? ((matrix % count) + count) % count : 0;
    return static_cast<uint8_t>(FirstMatrix() + m);
  }
  // M (3 x 3, row-major) turned by the leaf's angles and rocking (degrees; t in radians).
  void RockLeaf(float azimuth, float pitch, int leaf, float t, float m[9]) const;
  void OrientLeaf(float azimuth, float pitch, int leaf, float m[9]) const;
  // Rocking angle r of step 2 (degrees).
  float RockAngle(float t) const;

  float rockingPhase = 0.0f;
  float windStrength = 0.25f;
  int branchMethod = 2, frondMethod = 2, leafMethod = 2;
  bool leafRocking = true;
  float rockingParameter1 = 1.0f, rockingParameter2 = 1.0f;
  float rockingRange = 0.0f;
  uint32_t firstMatrix = 0, matrixCount = 4;
  int rockingTableLength = 0;
  std::vector<float> rockingTable1, rockingTable2;
  float rockingScale1 = 1.0f, rockingScale2 = 1.0f;

  static const std::array<float, 30> kLeafAngleOffsets;
};

struct SBillboardCorners {
  // Corners from the camera-facing unit card, once until the camera moves.
  void Compute(float width, float height, const std::array<float, 12>& card);
  float corners[12] = {};
  bool computed = false;
};

// new = R x M for the three axis rotations (degrees).
void TreeRotateX(float degrees, float m[9]);
void TreeRotateY(float degrees, float m[9]);
void TreeRotateZ(float degrees, float m[9]);
