/*
 * Drives the path grid from single cell lookups up to route lengths in a running simulation. Tests
 * that need only arithmetic build a bare CGdPathGrid or call its static functions, while the rest
 * use GdPathGridFixture and reach the grid through Grid(). Those tests change what blocks, either
 * map cells through Wall, Block and Free or footprints through AddBlocker, MoveBlocker and
 * RemoveBlocker, then read clearance, sectors and lengths back. Fault() checks the rect world
 * after such changes. MoveBlocker takes the transform from before the move, and footprints given
 * during loading take effect only at FlushPendingBlockers.
 */
#include <gtest/gtest.h>

#include <utility>

#include <cmath>
#include <limits>

#include "GdPathTestGrid.h"
#include "gd/world/GdBitGrid.h"
#include "content/GdTestEntities.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using GdPathGridTest = GdPathGridFixture;

TEST(GdPathGrid, CellsOfAHundredByEightyWorld) {
  const CGdBitGrid blocking(100, 80);
  const CGdPathGrid grid(100, 80, blocking);
  // Each world cell is split into two path cells a side, so 100 by 80 becomes 200 by 160.
  EXPECT_EQ(grid.GetClearanceGrid().GetWidth(), 200u);
  EXPECT_EQ(grid.GetClearanceGrid().GetHeight(), 160u);
  EXPECT_EQ(GdPathCellOf(CGdPathGrid::ToCell({0.0f, 0.0f})), (CGdGridVector2{0, 0}));
  EXPECT_EQ(GdPathCellOf(CGdPathGrid::ToCell({0.34f, 0.0f})), (CGdGridVector2{0, 0}));
  // A cell is 0.7 m wide and its index is p / 0.7 + 0.5, truncated: 0.34 gives 0.99 and stays in
  // cell 0, 0.36 gives 1.01 and falls in cell 1.
  EXPECT_EQ(GdPathCellOf(CGdPathGrid::ToCell({0.36f, 0.0f})), (CGdGridVector2{1, 0}));
  EXPECT_EQ(grid.GetClearance(SGdPoint2{0.0f, 0.0f}), 3);
  // The cell point -0.214 truncates to 0 but fails the range test.
  EXPECT_EQ(grid.GetClearance(SGdPoint2{-0.5f, 0.0f}), 0);
  // The last cell has the same clearance as open ground, so the map's edge does not lower
  // clearance; one index further on either axis reads 0.
  EXPECT_EQ(grid.GetClearanceOfCell(199, 159), 3);
  EXPECT_EQ(grid.GetClearanceOfCell(200, 0), 0);
  EXPECT_EQ(grid.GetClearanceOfCell(0, 160), 0);
  // Rects and sectors come with the first flush.
  EXPECT_EQ(grid.GetSector(SGdPoint2{1.0f, 1.0f}), 0u);
}

TEST_F(GdPathGridTest, QueriesAndTheEveryStepTrigger) {
  EXPECT_NE(Sector(1.0f, 1.0f), 0u);
  // Points that are not numbers or lie far away are outside.
  for (const SGdPoint2 p : {SGdPoint2{kNaN, 1.0f}, SGdPoint2{1.0f, kInf}, SGdPoint2{1e30f, 1.0f}, SGdPoint2{-1e30f, 0}}) {
    SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
    EXPECT_EQ(Grid().GetSector(p), 0u);
    EXPECT_EQ(Grid().GetClearance(p), 0);
  }
  // The scheduler runs every step as trigger 19.
  EXPECT_EQ(sim.Scheduler().GetObjectTriggers(&Grid().GetScheduler()),
            (std::vector<SGdObjectTrigger>{{kGdEveryStep, 19}}));
  EXPECT_EQ(Fault(), "");
}

TEST(GdPathGrid, IsWithinRange) {
  struct SCase {
    float d, min, max;
    bool tight, in;
  };
  // With min and max both 0, the loose limit at these radii is 3.0 m inclusive, and tight already
  // refuses 2.9. With 2 and 6 the bounds apply to the distance between the points as given,
  // without the radii added: 6.0 is in, 6.01 and 1.99 are out. A min that is not a number admits
  // nothing.
  const SCase cases[] = {
      {2.9f, 0, 0, false, true},  {2.9f, 0, 0, true, false},  {3.0f, 0, 0, false, true}, {3.01f, 0, 0, false, false},
      {2.9f, 3, 3, false, true},  {2.9f, 3, 3, true, false},  {6.0f, 2, 6, false, true}, {6.01f, 2, 6, false, false},
      {1.99f, 2, 6, false, false}, {0.5f, 2, 6, true, false}, {2.0f, kNaN, 6, false, false}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d << " in {" << c.min << ", " << c.max << "} tight " << c.tight);
    // Radii 1 and 1.
    EXPECT_EQ(CGdPathGrid::IsWithinRange({0.0f, 0.0f}, {0.0f, c.d}, c.min, c.max, 1.0f, 1.0f, c.tight), c.in);
  }
}

TEST_F(GdPathGridTest, WorldAreaChangesRebuildRectsAndSectorsInARunningGame) {
  ASSERT_TRUE(SidesJoined());
  auto m = Grid().RequestRectPath({10.0f, 10.0f}, {40.0f, 10.0f}, 1, nullptr);
  sim.Step();
  ASSERT_TRUE(m->IsPathFound());
  Wall();
  // The cells, the rects and the sectors changed at once; the search starts over.
  EXPECT_EQ(Grid().GetClearance(SGdPoint2{28.7f, 10.0f}), 0);
  // 27.3 / 0.7 + 0.5 is 39.5, so this is cell 39, free but directly beside the blocked cell 40.
  EXPECT_EQ(Grid().GetClearance(SGdPoint2{27.3f, 10.0f}), 1);
  EXPECT_FALSE(SidesJoined());
  // The request was already finished with a path; the wall takes that result back, and the next
  // step ends the new search without one.
  EXPECT_FALSE(m->IsFinished());
  EXPECT_TRUE(m->GetPath().empty());
  EXPECT_EQ(Fault(), "");
  sim.Step();
  EXPECT_TRUE(m->IsFinished());
  EXPECT_FALSE(m->IsPathFound());
  // One freed world cell is a gap two path cells wide, enough to join the sectors again.
  Free(20, 30);
  EXPECT_TRUE(SidesJoined());
  EXPECT_EQ(Fault(), "");
  // The last column and row of the map (the grid reads no further).
  Block(63, 63);
  Free(63, 63);
  EXPECT_EQ(Fault(), "");
}

TEST_F(GdPathGridTest, FootprintsThroughTheGridSplitAndJoinSectors) {
  Wall({30});
  ASSERT_TRUE(SidesJoined());
  const CGeoMesh mesh = PathTestFlatMesh(0.8f, 0.8f);
  // Over path cells 40..41 by 60..61: the gap.
  auto* gate = sim.Spawn<CTestPositioned>(kGdCategoryBuilding, CGeoBox(-1, 0, -1, 1, 2, 1),
                                          CGeoVector3(28.7f, 0.0f, 42.7f));
  // The straight distance is 30 m, so anything longer means the route bends through the gap.
  EXPECT_GT(Grid().GetPathLength({10.0f, 10.0f}, {40.0f, 10.0f}, 0), 30.0f);
  Grid().AddBlocker(*gate, &mesh, nullptr);
  EXPECT_EQ(Grid().GetCachedLengthCount(), 0u);
  EXPECT_EQ(Grid().GetClearanceOfCell(40, 60), 0);
  EXPECT_FALSE(SidesJoined());
  EXPECT_EQ(Fault(), "");
  Grid().RemoveBlocker(*gate, &mesh);
  EXPECT_TRUE(SidesJoined());
  // The wall the map blocks stays blocked.
  EXPECT_EQ(Grid().GetClearanceOfCell(40, 58), 0);
  EXPECT_EQ(Fault(), "");

  // A placement mesh says the footprint cuts nothing.
  Grid().AddBlocker(*gate, &mesh, &mesh);
  EXPECT_EQ(Grid().GetClearanceOfCell(40, 60), 0);
  EXPECT_TRUE(SidesJoined());
  // The sectors stay joined although the gap's cells are blocked, so the check runs with its
  // connected argument false.
  EXPECT_EQ(Fault(false), "");

  // Moving only in height changes no cell; moving aside opens the gap.
  const CGeoTransform old = gate->GetTransform();
  gate->SetWorldPosition({28.7f, 3.0f, 42.7f});
  Grid().MoveBlocker(*gate, &mesh, old, nullptr);
  EXPECT_EQ(Grid().GetClearanceOfCell(40, 60), 0);
  // The next move must start from the raised position, so the transform is taken again before the
  // gate is moved.
  const CGeoTransform raised = gate->GetTransform();
  gate->SetWorldPosition({10.0f, 0.0f, 30.0f});
  Grid().MoveBlocker(*gate, &mesh, raised, nullptr);
  EXPECT_EQ(Grid().GetClearanceOfCell(40, 60), 1);
  EXPECT_EQ(Grid().GetClearance(SGdPoint2{10.0f, 30.0f}), 0);
  EXPECT_TRUE(SidesJoined());
  EXPECT_EQ(Fault(false), "");

  // A fence thinner than a cell, between the centres of cells 40 and 41
  // (x 28.6 to 28.8 m), still closes the gap: every cell it touches blocks.
  const CGeoMesh fence = PathTestFlatMesh(0.1f, 0.8f);
  auto* rail = sim.Spawn<CTestPositioned>(kGdCategoryBuilding, CGeoBox(-1, 0, -1, 1, 2, 1),
                                          CGeoVector3(28.7f, 0.0f, 42.7f));
  Grid().AddBlocker(*rail, &fence, nullptr);
  EXPECT_EQ(Grid().GetClearanceOfCell(40, 60), 0);
  EXPECT_EQ(Grid().GetClearanceOfCell(41, 61), 0);
  EXPECT_FALSE(SidesJoined());
  Grid().RemoveBlocker(*rail, &fence);
  EXPECT_TRUE(SidesJoined());
  EXPECT_EQ(Fault(false), "");
}

// Lengths asked again with the same points follow every change of the
// world: a footprint closing and opening the gap, moving aside, the map's
// blocking freed and set again.
TEST_F(GdPathGridTest, LengthsAskedAgainFollowTheWorld) {
  Wall({30});
  const SGdPoint2 a{10.0f, 10.0f}, b{40.0f, 10.0f};
  // Asks both lengths twice, so that a repeated question must give the same answer as the first
  // one.
  const auto lengths = [&] {
    const auto first =
        std::make_pair(Grid().GetPathLength(a, b, 0), Grid().GetRangePathLength(a.x, a.y, b.x, b.y, 0.0f, 5.0f));
    const auto again =
        std::make_pair(Grid().GetPathLength(a, b, 0), Grid().GetRangePathLength(a.x, a.y, b.x, b.y, 0.0f, 5.0f));
    EXPECT_EQ(again, first);
    return first;
  };
  // The two functions report a missing path differently: GetPathLength gives 100000,
  // GetRangePathLength gives 0.
  const std::pair<float, float> none{100000.0f, 0.0f};
  // The gap lies near z 42, so the way there and back is roughly 37 + 34 = 71 m, well between
  // these bounds.
  const auto isAround = [](const std::pair<float, float>& l) { return l.first > 50.0f && l.first < 100.0f; };
  ASSERT_TRUE(isAround(lengths()));
  const CGeoMesh mesh = PathTestFlatMesh(0.8f, 0.8f);
  auto* gate = sim.Spawn<CTestPositioned>(kGdCategoryBuilding, CGeoBox(-1, 0, -1, 1, 2, 1),
                                          CGeoVector3(28.7f, 0.0f, 42.7f));
  Grid().AddBlocker(*gate, &mesh, nullptr);
  EXPECT_EQ(lengths(), none);
  Grid().RemoveBlocker(*gate, &mesh);
  EXPECT_TRUE(isAround(lengths()));
  Grid().AddBlocker(*gate, &mesh, nullptr);
  EXPECT_EQ(lengths(), none);
  const CGeoTransform old = gate->GetTransform();
  gate->SetWorldPosition({10.0f, 0.0f, 30.0f});
  Grid().MoveBlocker(*gate, &mesh, old, nullptr);
  EXPECT_TRUE(isAround(lengths()));
  for (uint32_t y = 0; y < 64; ++y) Free(20, y);
  EXPECT_LT(lengths().first, 35.0f);
  // Called without gaps, this closes row 30 too, so no way round is left.
  Wall();
  EXPECT_EQ(lengths(), none);
}

TEST_F(GdPathGridTest, FootprintsWaitWhileAGameLoads) {
  const CGeoMesh mesh = PathTestFlatMesh(0.8f, 0.8f);
  auto* a = sim.Spawn<CTestPositioned>(kGdCategoryBuilding, CGeoBox(-1, 0, -1, 1, 2, 1), CGeoVector3(10, 0, 10));
  auto* b = sim.Spawn<CTestPositioned>(kGdCategoryBuilding, CGeoBox(-1, 0, -1, 1, 2, 1), CGeoVector3(20, 0, 10));
  sim.Registry().SetState(kGdStateLoadingSavegame);
  Grid().AddBlocker(*a, &mesh, &mesh);
  Grid().AddBlocker(*b, &mesh, nullptr);
  const CGeoTransform old = b->GetTransform();
  b->SetWorldPosition({30.0f, 0.0f, 10.0f});
  Grid().MoveBlocker(*b, &mesh, old, nullptr);
  Grid().RemoveBlocker(*a, &mesh);
  // Four calls leave one entry: removing a cancels its waiting add, and the move of b is merged
  // into its add.
  ASSERT_EQ(Grid().GetRectWorld().GetQueuedFootprints().size(), 1u);
  // The queued footprint has not touched the cells yet, so the spot still reads as open.
  EXPECT_EQ(Grid().GetClearance(SGdPoint2{30.0f, 10.0f}), 3);
  sim.Registry().SetState(kGdStateRunning);
  Grid().FlushPendingBlockers(false);
  EXPECT_EQ(Grid().GetClearance(SGdPoint2{30.0f, 10.0f}), 0);
  // The place b was first added at is never cut, since only its final position reaches the grid.
  EXPECT_EQ(Grid().GetClearance(SGdPoint2{20.0f, 10.0f}), 3);
  EXPECT_EQ(Grid().GetClearance(SGdPoint2{10.0f, 10.0f}), 3);
  EXPECT_EQ(Fault(), "");
}

TEST_F(GdPathGridTest, SchedulerLoadAndFigureQueries) {
  uint32_t nominal = 0, used = 0;
  auto m = Grid().RequestRectPath({1.0f, 1.0f}, {40.0f, 40.0f}, 1, nullptr);
  sim.Step();
  Grid().GetSchedulerLoad(nominal, used);
  EXPECT_EQ(nominal, 10000u);
  EXPECT_TRUE(m->IsPathFound());

  auto* me = sim.Spawn<CTestFigure>(CGeoVector3(10.0f, 0.0f, 10.0f));
  auto* other = sim.Spawn<CTestFigure>(CGeoVector3(11.0f, 0.0f, 10.0f));
  EXPECT_TRUE(Grid().IsSpotTakenByFigure(*me, {10.5f, 10.0f}));
  // This spot is 2 m from the other figure, beyond the 1.2 m that the two radii make together.
  EXPECT_FALSE(Grid().IsSpotTakenByFigure(*me, {13.0f, 10.0f}));
  CGdFigure* hit = nullptr;
  // Radii 0.6 and 0.6: the sphere of 1.2 m round the other figure.
  EXPECT_NEAR(Grid().FindFirstFigureOnRay(*me, {8.0f, 10.0f}, {3.0f, 0.0f}, hit), 1.8f, 1e-4f);
  // The asking figure stands on the ray as well, and nearer, but is passed over. The distance is
  // 11 - 8 - 1.2 = 1.8 in metres, although the direction given has length 3.
  EXPECT_EQ(hit, other);
  // A ray that meets no figure returns the largest float and resets hit to null.
  EXPECT_EQ(Grid().FindFirstFigureOnRay(*me, {5.0f, 30.0f}, {1.0f, 0.0f}, hit), 3.4028235e38f);
  EXPECT_EQ(hit, nullptr);
  // The start is 0.5 m from the other figure, already inside its 1.2 m sphere, so the result is
  // the smallest positive normal float rather than 0, and hit is still set.
  EXPECT_EQ(Grid().FindFirstFigureOnRay(*me, {10.5f, 10.0f}, {1.0f, 0.0f}, hit), 1.1754944e-38f);
  EXPECT_EQ(hit, other);
}

}  // namespace
