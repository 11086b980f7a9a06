#pragma once
// Coarser leaf levels from finer ones: nearby leaves are paired, and each
// pair is replaced, with a chance, by one leaf at the pair's middle.

#include <utility>
#include <vector>

#include "pln/TreeRT/TreeRecords.h"

class CTreeRandom;

class CLeafReducer {
 public:
  CLeafReducer(const CLeafSettings& settings, float maxDistance, float dropChance, float sizeFactor)
      : m_settings(settings), maxDistance(maxDistance), dropChance(dropChance), sizeFactor(sizeFactor) {}

  CLeafList Reduce(const CLeafList& leaves, CTreeRandom& random);
  void PairLeaves(const CLeafList& leaves);
  void MergePairs(CLeafList& out, CTreeRandom& random);

  std::vector<std::pair<const CBillboardLeaf*, const CBillboardLeaf*>> pairs;

 private:
  const CLeafSettings& m_settings;
  float maxDistance;
  float dropChance;
  float sizeFactor;
};
