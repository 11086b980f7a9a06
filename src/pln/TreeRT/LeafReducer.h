#pragma once
// Coarser leaf levels from finer ones: nearby leaves are paired, and each
// pair is replaced, with a chance, by one leaf at the pair's middle.

#include <cstddef>
#include <utility>
#include <vector>

#include "pln/TreeRT/TreeRecords.h"

class CTreeRandom;

// The leaf-to-leaf tests one tree's Compute may make (collisions while its
// leaves grow, pairing for its coarser leaf levels), both quadratic in the
// leaves: some tens of milliseconds. A damaged file that asks for more fails
// by name instead of taking a minute.
inline constexpr size_t kTreeMaxLeafTests = size_t{1} << 25;
// Adds `count` tests to `used`; past the bound throws "leaf tests exceed ...".
void TreeCountLeafTests(size_t& used, size_t count);

class CLeafReducer {
 public:
  CLeafReducer(const CLeafSettings& settings, float maxDistance, float dropChance, float sizeFactor)
      : m_settings(settings), maxDistance(maxDistance), dropChance(dropChance), sizeFactor(sizeFactor) {}

  CLeafList Reduce(const CLeafList& leaves, CTreeRandom& random);
  void PairLeaves(const CLeafList& leaves);
  void MergePairs(CLeafList& out, CTreeRandom& random);

  std::vector<std::pair<const CBillboardLeaf*, const CBillboardLeaf*>> pairs;
  // The count of leaf tests the pairing adds to, when given.
  size_t* tests = nullptr;

 private:
  const CLeafSettings& m_settings;
  float maxDistance;
  float dropChance;
  float sizeFactor;
};
