/*
 * Tests the search machine on three kinds of graph: a grid of cells, small graphs with hand-set
 * costs and heuristics, and the rects of a path world. A goal gives the start, the end and the
 * limits, a map gives the nodes, and the machine keeps a record for each node it has reached. The
 * tests run it in slices or to the end, then compare paths, step counts, records and listener
 * calls. Step counts are exact, so a change in the order of expansion can fail them even when the
 * path stays right.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "PathTestWorld.h"
#include "path/core/PathGoalRect.h"
#include "path/core/PathMachine.h"
#include "support/PathTestGraphs.h"

namespace {

using CGraphMachine = CPathMachine<CPathTestGraphGoal, CPathTestGraphMap>;
using CCellMachine = CPathMachine<CPathTestCellGoal, CPathTestCellMap>;
using CRectMachine = CPathMachine<CPathGoalRect, CPathRectWorldMap>;

// Where a test declares its listener after the machine, the listener is destroyed first. It has to
// be removed before the scope ends, because the machine's destructor still calls its listeners.
struct SCountingListener : CPathMachineBaseListener {
  int finished = 0;
  int deleted = 0;
  void OnPathMachineFinished(CPathMachineBase*) override { ++finished; }
  void OnPathMachineDeleted(CPathMachineBase*) override { ++deleted; }
};

// An open 40 by 40 cell field.
class PathCellMachineTest : public testing::Test {
 protected:
  PathCellMachineTest() : m_grid(40, 40), m_map(&m_grid) {}
  CPathTestCellGoal Goal(uint32_t maximum = 0) { return CPathTestCellGoal({0, 0}, {39, 39}, 1, maximum); }

  CPathClearanceGrid m_grid;
  CPathTestCellMap m_map;
};

TEST_F(PathCellMachineTest, RunStepsZeroOnlyTakesTheStartRecords) {
  CCellMachine m(Goal(), &m_map);
  // A budget of 0 still opens the start node but closes nothing, so the search is suspended with
  // one record, not finished.
  m.RunSteps(0);
  EXPECT_TRUE(m.IsSuspended());
  EXPECT_FALSE(m.IsFinished());
  EXPECT_EQ(m.GetLastRunStepCount(), 0u);
  EXPECT_EQ(m.GetStorage().GetRecordCount(), 1u);
  EXPECT_EQ(m.GetStorage().GetOpenCount(), 1u);
}

TEST_F(PathCellMachineTest, SlicesCloseAtMostTheirBudgetAndResume) {
  CPathTestCellGoal goal = Goal();
  goal.heuristicWeight = 0.0f;  // plain Dijkstra: many nodes
  CCellMachine sliced(goal, &m_map);
  sliced.RunSteps(50);
  EXPECT_TRUE(sliced.IsSuspended());
  EXPECT_EQ(sliced.GetLastRunStepCount(), 50u);
  // The budget is compared before a node is closed: after 16 nodes the count is 48, still below
  // 50, so one more closes and the slice ends at 51.
  sliced.GetGoal().SetStepWeight(3);
  sliced.RunSteps(50);
  EXPECT_EQ(sliced.GetLastRunStepCount(), 51u);  // 17 nodes of weight 3
  sliced.GetGoal().SetStepWeight(1);
  sliced.RunSteps(0xFFFFFFFEu);
  CCellMachine whole(goal, &m_map);
  whole.Run();
  ASSERT_TRUE(sliced.IsPathFound());
  EXPECT_EQ(sliced.GetPath(), whole.GetPath());
  EXPECT_EQ(sliced.GetPath().front(), (SPathTestCell{0, 0}));
  EXPECT_EQ(sliced.GetPath().back(), (SPathTestCell{39, 39}));
  // Diagonal steps are allowed: 39 of them lead from (0, 0) to (39, 39), which makes 40 nodes.
  EXPECT_EQ(sliced.GetPath().size(), 40u);
  // The 17 nodes of weight 3 each count 2 more than in the unsliced run; slicing itself adds no
  // steps.
  EXPECT_EQ(sliced.GetStepCount(), whole.GetStepCount() + 2 * 17);
}

TEST_F(PathCellMachineTest, MaximumStepsEndTheSearchWithoutPath) {
  CPathTestCellGoal goal = Goal(10);
  goal.heuristicWeight = 0.0f;
  CCellMachine m(goal, &m_map);
  SCountingListener l;
  m.AddListener(&l, "test");
  m.Run();
  EXPECT_TRUE(m.IsFinished());
  EXPECT_FALSE(m.IsPathFound());
  EXPECT_EQ(m.GetStepCount(), 10u);
  EXPECT_EQ(l.finished, 1);
  // Finished and not restarted: another run does nothing and tells no one.
  m.Run();
  // The total stays, while the count of the last run drops to 0.
  EXPECT_EQ(m.GetStepCount(), 10u);
  EXPECT_EQ(m.GetLastRunStepCount(), 0u);
  EXPECT_EQ(l.finished, 1);
  m.RemoveListener(&l);
}

TEST_F(PathCellMachineTest, StartOnTheGoalGivesAOneNodePath) {
  // Cell (5, 5) has all eight neighbours, hence 1 + 8 = 9 records below; a start at the field's
  // edge would give fewer.
  CCellMachine m(CPathTestCellGoal({5, 5}, {5, 5}, 1, 0), &m_map);
  m.Run();
  EXPECT_TRUE(m.IsPathFound());
  EXPECT_EQ(m.GetPath().size(), 1u);
  EXPECT_EQ(m.GetStepCount(), 0u);                 // the goal node is not counted
  EXPECT_EQ(m.GetStorage().GetRecordCount(), 9u);  // its neighbours were added first
}

TEST_F(PathCellMachineTest, TableWalkFollowsBucketsThenKeys) {
  CCellMachine m(Goal(), &m_map);
  m.RunSteps(200);
  std::vector<SPathTestCell> walked;
  m.ForEachRecord([&](const SPathNode<SPathTestCell>& r) { walked.push_back(r.node); });
  const uint32_t count = m.GetStorage().GetRecordCount();
  ASSERT_EQ(walked.size(), count);
  // Linear hashing, load factor 4: the bucket count and mask after `count` inserts.
  uint32_t n = 1;
  uint32_t mask = 1;
  for (uint32_t r = 0; r < count; ++r) {
    // Growth is decided before the insert, one bucket at a time. At r = 8 with n = 2, 8 / 4
    // reaches n, so the mask goes from 1 to 3 and n to 3.
    if (r / 4 >= n) {
      if (mask < n) mask = 2 * mask + 1;
      ++n;
    }
  }
  auto bucket = [&](const SPathTestCell& c) {
    // An index whose bucket does not exist yet folds back to the bucket it will be split from:
    // with n = 3 and mask 3, index 3 becomes 3 - 2 = 1.
    uint32_t i = CPathTestCellMap::CNodeHash::Hash(c) & mask;
    return i >= n ? i - (mask + 1) / 2 : i;
  };
  std::vector<SPathTestCell> expected = walked;
  std::sort(expected.begin(), expected.end(), [&](const SPathTestCell& a, const SPathTestCell& b) {
    return std::make_tuple(bucket(a), a.x, a.y) < std::make_tuple(bucket(b), b.x, b.y);
  });
  EXPECT_EQ(walked, expected);
}

TEST_F(PathCellMachineTest, OpenAddressingStorageSearchesAndWalksAlike) {
  using COpenMachine = CPathMachine<CPathTestCellGoal, CPathTestCellMap,
                                    CPathStorageOpen<SPathTestCell, CPathTestCellMap::CNodeHash>>;
  // Walls with gaps, so that nodes are reopened and updated.
  for (uint32_t y = 0; y < 36; ++y) m_grid.SetCellXY(10, y, 0);
  // The first wall is open only at rows 36 to 39 and this one only at rows 0 to 3, so the path has
  // to cross the field's height between them.
  for (uint32_t y = 4; y < 40; ++y) m_grid.SetCellXY(25, y, 0);
  // The small slice suspends the search many times over; both storages must resume alike.
  for (const uint32_t slice : {7u, 0xFFFFFFFEu}) {
    CPathTestCellGoal goal = Goal();
    goal.heuristicWeight = 1.3f;
    CCellMachine chained(goal, &m_map);
    COpenMachine open(goal, &m_map);
    while (!chained.IsFinished()) chained.RunSteps(slice);
    while (!open.IsFinished()) open.RunSteps(slice);
    EXPECT_EQ(open.GetPath(), chained.GetPath());
    EXPECT_EQ(open.GetStepCount(), chained.GetStepCount());
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t>> a, b;
    chained.ForEachRecord([&](const SPathNode<SPathTestCell>& r) {
      a.emplace_back(r.node.x, r.node.y, r.parent.x, r.parent.y, r.g, r.state);
    });
    open.ForEachRecord([&](const SPathNode<SPathTestCell>& r) {
      b.emplace_back(r.node.x, r.node.y, r.parent.x, r.parent.y, r.g, r.state);
    });
    // The lists are compared unsorted, so the two storages must also walk their records in the
    // same order.
    EXPECT_EQ(b, a);
    EXPECT_GT(a.size(), 300u);
  }
}

TEST(PathMachine, ACheaperWayReopensAClosedNode) {
  // S=0, A=1, B=2, C=3, T=4; B's heuristic is too high, so C is closed
  // through A before the cheaper way through B is seen.
  SPathTestGraph g(5);
  g.Edge(0, 1, 1.0f);
  g.Edge(1, 3, 10.0f);
  g.Edge(0, 2, 1.0f);
  g.Edge(2, 3, 1.0f);
  // The high cost keeps T waiting at 1 + 10 + 100 = 111, behind B at 1 + 20 = 21. With a cheap
  // last edge the search could end before B is expanded.
  g.Edge(3, 4, 100.0f);
  g.h = {0.0f, 0.0f, 20.0f, 0.0f, 0.0f};
  const CPathTestGraphMap map(&g);
  CGraphMachine m(CPathTestGraphGoal(&g, 0, 4), &map);
  m.Run();
  ASSERT_TRUE(m.IsPathFound());
  EXPECT_EQ(std::vector<uint32_t>(m.GetPath().begin(), m.GetPath().end()), (std::vector<uint32_t>{0, 2, 3, 4}));
  EXPECT_EQ(m.FindRecord(3)->parent, 2u);
  EXPECT_EQ(m.FindRecord(3)->g, 2.0f);
  // C is first closed at cost 11 and again at 2, and both count; the goal T does not.
  EXPECT_EQ(m.GetStepCount(), 5u);  // S, A, C, B, C again
}

TEST(PathMachine, OpenListOrdersEqualCostsByItsSiftRules) {
  CPathStorageDefault<uint32_t, CPathTestGraphMap::CNodeHash> s;
  const float f[] = {3, 1, 3, 1, 2, 3};
  // Node i + 1 gets cost f[i]. Nodes 1, 3 and 6 tie at 3 and leave as 3, 1, 6; ties like this can
  // decide which of several equally cheap paths a search returns.
  for (uint32_t i = 0; i < 6; ++i) s.AddOpen({i + 1, i + 1, f[i], 0.0f, kPathNodeOpen});
  std::vector<uint32_t> order;
  while (!s.IsOpenEmpty()) order.push_back(s.PopOpen().node);
  // Equal values leave in the heap's order, not in the order they came.
  EXPECT_EQ(order, (std::vector<uint32_t>{2, 4, 5, 3, 1, 6}));
}

// Rect searches over a map with a narrow corridor of class-1 cells.
class PathRectMachineTest : public testing::Test {
 protected:
  // Each map character covers two by two cells, so the grid is 20 by 6 and the gap is cells 8 to 9
  // by 2 to 3.
  PathRectMachineTest()
      : m_t(PathTestReadMap("..........\n"
                            "####.#####\n"
                            "..........\n")),
        m_map(&m_t.world.GetQuadTree()) {
    m_t.grid.MarkBorder({0, 0}, {20, 6});
    m_t.Build();
  }
  // Start and end lie at the left edge above and below the wall, so a path has to go out to the
  // gap and back.
  CPathGoalRect Goal(uint32_t cls) { return CPathGoalRect(&m_map, {0.5f, 0.5f}, {0.5f, 5.5f}, cls, 0); }

  // Must stay declared before m_map, which is built from this world's quad tree.
  SPathTestWorld m_t;
  CPathRectWorldMap m_map;
};

TEST_F(PathRectMachineTest, RectsBelowTheClassAreNeverEntered) {
  CRectMachine narrow(Goal(1), &m_map);
  narrow.Run();
  ASSERT_TRUE(narrow.IsPathFound());
  EXPECT_EQ(narrow.GetPath().front(), m_t.world.GetRect({0.5f, 0.5f}));
  EXPECT_EQ(narrow.GetPath().back(), m_t.world.GetRect({0.5f, 5.5f}));
  CRectMachine wide(Goal(3), &m_map);
  wide.Run();
  EXPECT_TRUE(wide.IsFinished());
  EXPECT_FALSE(wide.IsPathFound());
  // A start in no rect: finished without path at once.
  CRectMachine nowhere(CPathGoalRect(&m_map, {1.5f, 2.5f}, {0.5f, 5.5f}, 1, 0), &m_map);
  // The start above is cell (1, 2), inside the blocked middle row. Listeners are told even though
  // there is nothing to search.
  SCountingListener l;
  nowhere.AddListener(&l, "test");
  nowhere.Run();
  EXPECT_TRUE(nowhere.IsFinished());
  EXPECT_EQ(l.finished, 1);
  nowhere.RemoveListener(&l);
}

TEST_F(PathRectMachineTest, RestartDropsThePathAtOnceAndFindsItAgainInNewRects) {
  CRectMachine m(Goal(1), &m_map);
  SCountingListener l;
  m.AddListener(&l, "test");
  m.Run();
  ASSERT_TRUE(m.IsPathFound());
  const size_t length = m.GetPath().size();
  m.Restart();
  // A rebuild may free the rects of the old path before the machine runs again.
  EXPECT_FALSE(m.IsFinished());
  EXPECT_FALSE(m.IsPathFound());
  EXPECT_TRUE(m.GetPath().empty());
  // Rebuilds the whole grid, so pointers from the first path may be stale. That is why the new
  // path is compared by its length and by a rect looked up afresh.
  m_t.world.RebuildArea(0, 0, 20, 6, true);
  m_t.world.GetSectorSet().AssignPending();
  m.Run();
  ASSERT_TRUE(m.IsPathFound());
  EXPECT_EQ(m.GetPath().size(), length);
  EXPECT_EQ(m.GetPath().front(), m_t.world.GetRect({0.5f, 0.5f}));
  // One call for each completed run; Restart itself does not report a finish.
  EXPECT_EQ(l.finished, 2);
  m.RemoveListener(&l);
}

TEST(PathMachine, DestructionTellsTheListeners) {
  SCountingListener l;
  {
    // The inner scope destroys the machine while the listener, declared outside, is still alive to
    // be told.
    CPathClearanceGrid grid(4, 4);
    CPathTestCellMap map(&grid);
    CCellMachine m(CPathTestCellGoal({0, 0}, {3, 3}, 1, 0), &map);
    m.AddListener(&l, "test");
  }
  EXPECT_EQ(l.deleted, 1);
  EXPECT_EQ(l.finished, 0);
}

}  // namespace
