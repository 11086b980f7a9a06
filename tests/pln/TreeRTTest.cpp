/*
 * Computes whole trees from written test files and also drives single parts, such as branch
 * growth, fronds, leaf cards, wind and strips, with hand-made inputs. A context holds the
 * generator, the spline cache, the camera and the wind matrices, and the trees made in it share
 * these. The order for a tree is load, then Compute, then GetGeometry for chosen parts and levels.
 * Positions are stored as (-x, z, y), so up is y in the results, and colours are packed with red
 * in the lowest byte.
 */
#include "pln/TreeRT/TreeRT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "content/PlnTestTrees.h"
#include "pln/TreeRT/BranchNode.h"
#include "pln/TreeRT/LeafReducer.h"
#include "pln/TreeRT/TreeFile.h"

namespace {

std::unique_ptr<CTreeRT> TreeRTLoaded(CTreeRTContext& context, const STreeFileDescription& d) {
  auto tree = std::make_unique<CTreeRT>(context);
  // The bytes are gone when this function returns, while the callers go on using the tree, so
  // loading must not keep pointers into them. EXPECT is used because ASSERT can't leave a function
  // that returns a value.
  const std::vector<uint8_t> bytes = WriteTreeFile(d);
  EXPECT_TRUE(tree->LoadTree(bytes.data(), bytes.size())) << tree->GetLastErrorText();
  return tree;
}

// One level: a trunk of `segments` segments and a ring of `ring` vertices.
STreeFileDescription TreeRTTrunk(int ring, int segments) {
  STreeFileDescription d;
  STreeFileBranchLevel level;
  level.crossSectionVertices = ring;
  level.segments = segments;
  level.splines[4] = PlnTestSplineText(0, 1, 0, {{0, 1}, {1, 1}});
  level.splines[5] = PlnTestSplineText(0, 0.05f, 0, {{0, 1}, {1, 1}});
  level.splines[6] = PlnTestSplineText(0, 1, 0, {{0, 1}, {1, 1}});
  d.levels = {level};
  return d;
}

// Every byte the drawing side reads of a computed tree at each level.
std::vector<uint8_t> TreeRTGeometryBytes(CTreeRT& tree) {
  std::vector<uint8_t> out;
  auto add = [&out](const void* p, size_t n) {
    // A stream the tree doesn't have adds nothing, so a tree that lacks it yields a shorter
    // result.
    if (p) out.insert(out.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
  };
  auto strips = [&](const SGeometryStrips& s) {
    // Sizes per vertex: three floats are 12 bytes, two are 8, a packed colour is 4; a strip index
    // takes 2.
    add(s.positions, s.vertexCount * 12u);
    add(s.normals, s.vertexCount * 12u);
    add(s.texCoords, s.vertexCount * 8u);
    add(s.colors, s.vertexCount * 4u);
    for (int i = 0; i < s.stripCount; ++i) add(s.strips[i], s.stripLengths[i] * 2u);
  };
  for (int lod = 0; lod < 4; ++lod) {
    STreeGeometry g;
    tree.GetGeometry(g, CTreeRT::kBranches | CTreeRT::kFronds | CTreeRT::kLeaves, lod, lod, lod);
    strips(g.branches);
    strips(g.fronds);
    add(g.leaves0.positions, g.leaves0.leafCount * 12u);
    add(g.leaves0.colors, g.leaves0.leafCount * 4u);
    add(g.leaves0.cardIndices, g.leaves0.leafCount);
    for (int i = 0; i < g.leaves0.leafCount; ++i) add(g.leaves0.cornerPointers[i], 64);
  }
  float box[6];
  tree.GetBoundingBox(box);
  add(box, sizeof(box));
  return out;
}

// Compares three runs with the same arguments: a and b in separate contexts, c in the context a
// has already used. They match byte for byte only if Compute sets the generator itself instead of
// going on from where a left it.
TEST(TreeRT, SpeciesComputeReproducibly) {
  for (const SPlnTestSpecies& species : PlnTestSpecies()) {
    SCOPED_TRACE(species.fileName);
    CTreeRTContext one, two;
    auto a = TreeRTLoaded(one, species.make());
    auto b = TreeRTLoaded(two, species.make());
    ASSERT_TRUE(a->Compute(nullptr, 1, true)) << a->GetLastErrorText();
    ASSERT_TRUE(b->Compute(nullptr, 1, true)) << b->GetLastErrorText();
    const std::vector<uint8_t> bytes = TreeRTGeometryBytes(*a);
    EXPECT_EQ(bytes, TreeRTGeometryBytes(*b));
    // Again in the first context, after other trees drew from its generator.
    auto c = TreeRTLoaded(one, species.make());
    ASSERT_TRUE(c->Compute(nullptr, 1, true));
    EXPECT_EQ(bytes, TreeRTGeometryBytes(*c));
    STreeGeometry g;
    a->GetGeometry(g, CTreeRT::kBranches | CTreeRT::kLeaves, 0, 0, 0);
    EXPECT_GT(g.branches.vertexCount, 100);
    EXPECT_EQ(g.branches.stripCount, 1);  // merged
    EXPECT_GT(g.leaves0.leafCount, 20);
    float box[6];
    a->GetBoundingBox(box);
    EXPECT_LT(box[0], box[3]);
    EXPECT_GT(box[4], 1.0f);  // grows up
  }
}

TEST(TreeRT, SpeciesCarryTheirFeatures) {
  CTreeRTContext context;
  auto conifer = TreeRTLoaded(context, PlnTestConifer());
  ASSERT_TRUE(conifer->Compute(nullptr, 1, true)) << conifer->GetLastErrorText();
  STreeGeometry g;
  conifer->GetGeometry(g, CTreeRT::kFronds, 0, 0, 0);
  EXPECT_GT(g.fronds.vertexCount, 0);
  EXPECT_EQ(conifer->GetFrondLodCount(), 4);
  auto bush = TreeRTLoaded(context, PlnTestBush());
  ASSERT_TRUE(bush->Compute(nullptr, 1, true)) << bush->GetLastErrorText();
  bush->GetGeometry(g, CTreeRT::kBranches, 0, 0, 0);
  ASSERT_NE(g.branches.shadowTexCoords, nullptr);
  EXPECT_EQ(bush->GetCollisionObjectCount(), 3);
  auto broadleaf = TreeRTLoaded(context, PlnTestBroadleaf());
  ASSERT_TRUE(broadleaf->Compute(nullptr, 1, true)) << broadleaf->GetLastErrorText();
  broadleaf->GetGeometry(g, CTreeRT::kLeaves, 0, 0, 0);
  bool flagged = false, plain = false;
  // Each texture takes two index values, so dividing by 2 gives the texture: 0 and 1 belong to the
  // first, 2 and 3 to the second, the flagged one.
  for (int i = 0; i < g.leaves0.leafCount; ++i) {
    (g.leaves0.textureIndices[i] / 2 == 1 ? flagged : plain) = true;
  }
  EXPECT_TRUE(flagged);
  EXPECT_TRUE(plain);
}

TEST(TreeRT, RuntimeRulesAndMessages) {
  CTreeRTContext context;
  auto tree = TreeRTLoaded(context, PlnTestBush());
  const float* sizes = tree->GetLeafLodSizeAdjustments();
  EXPECT_EQ(std::vector<float>(sizes, sizes + 4), (std::vector<float>{1.0f, 1.5f, 2.0f, 2.5f}));
  tree->SetLodLevel(0.25f);
  // Out of range, so the call records the message and the level stays at 0.25.
  tree->SetLodLevel(1.5f);
  EXPECT_EQ(tree->GetLastErrorText(), "SetLodLevel() expects a value in the range of 0.0 to 1.0");
  EXPECT_EQ(tree->GetLodLevel(), 0.25f);
  ASSERT_TRUE(tree->Compute(nullptr, 1, true));
  // A second call succeeds without computing again, so callers have to read the text to notice it.
  EXPECT_TRUE(tree->Compute(nullptr, 1, true));
  EXPECT_EQ(tree->GetLastErrorText(), "Compute() called more than once for single tree model (ignored)");
  tree->SetBranchWindMethod(1);
  EXPECT_EQ(tree->GetLastErrorText(), "SetBranchWindMethod() has no effect after Compute() has been called");
  uint32_t tableFloats = 0;
  ASSERT_NE(tree->GetLeafBillboardTable(tableFloats), nullptr);
  EXPECT_EQ(tableFloats, 1u * 3u * 32u);  // one texture, three rocking groups
  // Half way between the levels, leaves of levels 1 and 2 cross-fade.
  tree->SetLodLevel(0.5f);
  STreeGeometry fading;
  tree->GetGeometry(fading, CTreeRT::kLeaves);
  ASSERT_TRUE(fading.leaves0.visible);
  ASSERT_TRUE(fading.leaves1.visible);
  EXPECT_EQ(fading.leaves0.level, 1);
  EXPECT_EQ(fading.leaves1.level, 2);
  // 84 is the value of a level fully shown and 255 of one faded out. Half way the share is 0.5 to
  // the power 0.7, about 0.616, which gives 84 + 171 x 0.616 = 189.3.
  EXPECT_FLOAT_EQ(fading.leaves0.alphaTest, 84.0f + 171.0f * std::pow(0.5f, 0.7f));
  // The instance shares the tree's geometry: deleting the branch geometry has no effect while it
  // exists, and the same call clears the pointer once the instance is gone. The caller owns the
  // instance and deletes it.
  CTreeRT* instance = tree->MakeInstance();
  ASSERT_NE(instance, nullptr);
  tree->DeleteBranchGeometry();
  EXPECT_NE(tree->BranchGeometry(), nullptr);
  instance->SetTreePosition(30.0f, 0.0f, 0.0f);
  const float camera[3] = {0, 0, 0}, direction[3] = {1, 0, 0};
  // The camera is kept in the context, so it must be set before either tree computes its level
  // from the distance.
  CTreeRT::SetCamera(context, camera, direction);
  instance->ComputeLodLevel();
  tree->ComputeLodLevel();
  EXPECT_EQ(instance->GetLodLevel(), 0.0f);  // beyond the far distance
  EXPECT_EQ(tree->GetLodLevel(), 1.0f);
  delete instance;
  tree->DeleteBranchGeometry();
  EXPECT_EQ(tree->BranchGeometry(), nullptr);
}

// level2 is -1 when a single level is drawn: at 1.0 only level 0, at 0.0 only level 3, the last of
// four. Between two levels both indices are set, and at the middle both fade values are equal.
TEST(TreeRT, LodFade) {
  const SLodFade middle = CTreeRT::ComputeLodFade(0.5f, 4, 0.07f, 0.0f, 0.7f, 84.0f);
  EXPECT_EQ(middle.level1, 1);
  EXPECT_EQ(middle.level2, 2);
  EXPECT_FLOAT_EQ(middle.alpha1, 84.0f + 171.0f * std::pow(0.5f, 0.7f));
  EXPECT_FLOAT_EQ(middle.alpha2, middle.alpha1);
  const SLodFade nearest = CTreeRT::ComputeLodFade(1.0f, 4, 0.07f, 0.0f, 0.7f, 84.0f);
  EXPECT_EQ(nearest.level1, 0);
  EXPECT_EQ(nearest.alpha1, 84.0f);
  EXPECT_EQ(nearest.level2, -1);
  const SLodFade farthest = CTreeRT::ComputeLodFade(0.0f, 4, 0.07f, 0.0f, 0.7f, 84.0f);
  EXPECT_EQ(farthest.level1, 3);
  EXPECT_EQ(farthest.level2, -1);
}

TEST(TreeRT, TrunkStripAndSegmentlessLevels) {
  CTreeRTContext context;
  auto tree = TreeRTLoaded(context, TreeRTTrunk(3, 1));
  ASSERT_TRUE(tree->Compute(nullptr, 1, false)) << tree->GetLastErrorText();
  STreeGeometry g;
  tree->GetGeometry(g, CTreeRT::kBranches, 0, 0, 0);
  ASSERT_EQ(g.branches.stripCount, 1);
  // A ring of three is stored as four vertices, so two rings make 8. The strip steps between the
  // second ring (4 to 7) and the first (0 to 3).
  EXPECT_EQ(std::vector<uint16_t>(g.branches.strips[0], g.branches.strips[0] + g.branches.stripLengths[0]),
            (std::vector<uint16_t>{4, 0, 5, 1, 6, 2, 7, 3, 4, 4}));
  EXPECT_EQ(g.branches.vertexCount, 8);
  // Segments 0: no cross-sections, no geometry, no children.
  STreeFileDescription none = TreeRTTrunk(3, 0);
  none.levels.push_back(none.levels[0]);
  // The high frequency asks for many children, so an empty child list shows that a branch without
  // cross-sections grows none.
  none.levels[0].childFrequency = 100.0f;
  auto empty = TreeRTLoaded(context, none);
  ASSERT_TRUE(empty->Compute(nullptr, 1, false)) << empty->GetLastErrorText();
  empty->GetGeometry(g, CTreeRT::kBranches, 0, 0, 0);
  EXPECT_EQ(g.branches.vertexCount, 0);
  EXPECT_TRUE(empty->Model().root->children.empty());
}

TEST(TreeRT, RadiusLimit) {
  CTreeRTContext context;
  std::vector<CBranchLevel> levels(1);
  CBezierSplineCache& cache = context.SplineCache();
  levels[0].segments = 1;
  levels[0].crossSectionVertices = 3;
  levels[0].splines[CBranchLevel::kRadius] = CBezierSpline::CreateFromText(cache, "BezierSpline 0 3 0 { 2 0 1 1 0 0.1 1 1 1 0 0.1 }");
  levels[0].splines[CBranchLevel::kRadiusProfile] =
      CBezierSpline::CreateFromText(cache, "BezierSpline 0 1 0 { 2 0 1 1 0 0.1 1 1 1 0 0.1 }");
  CFrondEngine fronds(context);
  CLeafSettings leaves;
  CLightingSettings lighting;
  CWindState wind;
  CStripGeometry container(context, wind, false);
  container.ResetLods(1);
  CLeafList leafList;
  STreeGrowth growth;
  // growth only points at the locals above, so they have to stay in place during the call.
  growth.context = &context;
  growth.levels = &levels;
  growth.fronds = &fronds;
  growth.leafSettings = &leaves;
  growth.lighting = &lighting;
  growth.container = &container;
  growth.leaves = &leafList;
  const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  CBranchNode node;
  // One segment gives two cross-sections. The last argument limits the radius: 0.85 x 2.0 = 1.7
  // replaces the 3 the spline asks for.
  TreeGrowBranch(growth, node, 1, 0, {}, 0.0f, identity, {0, 0, 1}, 1.0f, 0, 2.0f);
  ASSERT_EQ(node.crossSections.size(), 2u);
  EXPECT_FLOAT_EQ(node.crossSections[0].radius, 1.7f);
}

// A frond of five points a unit apart along +z, its second axis +x.
void TreeRTAddStraightFrond(CFrondEngine& fronds, float size) {
  // Points belong to the frond opened last, so the order is NewFrond, the points, FinishFrond.
  fronds.NewFrond();
  const float frame[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
  for (int k = 0; k < 5; ++k) fronds.AddFrondPoint({0, 0, static_cast<float>(k)}, frame, 1.0f, 0);
  fronds.FinishFrond(size);
}

TEST(TreeRT, FrondBlades) {
  CTreeRTContext context;
  CFrondEngine fronds(context);
  fronds.type = 0;
  fronds.bladeCount = 2;
  TreeRTAddStraightFrond(fronds, 1.0f);
  CWindState wind;
  CStripGeometry geometry(context, wind, true);
  CLightingSettings lighting;
  fronds.Compute(geometry, lighting);
  // Two blades of five points with a vertex on either edge make 2 x 5 x 2 = 20, and each blade
  // gets a strip of 10 indices.
  EXPECT_EQ(geometry.StoredVertexCount(), 20u);
  for (uint16_t lod = 0; lod < 4; ++lod) {
    SCOPED_TRACE(lod);
    if (lod == 3) break;  // the last level keeps no fronds with the default fractions
    ASSERT_EQ(geometry.stripLengths[lod].size(), 2u);
    EXPECT_EQ(geometry.stripLengths[lod][0], 10u);
    EXPECT_EQ(geometry.stripLengths[lod][1], 10u);
  }
  EXPECT_TRUE(geometry.stripLengths[3].empty());
  // v runs along the blade by length: 0 at the base, 0.999 x the share, 1 at the tip.
  EXPECT_FLOAT_EQ(geometry.texCoords[2 * 4 + 1], 0.999f * 0.5f);
  EXPECT_FLOAT_EQ(geometry.texCoords[2 * 9 + 1], 1.0f);
  fronds.type = 2;
  EXPECT_THROW(fronds.Compute(geometry, lighting), TreeFileError);
}

// A trunk and six branches of the given weights, each with one segment of a
// two-vertex ring whose strip's second index is the node's first vertex.
std::vector<uint16_t> TreeRTLevelFirstVertices(const CStripGeometry& g, size_t lod) {
  std::vector<uint16_t> out;
  for (size_t i = 0; i < g.stripLengths[lod].size(); ++i) {
    // A ring of two is stored as three vertices, and two more indices close the strip: 2 x 3 + 2 =
    // 8, just as the trunk's ring of three gives 2 x 4 + 2 = 10.
    EXPECT_EQ(g.stripLengths[lod][i], 8u);
    out.push_back(g.strips[lod][i][1]);
  }
  return out;
}

TEST(TreeRT, BranchLevelsKeepTheHeaviestBranchesFirst) {
  const float weights[7] = {10.0f, 9.6f, 8.0f, 7.0f, 6.0f, 5.0f, 4.0f};  // 9.6 within 5 % of the trunk
  struct SCase {
    const char* name;
    int lods;
    float blending;
    std::vector<size_t> counts;  // empty: mixed by chance
  };
  // The six budgets are 49.6, 44.64, 39.68, 34.72, 29.76 and 24.8, and a level ends with the
  // branch that carries its sum past the budget. The sums run 9.6, 19.6, 27.6, 34.6, 40.6, 45.6,
  // 49.6. Level 3 shows the edge: 34.6 is just short of 34.72, so a fifth branch goes in.
  const SCase cases[] = {
      // Fractions 1 down to 0.5 of 49.6; the last level stops at 27.6, the first sum past 24.8.
      {"six levels", 6, 0.0f, {7, 6, 5, 5, 4, 3}},
      {"one level keeps all", 1, 0.0f, {7}},
      {"mixed towards the heaviest", 6, 1.0f, {}},
  };
  // By weight, the near-heaviest ahead of the trunk (the keep list goes in reversed).
  const std::vector<uint16_t> byWeight = {10, 0, 20, 30, 40, 50, 60};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    CTreeRTContext context;
    context.Random().Seed(5);
    CTreeModel model;
    model.branchLodCount = c.lods;
    model.branchBlendingLimit = c.blending;
    auto node = [&weights](int i) {
      auto n = std::make_unique<CBranchNode>();
      n->ringVertices = 2;
      n->crossSections.resize(2);
      // Vertex numbers ten apart name the node in the strips: a first vertex of 30 is node 3.
      // Seven nodes therefore need the vertexCount of 70 set below.
      n->firstVertex = 10 * i;
      n->weight = weights[i];
      return n;
    };
    model.root = node(0);
    for (int i = 1; i < 7; ++i) {
      CBranchNode::SChild child;
      child.node = node(i);
      child.node->parent = model.root.get();
      model.root->children.push_back(std::move(child));
    }
    CWindState wind;
    CStripGeometry branches(context, wind, false);
    branches.ResetLods(static_cast<uint16_t>(c.lods));
    branches.vertexCount = 70;
    model.ComputeBranchLods(context, branches);
    for (int k = 0; k < c.lods; ++k) {
      SCOPED_TRACE(k);
      const std::vector<uint16_t> first = TreeRTLevelFirstVertices(branches, static_cast<size_t>(k));
      ASSERT_GE(first.size(), 2u);
      EXPECT_EQ(first[0], 10);
      EXPECT_EQ(first[1], 0);
      // With blending the order behind the first two depends on chance, so only those two places
      // are checked.
      if (!c.counts.empty()) {
        EXPECT_EQ(first, std::vector<uint16_t>(byWeight.begin(), byWeight.begin() + c.counts[static_cast<size_t>(k)]));
      }
    }
  }
}

TEST(TreeRT, FrondLevelsPutTheLargeFrondsFirstAndEndPastTheirBudgets) {
  // Weights 4 x size (each frond four units long); 10 and 9.6 are within 5 % of the largest, 9.4 is not.
  const float sizes[7] = {1.0f, 10.0f, 3.0f, 9.6f, 2.0f, 4.0f, 9.4f};
  for (float variance : {0.0f, 1.0f}) {
    SCOPED_TRACE(variance);
    CTreeRTContext context;
    context.Random().Seed(9);
    CFrondEngine fronds(context);
    fronds.priorityVariance = variance;
    for (float size : sizes) TreeRTAddStraightFrond(fronds, size);
    CWindState wind;
    CStripGeometry geometry(context, wind, true);
    CLightingSettings lighting;
    fronds.Compute(geometry, lighting);
    ASSERT_EQ(fronds.lodFronds.size(), 4u);
    for (const std::vector<SFrond>& level : fronds.lodFronds) {
      if (level.empty()) continue;
      ASSERT_GE(level.size(), 2u);
      // Tested as a sum, since the two largest must come first but their order is left open here:
      // 4 x (9.6 + 10) = 78.4.
      EXPECT_FLOAT_EQ(level[0].weight + level[1].weight, 4.0f * 19.6f);
    }
    if (variance > 0.0f) continue;
    // Budgets 39, 26 and 13 of 39 (x 4): each level ends with the frond that carries it past.
    std::vector<std::vector<float>> kept;
    for (const std::vector<SFrond>& level : fronds.lodFronds) {
      kept.emplace_back();
      // Dividing by 4 undoes the frond's length and is exact in binary, so the sizes can be
      // compared with ==.
      for (const SFrond& f : level) kept.back().push_back(f.weight / 4.0f);
    }
    // The sums run 9.6, 19.6, 29, 33 and on to 39. The first past 26 is 29, with three fronds, and
    // the first past 13 is 19.6, with two; the last level stays empty.
    const std::vector<std::vector<float>> expected = {
        {9.6f, 10.0f, 9.4f, 4.0f, 3.0f, 2.0f, 1.0f}, {9.6f, 10.0f, 9.4f}, {9.6f, 10.0f}, {}};
    EXPECT_EQ(kept, expected);
    for (uint16_t lod = 0; lod < 4; ++lod) EXPECT_EQ(geometry.stripLengths[lod].size(), expected[lod].size());
  }
}

TEST(TreeRT, AnExtrusionFrondSweepsItsProfileAndThinsItsStripPerLevel) {
  CTreeRTContext context;
  CFrondEngine fronds(context);
  fronds.lastLodFraction = 1.0f;  // every level keeps the frond
  // The profile spans the second axis (+x), half-width 2 (length 4, no textures).
  TreeRTAddStraightFrond(fronds, 1.0f);
  CWindState wind;
  CStripGeometry geometry(context, wind, true);
  CLightingSettings lighting;
  fronds.Compute(geometry, lighting);
  ASSERT_EQ(geometry.StoredVertexCount(), 35u);  // 5 points x 7 profile vertices
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    // Stored as (-x, z, y): the middle column runs along the axis, the edges 2 to either side.
    const STreeVec3 middle = geometry.GetPosition(static_cast<size_t>(7 * k + 3));
    EXPECT_NEAR(middle.x, 0.0f, 1e-5f);
    EXPECT_NEAR(middle.y, static_cast<float>(k), 1e-5f);
    EXPECT_NEAR(geometry.GetPosition(static_cast<size_t>(7 * k)).x, 2.0f, 1e-5f);
    EXPECT_NEAR(geometry.GetPosition(static_cast<size_t>(7 * k + 6)).x, -2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(geometry.texCoords[2 * (7 * k + 6)], 1.0f);
    // Unlike the blades, the tip has no value of its own here: v is 0.4995 at k = 2 and 0.999 at k
    // = 4.
    EXPECT_NEAR(geometry.texCoords[2 * (7 * k + 6) + 1], 0.999f * static_cast<float>(k) / 4.0f, 1e-6f);
  }
  // 4 steps over 7 columns, then 3 x 5, 2 x 4 and 2 x 3.
  const uint16_t lengths[4] = {59, 32, 17, 13};
  for (uint16_t lod = 0; lod < 4; ++lod) {
    ASSERT_EQ(geometry.stripLengths[lod].size(), 1u);
    EXPECT_EQ(geometry.stripLengths[lod][0], lengths[lod]) << lod;
  }
  const uint16_t* first = geometry.strips[0][0].get();
  EXPECT_EQ(std::vector<uint16_t>(first, first + 15),
            (std::vector<uint16_t>{0, 7, 1, 8, 2, 9, 3, 10, 4, 11, 5, 12, 6, 13, 13}));
  // The coarsest strip uses points 0, 2 and 4 and columns 0, 3 and 6: 14 is point 2, column 0. Its
  // second step runs back from column 6 to column 0, so one extra 20 is enough to join the two.
  const uint16_t* last = geometry.strips[3][0].get();
  EXPECT_EQ(std::vector<uint16_t>(last, last + 13),
            (std::vector<uint16_t>{0, 14, 3, 17, 6, 20, 20, 20, 34, 17, 31, 14, 28}));
}

// Level 0's vertices must fit 16-bit indices: 4369 fronds of 3 points x 5
// profile vertices make 65535 and draw; one more frond is refused before
// anything is written.
TEST(TreeRT, FrondVerticesStopAtTheIndexRange) {
  for (int count : {4369, 4370}) {
    SCOPED_TRACE(count);
    CTreeRTContext context;
    CFrondEngine fronds(context);
    fronds.profileSegments = 3;
    const float frame[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
    for (int i = 0; i < count; ++i) {
      fronds.NewFrond();
      for (int k = 0; k < 3; ++k) fronds.AddFrondPoint({static_cast<float>(i), 0, static_cast<float>(k)}, frame, 1, 0);
      fronds.FinishFrond(1.0f);
    }
    CWindState wind;
    CStripGeometry geometry(context, wind, true);
    CLightingSettings lighting;
    if (count == 4369) {
      fronds.Compute(geometry, lighting);
      EXPECT_EQ(geometry.StoredVertexCount(), 65535u);
      // The last frond starts at vertex 65520, so its indices still fit the 16-bit type.
      EXPECT_EQ(geometry.strips[0].back()[0], 65535 - 15);
    } else {
      try {
        fronds.Compute(geometry, lighting);
        ADD_FAILURE() << "no refusal";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "frond vertices exceed 65535");
      }
      EXPECT_EQ(geometry.StoredVertexCount(), 0u);
      EXPECT_EQ(geometry.lodCount, 0u);
    }
  }
}

TEST(TreeRT, LeafCardsAndLeafRecords) {
  CBillboardLeaf leaf;
  leaf.SetColor({2.0f, 0.5f, -1.0f}, false);
  // Components are clamped to 0 to 1 before packing: 2.0 gives FF in the lowest byte, 0.5 gives 7F
  // because 127.5 is cut down, and -1 gives 00.
  EXPECT_EQ(leaf.color, 0xFF007FFFu);
  leaf.brightness = 128;
  leaf.SetColor({1, 1, 1}, true);
  // With the second argument true, brightness 128 turns a full 1 into 0x80; alpha stays FF.
  EXPECT_EQ(leaf.color, 0xFF808080u);
  CTreeRTContext context;
  CLeafSettings settings;
  settings.textures.resize(1);
  CLeafList line;
  for (float x : {0.0f, 1.0f, 2.0f}) line.push_back(std::make_unique<CBillboardLeaf>(STreeVec3{x, 0, 0}, 255, 0, 0.0f, 0));
  // Neighbours are 1 apart and within the 1.5, while the outer two are 2 apart, so only two pairs
  // are found. The middle leaf is in both.
  CLeafReducer pairs(settings, 1.5f, 1.0f, 1.0f);
  context.Random().Seed(3);
  EXPECT_TRUE(pairs.Reduce(line, context.Random()).empty());  // drop chance 1 merges none
  ASSERT_EQ(pairs.pairs.size(), 2u);
  EXPECT_EQ(pairs.pairs[0].first, line[0].get());
  EXPECT_EQ(pairs.pairs[0].second, line[1].get());
  EXPECT_EQ(pairs.pairs[1].first, line[1].get());
  EXPECT_EQ(pairs.pairs[1].second, line[2].get());
  CLeafReducer all(settings, 1.5f, -1.0f, 1.0f);
  // The same two pairs, none dropped this time, give two merged leaves.
  EXPECT_EQ(all.Reduce(line, context.Random()).size(), 2u);

  // A card of size (2, 4) with its pivot at (0.5, 0), turned back by the leaf's own angle offsets.
  settings.textures[0].size = {2, 4, 0};
  settings.textures[0].origin = {0.5f, 0, 0};
  settings.rockingGroups = 1;
  settings.rockingPhases = {0.0f};
  settings.texCoordTable.assign(16, 0.0f);
  // One texture in one group has two rotations of 16 floats each, hence 32.
  settings.cornerTables.assign(1, std::vector<float>(32, 0.0f));
  std::vector<CLeafList> levels(1);
  levels[0].push_back(std::make_unique<CBillboardLeaf>(STreeVec3{1, 2, 3}, 255, 0, 0.0f, 0));
  CWindState wind;
  CLeafCardGeometry cards(context, wind);
  cards.Init(levels, settings);
  SLeafGeometry out;
  // The leaf adds the offsets at 0 and 29 to its two angles; passing them negated cancels both, so
  // the corners come out unturned. Width 2 around the pivot 0.5 spans z from 1 to -1, and height 4
  // from the pivot 0 spans y from 0 to 4.
  cards.GetLod(out, 0, -CWindState::kLeafAngleOffsets[0], -CWindState::kLeafAngleOffsets[29], 0.5f);
  ASSERT_TRUE(out.visible);
  ASSERT_EQ(out.leafCount, 1);
  const float expected[4][3] = {{0, 4, 1}, {0, 4, -1}, {0, 0, -1}, {0, 0, 1}};
  for (int k = 0; k < 4; ++k) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out.cornerPointers[0][4 * k + c], expected[k][c], 1e-5f) << k << c;
  }
  EXPECT_EQ(out.positions[0], -1.0f);  // (-x, z, y)
  EXPECT_EQ(out.positions[1], 3.0f);
  // Too many rotations for the 30 leaf angles: 2 x 3 textures x 6 groups.
  settings.textures.resize(3);
  settings.rockingGroups = 6;
  EXPECT_THROW(cards.Init(levels, settings), std::runtime_error);
}

TEST(TreeRT, WindRocking) {
  CWindState wind;
  CWindSettings defaults;
  wind.SetFromSettings(defaults);
  // The arguments are plus and minus pi/2, where a sine peaks, so 22.5 is the full swing with the
  // default settings. With leafRocking off, the peak below is 0.15 x rockingParameter1 = 0.075.
  EXPECT_FLOAT_EQ(wind.RockAngle(1.5707964f), 22.5f);
  EXPECT_FLOAT_EQ(wind.RockAngle(-1.5707964f), -22.5f);
  wind.leafRocking = false;
  wind.rockingParameter1 = 0.5f;
  EXPECT_FLOAT_EQ(wind.RockAngle(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(wind.RockAngle(1.5707964f), 0.075f);
  CTreeRTContext context;
  const float west[3] = {-1, 0, 0};
  context.ComputeCameraFacingCard(west);
  const std::array<float, 12> unit{0, 1, 0.5f, 0, 1, -0.5f, 0, 0, -0.5f, 0, 0, 0.5f};
  for (size_t i = 0; i < 12; ++i) EXPECT_NEAR(context.GetCameraFacingCard()[i], unit[i], 1e-6f);
}

TEST(TreeRT, ComputeFailures) {
  struct SCase {
    const char* name;
    STreeFileDescription tree;
    int rockingGroups;
    const char* message;
  };
  STreeFileDescription wide = TreeRTTrunk(70000, 2);
  STreeFileDescription rotations = PlnTestBroadleaf();
  // Two textures with two rotations in eight groups need 2 x 2 x 8 = 32 leaf angles, more than the
  // 30 there are. Loading succeeds in both cases; the limits are checked by Compute.
  const SCase cases[] = {
      {"ring past the index range", wide, 0, "CTreeRT::Compute - failed [branch vertices exceed 65535]"},
      {"two textures, eight groups", rotations, 8, "CTreeRT::Compute - failed [too many leaf card rotations]"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    CTreeRTContext context;
    auto tree = TreeRTLoaded(context, c.tree);
    if (c.rockingGroups) tree->SetNumLeafRockingGroups(c.rockingGroups);
    EXPECT_FALSE(tree->Compute(nullptr, 1, true));
    EXPECT_EQ(tree->GetLastErrorText(), c.message);
  }
}

// Leaf collisions and the pairing of coarser leaf levels are quadratic in the
// leaves: a file that asks for tens of thousands fails by name in
// milliseconds instead of computing for a minute.
TEST(TreeRT, LeafWorkIsBounded) {
  // 33554432 is 8192 x 8192 / 2, about the number of tests that 8192 leaves need when each is held
  // against those before it.
  const char* const bound = "CTreeRT::Compute - failed [leaf tests exceed 33554432]";
  std::vector<std::vector<uint8_t>> files;
  // The dev conifer with the separator before a spline's closing brace
  // turned into a zero byte.
  std::vector<uint8_t> conifer = WriteTreeFile(PlnTestConifer());
  // The offset is fixed, so this stops the test if the written bytes have shifted and 2042 no
  // longer hits the separator.
  ASSERT_EQ(conifer.at(2042), ' ');
  conifer[2042] = 0;
  files.push_back(conifer);
  // The bush with two hundred times its leaves (below the cap on leaves),
  // none colliding, tested against their branch's while growing (the conifer
  // tests against all), or only while pairing its coarser levels.
  for (int mode : {1, 0}) {
    STreeFileDescription bush = PlnTestBush();
    bush.levels[bush.levels.size() - 2].childFrequency *= 200.0f;
    bush.collisionScale = 0.0f;
    bush.collisionMode = mode;
    files.push_back(WriteTreeFile(bush));
  }
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(i);
    CTreeRTContext context;
    CTreeRT tree(context);
    // The loader accepts all of these files, so the bound is Compute's to keep.
    ASSERT_TRUE(tree.LoadTree(files[i].data(), files[i].size())) << tree.GetLastErrorText();
    EXPECT_FALSE(tree.Compute(nullptr, 1, true));
    EXPECT_EQ(tree.GetLastErrorText(), bound);
  }
}

TEST(TreeRT, BillboardsFadeInAndThe360ImagesStayInTheirTable) {
  CTreeRTContext context;
  STreeFileDescription d = PlnTestBroadleaf();
  d.billboardCoords = {{1, 0, 0, 0, 0, 1, 1, 1}, {1, 0, 0.5f, 0, 0.5f, 1, 1, 1}, {0.5f, 0, 0, 0, 0, 1, 0.5f, 1}};
  d.billboards360 = true;
  auto tree = TreeRTLoaded(context, d);
  CTreeRT::SetFadeToBillboard(context, true);
  ASSERT_TRUE(tree->Compute(nullptr, 1, true)) << tree->GetLastErrorText();
  const float camera[3] = {0, 0, 0};
  // The quarter turns and a diagonal make the choice of image go round the circle, where an index
  // past the last coordinate set would read outside the table.
  const float directions[][3] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0.7071f, 0, 0.7071f}, {0, 0, -1}};
  for (const auto& direction : directions) {
    CTreeRT::SetCamera(context, camera, direction);
    tree->SetLodLevel(0.0f);
    STreeGeometry g;
    tree->GetGeometry(g, CTreeRT::kBillboards);
    ASSERT_TRUE(g.billboard0.visible);
    EXPECT_NE(g.billboard0.texCoords, nullptr);
    EXPECT_EQ(g.billboard1.visible, g.billboard1.texCoords != nullptr);
    STreeGeometry solid;
    tree->GetGeometry(solid, CTreeRT::kBranches);
    EXPECT_EQ(solid.branches.alphaTest, 255.0f);  // faded into the billboard
  }
  tree->SetLodLevel(1.0f);
  STreeGeometry nearGeometry;
  tree->GetGeometry(nearGeometry, CTreeRT::kBillboards | CTreeRT::kLeaves);
  EXPECT_FALSE(nearGeometry.billboard0.visible);
  EXPECT_TRUE(nearGeometry.leaves0.visible);
}

}  // namespace

namespace {

std::unique_ptr<uint16_t[]> TreeRTIndices(std::initializer_list<uint16_t> values) {
  auto out = std::make_unique<uint16_t[]>(values.size());
  std::copy(values.begin(), values.end(), out.get());
  return out;
}

TEST(TreeRTStrips, StreamsMergingWindAndShadow) {
  CTreeRTContext context;
  CWindState wind;
  wind.SetWindMatrixRange(2, 4);
  CStripGeometry g(context, wind, false);
  g.SetWindMethod(1);
  g.AddPosition({1, 2, 3});
  EXPECT_EQ(std::vector<float>(g.positions.begin(), g.positions.end()), (std::vector<float>{-1, 3, 2}));
  g.AddNormal({1, 2, 3});
  EXPECT_EQ(std::vector<float>(g.normals.begin(), g.normals.end()), (std::vector<float>{1, 2, 3}));
  g.AddColor(1, 0.5f, 0);
  EXPECT_EQ(g.colors[0], 0xFF007FFFu);
  // The weight is stored as 1 - 0.25 = 0.75, and the matrix number wraps within the range of 4
  // that starts at 2: 2 + 7 mod 4 = 5.
  g.AddWind(0.25f, 7);
  EXPECT_EQ(g.windWeights[0], 0.75f);
  EXPECT_EQ(g.windMatrixIndices[0], 5);
  // Merging strips of 4 and 3 indices: a b c d d e e f g.
  for (bool keep : {false, true}) {
    g.ResetLods(1);
    g.BeginLod(0);
    g.AddStrip(0, TreeRTIndices({1, 2, 3, 4}), 4);
    ++g.stripCount;
    g.AddStrip(0, TreeRTIndices({5, 6, 7}), 3);
    ++g.stripCount;
    // The join repeats 4 and 5, so the second strip starts at an even place, 6, and keeps its
    // winding. The triangle count is the length less two, 9 - 2 = 7, joining triangles included.
    g.MergeStrips(keep);
    ASSERT_EQ(g.stripLengths[0].size(), 1u);
    EXPECT_EQ(std::vector<uint16_t>(g.strips[0][0].get(), g.strips[0][0].get() + g.stripLengths[0][0]),
              (std::vector<uint16_t>{1, 2, 3, 4, 4, 5, 5, 6, 7}));
    EXPECT_EQ(g.triangleCounts[0], 7u);
  }
  g.ResetLods(1);
  // A strip without indices leaves nothing behind after merging, not even an entry of length zero.
  g.AddStrip(0, TreeRTIndices({}), 0);
  g.MergeStrips(false);
  EXPECT_TRUE(g.stripLengths[0].empty());
  // Processor wind moves only the vertices of the level, each once.
  CStripGeometry w(context, wind, false);
  w.SetWindMethod(1);
  for (int i = 0; i < 3; ++i) {
    w.AddPosition({static_cast<float>(i), 0, 0});
    // Stored as the full weight 1 on matrix 2 + 0, which is why matrix 2 is the one changed below.
    w.AddWind(0.0f, 0);
  }
  // Resized before the pointer is taken, as growing the storage may move it.
  context.ResizeWindMatrices(8);
  float* m = context.GetWindMatrix(2);
  m[13] = 1.0f;  // lifts by one
  w.ResetLods(1);
  // Vertices 0 and 1 are listed twice each and vertex 2 not at all. A lift of 2 would betray a
  // vertex moved once per index, and any lift of vertex 2 a pass over the whole stream.
  w.AddStrip(0, TreeRTIndices({0, 1, 1, 0}), 4);
  w.windPositionsCurrent = false;
  w.ComputeWindPositions(0);
  EXPECT_EQ(w.positions[1], 1.0f);
  EXPECT_EQ(w.positions[4], 1.0f);
  EXPECT_EQ(w.positions[7], 0.0f);
  const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
  w.AddNormal({0, 1, 0});
  w.Transform(translate);
  EXPECT_EQ(w.positions[0], 5.0f);
  // The translation reaches the rest positions as well as the current ones, and leaves the
  // normal's direction alone.
  EXPECT_EQ(w.restPositions[0], 5.0f);
  EXPECT_EQ(w.normals[1], 1.0f);
  // Shadow projection: c + R U maps to s = 1, c - R U to 0; the default rectangle keeps them.
  CStripGeometry shadow(context, wind, false);
  CShadowProjection projection;
  projection.axes[0] = {1, 0, 0};
  projection.axes[1] = {0, 1, 0};
  shadow.positions = {2, 0, 0, -2, 0, 0};
  const float rect[8] = {1, 1, 0, 1, 0, 0, 1, 0};
  // With centre 0, R = 2 and U = +x, the vertices at x = 2 and x = -2 are the two ends of the
  // projection.
  projection.Apply(shadow, {0, 0, 0}, 2.0f, rect);
  EXPECT_NEAR(shadow.shadowTexCoords[0], 1.0f, 0.05f);
  EXPECT_NEAR(shadow.shadowTexCoords[2], 0.0f, 0.05f);
}

}  // namespace
