#pragma once
// One generated branch: its cross-sections, children and flares.

#include <cstdint>
#include <memory>
#include <vector>

#include "pln/TreeRT/TreeMath.h"

struct SCrossSection {
  STreeVec3 direction;
  STreeVec3 position;
  float radius = 0.0f;
  float orientation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  float distance = 0.0f;
  float windWeight = 0.0f;
};

struct SFlare {
  float angle = 0.0f;
  float halfWidth = 0.0f;
  float angularExponent = 1.0f;
  float length = 0.0f;
  float lengthExponent = 1.0f;
  float scale = 0.0f;
};

class CBranchNode {
 public:
  struct SChild {
    int crossSection = 0;
    float fraction = 0.0f;
    std::unique_ptr<CBranchNode> node;
  };

  CBranchNode* parent = nullptr;
  float positionOnParent = 0.0f;
  std::vector<SChild> children;
  std::vector<SCrossSection> crossSections;
  int crossSectionCount = -1;
  uint16_t ringVertices = 0;
  int firstVertex = -1;
  float weight = 0.0f;
  float lodWeight = 0.0f;
  std::vector<SFlare> flares;
};
