/*
 * Builds small test terrains, hands their heights and map to CTrnData and checks the sector tree
 * that results: 128-cell roots, each split into four 64-cell children of four 32-cell atoms. The
 * first two tests cover layout and bounding boxes. The third edits the terrain and then calls
 * ReloadHeights, to follow one changed height up the tree. The last checks which leaves a camera
 * collects.
 */
#include "trn/TrnSector.h"

#include <gtest/gtest.h>

#include "geo/GeoCamera.h"
#include "geo/TrnHeightField.h"
#include "support/TestProjection.h"
#include "support/TrnTestTerrain.h"
#include "trn/TrnData.h"
#include "trn/TrnSectorAtom.h"

namespace {

// At the origin looking along +z, wide enough to see a 256-cell map in front.
CGeoCamera WideCamera() { return CGeoCamera(TestProjection(0.05f, 0.05f, 0.1f, 10000.0f)); }

// Appends the leaves below a sector depth first, in child order. A null child 0 alone marks a
// leaf, so a node is expected to have four children or none.
void CollectAtoms(const CTrnSector& sector, std::vector<const CTrnSector*>& out) {
  if (sector.GetChild(0) == nullptr) {
    out.push_back(&sector);
    return;
  }
  for (uint32_t i = 0; i < 4; ++i) CollectAtoms(*sector.GetChild(i), out);
}

}  // namespace

TEST(TrnData, SectorGridCoversWholeMultiplesOf128InRowOrder) {
  struct SCase {
    uint32_t width;
    uint32_t height;
    std::vector<std::pair<int32_t, int32_t>> origins;
  };
  // 256 x 128 and 128 x 256 both give two sectors but along different axes, so swapped axes would
  // show; 256 x 256 then fixes that x runs fastest.
  const SCase cases[] = {
      {64, 64, {}},  // no sector: the map draws nothing
      {256, 128, {{0, 0}, {128, 0}}},
      {128, 256, {{0, 0}, {0, 128}}},
      {256, 256, {{0, 0}, {128, 0}, {0, 128}, {128, 128}}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    CTestTerrain terrain(c.width, c.height);
    CTrnData data(terrain.Heights(), terrain.Map());
    EXPECT_EQ(data.GetWidth(), c.width);
    ASSERT_EQ(data.GetSectors().size(), c.origins.size());
    for (size_t i = 0; i < c.origins.size(); ++i) {
      const CTrnSector& root = *data.GetSectors()[i];
      EXPECT_EQ(root.GetOrigin().ix, c.origins[i].first);
      EXPECT_EQ(root.GetOrigin().iy, c.origins[i].second);
      // Four 64-cell children of four atoms each, in the order (0,0), (1,0), (0,1), (1,1).
      const CTrnSector& child3 = *root.GetChild(3);
      // Child 1 shares this x0 and child 2 the y1 below, so only the two checks together single
      // out child 3.
      EXPECT_EQ(child3.GetRect().x0, root.GetRect().x0 + 64);
      EXPECT_EQ(child3.GetRect().y1, root.GetRect().y0 + 128);
      std::vector<const CTrnSector*> atoms;
      CollectAtoms(root, atoms);
      ASSERT_EQ(atoms.size(), 16u);
      for (const CTrnSector* atom : atoms) {
        EXPECT_NE(dynamic_cast<const CTrnSectorAtom*>(atom), nullptr);
        EXPECT_EQ(atom->GetRect().x1 - atom->GetRect().x0, 32);
      }
      EXPECT_EQ(dynamic_cast<const CTrnSectorAtom*>(root.GetChild(1)), nullptr);
    }
  }
}

TEST(TrnData, BoxesUnionTheirChildrenAndLeavesIncludeTheirFarCorners) {
  CTestTerrain terrain(128, 128, 7, 0.0f);
  terrain.SetHeight(32, 0, 9.0f);  // the first atom's far corner, the second's near one
  terrain.SetHeight(100, 100, -3.0f);
  CTrnData data(terrain.Heights(), terrain.Map());
  const CTrnSector& root = *data.GetSectors()[0];
  const CTrnSector& atom0 = *root.GetChild(0)->GetChild(0);
  const CTrnSector& atom1 = *root.GetChild(0)->GetChild(1);
  // Sample (32, 0) lies on the edge both atoms share, so the 9 has to appear in both boxes; a leaf
  // that stopped at sample 31 would miss it. Map y becomes z in the box.
  EXPECT_EQ(atom0.GetBox(), CGeoBox(0, 0, 0, 32, 9, 32));
  EXPECT_EQ(atom1.GetBox(), CGeoBox(32, 0, 0, 64, 9, 32));
  EXPECT_EQ(root.GetBox(), CGeoBox(0, -3, 0, 128, 9, 128));
}

TEST(TrnData, AHeightChangeRecomputesTheAtomItsParentAndItsRootInThisOrder) {
  CTestTerrain terrain(256, 128, 3);
  CTrnData data(terrain.Heights(), terrain.Map());
  std::vector<const CTrnSector*> nodes;
  for (const auto& root : data.GetSectors()) {
    nodes.push_back(root.get());
    for (uint32_t i = 0; i < 4; ++i) {
      nodes.push_back(root->GetChild(i));
      for (uint32_t k = 0; k < 4; ++k) nodes.push_back(root->GetChild(i)->GetChild(k));
    }
  }
  std::vector<uint64_t> before;
  for (const CTrnSector* n : nodes) before.push_back(n->GetBoxStamp());

  // Cell (170, 40) is in the second root, its child 0 (128..192, 0..64), atom 3 (160..192, 32..64).
  terrain.SetHeight(170, 40, 500.0f);
  data.ReloadHeights({170, 40, 171, 41});

  const CTrnSector& root = *data.GetSectors()[1];
  const CTrnSector& parent = *root.GetChild(0);
  const CTrnSector& atom = *parent.GetChild(3);
  // The nodes share one rising stamp counter, so the next stamp is one above the largest so far.
  // Atom, parent, root is the order needed, because a box that unions its children must wait until
  // they are up to date.
  const uint64_t last = *std::max_element(before.begin(), before.end());
  EXPECT_EQ(atom.GetBoxStamp(), last + 1);
  EXPECT_EQ(parent.GetBoxStamp(), last + 2);
  EXPECT_EQ(root.GetBoxStamp(), last + 3);
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i] != &atom && nodes[i] != &parent && nodes[i] != &root) {
      EXPECT_EQ(nodes[i]->GetBoxStamp(), before[i]);
    }
  }
  EXPECT_EQ(atom.GetBox().max.y, 500.0f);
  EXPECT_EQ(root.GetBox().max.y, 500.0f);
  // A rectangle that only touches the atoms' edges overlaps none of them.
  const uint64_t stamp = root.GetBoxStamp();
  data.ReloadHeights({256, 0, 300, 128});
  EXPECT_EQ(root.GetBoxStamp(), stamp);
}

TEST(TrnData, CollectionTakesVisibleLeavesStrictlyNearerThanTheDrawDistance) {
  CTestTerrain terrain(256, 128, 5);
  CTrnData data(terrain.Heights(), terrain.Map());
  const CGeoCamera camera = WideCamera();
  std::vector<CTrnSector*> all;
  data.CollectVisible(camera, all, 1e9f);
  ASSERT_EQ(all.size(), 32u);
  // Array order, each root's leaves in child order.
  EXPECT_EQ(all[0]->GetRect().x0, 0);
  EXPECT_EQ(all[16]->GetRect().x0, 128);
  const CTrnSector* leaf = all[5];
  const float d = leaf->GetDistance();
  const CGeoVector3 c = leaf->GetBox().GetCenter();
  EXPECT_FLOAT_EQ(d, std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z));

  std::vector<CTrnSector*> atDistance;
  // A limit equal to the leaf's own distance excludes it, while the next float above, used below,
  // lets it in: the comparison is strict.
  data.CollectVisible(camera, atDistance, d);
  EXPECT_EQ(std::count(atDistance.begin(), atDistance.end(), leaf), 0);
  std::vector<CTrnSector*> beyond;
  data.CollectVisible(camera, beyond, std::nextafter(d, 1e9f));
  EXPECT_EQ(std::count(beyond.begin(), beyond.end(), leaf), 1);

  // A narrower camera (|x| <= z / 2) misses the leaves off to the side.
  std::vector<CTrnSector*> narrow;
  data.CollectVisible(CGeoCamera(TestProjection(2.0f, 2.0f, 0.1f, 10000.0f)), narrow, 1e9f);
  // An empty result would let the loop below pass without checking anything.
  ASSERT_FALSE(narrow.empty());
  EXPECT_LT(narrow.size(), all.size());
  // A leaf in view has a point with x at least x0, z at most y1 and x <= z / 2, hence 2 * x0 <=
  // y1. The leaf at x0 = 96, y1 = 32 gives 192 > 32 and has to be left out.
  for (const CTrnSector* s : narrow) EXPECT_LE(s->GetRect().x0 * 2, s->GetRect().y1);
}
