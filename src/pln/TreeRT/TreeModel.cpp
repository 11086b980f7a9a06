/*
 * Grows one tree from its seed and derives its coarser versions. Compute checks the limits, grows
 * the node tree, then builds the strips of each branch level from nodes ranked by weight and thins
 * the leaves level by level. One random stream in the context serves growth, branch ranking, leaf
 * reduction and rocking phases, so the order of these steps decides what a given seed produces.
 * PrepareLeafCards sizes its tables by the leaf lists and has to follow Compute.
 */
#include "pln/TreeRT/TreeModel.h"

#include <algorithm>
#include <stdexcept>

#include "pln/TreeRT/BranchNode.h"
#include "pln/TreeRT/LeafReducer.h"
#include "pln/TreeRT/StripGeometry.h"
#include "pln/TreeRT/TreeRTContext.h"

CLightingSettings::CLightingSettings() {
  branchMaterial = {0.8f, 0.8f, 0.8f, 0.2f, 0.2f, 0.2f, 0, 0, 0, 0, 0, 0, 0};
  leafMaterial = {1, 1, 1, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 0};
  frondMaterial = leafMaterial;
}

CTreeModel::CTreeModel() {
  // The rocking range's default follows the rocking parameters' default.
  windSettings.rockingRange = {-45.0f * windSettings.rockingParameters[0], 45.0f * windSettings.rockingParameters[0],
                               2.0f * windSettings.rockingParameters[1]};
}

// Defined here, where CBranchNode is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
CTreeModel::~CTreeModel() = default;

// 0 draws a new seed, 1 keeps the one already in the model, and other values replace it. The draw
// starts at 2, clear of both special values.
void CTreeModel::SetSeed(CTreeRTContext& context, int value) {
  if (value == 0) {
    context.Random().Seed(-1);
    seed = TreeTruncToInt(context.Random().Range(2.0f, 1000000.0f));
  } else if (value != 1) {
    seed = value;
  }
}

// Frees the nodes, leaf lists and branch levels once. CTreeRT tests the flag to refuse a later
// Compute, resize or new instance, which would need them.
void CTreeModel::DeleteTransientData() {
  if (!transientIntact) return;
  root.reset();
  leafSettings.leafLods.clear();
  branchLevels.clear();
  transientIntact = false;
}

namespace {
constexpr int kModelMaxLods = 255;
constexpr size_t kModelMaxLevels = 32;

void ModelCollect(CBranchNode& node, std::vector<CBranchNode*>& out) {
  out.push_back(&node);
  for (auto& child : node.children) ModelCollect(*child.node, out);
}

std::unique_ptr<uint16_t[]> ModelNodeStrip(const CBranchNode& node, uint16_t& length) {
  const int r = node.ringVertices;
  const int n = static_cast<int>(node.crossSections.size()) - 1;
  if (r < 2 || n < 1 || node.firstVertex < 0) return nullptr;
  // Each of the n bands takes r + 1 vertex pairs and two joining indices: r = 4 and n = 3 give 2 *
  // 6 * 3 = 36. The total must fit the 16-bit length.
  const size_t count = 2 * static_cast<size_t>(r + 2) * static_cast<size_t>(n);
  if (count > 65535) throw std::runtime_error("branch vertices exceed 65535");
  auto strip = std::make_unique<uint16_t[]>(count);
  const int base = node.firstVertex;
  size_t at = 0;
  for (int s = 0; s < n; ++s) {
    const int b = s * (r + 1);
    for (int j = 0; j <= r; ++j) {
      strip[at++] = static_cast<uint16_t>(base + b + r + 1 + j);
      strip[at++] = static_cast<uint16_t>(base + b + j);
    }
    // The repeated index makes triangles with two equal corners, which cover nothing, so one strip
    // can carry on into the next band.
    strip[at++] = static_cast<uint16_t>(base + b + r + 1);
    strip[at++] = static_cast<uint16_t>(base + b + r + 1);
  }
  length = static_cast<uint16_t>(count);
  return strip;
}
}  // namespace

void CTreeModel::Compute(CTreeRTContext& context, CStripGeometry& branches, CFrondEngine& fronds,
                         const CLightingSettings& lighting, float leafSizeIncrease) {
  if (branchLevels.size() > kModelMaxLevels) throw std::runtime_error("too many branch levels");
  if (branchLodCount < 1 || branchLodCount > kModelMaxLods) throw std::runtime_error("branch lod count out of range");
  // Leaf lists that came with the model are kept as they are; otherwise they are emptied and sized
  // here for ComputeLeafLods to fill.
  const bool precomputed = leafSettings.precomputedLeafLods;
  if (!precomputed) {
    if (leafSettings.leafLodCount < 1 || leafSettings.leafLodCount > kModelMaxLods) {
      throw std::runtime_error("leaf lod count out of range");
    }
    leafSettings.leafLods.clear();
    leafSettings.leafLods.resize(static_cast<size_t>(leafSettings.leafLodCount));
  } else if (leafSettings.leafLods.size() > static_cast<size_t>(kModelMaxLods)) {
    throw std::runtime_error("leaf lod count out of range");
  }
  root = std::make_unique<CBranchNode>();
  STreeGrowth growth;
  growth.context = &context;
  growth.levels = &branchLevels;
  growth.fronds = &fronds;
  growth.leafSettings = &leafSettings;
  growth.lighting = &lighting;
  growth.container = &branches;
  growth.leaves = &leaves;
  growth.windLevel = windLevel;
  growth.generateLeaves = !precomputed;
  growth.windSwitch = branchWindSwitch;
  CTreeRandom& random = context.Random();
  random.Seed(seed);
  growth.treeSize = random.Range(size - sizeVariance, size + sizeVariance);
  context.FlareRandom().Seed(static_cast<uint32_t>(flareSeed));
  // Cards scale with the nominal size, not the varied treeSize: size 10 and a relative width of
  // 0.1 give 1.
  if (size > 0.0f) {
    for (CLeafTexture& t : leafSettings.textures) {
      t.size.x = size * t.relativeSize.x;
      t.size.y = size * t.relativeSize.y;
    }
  }
  // Starting the stream again keeps the treeSize draw from shifting the numbers that growth sees.
  random.Seed(seed);
  branches.ResetLods(static_cast<uint16_t>(branchLodCount));
  branches.BeginLod(0);
  growth.windGroupCounter = seed;
  static constexpr float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (!branchLevels.empty()) {
    TreeGrowBranch(growth, *root, seed, 0, position, 0.0f, kIdentity, {0.0f, 0.0f, 1.0f}, 1.0f, seed, -1.0f);
  }
  leafTests = growth.leafTests;
  ComputeBranchLods(context, branches);
  if (!precomputed) ComputeLeafLods(context, leafSizeIncrease);
}

void CTreeModel::ComputeBranchLods(CTreeRTContext& context, CStripGeometry& branches) {
  std::vector<CBranchNode*> nodes;
  if (root && branches.vertexCount >= 1) ModelCollect(*root, nodes);
  float maxWeight = 0.0f, sum = 0.0f;
  for (const CBranchNode* n : nodes) {
    maxWeight = std::max(maxWeight, n->weight);
    sum += n->weight;
  }
  CTreeRandom& random = context.Random();
  std::vector<CBranchNode*> keep, rest;
  for (CBranchNode* n : nodes) {
    // With a margin of 0.05, nodes above 95 % of the greatest weight are set apart and lead the
    // order.
    if (n->weight > (1.0f - branchKeepMargin) * maxWeight) {
      keep.push_back(n);
    } else {
      const float r = random.Range(0.0f, branchBlendingLimit);
      // Blends towards the greatest weight: weight 2, maximum 10 and r = 0.25 give 0.75 * 2 + 0.25
      // * 10 = 4. Only the ranking uses the result; the sums below use the plain weight.
      n->lodWeight = std::max(0.0f, (1.0f - r) * n->weight + r * maxWeight);
      rest.push_back(n);
    }
  }
  auto byWeight = [](const CBranchNode* a, const CBranchNode* b) { return a->lodWeight > b->lodWeight; };
  std::stable_sort(keep.begin(), keep.end(), byWeight);
  std::stable_sort(rest.begin(), rest.end(), byWeight);
  std::vector<CBranchNode*> order(keep.rbegin(), keep.rend());
  order.insert(order.end(), rest.begin(), rest.end());
  for (int k = 0; k < branchLodCount; ++k) {
    // Six levels from 1.0 to 0.5 aim at 1.0, 0.9, 0.8, 0.7, 0.6 and 0.5 of the total weight. A
    // single level is handled apart because k / (count - 1) would divide by zero.
    const float fraction =
        branchLodCount == 1 ? 1.0f
                            : firstBranchFraction + static_cast<float>(k) / static_cast<float>(branchLodCount - 1) *
                                                        (lastBranchFraction - firstBranchFraction);
    const float target = fraction * sum;
    // Takes the shortest prefix that reaches the target: weights 5, 3 and 2 with a target of 8
    // take two nodes. If rounding leaves the sum short, the whole order is taken.
    size_t l = order.size();
    float running = 0.0f;
    for (size_t i = 0; i < order.size(); ++i) {
      running += order[i]->weight;
      if (running >= target) {
        l = i + 1;
        break;
      }
    }
    if (k == 0) branches.FreeLodStrips(0);
    branches.BeginLod(static_cast<uint16_t>(k));
    size_t added = 0;
    for (size_t i = 0; i < l; ++i) {
      uint16_t length = 0;
      auto strip = ModelNodeStrip(*order[i], length);
      if (!strip) continue;
      branches.AddStrip(static_cast<uint16_t>(k), std::move(strip), length);
      ++branches.stripCount;
      ++added;
    }
    // Level 0 is left with at least one entry, an empty strip, even when no node yields one.
    if (k == 0 && added == 0) {
      branches.AddStrip(0, nullptr, 0);
      ++branches.stripCount;
    }
  }
}

void CTreeModel::ComputeLeafLods(CTreeRTContext& context, float increase) {
  float radius = 10.0f;
  if (!leafSettings.textures.empty()) {
    radius = 0.0f;
    for (const CLeafTexture& t : leafSettings.textures) {
      radius = std::max(radius, std::max(t.size.x, t.size.y) * leafSettings.collisionScale);
    }
  }
  auto& lists = leafSettings.leafLods;
  if (lists.empty()) return;
  lists[0].clear();
  for (const auto& leaf : leaves) lists[0].push_back(leaf->Clone());
  if (lists.size() > 1) {
    radius *= 10.0f;
    for (size_t k = 1; k < lists.size(); ++k) {
      // Each level is reduced from the one before it, with a factor that grows by level: an
      // increase of 0.2 gives 1.2, then 1.4.
      const float factor = static_cast<float>(k) * increase + 1.0f;
      CLeafReducer reducer(leafSettings, radius, leafReduction, factor);
      reducer.tests = &leafTests;
      lists[k] = reducer.Reduce(lists[k - 1], context.Random());
    }
  }
}

void CTreeModel::PrepareLeafCards(CTreeRTContext& context, int textureCount) {
  leafSettings.textureCount = textureCount;
  const int groups = std::max(leafSettings.rockingGroups, 1);
  leafSettings.rockingPhases.clear();
  for (int j = 0; j < groups; ++j) leafSettings.rockingPhases.push_back(context.Random().Range(0.0f, 10000.0f));
  leafSettings.texCoordTable.clear();
  for (int t = 0; t < 2 * textureCount; ++t) {
    leafSettings.texCoordTable.insert(leafSettings.texCoordTable.end(), {0, 1, 1, 1, 1, 0, 0, 0});
  }
  leafSettings.cornerTables.assign(leafSettings.leafLods.size(),
                                   std::vector<float>(static_cast<size_t>(textureCount) * groups * 32, 0.0f));
}

float CTreeModel::ComputeLodLevel(const CTreeRTContext& context) {
  const STreeVec3 camera{context.cameraPosition[0], context.cameraPosition[1], context.cameraPosition[2]};
  const STreeVec3 d = camera - position;
  const float distance = TreeFastSqrt(d.Dot(d));
  const float span = lodFar - lodNear;
  // Near 10 and far 25 give 1 at 10, 0.5 at 17.5 and 0 at 25. Equal distances would divide by
  // zero, so they become a step.
  const float level = span != 0.0f ? 1.0f - (distance - lodNear) / span : (distance <= lodNear ? 1.0f : 0.0f);
  // A NaN would pass through clamp, so it is caught here and gives 0.
  lodLevel = level == level ? std::clamp(level, 0.0f, 1.0f) : 0.0f;
  return lodLevel;
}
