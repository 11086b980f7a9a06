#include <gtest/gtest.h>

#include "PathTestWorld.h"

namespace {

TEST(PathSector, ARectBetweenTwoRegionsMergesThemIntoTheLarger) {
  // A big region left, a small one right, a blocked column between.
  SPathTestWorld t(PathTestReadMap("....#.\n....#.\n....#.\n"));
  t.Build();
  const uint32_t left = t.SectorAt(1, 1);
  const uint32_t right = t.SectorAt(10.5f, 1);
  ASSERT_NE(left, right);
  EXPECT_EQ(t.world.GetSectorSet().GetSectors().size(), 2u);
  // Free one map cell of the wall: the area's rects flood again and join.
  t.map.SetBlocked(4, 1, false);
  t.world.OnWorldAreaFreed(4, 1, 4, 1, true);
  EXPECT_EQ(t.SectorAt(10.5f, 1), t.SectorAt(1, 1));
  EXPECT_EQ(t.world.GetSectorSet().GetSectors().size(), 1u);
  EXPECT_PATH_WORLD_CONSISTENT(t.world, true);
}

TEST(PathSector, RebuildingWithoutCutKeepsOneSector) {
  SPathTestWorld t(SPathTestMap(8, 8));
  t.Build();
  ASSERT_EQ(t.world.GetSectorSet().GetSectors().size(), 1u);
  t.world.RebuildArea(3, 3, 9, 9, true);
  EXPECT_TRUE(t.world.GetSectorSet().GetPending().size() > 0);
  t.world.GetSectorSet().AssignPending();
  EXPECT_EQ(t.world.GetSectorSet().GetSectors().size(), 1u);
  EXPECT_PATH_WORLD_CONSISTENT(t.world, true);
  // A rect flooded after its neighbours have a sector joins theirs.
  const uint32_t before = t.SectorAt(0, 0);
  t.world.RebuildArea(0, 0, 2, 2, false);
  t.world.GetSectorSet().AssignPending();
  EXPECT_EQ(t.world.GetSectorSet().GetSectors().size(), 1u);
  EXPECT_EQ(t.SectorAt(0, 0), before);
  EXPECT_PATH_WORLD_CONSISTENT(t.world, true);
}

TEST(PathSector, RemovingAnUnlistedSectorChangesNothing) {
  SPathTestWorld t(SPathTestMap(4, 4));
  t.Build();
  CPathSector stranger(99);
  EXPECT_FALSE(t.world.GetSectorSet().RemoveSector(&stranger));
  EXPECT_EQ(t.world.GetSectorSet().GetSectors().size(), 1u);
}

}  // namespace
