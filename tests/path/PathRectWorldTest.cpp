/*
 * Builds small rect worlds from test maps and checks the rects, neighbour links, sectors and
 * clearance classes that come out. One map cell covers two by two grid cells, so an 8 by 8 map is
 * queried with coordinates from 0 up to 16. Build makes the rects and sectors, so tests that edit
 * the clearance grid do so before it; later map changes reach the world through the OnWorldArea
 * calls. The consistency macro passes when PathCheckRectWorld returns an empty string.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "PathTestWorld.h"

namespace {

constexpr float kRectNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kRectInf = std::numeric_limits<float>::infinity();

// Looks only in a's own list, so a link in both directions takes two calls. It dereferences a,
// hence the tests assert their rects first.
bool AreNeighbours(const CPathRect* a, const CPathRect* b) {
  const auto& n = a->GetNeighbours();
  return std::find(n.begin(), n.end(), b) != n.end();
}

TEST(PathRectWorld, FourByFourFreeCellsGiveThreeMutualNeighbours) {
  SPathTestWorld t(SPathTestMap(2, 2));
  t.Build();
  EXPECT_EQ(PathTestRects(t.world).size(), 3u);
  const CPathRect* a = t.world.GetRect({0, 0});
  const CPathRect* b = t.world.GetRect({0, 3});
  const CPathRect* c = t.world.GetRect({1, 3});
  ASSERT_TRUE(a && b && c);
  // Upper ends are exclusive: 4 x 3, 1 x 1 and 3 x 1 cells add up to the 16 of the grid.
  EXPECT_EQ((std::vector<int>{a->x0, a->y0, a->x1, a->y1}), (std::vector<int>{0, 0, 4, 3}));
  EXPECT_EQ((std::vector<int>{b->x0, b->y0, b->x1, b->y1}), (std::vector<int>{0, 3, 1, 4}));
  EXPECT_EQ((std::vector<int>{c->x0, c->y0, c->x1, c->y1}), (std::vector<int>{1, 3, 4, 4}));
  for (const CPathRect* x : {a, b, c}) {
    for (const CPathRect* y : {a, b, c}) {
      if (x != y) {
        EXPECT_TRUE(AreNeighbours(x, y));
      }
    }
  }
  // SectorAt gives 0 where there is no sector, so without this check two misses would pass the
  // comparison below.
  EXPECT_NE(t.SectorAt(0, 0), 0u);
  EXPECT_EQ(t.SectorAt(0, 0), t.SectorAt(3.5f, 3.5f));
  EXPECT_PATH_WORLD_CONSISTENT(t.world, true);
}

TEST(PathRectWorld, LoneWalkableCellIsAOneCellRectOfClassOne) {
  SPathTestWorld t(PathTestReadMap("####\n####\n####\n####\n"));
  // Opens the cell in the grid alone, the map stays blocked. MarkBorder then lowers it from free
  // to class 1 because its neighbours are blocked.
  t.grid.SetCellXY(3, 3, CPathClearanceGrid::kFree);
  t.grid.MarkBorder({3, 3}, {3, 3});
  t.Build();
  const CPathRect* r = t.world.GetRect({3.5f, 3.5f});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->clearance, 1);
  EXPECT_EQ(r->x1 - r->x0, 1);
  EXPECT_EQ(r->y1 - r->y0, 1);
  EXPECT_TRUE(r->GetNeighbours().empty());
  EXPECT_EQ(t.world.GetRect({2.5f, 3.5f}), nullptr);  // blocked
  EXPECT_EQ(t.world.GetSector({2.5f, 3.5f}), nullptr);
  EXPECT_PATH_WORLD_CONSISTENT(t.world, true);
}

TEST(PathRectWorld, CornerTouchingRectsAreNeighbours) {
  // Two free map cells meeting at a corner only.
  SPathTestWorld t(PathTestReadMap(".#\n#.\n"));
  // The free areas are cells 0-1 and 2-3 on both axes; they share just the point (2, 2), yet that
  // is enough for one sector.
  t.Build();
  const CPathRect* a = t.world.GetRect({0.5f, 0.5f});
  const CPathRect* b = t.world.GetRect({2.5f, 2.5f});
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(AreNeighbours(a, b));
  EXPECT_TRUE(AreNeighbours(b, a));
  EXPECT_EQ(t.SectorAt(0.5f, 0.5f), t.SectorAt(2.5f, 2.5f));
  EXPECT_PATH_WORLD_CONSISTENT(t.world, true);
}

TEST(PathRectWorld, ClearanceRangesIncludeOrExcludeTheUpperEnds) {
  CPathClearanceGrid g(8, 8);
  g.SetCell({4.5f, 4.5f}, true);
  g.MarkBorder({1, 1}, {3, 3});  // includes row and column 3, which touch the blocked cell
  EXPECT_EQ(g.GetCell(3, 3), 1);
  EXPECT_EQ(g.GetCell(5, 5), 3);  // outside the range
  g.MarkBorder({0, 0}, {7, 7});
  EXPECT_EQ(g.GetCell(5, 5), 1);
  // Resetting lifts a border class back to 3 even beside a blocked cell, but leaves the blocked
  // cell (4, 4) at 0. FillRect below does open it.
  g.ResetRect({3, 3}, {5, 5});  // 3 and 4, not 5
  EXPECT_EQ(g.GetCell(3, 3), 3);
  EXPECT_EQ(g.GetCell(4, 4), 0);
  EXPECT_EQ(g.GetCell(5, 5), 1);
  g.FillRect({4, 4}, {5, 5});
  EXPECT_EQ(g.GetCell(4, 4), 3);
  EXPECT_EQ(g.GetCell(-1, 0), 0);
  EXPECT_EQ(g.GetCell(8, 0), 0);
  // Non-finite and huge bounds are clipped, not converted.
  g.FillRect({-kRectInf, kRectNaN}, {kRectInf, 1e30f});
  g.MarkBorder({kRectNaN, -1e30f}, {1e30f, kRectInf});
  EXPECT_EQ(g.GetCell(7, 7), 3);
}

TEST(PathRectWorld, QueriesOutsideTheGridFindNothing) {
  SPathTestWorld t(SPathTestMap(8, 8));
  t.Build();
  struct SCase {
    float x, y;
    bool rect;
    uint8_t clearance;
  };
  // Rect and clearance are expected separately because the two lookups differ at the edges: x = 16
  // finds a rect but reads class 0. A huge finite x still finds one, while NaN and an infinite y
  // do not.
  const SCase cases[] = {
      {0.0f, 0.0f, true, 3},   {15.9f, 15.9f, true, 3}, {-0.5f, 0.0f, true, 0},  // truncates to 0; range test fails
      {-1.0f, 0.0f, false, 0}, {16.0f, 3.0f, true, 0},  // lowered to the last column
      {1e30f, 3.0f, true, 0},  {-1e30f, 3.0f, false, 0}, {kRectNaN, 3.0f, false, 0},
      {3.0f, kRectInf, false, 0},  {-kRectInf, 3.0f, false, 0},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(t.world.GetRect({c.x, c.y}) != nullptr, c.rect);
    EXPECT_EQ(t.world.GetClearance({c.x, c.y}), c.clearance);
  }
  EXPECT_EQ(t.world.GetClearanceXY(16, 0), 0);
  // A true result therefore does not prove that either point is walkable.
  EXPECT_TRUE(t.world.IsSameSector({-5, -5}, {kRectNaN, 0}));  // both in no rect
}

TEST(PathRectWorld, FootprintSpansFitOnlyOnWalkableCellsInsideTheGrid) {
  SPathTestWorld t(PathTestReadMap("....\n.#..\n....\n....\n"));
  const SGeoSpan spans[] = {{0, 0, 2}, {1, 0, 1}};
  // A footprint without spans covers no cell, so nothing can stop it.
  EXPECT_TRUE(t.world.IsFootprintWalkable({}, 0, 0));
  EXPECT_TRUE(t.world.IsFootprintWalkable(spans, 0, 0));
  EXPECT_FALSE(t.world.IsFootprintWalkable(spans, 2, 1));  // (2, 2) is blocked
  EXPECT_FALSE(t.world.IsFootprintWalkable(spans, 7, 0));  // past the last column
  EXPECT_FALSE(t.world.IsFootprintWalkable(spans, 0, -1));
  // The largest 32-bit int: adding a span's offset to it would overflow, and the answer must still
  // be false.
  EXPECT_FALSE(t.world.IsFootprintWalkable(spans, 0x7FFFFFFF, 0x7FFFFFFF));
}

TEST(PathRectWorld, RectsStayWithinOneClassAndThirtyThreeCells) {
  SPathTestWorld t(PathTestMakeMap(EPathTestMapKind::kBlobs, 64, 48, 0.2f, 7));
  // Borders of class 1 around some blocked cells, as footprints leave them.
  t.grid.MarkBorder({0, 0}, {64, 48});
  t.Build();
  EXPECT_PATH_WORLD_CONSISTENT(t.world, true);
  // A second full build starts again from nothing.
  t.world.FlushQueuedFootprints(false);
  EXPECT_PATH_WORLD_CONSISTENT(t.world, true);
}

TEST(PathRectWorld, WorldAreaUpdatesReadNoFurtherThanTheBitmap) {
  SPathTestWorld t(PathTestMakeMap(EPathTestMapKind::kBoxes, 16, 8, 0.2f, 3));
  t.Build();
  // The last column and row, as a terrain change reports them (x + 1, y + 1).
  t.map.SetBlocked(15, 7, true);
  t.world.OnWorldAreaBlocked(15, 7, 16, 8, true);
  EXPECT_EQ(t.world.GetClearanceXY(31, 15), 0);
  EXPECT_PATH_WORLD_CONSISTENT(t.world, true);
  t.map.SetBlocked(15, 7, false);
  // The ends are the largest unsigned values, where adding one would wrap to 0; they have to be
  // clipped to the map.
  t.world.OnWorldAreaFreed(15, 7, 0xFFFFFFFF, 0xFFFFFFFF, true);
  EXPECT_NE(t.world.GetClearanceXY(31, 15), 0);
  EXPECT_PATH_WORLD_CONSISTENT(t.world, true);
}

}  // namespace
