#pragma once
// Leaves as cards: the leaf lists of every level flattened into arrays the
// renderer reads directly, and per level a table of card corners for every
// texture (plain and mirrored) and rocking group, turned to the camera.

#include <cstdint>
#include <memory>
#include <vector>

#include "pln/TreeRT/TreeRecords.h"

class CTreeExtents;
class CTreeRTContext;
class CWindState;

// One level as handed out: what the drawing side reads.
struct SLeafGeometry {
  bool visible = false;
  float alphaTest = -1.0f;
  int level = -1;
  uint16_t leafCount = 0;
  const uint8_t* textureIndices = nullptr;
  const uint8_t* cardIndices = nullptr;
  const float* positions = nullptr;
  const float* const* texCoordPointers = nullptr;
  const float* const* cornerPointers = nullptr;
  const uint32_t* colors = nullptr;
  const float* normals = nullptr;
  const float* binormals = nullptr;
  const float* tangents = nullptr;
  const float* windWeights = nullptr;
  const uint8_t* windMatrixIndices = nullptr;
};

class CLeafCardGeometry {
 public:
  static constexpr size_t kMaxLeavesPerLevel = 65535;
  static constexpr int kMaxRotations = 30;

  CLeafCardGeometry(CTreeRTContext& context, CWindState& wind) : m_context(&context), m_wind(&wind) {}

  void Init(std::vector<CLeafList>& levels, CLeafSettings& settings);
  void SetTexCoords(int texture, const float rect[8]);
  void GetLod(SLeafGeometry& out, uint16_t lod, float angleA, float angleB, float sizeIncrease);
  void InvalidateCorners();
  const float* GetCardTable(uint32_t& count);
  void Transform(const float m[16]);
  void ComputeExtents(CTreeExtents& box) const;
  void ComputeWindPositions(uint16_t lod);

  bool staticLighting = false;
  bool hasWind = false;
  bool windPositionsCurrent = true;
  uint16_t rockingGroups = 3;
  uint16_t textureCount = 0;
  uint16_t lodCount = 0;

 private:
  struct SLevel {
    std::vector<uint8_t> textureIndices, cardIndices, windMatrixIndices;
    std::vector<float> positions, normals, binormals, tangents, windWeights, restPositions;
    std::vector<const float*> texCoordPointers, cornerPointers;
    std::vector<uint32_t> colors;
    uint16_t leafCount = 0;
    bool cornersComputed = false;
  };
  CTreeRTContext* m_context;
  CWindState* m_wind;
  std::vector<float>* m_rockingPhases = nullptr;
  std::vector<std::vector<float>>* m_cornerTables = nullptr;
  std::vector<float>* m_texCoordTable = nullptr;
  std::vector<float> m_sizes, m_pivots, m_cardTableCopy;
  std::vector<SLevel> m_levels;
};
