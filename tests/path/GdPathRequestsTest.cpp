#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "GdPathTestGrid.h"
#include "gd/entity/GdEntityDistanceSet.h"
#include "path/AiPathGoalRectWeight.h"
#include "content/GdTestEntities.h"

namespace {

using GdPathRequestsTest = GdPathGridFixture;

float Straight(const SGdPoint2& a, const SGdPoint2& b) { return std::hypot(b.x - a.x, b.y - a.y); }

size_t RectCount(CGdPathGrid& grid, const SGdPoint2& a, const SGdPoint2& b) {
  CGdPathMachineRect m(CGdPathGoalRect(&grid.GetRectMap(), CGdPathGrid::ToCell(a), CGdPathGrid::ToCell(b), 1, 0,
                                       nullptr),
                       &grid.GetRectMap());
  m.Run();
  return m.IsPathFound() ? m.GetPath().size() : 0;
}

TEST_F(GdPathRequestsTest, OneOrTwoRectsGiveTheStraightDistance) {
  const SGdPoint2 a{1.0f, 1.0f}, near{3.0f, 2.0f}, far{30.0f, 1.5f};
  ASSERT_EQ(RectCount(Grid(), a, near), 1u);
  ASSERT_EQ(RectCount(Grid(), a, far), 2u);
  EXPECT_FLOAT_EQ(Grid().GetPathLength(a, near, 0), Straight(a, near));
  EXPECT_FLOAT_EQ(Grid().GetPathLength(a, far, 0), Straight(a, far));
  EXPECT_EQ(Grid().GetCachedLengthCount(), 0u);  // short searches are repeated
}

TEST_F(GdPathRequestsTest, NoPathLengths) {
  Block(5, 5);
  const SGdPoint2 blocked{7.7f, 7.7f};
  EXPECT_EQ(Grid().GetPathLength(blocked, {30.0f, 30.0f}, 0), 100000.0f);
  EXPECT_EQ(Grid().GetPathLength({30.0f, 30.0f}, blocked, 0), 100000.0f);
  EXPECT_EQ(Grid().GetCachedLengthCount(), 0u);
  Wall();
  EXPECT_EQ(Grid().GetRangePathLength(10.0f, 10.0f, 40.0f, 10.0f, 0.0f, 5.0f), 0.0f);
  EXPECT_GT(Grid().GetRangePathLength(10.0f, 10.0f, 20.0f, 30.0f, 0.0f, 5.0f), 0.0f);
  EXPECT_EQ(Grid().GetPathLength({10.0f, 10.0f}, {40.0f, 10.0f}, 0), 100000.0f);
}

// A point the grid does not hold (not a number, infinite, huge, or merely past
// its 128 cells of 0.7 m) has no path: 0, never a length measured to the raw
// point; and a distance set orders no entity at no finite distance.
TEST_F(GdPathRequestsTest, PointsOffTheGridHaveNoPathLength) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const SGdPoint2 on{10.0f, 10.0f};
  ASSERT_GT(Grid().GetRangePathLength(on.x, on.y, 30.0f, 20.0f, 0.0f, 5.0f), 0.0f);
  const SGdPoint2 hostile[] = {{kNaN, 10.0f}, {10.0f, kNaN},   {kInf, 10.0f},  {-kInf, 10.0f}, {10.0f, kInf},
                               {1e30f, 10.0f}, {-1e30f, 10.0f}, {10.0f, 1e30f}, {10.0f, -1e30f}, {-3.0f, 10.0f},
                               {10.0f, 95.0f}, {1e6f, 1e6f}};
  for (const SGdPoint2& p : hostile) {
    SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
    EXPECT_EQ(Grid().GetRangePathLength(on.x, on.y, p.x, p.y, 0.0f, 5.0f), 0.0f);
    EXPECT_EQ(Grid().GetRangePathLength(p.x, p.y, on.x, on.y, 0.0f, 5.0f), 0.0f);
    // The straight order has no place for them either.
    auto* e = sim.Spawn<CTestPositioned>(kGdCategoryObject, CGeoBox(-1, 0, -1, 1, 1, 1), CGeoVector3{p.x, 0, p.y});
    const float dx = p.x - on.x, dz = p.y - on.y;
    const bool farOff = !std::isfinite(dx * dx + dz * dz);
    for (const bool byPath : {true, false}) {
      CGdEntityDistanceSet set(on.x, on.y, byPath);
      set.Add(e);
      // Off the grid by a few metres it is pathless (0), as any unreachable
      // entity; at no finite distance it is left out.
      EXPECT_EQ(set.Next() == nullptr, farOff) << byPath;
    }
  }
}

TEST(GdPathWayPoints, PointsOnTheSharedSidesOfARectPath) {
  CPathRect a(1, 0, 0, 10, 10, 3);
  CPathRect b(2, 0, 10, 4, 20, 3);   // below a, sharing its left edge
  CPathRect c(3, 4, 12, 20, 16, 3);  // right of b
  CGdPathWayPoints out;
  // From cell x 8, beyond b's right end: 0.25 m inside it.
  const SGdPoint2 start{(8.0f - 0.5f) * 0.7f, 1.0f};
  CGdPathGrid::BuildWayPoints(start, {&a, &b, &c}, out, {10.0f, 10.0f}, true);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_FLOAT_EQ(out[0].x, 4.0f * 0.7f - 0.25f);
  EXPECT_FLOAT_EQ(out[0].y, 7.0f);
  // A vertical side at column 4; the current row 10 lies above c's rows 12..16.
  EXPECT_FLOAT_EQ(out[1].x, 4.0f * 0.7f);
  EXPECT_FLOAT_EQ(out[1].y, 12.0f * 0.7f + 0.25f);
  EXPECT_EQ(out[2], (SGdPoint2{10.0f, 10.0f}));
  // One rect: only the target; a side point equal to the target is not doubled.
  CGdPathGrid::BuildWayPoints(start, {&a}, out, {10.0f, 10.0f}, true);
  EXPECT_EQ(out, (CGdPathWayPoints{{10.0f, 10.0f}}));
  CGdPathGrid::BuildWayPoints(start, {&a, &b}, out, {4.0f * 0.7f - 0.25f, 7.0f}, true);
  EXPECT_EQ(out.size(), 1u);
  CGdPathGrid::BuildWayPoints(start, {&a, &b}, out, {}, false);
  EXPECT_EQ(out.size(), 1u);
}

TEST_F(GdPathRequestsTest, LineTest) {
  Block(10, 10);
  const uint32_t s = Sector(2.0f, 2.0f);
  EXPECT_TRUE(Grid().IsLineWalkable({2.0f, 2.0f}, {40.0f, 5.0f}, 1, s));
  EXPECT_TRUE(Grid().IsLineWalkable({2.0f, 2.0f}, {2.0f, 40.0f}, 3, s));
  EXPECT_FALSE(Grid().IsLineWalkable({2.0f, 2.0f}, {40.0f, 5.0f}, 1, s + 1));  // another sector
  // Past the blocked world cell (14 to 15.4 m): through its class-1 rim, then through it.
  EXPECT_TRUE(Grid().IsLineWalkable({13.4f, 2.0f}, {13.4f, 30.0f}, 1, s));
  EXPECT_FALSE(Grid().IsLineWalkable({13.4f, 2.0f}, {13.4f, 30.0f}, 3, s));
  EXPECT_FALSE(Grid().IsLineWalkable({14.7f, 2.0f}, {14.7f, 30.0f}, 1, s));
  // One point: the rect under it decides.
  EXPECT_TRUE(Grid().IsLineWalkable({5.0f, 5.0f}, {5.0f, 5.0f}, 3, s));
  EXPECT_FALSE(Grid().IsLineWalkable({14.7f, 14.7f}, {14.7f, 14.7f}, 1, s));
  EXPECT_FALSE(Grid().IsLineWalkable({NAN, 5.0f}, {5.0f, 5.0f}, 1, s));
}

// The shortcut for two ends inside one rect answers as the traced test does,
// on segments within rects, across them, ending next to rect sides and on
// cell edges.
TEST_F(GdPathRequestsTest, TheOneRectShortcutAgreesWithTheTracedLine) {
  Block(10, 10);
  Block(3, 20);
  Wall();
  uint32_t state = 12345;
  const auto next = [&state](float range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * range;
  };
  uint32_t walkable = 0;
  for (int n = 0; n < 20000; ++n) {
    SGdPoint2 a{next(44.0f), next(44.0f)};
    SGdPoint2 b{a.x + next(6.0f) - 3.0f, a.y + next(6.0f) - 3.0f};
    // Every fourth segment ends on a cell edge.
    if (n % 4 == 0) b = {std::round(b.x / 0.7f) * 0.7f, std::round(b.y / 0.7f) * 0.7f};
    const uint32_t s = Sector(a.x, a.y);
    for (const uint8_t cls : {uint8_t{1}, uint8_t{3}}) {
      ASSERT_EQ(Grid().IsLineWalkable(a, b, cls, s), Grid().IsLineWalkableTraced(a, b, cls, s))
          << a.x << "," << a.y << " -> " << b.x << "," << b.y << " class " << int{cls};
    }
    if (Grid().IsLineWalkable(a, b, 1, s)) ++walkable;
  }
  // Both answers were given often.
  EXPECT_GT(walkable, 2000u);
  EXPECT_LT(walkable, 19000u);
}

// The computer player's weight: a cost of its own for every rect, which it
// records.
class CFakeWeight : public CAiPathGoalRectWeight {
 public:
  explicit CFakeWeight(float cost) : cost(cost) {}
  float GetCost(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1) const override {
    asked.push_back({x0, y0, x1, y1});
    return cost;
  }
  float cost;
  mutable std::vector<std::vector<uint16_t>> asked;
};

TEST_F(GdPathRequestsTest, ComputerPlayerPathsAddTheWeightOfEveryRectButTheTarget) {
  const SGdPoint2 start{40.0f, 40.0f}, target{5.0f, 30.0f};
  CGdPathMachineRect plain(CGdPathGoalRect(&Grid().GetRectMap(), CGdPathGrid::ToCell(start),
                                           CGdPathGrid::ToCell(target), 1, 0, nullptr),
                           &Grid().GetRectMap());
  plain.Run();
  CGdPathWayPoints expected;
  CGdPathGrid::BuildWayPoints(start, plain.GetPath(), expected, target, true);
  CFakeWeight none(0.0f);
  CGdPathWayPoints out;
  Grid().FindPathAi(start, target, out, &none);
  EXPECT_EQ(out, expected);
  ASSERT_FALSE(none.asked.empty());
  const CPathRect* t = Grid().GetRectWorld().GetRect(CGdPathGrid::ToCell(target));
  for (const auto& r : none.asked) EXPECT_NE(r, (std::vector<uint16_t>{t->x0, t->y0, t->x1, t->y1}));
  CFakeWeight heavy(1000.0f);
  Grid().FindPathAi(start, target, out, &heavy);
  EXPECT_EQ(out.back(), target);
  Grid().FindPathAi(start, {NAN, 1.0f}, out, &heavy);
  EXPECT_TRUE(out.empty());
}

// A weight of its own for each rect, from its cells, counting the times each
// rect is asked.
class CCellWeight : public CAiPathGoalRectWeight {
 public:
  float GetCost(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1) const override {
    ++asked[{x0, y0, x1, y1}];
    return static_cast<float>((x0 * 7 + y0 * 3 + x1 + y1 * 5) % 13) * 0.75f;
  }
  mutable std::map<std::vector<uint16_t>, int> asked;
};

// A computer player's search asks each rect's weight once and finds the
// path the same search finds asking it every time.
TEST_F(GdPathRequestsTest, ComputerPlayerPathsAskEachRectsWeightOnce) {
  Wall({5, 6, 40, 41, 60});
  for (uint32_t y = 10; y < 50; y += 7) {
    for (uint32_t x = 30; x < 60; x += 3) Block(x, y);
  }
  const SGdPoint2 start{5.0f, 5.0f}, target{42.0f, 40.0f};
  const CCellWeight direct;
  CGdPathMachineRectAi plain(CGdPathGoalRectAi(&Grid().GetRectMap(), CGdPathGrid::ToCell(start),
                                               CGdPathGrid::ToCell(target), &direct, 1),
                             &Grid().GetRectMap());
  plain.Run();
  ASSERT_TRUE(plain.IsPathFound());
  CGdPathWayPoints expected;
  CGdPathGrid::BuildWayPoints(start, plain.GetPath(), expected, target, true);
  const CCellWeight once;
  CGdPathWayPoints out;
  Grid().FindPathAi(start, target, out, &once);
  EXPECT_EQ(out, expected);
  EXPECT_EQ(once.asked.size(), direct.asked.size());
  for (const auto& [rect, times] : once.asked) EXPECT_EQ(times, 1);
  // The direct search asked some rects several times.
  EXPECT_TRUE(std::any_of(direct.asked.begin(), direct.asked.end(), [](const auto& a) { return a.second > 1; }));
  EXPECT_GT(out.size(), 3u);
}

// A serpent of walls every 4 world cells with gaps at alternate ends: long
// rect searches.
class GdPathLengthCacheTest : public GdPathGridFixture {
 protected:
  GdPathLengthCacheTest() {
    sim.Registry().SetState(kGdStateLoadingMap);
    for (uint32_t x = 4; x < 64; x += 4) {
      for (uint32_t y = 0; y < 64; ++y) {
        if (y != ((x / 4) % 2 ? 63u : 0u)) Block(x, y);
      }
    }
    sim.Registry().SetState(kGdStateRunning);
    Grid().FlushPendingBlockers(false);
  }
};

TEST_F(GdPathLengthCacheTest, LongSearchesAreCachedByRectPairUntilABlockerChanges) {
  const SGdPoint2 start{2.0f, 20.0f}, target{43.0f, 20.0f};
  ASSERT_NE(Sector(start.x, start.y), 0u);
  ASSERT_EQ(Sector(start.x, start.y), Sector(target.x, target.y));
  CGdPathMachineRect m(CGdPathGoalRect(&Grid().GetRectMap(), CGdPathGrid::ToCell(start), CGdPathGrid::ToCell(target),
                                       1, 0, nullptr),
                       &Grid().GetRectMap());
  m.Run();
  const uint32_t steps = m.GetStepCount();
  ASSERT_GE(steps, 300u);
  // Cut short by the caller's maximum: no path, and nothing kept.
  EXPECT_EQ(Grid().GetPathLength(start, target, 10), 100000.0f);
  EXPECT_EQ(Grid().GetCachedLengthCount(), 0u);
  const float length = Grid().GetPathLength(start, target, 0);
  EXPECT_LT(length, 100000.0f);
  EXPECT_GE(length, Straight(start, target));
  EXPECT_EQ(Grid().GetCachedLengthCount(), 1u);
  EXPECT_EQ(Grid().GetPathLength(start, target, 0), length);
  // Any points of the same two rects get the cached value.
  const CPathRect* r = Grid().GetRectWorld().GetRect(CGdPathGrid::ToCell(start));
  const SGdPoint2 corner{(r->x0 + 0.5f) * 0.7f - 0.35f, (r->y0 + 0.5f) * 0.7f - 0.35f};
  EXPECT_EQ(Grid().GetPathLength(corner, target, 0), length);
  const CGeoMesh mesh = PathTestFlatMesh(0.5f, 0.5f);
  auto* stone = sim.Spawn<CTestPositioned>(kGdCategoryBuilding, CGeoBox(-1, 0, -1, 1, 2, 1), CGeoVector3(2, 0, 40));
  Grid().AddBlocker(*stone, &mesh, nullptr);
  EXPECT_EQ(Grid().GetCachedLengthCount(), 0u);
  EXPECT_EQ(Fault(), "");
}

}  // namespace
