#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GdPathTestGrid.h"
#include "gd/aspect/GdAspect.h"
#include "path/GdPathGoalRect.h"
#include "content/GdTestEntities.h"

namespace {

using GdPathGoalsTest = GdPathGridFixture;

TEST(GdPathCellMaps, StepsAndNeighbours) {
  CPathClearanceGrid grid(4, 4);
  grid.SetCellXY(1, 1, 0);
  grid.SetCellXY(2, 2, 0);
  grid.SetCellXY(2, 1, 1);
  const CGdPathLLPMap walk(&grid, 0.7f);
  const CGdPathAviaticLLPMap fly(&grid, 0.7f);
  struct SCase {
    uint32_t x, y;
    uint8_t cls;
    bool can;
  };
  for (const SCase& c : {SCase{0, 0, 0, false}, SCase{0, 0, 3, true}, SCase{2, 1, 1, true}, SCase{2, 1, 2, false},
                         SCase{1, 1, 1, false}, SCase{4, 0, 1, false}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " class " << int(c.cls));
    EXPECT_EQ(walk.CanStep({0, 0}, {c.x, c.y}, c.cls, 0), c.can);
  }
  // Diagonally between two blocked cells.
  EXPECT_TRUE(walk.CanStep({1, 2}, {2, 1}, 1, 1));
  EXPECT_EQ(walk.GetNeighbour({0, 5}, 4), (CGdGridVector2{0xFFFFFFFFu, 5}));
  EXPECT_EQ(walk.GetNeighbour({3, 5}, 1), (CGdGridVector2{4, 4}));
  EXPECT_EQ(walk.GetNeighbour({3, 5}, 8), (CGdGridVector2{3, 5}));
  EXPECT_FALSE(walk.CanStep({0, 5}, walk.GetNeighbour({0, 5}, 4), 1, 4));
  EXPECT_FALSE(fly.IsInside(fly.GetNeighbour({0, 1}, 4)));
  EXPECT_TRUE(fly.IsInside({1, 1}));
}

TEST(GdPathRange, CellGoalBands) {
  struct SCase {
    float min, max, d;
    bool walking, flying;
  };
  // Mover radius 0.6, target radius 1.2 where the bounds are equal.
  const SCase cases[] = {
      {0, 0, 0.7f, true, true},  {0, 0, 2.5f, true, true},   {0, 0, 2.7f, false, false}, {1, 1, 2.0f, false, false},
      {2, 4, 2.4f, false, false}, {2, 4, 2.5f, true, false}, {2, 4, 3.5f, true, false},  {2, 4, 3.6f, false, false},
      {2, 3, 1.9f, false, false}, {2, 3, 2.0f, true, false}, {2, 3, 3.0f, true, false},  {2, 3, 3.1f, false, false},
      {2, 8, 2.9f, false, false}, {2, 8, 3.0f, true, true},  {2, 8, 7.0f, true, true},   {2, 8, 7.1f, false, false},
      {1, 5, 1.9f, false, false}, {1, 5, 2.0f, true, true},  {1, 5, 4.0f, true, true},   {1, 5, 4.1f, false, false},
      // A band under 3 m of another width: its cells are goals.
      {2, 4.5f, 2.1f, true, false}, {2, 4.5f, 4.5f, true, false}, {2, 4.5f, 4.6f, false, false}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d << " in {" << c.min << ", " << c.max << "}");
    EXPECT_EQ(GdPathIsInRange(c.d, c.min, c.max, 0.7f, 0.6f, 1.2f, true), c.walking);
    EXPECT_EQ(GdPathIsInRange(c.d, c.min, c.max, 0.7f, 0.6f, 1.2f, false), c.flying);
  }
  EXPECT_FALSE(GdPathIsInRange(2.5f, 0, 0, 0.7f, 0.6f, 0.0f, true));  // no target radius
}

TEST_F(GdPathGoalsTest, RectRangeGoals) {
  // A rect 33 cells a side; the target point beside the middle of its lower
  // side, every corner more than 8 m away.
  CPathRect r(999, 0, 0, 33, 33, 3);
  const SPathNode<CPathRect*> record{&r, &r, 0, 0, kPathNodeOpen};
  auto at = [&](float metres, float minRange, float maxRange) {
    CGdPathGoalRectRange goal(&Grid().GetRectMap(), {1, 1}, {16.5f, 33.0f + metres / 0.7f}, minRange, maxRange, 1, 0,
                              nullptr);
    const bool is = goal.IsGoal(record);
    EXPECT_EQ(goal.target == &r, is);
    return is;
  };
  EXPECT_TRUE(at(4.0f, 0.0f, 5.0f));
  EXPECT_FALSE(at(6.0f, 0.0f, 5.0f));
  // Nearest corner within the maximum, farthest beyond the minimum: at once.
  EXPECT_TRUE(at(6.0f, 0.0f, 13.0f));
  // Inside: the farthest corner must reach the minimum.
  EXPECT_TRUE(at(-4.0f, 20.0f, 40.0f));
  const CGdPathGoalRectRange zero(&Grid().GetRectMap(), {1, 1}, {2, 2}, 0.0f, 0.0f, 1, 0, nullptr);
  EXPECT_EQ(zero.minRange, 1.0f);
  EXPECT_EQ(zero.maxRange, 1.0f);
}

TEST_F(GdPathGoalsTest, RestartedRectSearchesStartWhereTheMoverStands) {
  auto* mover = sim.Spawn<CTestFigure>(CGeoVector3(5.0f, 0.0f, 5.0f));
  auto m = Grid().RequestRectPath({5.0f, 5.0f}, {40.0f, 40.0f}, 1, mover);
  sim.Step();
  ASSERT_TRUE(m->IsPathFound());
  EXPECT_EQ(m->GetPath().front(), Grid().GetRectWorld().GetRect(CGdPathGrid::ToCell({5.0f, 5.0f})));
  mover->SetWorldPosition({30.0f, 0.0f, 5.0f});
  m->Restart();
  EXPECT_TRUE(m->GetPath().empty());
  m->Run();
  ASSERT_TRUE(m->IsPathFound());
  EXPECT_EQ(m->GetPath().front(), Grid().GetRectWorld().GetRect(CGdPathGrid::ToCell({30.0f, 5.0f})));
}

// Whether a path of cells passes within `reach` metres of a point.
template <class Machine>
bool PassesNear(const Machine& m, const SGdPoint2& p, float reach) {
  for (const CGdGridVector2& c : m.GetPath()) {
    if (GdPathDistance(GdPathCellPosition(c), p) < reach) return true;
  }
  return false;
}

TEST_F(GdPathGoalsTest, WalkingSearchesGoRoundStandingFigures) {
  const SGdPoint2 from{5.0f, 10.0f}, to{15.0f, 10.0f}, middle{10.0f, 10.0f};
  const float reach = std::sqrt(0.6f * 0.6f + 0.6f * 0.6f);
  auto* other = sim.Spawn<CTestFigure>(CGeoVector3(middle.x, 0.0f, middle.y));
  auto m = Grid().FindWalkPath(nullptr, from, to, 1, 0.6f, 0);
  ASSERT_TRUE(m->IsPathFound());
  EXPECT_FALSE(PassesNear(*m, middle, reach));
  EXPECT_EQ(m->GetPath().back(), m->GetGoal().heuristicCell);
  // Walking figures and figures that may be swapped with are no blockers.
  other->SetWalkSpeedCurrent(1.0f, false);
  EXPECT_TRUE(PassesNear(*Grid().FindWalkPath(nullptr, from, to, 1, 0.6f, 0), middle, reach));
  other->SetWalkSpeedCurrent(0.0f, true);
  other->SetFlags(kGdPathFlagIdleJob);
  EXPECT_TRUE(PassesNear(*Grid().FindWalkPath(nullptr, from, to, 1, 0.6f, 0), middle, reach));
  // One standing on the target leaves it reachable.
  other->SetFlags(0);
  auto onTarget = Grid().FindWalkPath(nullptr, from, middle, 1, 0.6f, 0);
  EXPECT_TRUE(onTarget->IsPathFound());
  EXPECT_TRUE(onTarget->GetGoal().blockers.empty());
  // The maximum ends a long search without path.
  EXPECT_FALSE(Grid().FindWalkPath(nullptr, from, {40.0f, 40.0f}, 1, 0.6f, 10)->IsPathFound());
}

TEST_F(GdPathGoalsTest, WalkingTargetsAndStarts) {
  for (uint32_t y = 9; y <= 11; ++y) {
    for (uint32_t x = 9; x <= 11; ++x) Block(x, y);
  }
  // Inside the block: no candidate target cell; the target stays (0, 0).
  const CGdPathGoalWalkToLLP inside(&Grid().GetWalkMap(), nullptr, {5.0f, 5.0f}, {14.7f, 14.7f}, 1, 0.6f, 0);
  EXPECT_EQ(inside.target, (CGdGridVector2{0, 0}));
  EXPECT_EQ(inside.targetPosition, (SGdPoint2{0.0f, 0.0f}));
  // A start whose cells are all blocked still gives one start record.
  std::vector<SPathNode<CGdGridVector2>> starts;
  const CGdPathGoalWalkToLLP blocked(&Grid().GetWalkMap(), nullptr, {14.0f, 14.0f}, {5.0f, 5.0f}, 1, 0.6f, 0);
  blocked.GetStartNodes(starts);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].node, blocked.start);
  // Class-3 movers keep off the rim of class 1; class-1 movers may use it.
  const auto rim = Grid().FindWalkPath(nullptr, {12.0f, 5.0f}, {12.2f, 20.0f}, 3, 0.6f, 0);
  ASSERT_TRUE(rim->IsPathFound());
  for (const CGdGridVector2& c : rim->GetPath()) EXPECT_EQ(Grid().GetClearanceOfCell(c.x, c.y), 3);
  // A band: the path ends where the target is in range.
  const auto band = Grid().FindWalkRangePath(nullptr, {5.0f, 5.0f}, {30.0f, 5.0f}, 2.0f, 8.0f, nullptr, 1, 0.6f, 0.0f, 0);
  ASSERT_TRUE(band->IsPathFound());
  const float d = GdPathDistance(GdPathCellPosition(band->GetPath().back()), band->GetGoal().targetPosition);
  EXPECT_GE(d, 3.0f);
  EXPECT_LE(d, 7.0f);
  EXPECT_EQ(band->GetPath().back(), band->GetGoal().target);
}

TEST_F(GdPathGoalsTest, FlyingSearchesIgnoreTheGroundAndKeepOutOfZones) {
  Wall();
  const SGdPoint2 from{20.0f, 10.0f}, to{36.0f, 10.0f}, middle{28.0f, 10.0f};
  auto* other = sim.Spawn<CTestFigure>(CGeoVector3(middle.x, 0.0f, middle.y));
  const float reach = std::sqrt(0.6f * 0.6f + 0.6f * 0.6f);
  // A walking figure is no zone.
  EXPECT_TRUE(PassesNear(*Grid().FindFlyPath(nullptr, from, to, 0.6f, 0), middle, reach));
  other->SetFlags(CGdFigure::kFlagFlying);
  auto m = Grid().FindFlyPath(nullptr, from, to, 0.6f, 0);
  ASSERT_TRUE(m->IsPathFound());
  EXPECT_FALSE(PassesNear(*m, middle, reach));
  // Its target entity never is one.
  auto ranged = Grid().FindFlyRangePath(nullptr, from, middle, 1.0f, 5.0f, other, 0.6f, 0.0f, 0);
  ASSERT_TRUE(ranged->IsPathFound());
  EXPECT_TRUE(ranged->GetGoal().zones.empty());
  const float d = GdPathDistance(GdPathCellPosition(ranged->GetPath().back()), ranged->GetGoal().targetPosition);
  EXPECT_GE(d, 2.0f);
  EXPECT_LE(d, 4.0f);
  // No start inside the grid: finished without path at once.
  auto outside = Grid().FindFlyPath(nullptr, {-5.0f, -5.0f}, to, 0.6f, 0);
  EXPECT_TRUE(outside->IsFinished());
  EXPECT_FALSE(outside->IsPathFound());
  EXPECT_EQ(outside->GetStepCount(), 0u);
  auto nan = Grid().FindFlyPath(nullptr, {NAN, 1.0f}, to, 0.6f, 0);
  EXPECT_FALSE(nan->IsPathFound());
}

// A dialog aspect that says whether it is enabled.
class CTestDialog : public CGdAspect, public IGdDialogState {
 public:
  explicit CTestDialog(CGdEntity* owner) : CGdAspect(owner, kGdAspectTypeDialog) {}
  int Trigger(uint32_t) override { return 1; }
  uint32_t IsEnabled() const override { return enabled; }
  uint32_t enabled = 1;
};
class CTestMerchant : public CGdAspect {
 public:
  explicit CTestMerchant(CGdEntity* owner) : CGdAspect(owner, kGdAspectTypeMerchant) {}
  int Trigger(uint32_t) override { return 1; }
};

TEST_F(GdPathGoalsTest, PassableFigures) {
  auto* mover = sim.Spawn<CTestFigure>(CGeoVector3(5.0f, 0.0f, 5.0f));
  auto* q = sim.Spawn<CTestFigure>(CGeoVector3(6.0f, 0.0f, 5.0f));
  mover->SetTeam(1);
  q->SetTeam(2);
  EXPECT_FALSE(GdPathIsPassableFigure(*q, mover));  // no job that may swap
  q->SetFlags(kGdPathFlagGotoJob);
  EXPECT_TRUE(GdPathIsPassableFigure(*q, mover));
  q->SetFlags(kGdPathFlagIdleJob | kGdPathFlagNeverSwapped);
  EXPECT_FALSE(GdPathIsPassableFigure(*q, mover));
  q->SetFlags(kGdPathFlagIdleJob);
  sim.Teams().SetRelation(2, 1, 0x80);
  EXPECT_FALSE(GdPathIsPassableFigure(*q, mover));
  sim.Teams().SetRelation(2, 1, 1);
  auto* dialog = new CTestDialog(q);
  EXPECT_FALSE(GdPathIsPassableFigure(*q, mover));
  dialog->enabled = 0;
  EXPECT_TRUE(GdPathIsPassableFigure(*q, mover));
  new CTestMerchant(q);
  EXPECT_FALSE(GdPathIsPassableFigure(*q, mover));
}

}  // namespace
