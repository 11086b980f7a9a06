#include <gtest/gtest.h>

#include <limits>

#include "PathTestWorld.h"

namespace {

constexpr float kFootNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kFootInf = std::numeric_limits<float>::infinity();

// Two halves joined by a gap in a wall two cells thick: map column 20 is
// blocked except row 2, that is cells x 40..41, gap at rows 4..5. The halves
// are wider than a rect, so that a rebuild at the wall leaves rects of both.
const char* kWalled =
    "....................#...................\n"
    "....................#...................\n"
    "........................................\n"
    "....................#...................\n";

// Touches cells 39..42 by 3..6 (every cell it reaches blocks): closes the gap.
CGeoTransform GapPlacement() { return PathTestPlacement(28.7f, 3.5f, 0.0f); }

class PathFootprintTest : public testing::Test {
 protected:
  PathFootprintTest() : m_mesh(PathTestFlatMesh(0.8f, 0.8f)), m_t(PathTestReadMap(kWalled)) { m_t.Build(); }

  bool SidesJoined() const { return m_t.SectorAt(2, 2) == m_t.SectorAt(70, 2) && m_t.SectorAt(2, 2) != 0; }

  CGeoMesh m_mesh;
  SPathTestWorld m_t;
};

TEST_F(PathFootprintTest, ClosingThePassageSplitsTheSectorAndRemovalJoinsIt) {
  ASSERT_TRUE(SidesJoined());
  m_t.world.AddFootprint(17, GapPlacement(), &m_mesh, nullptr, true);
  EXPECT_EQ(m_t.world.GetClearanceXY(40, 4), 0);
  EXPECT_EQ(m_t.world.GetClearanceXY(41, 5), 0);
  EXPECT_EQ(m_t.world.GetClearanceXY(42, 4), 0);  // touched at its edge
  EXPECT_EQ(m_t.world.GetClearanceXY(43, 4), 1);  // next to the footprint
  EXPECT_FALSE(SidesJoined());
  EXPECT_NE(m_t.SectorAt(2, 2), 0u);
  EXPECT_NE(m_t.SectorAt(70, 2), 0u);
  EXPECT_PATH_WORLD_CONSISTENT(m_t.world, true);

  // Another entity's removal at the same place leaves it standing.
  m_t.world.RemoveFootprint(18, GapPlacement(), &m_mesh, true);
  EXPECT_FALSE(SidesJoined());
  m_t.world.RemoveFootprint(17, GapPlacement(), &m_mesh, true);
  EXPECT_TRUE(SidesJoined());
  EXPECT_EQ(m_t.world.GetClearanceXY(40, 4), 1);  // next to the wall
  EXPECT_EQ(m_t.world.GetClearanceXY(43, 4), 3);
  EXPECT_EQ(m_t.world.GetFootprintTree().GetCount(), 0u);
  EXPECT_PATH_WORLD_CONSISTENT(m_t.world, true);
}

TEST_F(PathFootprintTest, PlacementMeshKeepsTheSectorWhole) {
  m_t.world.AddFootprint(17, GapPlacement(), &m_mesh, &m_mesh, true);
  // The placement mesh says the footprint cuts nothing: the sector stays.
  EXPECT_TRUE(SidesJoined());
  EXPECT_PATH_WORLD_CONSISTENT(m_t.world, false);
}

TEST_F(PathFootprintTest, MapBlockedCellsStayBlockedAfterRemoval) {
  // Over the wall at rows 2..3 and the gap.
  const CGeoTransform t = PathTestPlacement(28.7f, 2.8f, 0.0f);
  const CGeoMesh mesh = PathTestFlatMesh(1.2f, 1.4f);
  m_t.world.AddFootprint(5, t, &mesh, nullptr, true);
  m_t.world.RemoveFootprint(5, t, &mesh, true);
  EXPECT_EQ(m_t.world.GetClearanceXY(40, 2), 0);
  EXPECT_EQ(m_t.world.GetClearanceXY(41, 3), 0);
  EXPECT_NE(m_t.world.GetClearanceXY(40, 4), 0);
  EXPECT_PATH_WORLD_CONSISTENT(m_t.world, true);
}

TEST_F(PathFootprintTest, OverlappingFootprintsOfOthersStayStamped) {
  const CGeoTransform shifted = PathTestPlacement(28.7f, 4.4f, 0.0f);  // rows 5..7
  m_t.world.AddFootprint(1, GapPlacement(), &m_mesh, nullptr, true);
  m_t.world.AddFootprint(2, shifted, &m_mesh, nullptr, true);
  m_t.world.RemoveFootprint(1, GapPlacement(), &m_mesh, true);
  EXPECT_EQ(m_t.world.GetClearanceXY(40, 4), 1);
  EXPECT_EQ(m_t.world.GetClearanceXY(40, 5), 0);  // entity 2's cell, freed and stamped again
  EXPECT_EQ(m_t.world.GetClearanceXY(41, 6), 0);
  EXPECT_PATH_WORLD_CONSISTENT(m_t.world, true);
}

TEST_F(PathFootprintTest, RemovalAtAnotherTransformKeepsWhatOverlapsTheRemovedRecord) {
  const CGeoMesh wide = PathTestFlatMesh(3.5f, 0.8f);
  m_t.world.AddFootprint(1, PathTestPlacement(28.7f, 3.5f, 0.0f), &wide, nullptr, true);  // cells 36..45
  m_t.world.AddFootprint(2, PathTestPlacement(32.9f, 3.5f, 0.0f), &m_mesh, nullptr, true);  // cells 45..48
  // Given a transform whose box reaches entity 1's record but not entity 2's.
  m_t.world.RemoveFootprint(1, PathTestPlacement(24.5f, 3.5f, 0.0f), &wide, true);
  EXPECT_EQ(m_t.world.GetFootprintTree().GetCount(), 1u);
  EXPECT_NE(m_t.world.GetClearanceXY(44, 4), 0);
  EXPECT_EQ(m_t.world.GetClearanceXY(45, 4), 0);
  EXPECT_EQ(m_t.world.GetClearanceXY(46, 5), 0);
  EXPECT_PATH_WORLD_CONSISTENT(m_t.world, true);
}

TEST_F(PathFootprintTest, QueuedFootprintsAreStampedByTheFirstBuild) {
  SPathTestWorld t(PathTestReadMap(kWalled));
  t.world.QueueFootprint(3, GapPlacement(), &m_mesh);
  t.world.QueueFootprint(4, GapPlacement(), &m_mesh);
  t.world.UnqueueFootprint(4);
  t.world.UnqueueFootprint(99);
  EXPECT_EQ(t.world.GetQueuedFootprints().size(), 1u);
  t.Build();
  EXPECT_TRUE(t.world.GetQueuedFootprints().empty());
  EXPECT_EQ(t.world.GetClearanceXY(40, 4), 0);
  EXPECT_NE(t.SectorAt(2, 2), t.SectorAt(70, 2));
  EXPECT_PATH_WORLD_CONSISTENT(t.world, true);
}

TEST(PathFootprint, GrowBoxMovesCornersOnlyToPointsInsideTheGrid) {
  SPathTestWorld t(SPathTestMap(32, 32));
  struct SCase {
    CGeoBox box, grown;
  };
  const SCase cases[] = {
      // 1 cell from the left, 5 from the top: only z0 moves.
      {{1, 0, 5, 10, 1, 6}, {1, 0, 3, 12, 1, 8}},
      {{10, 0, 1, 20, 1, 20}, {8, 0, 1, 22, 1, 22}},  // only x0
      {{0, 0, 0, 63, 1, 63}, {0, 0, 0, 63, 1, 63}},   // neither corner
      {{40, 0, 40, 62, 1, 50}, {38, 0, 38, 62, 1, 52}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.box.min.x << "," << c.box.min.z);
    EXPECT_EQ(t.world.GrowBox(c.box, 2.0f), c.grown);
  }
}

TEST(PathFootprint, FootprintsAtTheEdgeOrAtNonFiniteTransformsKeepTheWorldSound) {
  SPathTestWorld t(PathTestMakeMap(EPathTestMapKind::kBoxes, 16, 16, 0.15f, 11));
  t.Build();
  const CGeoMesh mesh = PathTestFlatMesh(1.5f, 0.9f);
  const CGeoTransform edges[] = {
      PathTestPlacement(0.0f, 0.0f, 0.3f),       PathTestPlacement(22.4f, 22.4f, 0.0f),
      PathTestPlacement(-3.0f, 10.0f, 0.0f),     PathTestPlacement(22.0f, 5.0f, 1.0f),
      PathTestPlacement(kFootNaN, 5.0f, 0.0f),       PathTestPlacement(5.0f, kFootInf, 0.0f),
      PathTestPlacement(1e30f, -1e30f, 0.0f),    PathTestPlacement(5.0f, 5.0f, kFootNaN),
  };
  uint32_t id = 1;
  for (const CGeoTransform& e : edges) {
    SCOPED_TRACE(id);
    t.world.AddFootprint(id, e, &mesh, nullptr, true);
    EXPECT_PATH_WORLD_CONSISTENT(t.world, true);
    ++id;
  }
  id = 1;
  for (const CGeoTransform& e : edges) {
    SCOPED_TRACE(id);
    t.world.RemoveFootprint(id, e, &mesh, true);
    EXPECT_PATH_WORLD_CONSISTENT(t.world, true);
    ++id;
  }
  EXPECT_EQ(t.world.GetFootprintTree().GetCount(), 0u);
}

}  // namespace
