#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "path/core/PathRect.h"
#include "path/core/PathRectQuadTree.h"

namespace {

struct SPlacementCase {
  uint16_t x0, y0, x1, y1;
  CPathRectQuadTree::SNode node;
};

TEST(PathRectQuadTree, PlacesRectsAtTheLevelOfTheirSize) {
  const CPathRectQuadTree tree(6, 0, 0, 128, 128);
  const SPlacementCase cases[] = {
      {5, 5, 6, 6, {6, 1, 1}},       // a single cell: leaf under its centre
      {2, 2, 10, 10, {6, 1, 1}},     // fits the loose region (2 to 10) of the child under its centre
      {0, 0, 32, 32, {3, 0, 0}},     // does not fit the loose region (8 to 40) of level-4 node (1, 1)
      {0, 0, 128, 128, {1, 0, 0}},   // the whole tree
      {124, 124, 128, 128, {6, 31, 31}},
  };
  for (const SPlacementCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << "-" << c.x1 << "," << c.y1);
    EXPECT_EQ(tree.Place(c.x0, c.y0, c.x1, c.y1), c.node);
  }
}

TEST(PathRectQuadTree, QueriesFindRectsThroughLooseRegions) {
  CPathRectQuadTree tree(6, 0, 0, 128, 128);
  CPathRect deep(1, 2, 2, 10, 10, 3);
  CPathRect big(2, 0, 40, 32, 72, 3);
  CPathRect apart(3, 11, 2, 12, 10, 3);
  tree.Insert(&deep);
  tree.Insert(&big);
  tree.Insert(&apart);
  // Every slot from the deep node up to the root holds a list.
  CPathRectQuadTree::SNode n = tree.Place(2, 2, 10, 10);
  while (n.level >= 1) {
    EXPECT_TRUE(tree.HasList(tree.GetSlot(n))) << n.level;
    if (n.level == 1) break;
    n = {n.level - 1, n.ix >> 1, n.iy >> 1};
  }
  std::vector<CPathRect*> out;
  tree.QueryPoint(9, 9, out);
  EXPECT_EQ(out, std::vector<CPathRect*>{&deep});
  out.clear();
  tree.QueryPoint(10, 9, out);  // the upper edge is not part of the rect
  EXPECT_TRUE(out.empty());
  out.clear();
  tree.QueryPoint(-1, 9, out);
  EXPECT_TRUE(out.empty());
  // Grown by one cell: itself and what touches, not what is a cell apart.
  out.clear();
  tree.QueryRect(1, 1, 11, 11, out);
  std::sort(out.begin(), out.end(), SPathRectLess());
  EXPECT_EQ(out, std::vector<CPathRect*>{&deep});
  out.clear();
  tree.QueryRect(1, 1, 12, 11, out);
  EXPECT_EQ(out.size(), 2u);
  out.clear();
  tree.CollectAll(out);
  EXPECT_EQ(out.size(), 3u);
  tree.Remove(&apart);
  tree.Remove(&apart);  // absent: nothing
  out.clear();
  tree.CollectAll(out);
  EXPECT_EQ(out.size(), 2u);
}

TEST(PathRectQuadTree, RectsLongerThanTheirNodeGoUpUntilARegionHoldsThem) {
  // Leaves of 1 by 0.5 cells: by size and centre alone this rect would go to
  // level 2, whose region ends at row 12.
  CPathRectQuadTree tree(6, 0, 0, 32, 16);
  CPathRect r(1, 0, 0, 16, 14, 3);
  tree.Insert(&r);
  EXPECT_EQ(tree.Place(0, 0, 16, 14).level, 1u);
  std::vector<CPathRect*> out;
  tree.QueryPoint(0, 13, out);
  EXPECT_EQ(out, std::vector<CPathRect*>{&r});
}

TEST(PathRectQuadTree, SegmentQueryUsesTheLineTest) {
  CPathRectQuadTree tree(6, 0, 0, 64, 64);
  CPathRect a(1, 0, 0, 10, 10, 3);
  CPathRect b(2, 10, 0, 20, 10, 3);
  CPathRect c(3, 0, 20, 10, 30, 3);
  for (CPathRect* r : {&a, &b, &c}) tree.Insert(r);
  std::vector<CPathRect*> out;
  tree.CollectRectsOnSegment(SGeoCenteredSegment2::FromPoints(2, 5, 15, 5), out);
  std::sort(out.begin(), out.end(), SPathRectLess());
  EXPECT_EQ(out, (std::vector<CPathRect*>{&a, &b}));
  // A vertical segment has a zero x component: only the y sides count.
  EXPECT_TRUE(PathSegmentTouchesBox(SGeoCenteredSegment2::FromPoints(5, 15, 5, 25), 0, 20, 10, 30));
  EXPECT_FALSE(PathSegmentTouchesBox(SGeoCenteredSegment2::FromPoints(5, 12, 5, 18), 0, 20, 10, 30));
}

// The single-rect lookup answers as the point query does, on trees whose
// leaves are square, oblong, offset and narrower than a cell, with rects
// that overlap (two at a cell: no answer) and rects at every level.
TEST(PathRectQuadTree, OnlyRectAtACellAgreesWithThePointQuery) {
  struct STreeCase {
    uint32_t levels;
    uint16_t x0, y0, x1, y1;
  };
  const STreeCase trees[] = {{6, 0, 0, 128, 128}, {6, 0, 0, 90, 37}, {4, 5, 3, 60, 61}, {6, 0, 0, 7, 9}};
  for (const STreeCase& t : trees) {
    SCOPED_TRACE(testing::Message() << t.levels << ": " << t.x0 << "," << t.y0 << "-" << t.x1 << "," << t.y1);
    CPathRectQuadTree tree(t.levels, t.x0, t.y0, t.x1, t.y1);
    std::vector<std::unique_ptr<CPathRect>> rects;
    uint32_t seed = 7;
    auto next = [&seed](uint32_t n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 8) % n;
    };
    const uint32_t w = t.x1 - t.x0, h = t.y1 - t.y0;
    for (uint32_t serial = 1; serial <= 40; ++serial) {
      const uint32_t x = t.x0 + next(w), y = t.y0 + next(h);
      const uint32_t rw = 1 + next(serial % 5 == 0 ? w : 6), rh = 1 + next(serial % 5 == 0 ? h : 6);
      rects.push_back(std::make_unique<CPathRect>(serial, static_cast<uint16_t>(x), static_cast<uint16_t>(y),
                                                  static_cast<uint16_t>(std::min(x + rw, uint32_t{t.x1})),
                                                  static_cast<uint16_t>(std::min(y + rh, uint32_t{t.y1})), 3));
      tree.Insert(rects.back().get());
    }
    uint32_t single = 0, several = 0;
    for (int64_t y = -1; y <= t.y1 + 1; ++y) {
      for (int64_t x = -1; x <= t.x1 + 1; ++x) {
        std::vector<CPathRect*> out;
        tree.QueryPoint(x, y, out);
        single += out.size() == 1 ? 1 : 0;
        several += out.size() > 1 ? 1 : 0;
        ASSERT_EQ(tree.FindOnlyRect(x, y), out.size() == 1 ? out[0] : nullptr) << x << "," << y;
      }
    }
    // The fixture reaches both answers.
    EXPECT_GT(single, 0u);
    EXPECT_GT(several, 0u);
  }
  const CPathRectQuadTree empty(6, 0, 0, 64, 64);
  EXPECT_EQ(empty.FindOnlyRect(70000, 3), nullptr);
}

// Answers asked again follow inserts and removals.
TEST(PathRectQuadTree, OnlyRectAskedAgainFollowsChanges) {
  CPathRectQuadTree tree(6, 0, 0, 64, 64);
  CPathRect a(1, 4, 4, 12, 12, 3);
  CPathRect b(2, 8, 8, 20, 20, 3);
  EXPECT_EQ(tree.FindOnlyRect(9, 9), nullptr);
  tree.Insert(&a);
  EXPECT_EQ(tree.FindOnlyRect(9, 9), &a);
  EXPECT_EQ(tree.FindOnlyRect(9, 9), &a);
  tree.Insert(&b);
  EXPECT_EQ(tree.FindOnlyRect(9, 9), nullptr);  // two rects hold it
  tree.Remove(&a);
  EXPECT_EQ(tree.FindOnlyRect(9, 9), &b);
  tree.Remove(&b);
  EXPECT_EQ(tree.FindOnlyRect(9, 9), nullptr);
}

}  // namespace
