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

class CBranchLevel;
class CFrondEngine;
class CLeafSettings;
class CLightingSettings;
class CStripGeometry;
class CTreeRTContext;
class CBillboardLeaf;

// The working state of one tree's growth (the model sets it up before the
// trunk grows).
struct STreeGrowth {
  CTreeRTContext* context = nullptr;
  const std::vector<CBranchLevel>* levels = nullptr;
  CFrondEngine* fronds = nullptr;
  const CLeafSettings* leafSettings = nullptr;
  const CLightingSettings* lighting = nullptr;
  CStripGeometry* container = nullptr;
  std::vector<std::unique_ptr<CBillboardLeaf>>* leaves = nullptr;
  int windLevel = 1;
  int windGroupCounter = 0;
  bool generateLeaves = true;
  bool windSwitch = false;
  float treeSize = 1.0f;
  std::vector<int> plainEntries, flaggedEntries;
  // Leaves placed on the current branch (collision mode 1).
  std::vector<const CBillboardLeaf*> sameBranch;
  // Children and leaves tried so far: a bound on hostile files.
  size_t attempts = 0;
  // Leaf-to-leaf collision tests so far (TreeCountLeafTests).
  size_t leafTests = 0;
};

// Grows `node` (and its children and leaves) at level `depth`.
void TreeGrowBranch(STreeGrowth& growth, CBranchNode& node, int seed, int depth, const STreeVec3& start,
                    float positionOnParent, const float parentOrientation[9], const STreeVec3& parentDirection,
                    float windWeight, int windGroup, float radiusLimit);
// The segment holding a distance along the branch, and the fraction within it.
void TreeFindSegment(const CBranchNode& node, float distance, int& segment, float& fraction);
float TreeFlareContribution(const CBranchNode& node, float angle, float q);
// One leaf at the end of a short stem from `start`.
void TreePlaceLeafCluster(STreeGrowth& growth, CBranchNode* node, int levelIndex, const STreeVec3& start, float rel,
                          const float orientation[9], const STreeVec3& direction, float windWeight, int windGroup);
