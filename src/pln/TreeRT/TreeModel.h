#pragma once
// One tree species as read from its file, and what computing it makes once
// for all its instances: the branch node tree, the leaves, the branch strips
// per level of detail and the leaf lists per level of detail.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pln/TreeRT/TreeRecords.h"

class CBranchNode;
class CFrondEngine;
class CLightingSettings;
class CStripGeometry;
class CTreeRTContext;

class CTreeModel : public CTreePoint {
 public:
  CTreeModel();
  ~CTreeModel() override;

  void SetSeed(CTreeRTContext& context, int value);
  void Compute(CTreeRTContext& context, CStripGeometry& branches, CFrondEngine& fronds,
               const CLightingSettings& lighting, float leafSizeIncrease);
  void ComputeBranchLods(CTreeRTContext& context, CStripGeometry& branches);
  void ComputeLeafLods(CTreeRTContext& context, float increase);
  void PrepareLeafCards(CTreeRTContext& context, int textureCount);
  float ComputeLodLevel(const CTreeRTContext& context);
  void DeleteTransientData();

  float lodLevel = 1.0f;
  bool transientIntact = true;
  std::string branchTexture;
  float lodFar = 25.0f;
  float lodNear = 10.0f;
  int seed = 1;
  float size = 10.0f;
  float sizeVariance = 0.0f;
  int flareSeed = 1;
  std::unique_ptr<CBranchNode> root;
  std::vector<CBranchLevel> branchLevels;
  int branchLodCount = 6;
  CLeafList leaves;
  CLeafSettings leafSettings;
  float lastBranchFraction = 0.5f;
  float firstBranchFraction = 1.0f;
  float leafReduction = 0.3f;
  float branchBlendingLimit = 0.0f;
  float branchKeepMargin = 0.05f;
  int windLevel = 1;
  CWindSettings windSettings;
  // Token 22000: wind weights follow the flexibility at every level beyond
  // the wind level. Kept with the model it came from, so that one tree's file
  // never changes how another tree grows.
  bool branchWindSwitch = false;
  // The leaf-to-leaf tests of the running Compute, its leaves' growth and
  // their coarser levels together (TreeCountLeafTests).
  size_t leafTests = 0;
};
