#pragma once
// Static lighting of branch, frond and leaf colours from the kit lights (all
// disabled in this system, so the drawing side lights the trees).

#include <array>
#include <vector>

#include "pln/TreeRT/TreeRecords.h"

class CTreeRTContext;

enum ETreeMaterialKind { kTreeMaterialBranch = 0, kTreeMaterialLeaf = 1, kTreeMaterialFrond = 2 };

// RGBA, each channel clamped to [0, 1], alpha 1.
std::array<float, 4> LightVertex(const CTreeRTContext& context, const CLightingSettings& lighting, int kind,
                                 const STreeVec3& normal, const STreeVec3& position);
void LightLeaves(const CTreeRTContext& context, const CLightingSettings& lighting, const STreeVec3& centre,
                 std::vector<CLeafList>& levels);
