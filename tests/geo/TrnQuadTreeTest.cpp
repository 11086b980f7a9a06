#include "geo/TrnQuadTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "base/FastRandom.h"
#include "base/GeoTransform.h"
#include "geo/GeoCamera.h"
#include "geo/GeoConvexBody.h"
#include "support/TestProjection.h"

namespace {

struct SThing {
  int id;
};
using CTree = CTrnQuadTreeT<SThing>;

// A 6-level tree over 0..1024 x 0..1024: finest cells of 32 x 32.
const CGeoBox kBounds(0, -100, 0, 1024, 6000, 1024);

CGeoCamera LookingFrom(const CGeoVector3& eye, const CGeoVector3& target, float zoom, float far) {
  const CGeoTransform cam(MatrixLookAt(target - eye, {0, 1, 0}), eye);
  return CGeoCamera(MatrixFrom4x3(cam.InverseRigid()) * TestProjection(zoom, zoom, 1.0f, far));
}

struct SEntry {
  SThing* thing;
  uint32_t list;
  CGeoBox box;
};

// Depth-first rank of every node: a node before its children, children in
// the order (2x, 2z), (2x + 1, 2z), (2x, 2z + 1), (2x + 1, 2z + 1).
std::vector<uint32_t> PreOrderRanks(const CTree& t) {
  std::vector<uint32_t> rank(t.GetNodeCount());
  uint32_t next = 0;
  std::function<void(uint32_t, uint32_t, uint32_t)> visit = [&](uint32_t l, uint32_t x, uint32_t z) {
    rank[t.NodeIndex(l, x, z)] = next++;
    if (l == t.GetLevelCount()) return;
    for (uint32_t k = 0; k < 4; ++k) visit(l + 1, 2 * x + (k & 1), 2 * z + (k >> 1));
  };
  visit(1, 0, 0);
  return rank;
}

// The items a query should return, in the order of the walk: by node in
// depth-first order, then by list, then as added.
std::vector<SThing*> Expected(const CTree& t, const std::vector<SEntry>& items, uint64_t mask,
                              const std::function<bool(const CGeoBox&)>& touches) {
  const std::vector<uint32_t> rank = PreOrderRanks(t);
  std::vector<std::pair<std::pair<uint32_t, uint32_t>, SThing*>> keyed;
  for (const SEntry& e : items) {
    if (!(mask & (1u << e.list)) || !touches(e.box)) continue;
    const CTrnQuadTreeBase::SPlace p = t.Place(e.box);
    keyed.push_back({{rank[t.NodeIndex(p.level, p.x, p.z)], e.list}, e.thing});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<SThing*> out;
  for (const auto& k : keyed) out.push_back(k.second);
  return out;
}

struct SWorld {
  CTree tree{6, kBounds};
  std::vector<SThing> things = std::vector<SThing>(600);
  std::vector<SEntry> items;

  explicit SWorld(uint32_t seed) {
    CFastRandom rnd(seed);
    for (int i = 0; i < 600; ++i) {
      things[i].id = i;
      // Mostly small items, some large; some of them below the ground.
      const float size = i % 10 == 0 ? 100.0f + rnd.NextFloat() * 300 : 1.0f + rnd.NextFloat() * 20;
      const float x = rnd.NextFloat() * (1024 - size), z = rnd.NextFloat() * (1024 - size);
      const float y = i % 7 == 0 ? -40.0f + rnd.NextFloat() * 20 : rnd.NextFloat() * 30;
      const CGeoBox box(x, y, z, x + size, y + 1 + rnd.NextFloat() * 15, z + size);
      const uint32_t list = static_cast<uint32_t>(rnd.NextInt(0, 2));
      tree.AddItem(&things[i], list, box);
      items.push_back({&things[i], list, box});
    }
  }
};

}  // namespace

TEST(CTrnQuadTree, LayoutAndPlacement) {
  const CTree t(6, kBounds);
  EXPECT_EQ(t.GetNodeCount(), 1365u);
  const uint32_t starts[6] = {0, 1, 5, 21, 85, 341};
  for (uint32_t l = 1; l <= 6; ++l) EXPECT_EQ(t.NodeIndex(l, 0, 0), starts[l - 1]);
  EXPECT_EQ(t.NodeIndex(3, 2, 1), 5u + 4 + 2);

  struct {
    CGeoBox box;
    uint32_t level, x, z;
  } const cases[] = {
      {CGeoBox(33, 0, 65, 60, 5, 90), 6, 1, 2},             // one finest cell
      {CGeoBox(500, 0, 10, 530, 5, 20), 1, 0, 0},           // across the centre line
      {CGeoBox(520, 0, 520, 1000, 5, 1000), 2, 1, 1},       // one quarter
      {CGeoBox(40, 0, -50, 60, 5, 20), 6, 1, 0},            // z below the origin
      {CGeoBox(-70, 0, 40, -20, 5, 60), 6, 0, 1},           // x below the origin
      {CGeoBox(1010, 0, 1030, 1100, 5, 1200), 6, 31, 31},   // beyond the far corner
      {CGeoBox(-5000, 0, 40, 5000, 5, 60), 1, 0, 0},        // wider than the map
      {CGeoBox(NAN, 0, NAN, NAN, 5, NAN), 6, 0, 0},
  };
  for (const auto& c : cases) {
    const CTrnQuadTreeBase::SPlace p = t.Place(c.box);
    EXPECT_EQ(p.level, c.level) << c.box.min.x << ", " << c.box.min.z;
    EXPECT_EQ(p.x, c.x) << c.box.min.x << ", " << c.box.min.z;
    EXPECT_EQ(p.z, c.z) << c.box.min.x << ", " << c.box.min.z;
  }
  EXPECT_EQ(t.NodeBox(2, 1, 0, -3, 7), CGeoBox(512, -3, 0, 1024, 7, 512));
}

TEST(CTrnQuadTree, CameraQueriesMatchBruteForceInWalkOrder) {
  SWorld w(17);
  std::vector<SThing*> got;

  // A camera far above that sees the whole map: every item, root items first.
  const CGeoCamera all = LookingFrom({512, 3000, 511}, {512, 0, 512}, 1.0f, 5000);
  w.tree.CollectVisible(all, 1, 0, 0, 7, got);
  EXPECT_EQ(got.size(), w.items.size());
  EXPECT_EQ(got, Expected(w.tree, w.items, 7, [](const CGeoBox&) { return true; }));

  // Oblique views over parts of the map, all lists and single lists.
  const CGeoCamera views[] = {LookingFrom({100, 200, 100}, {500, 0, 400}, 2.0f, 900),
                              LookingFrom({900, 80, 50}, {700, 0, 600}, 3.0f, 700),
                              LookingFrom({300, 400, 1000}, {320, 0, 600}, 1.5f, 2000)};
  for (const CGeoCamera& cam : views) {
    for (uint64_t mask : {uint64_t(7), uint64_t(2), uint64_t(5), ~uint64_t(0) << 3 | 2}) {
      got.clear();
      w.tree.CollectVisible(cam, 1, 0, 0, mask, got);
      const auto expected = Expected(w.tree, w.items, mask & 7, [&](const CGeoBox& b) { return cam.IsBoxVisible(b); });
      EXPECT_EQ(got, expected) << mask;
      EXPECT_LT(got.size(), w.items.size());
    }
  }

  // Boxes: the light gathering query.
  const CGeoBox query(200, -10, 300, 450, 12, 520);
  got.clear();
  w.tree.CollectInBox(query, 7, got);
  EXPECT_EQ(got, Expected(w.tree, w.items, 7, [&](const CGeoBox& b) { return query.Overlaps(b); }));
  EXPECT_FALSE(got.empty());

  // All items of a list, node by node in table order.
  got.clear();
  w.tree.CollectItems(2, got);
  EXPECT_EQ(got.size(), static_cast<size_t>(std::count_if(w.items.begin(), w.items.end(), [](const SEntry& e) { return e.list == 1; })));
}

TEST(CTrnQuadTree, ConvexBodyQueriesMatchBruteForce) {
  SWorld w(99);
  CGeoCamera view = LookingFrom({300, 150, 200}, {600, 0, 700}, 2.0f, 600);
  CGeoConvexBody casters;
  casters.SetFromCamera(view);
  casters.IncludePoint(view.GetEye() + VectorNormalize({0.3f, 1.0f, -0.2f}) * 512.0f);  // towards the light
  CGeoConvexBody box;
  box.SetFromTransformedBox(CGeoBox(-150, -50, -80, 150, 50, 80), CGeoTransform(MatrixRotationAxis(1, 0.6f), {500, 0, 500}));
  for (const CGeoConvexBody* body : {&casters, &box}) {
    std::vector<SThing*> got;
    w.tree.CollectInBody(*body, 1, 0, 0, 7, got);
    const auto expected = Expected(w.tree, w.items, 7, [&](const CGeoBox& b) { return body->ClassifyBox(b) != kGeoOutside; });
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(got.empty());
  }
}

TEST(CTrnQuadTree, ItemsBelowTheGroundStayVisible) {
  // A camera under the ground looking along x: its frustum does not reach
  // y = 0 over the item's node, and only the item's own height puts that node
  // in view.
  CTree t(4, CGeoBox(0, 0, 0, 256, 100, 256));
  SThing deep{1};
  t.AddItem(&deep, 0, CGeoBox(100, -30, 100, 110, -20, 110));
  const CGeoCamera cam = LookingFrom({10, -25, 105}, {200, -25, 105}, 8.0f, 150);
  ASSERT_TRUE(cam.IsBoxVisible(CGeoBox(100, -30, 100, 110, -20, 110)));
  ASSERT_FALSE(cam.IsBoxVisible(CGeoBox(96, 0, 96, 128, 0, 128)));
  std::vector<SThing*> got;
  t.CollectVisible(cam, 1, 0, 0, 1, got);
  EXPECT_EQ(got, std::vector<SThing*>{&deep});
  EXPECT_NE(t.GetNode(1, 0, 0), nullptr);  // its ancestors exist up to the root
}

TEST(CTrnQuadTree, RemovingAndMovingItems) {
  CTree t(6, kBounds);
  SThing a{1}, b{2}, c{3};
  t.AddItem(&a, 0, CGeoBox(40, 0, 40, 50, 10, 50));
  t.AddItem(&b, 1, CGeoBox(45, 0, 45, 55, 20, 55));
  t.AddItem(&c, 0, CGeoBox(700, 0, 700, 720, 5, 720));
  std::vector<SThing*> got;
  t.CollectInBox(kBounds, 7, got);
  EXPECT_EQ(got, (std::vector<SThing*>{&a, &b, &c}));

  // Removing empties the node's lists; an unknown item changes nothing.
  t.RemoveItem(&b, 1);
  t.RemoveItem(&b, 1);
  const CTree::SNode* leaf = t.GetNode(6, 1, 1);
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->count, 1u);
  EXPECT_EQ(leaf->top, 20.0f);  // tops never shrink
  got.clear();
  t.CollectInBox(kBounds, 7, got);
  EXPECT_EQ(got, (std::vector<SThing*>{&a, &c}));

  // Moving within the node updates the box in place and raises the ancestors
  // with room to spare; moving elsewhere re-places it; moving an unknown item
  // adds it.
  t.MoveItem(&a, 0, CGeoBox(41, 0, 41, 51, 30, 51));
  EXPECT_EQ(leaf->lists[0][0].box.max.y, 30.0f);
  EXPECT_EQ(leaf->top, 30.0f);
  EXPECT_EQ(t.GetNode(5, 0, 0)->top, 35.0f);
  t.MoveItem(&a, 0, CGeoBox(900, 0, 100, 910, 3, 110));
  EXPECT_EQ(leaf->count, 0u);
  t.MoveItem(&b, 2, CGeoBox(10, 0, 10, 12, 3, 12));
  got.clear();
  t.CollectInBox(CGeoBox(0, -1, 0, 1024, 100, 1024), 7, got);
  EXPECT_EQ(got.size(), 3u);
  got.clear();
  t.CollectVisible(LookingFrom({512, 3000, 511}, {512, 0, 512}, 1.0f, 5000), 1, 0, 0, 1, got);
  EXPECT_EQ(got.size(), 2u);  // a and c in list 0; b moved into list 2
}
