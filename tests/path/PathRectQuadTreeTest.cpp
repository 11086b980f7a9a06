#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// A tiling of a w by h grid by rects of at most 6 cells a side, grown from
// the first free cell in row order, every seventh seed left as a hole.
std::vector<std::unique_ptr<CPathRect>> TileQuadTreeGrid(uint16_t w, uint16_t h, uint32_t seed) {
  std::vector<bool> taken(size_t{w} * h, false);
  std::vector<std::unique_ptr<CPathRect>> rects;
  uint32_t serial = 1;
  for (uint16_t y = 0; y < h; ++y) {
    for (uint16_t x = 0; x < w; ++x) {
      if (taken[size_t{y} * w + x]) continue;
      seed = seed * 1103515245u + 12345u;
      const uint32_t rw = 1 + (seed >> 8) % 6, rh = 1 + (seed >> 16) % 6;
      uint16_t x1 = x + 1;
      while (x1 < x + rw && x1 < w && !taken[size_t{y} * w + x1]) ++x1;
      const uint16_t y1 = static_cast<uint16_t>(std::min<uint32_t>(y + rh, h));
      for (uint16_t j = y; j < y1; ++j) {
        for (uint16_t i = x; i < x1; ++i) taken[size_t{j} * w + i] = true;
      }
      if (serial++ % 7 == 0) continue;
      rects.push_back(std::make_unique<CPathRect>(serial, x, y, x1, y1, 3));
    }
  }
  return rects;
}

std::vector<CPathRect*> SortedBySerial(std::vector<CPathRect*> v) {
  std::sort(v.begin(), v.end(), SPathRectLess());
  return v;
}

// The segment query read from the cells finds the rects the walk over the
// nodes finds: on tilings with holes, of square and oblong trees, for
// segments of every direction and length, ending on cell edges and corners
// and running along rect sides and through corners; and after removals.
TEST(PathRectQuadTree, SegmentQueryByCellsFindsWhatTheWalkFinds) {
  struct STilingCase {
    uint16_t w, h;
  };
  for (const STilingCase& t : {STilingCase{64, 64}, STilingCase{90, 37}}) {
    SCOPED_TRACE(testing::Message() << t.w << " by " << t.h);
    CPathRectQuadTree tree(6, 0, 0, t.w, t.h);
    std::vector<std::unique_ptr<CPathRect>> rects = TileQuadTreeGrid(t.w, t.h, t.w);
    for (auto& r : rects) tree.Insert(r.get());
    uint32_t state = 99;
    auto next = [&state](float range) {
      state = state * 1664525u + 1013904223u;
      return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * range;
    };
    uint32_t answered = 0, asked = 0;
    for (int n = 0; n < 20000; ++n) {
      if (n == 10000) {
        // Every third rect goes: the cells follow.
        for (size_t i = 0; i < rects.size(); i += 3) tree.Remove(rects[i].get());
      }
      float ax = next(t.w + 4.0f) - 2.0f, ay = next(t.h + 4.0f) - 2.0f;
      const float reach = n % 3 == 0 ? 20.0f : 4.0f;
      float bx = ax + next(2.0f * reach) - reach, by = ay + next(2.0f * reach) - reach;
      switch (n % 5) {
        case 0:  // both ends on cell corners
          ax = std::round(ax), ay = std::round(ay), bx = std::round(bx), by = std::round(by);
          break;
        case 1:  // along a row or column, at an edge or a cell's middle
          if (n % 2) {
            by = ay = std::round(ay) + (n % 4 == 1 ? 0.0f : 0.5f);
          } else {
            bx = ax = std::round(ax) + (n % 4 == 3 ? 0.0f : 0.5f);
          }
          break;
        case 2: {  // diagonals through corners
          ax = std::round(ax), ay = std::round(ay);
          const float d = std::round(by - ay);
          bx = ax + (n % 4 == 2 ? d : -d), by = ay + d;
          break;
        }
        default:
          break;
      }
      if (ax == bx && ay == by) continue;
      const SGeoCenteredSegment2 s = SGeoCenteredSegment2::FromPoints(ax, ay, bx, by);
      std::vector<CPathRect*> walked, byCells;
      tree.CollectRectsOnSegment(s, walked);
      ++asked;
      if (!tree.CollectRectsOnSegmentByCells(s, byCells)) continue;
      ++answered;
      ASSERT_EQ(SortedBySerial(byCells), SortedBySerial(walked))
          << ax << "," << ay << " -> " << bx << "," << by << " (" << n << ")";
    }
    // No cell is held by two rects: the cells always tell.
    EXPECT_EQ(answered, asked);
    EXPECT_GT(asked, 19000u);
  }
}

// Where the cells cannot tell, the query by cells says so and adds nothing:
// a cell near the segment held by two rects, a rect reaching beyond the
// bounds (until it is removed), a rect without cells.
TEST(PathRectQuadTree, SegmentQueryByCellsDeclinesWhatTheCellsCannotShow) {
  CPathRectQuadTree tree(6, 0, 0, 64, 64);
  CPathRect a(1, 0, 0, 10, 10, 3);
  CPathRect over(2, 8, 8, 12, 12, 3);
  CPathRect beyond(3, 60, 60, 70, 70, 3);
  CPathRect empty(4, 30, 30, 30, 34, 3);
  tree.Insert(&a);
  std::vector<CPathRect*> out{&a};
  const SGeoCenteredSegment2 s = SGeoCenteredSegment2::FromPoints(2.5f, 5.5f, 9.5f, 9.5f);
  ASSERT_TRUE(tree.CollectRectsOnSegmentByCells(s, out));
  EXPECT_EQ(out, (std::vector<CPathRect*>{&a, &a}));  // appended to what was there
  for (CPathRect* r : {&over, &beyond, &empty}) {
    SCOPED_TRACE(r->GetSerial());
    tree.Insert(r);
    // The one rect at a cell stays right meanwhile.
    for (const int64_t c : {5, 9, 11, 30, 62, 63}) EXPECT_EQ(tree.FindOnlyRect(c, c), tree.FindOnlyRectWalked(c, c)) << c;
    out = {&a};
    EXPECT_FALSE(tree.CollectRectsOnSegmentByCells(s, out));
    EXPECT_EQ(out, std::vector<CPathRect*>{&a});
    tree.Remove(r);
    EXPECT_TRUE(tree.CollectRectsOnSegmentByCells(s, out));
  }
  // A segment away from the overlap is answered.
  tree.Insert(&over);
  out.clear();
  EXPECT_TRUE(tree.CollectRectsOnSegmentByCells(SGeoCenteredSegment2::FromPoints(1.5f, 1.5f, 4.5f, 2.5f), out));
  EXPECT_EQ(out, std::vector<CPathRect*>{&a});
  // Trees too large for a table of cells walk instead.
  CPathRectQuadTree huge(6, 0, 0, 65535, 65535);
  huge.Insert(&a);
  EXPECT_FALSE(huge.CollectRectsOnSegmentByCells(s, out));
  EXPECT_EQ(huge.FindOnlyRect(5, 5), &a);
}

// A rect reaching past the bounds is placed inside the tree (at the root when
// its centre's node lies outside its level) and found there.
TEST(PathRectQuadTree, RectsPastTheBoundsArePlacedInsideTheTree) {
  CPathRectQuadTree tree(6, 0, 0, 64, 64);
  const struct {
    uint16_t x0, y0, x1, y1;
  } cases[] = {{60, 60, 70, 70}, {62, 62, 66, 66}, {56, 56, 72, 72}, {0, 60, 4, 68}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x0);
    const CPathRectQuadTree::SNode n = tree.Place(c.x0, c.y0, c.x1, c.y1);
    ASSERT_GE(n.level, 1u);
    ASSERT_LE(n.level, 6u);
    EXPECT_LT(n.ix, 1u << (n.level - 1));
    EXPECT_LT(n.iy, 1u << (n.level - 1));
    CPathRect r(9, c.x0, c.y0, c.x1, c.y1, 3);
    tree.Insert(&r);
    EXPECT_EQ(tree.FindOnlyRectWalked(c.x0 + 1, c.y0 + 1), &r);
    tree.Remove(&r);
  }
}

}  // namespace
