// Placing buildings on the game's path grid: what refuses a site, what the
// placing does to figures in the way, and the footprint's origin cell.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <string>

#include "GdPathTestGrid.h"
#include "base/DbgLogger.h"
#include "gd/aspect/GdAspectCollision.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdBuildingFootprint.h"
#include "gd/entity/GdEntityArea.h"
#include "gd/entity/GdEntityPositionList.h"
#include "gd/aspect/GdAspectLever.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/job/GdJobManager.h"
#include "gd/world/GdSpatialQuery.h"
#include "path/PathPlugins.h"
#include "res/ResBuildingRTS.h"
#include "res/ResMain.h"
#include "support/GdTestEconomy.h"
#include "content/GdTestGameData.h"
#include "content/TempFolder.h"

namespace {

class GdBuildingPlacementTest : public GdPathGridFixture {
 protected:
  GdBuildingPlacementTest() {
    plugins.Edit(&PathRegisterPlugins);
    human = sim.Spawn<CTestPlayer>(1u, nullptr, uint8_t{1});
    computer = sim.Spawn<CTestPlayer>(uint32_t{CGdPlayerBase::kTypeComputer}, nullptr, uint8_t{2});
  }
  bool CanPlace(const CTestPlayer* player, float x, float z) {
    return CGdBuilding::CanPlaceBuilding(player->GetId(), CGeoVector3{x, 0.0f, z}, 0.0f, gdtest::kModelledHouse,
                                         false);
  }
  CTestFigure* Figure(const CTestPlayer* owner, float x, float z) {
    auto* f = sim.Spawn<CTestFigure>(CGeoVector3{x, 0.0f, z});
    f->SetOwnerId(owner ? owner->GetId() : 0);
    f->SetTask(CGdFigure::kTaskWorker);
    f->GetJobManager().EnsureChain();
    return f;
  }

  CTestGameData data;
  CTestHouseModel model;
  CTestPluginScope plugins;
  CTestPlayer* human = nullptr;
  CTestPlayer* computer = nullptr;
};

TEST_F(GdBuildingPlacementTest, AHouseTakesItsShapeItsPlacesAndItsCollisionAspect) {
  CGdBuilding* house = CGdBuilding::Create(CGeoVector3{20, 0, 20}, 0.0f, gdtest::kModelledHouse, false, 1,
                                           human->GetId(), true, 1);
  ASSERT_NE(house, nullptr);
  ASSERT_NE(house->GetCollisionMesh(), nullptr);
  EXPECT_NE(house->GetAspect(kGdAspectTypeCollision), nullptr);
  ASSERT_EQ(house->GetPositionList().GetCount(), 2u);
  EXPECT_FLOAT_EQ(house->GetPositionList().GetPosition(0).transform1.translation.x, 23.0f);
  // Its footprint blocks the ground it stands on.
  EXPECT_EQ(Grid().GetClearance(CGeoVector3{20, 0, 20}), 0u);
  house->Kill(true);
  EXPECT_NE(Grid().GetClearance(CGeoVector3{20, 0, 20}), 0u);
}

TEST_F(GdBuildingPlacementTest, WhatRefusesASite) {
  EXPECT_TRUE(CanPlace(human, 20, 20));
  // Margin-2 cells off the grid.
  EXPECT_FALSE(CanPlace(human, 2.5f, 20));
  EXPECT_TRUE(CanPlace(human, 4.5f, 20));
  // Blocked cells in the margin.
  Block(17, 14);  // world cell (17, 14): x 23.8 .. 25.2, z 19.6 .. 21
  EXPECT_FALSE(CanPlace(human, 21.5f, 20));
  Free(17, 14);
  // Water under the exact footprint refuses it; in the margins it does not.
  sim.World().SetWorldFlags({14, 14}, kGdWorldFlagWater);
  EXPECT_FALSE(CanPlace(human, 20, 20));
  sim.World().ClearWorldFlags({14, 14}, kGdWorldFlagWater);
  sim.World().SetWorldFlags({17, 14}, kGdWorldFlagWater);
  EXPECT_TRUE(CanPlace(human, 20, 20));
  sim.World().ClearWorldFlags({17, 14}, kGdWorldFlagWater);
  // Deposits block; another player's figure blocks; own idle workers do not.
  auto* deposit = sim.Spawn<CGdObjectResource>(gdtest::kDepositType, CGeoVector3{30, 0, 30}, 0.0f, uint16_t{25},
                                               uint16_t{25}, 1u);
  EXPECT_FALSE(CanPlace(human, 30, 30));
  delete deposit;
  EXPECT_TRUE(CanPlace(human, 30, 30));
  CTestFigure* stranger = Figure(nullptr, 30, 30);
  EXPECT_FALSE(CanPlace(human, 30, 30));
  delete stranger;
  Figure(human, 30, 30);
  EXPECT_TRUE(CanPlace(human, 30, 30));
  // No-build areas stop computer players only.
  sim.Spawn<CGdEntityAreaNoBuild>(CGeoVector3{12, 0, 30}, 3.0f);
  EXPECT_TRUE(CanPlace(human, 12, 30));
  EXPECT_FALSE(CanPlace(computer, 12, 30));
  // Outside input: unknown types never place.
  EXPECT_FALSE(CGdBuilding::CanPlaceBuilding(human->GetId(), CGeoVector3{20, 0, 20}, 0.0f, 999, false));
}

TEST_F(GdBuildingPlacementTest, PlacingMovesOwnWorkersOffTheSiteWithinTwentyMetres) {
  CTestFigure* worker = Figure(human, 20.5f, 20.0f);
  CGdBuilding* site =
      CGdBuilding::PlaceBuilding(human->GetId(), CGeoVector3{20, 0, 20}, 0.0f, gdtest::kModelledHouse, false, 1,
                                 false, true);
  ASSERT_NE(site, nullptr);
  EXPECT_FALSE(site->IsComplete());
  EXPECT_FLOAT_EQ(site->GetAspectHealth()->GetCurrent(), 0.1f);
  const float dx = worker->GetPosition().x - 20.0f;
  const float dz = worker->GetPosition().z - 20.0f;
  const float d = std::sqrt(dx * dx + dz * dz);
  // Moved within 20 m to ground the house leaves free.
  EXPECT_NE(d, 0.5f);
  EXPECT_LE(d, 20.0f);
  EXPECT_NE(Grid().GetClearance(worker->GetPosition()), 0u);
  EXPECT_EQ(Grid().GetClearance(CGeoVector3{20.5f, 0.0f, 20.0f}), 0u);
  // The site is now taken.
  EXPECT_FALSE(CanPlace(human, 20, 20));
}

TEST(GdBuildingFootprintTest, PositionsJustBelowAndAbove35MetresShareOriginCellZero) {
  CGdBuildingFootprint footprint(0);
  for (float x : {34.9f, 35.0f, 35.1f}) {
    footprint.SetTransform(CGeoVector3{x, 0.0f, x}, 0.0f);
    EXPECT_EQ(footprint.GetOriginColumn(), 0) << x;
    EXPECT_EQ(footprint.GetOriginRow(), 0) << x;
  }
  footprint.SetTransform(CGeoVector3{35.7f, 0.0f, 34.2f}, 0.0f);
  EXPECT_EQ(footprint.GetOriginColumn(), 1);
  EXPECT_EQ(footprint.GetOriginRow(), -1);
}

// Places of a building's position list on the path grid: a place on a
// blocked cell moves outward (against its third axis) to the first sample
// beside the block; for strategy buildings every place must share the first
// one's sector.
CResBuildingBase::Transform PlacementLocator(float x, float z) { return {1, 0, 0, 0, 1, 0, 0, 0, 1, x, 0, z}; }

size_t PlacementLogLines(const std::string& text) {
  CDbgLogger* log = CDbgLogger::Instance();
  size_t lines = 0;
  for (size_t i = 0; i < log->GetHistoryCount(); ++i) lines += log->GetHistoryLine(i).find(text) != std::string::npos;
  return lines;
}

TEST_F(GdBuildingPlacementTest, APlaceOnABlockedCellMovesToTheSampleBesideIt) {
  Block(14, 14);  // x and z 19.6 .. 21
  CGdEntityPositionList list{CGeoTransform()};
  // Clearance 0 from z 19.3 up, 1 from 19.2 down: the samples at 0.2 m
  // (19.4) and 0.4 m (19.2) have clearance 0 and 1.
  ASSERT_EQ(Grid().GetClearance(CGeoVector3{20.3f, 0, 19.4f}), 0u);
  ASSERT_EQ(Grid().GetClearance(CGeoVector3{20.3f, 0, 19.2f}), 1u);
  list.InitFromLocators({PlacementLocator(20.3f, 19.6f), PlacementLocator(10.0f, 10.0f)});
  EXPECT_FALSE(list.ValidatePositions(true));
  EXPECT_FLOAT_EQ(list.GetPosition(0).transform1.translation.x, 20.3f);
  EXPECT_NEAR(list.GetPosition(0).transform1.translation.z, 19.2f, 1e-4f) << "the 0.4 m sample";
  EXPECT_EQ(list.GetPosition(1).transform1.translation.x, 10.0f);
}

TEST_F(GdBuildingPlacementTest, OnlyStrategyBuildingsKeepTheirPlacesInOneSector) {
  Wall();
  CTestTempFolder tmp{true};
  CTestWorkingFolder cwd{tmp.Path()};
  tmp.WriteFile("logconfig.xml",
                "<config><log><rules><rule module=\"*\" warnlevel=\"INFO\" output=\"CONSOLE\"/></rules></log></config>");
  CDbgLogger::Destroy();
  const std::string text = "] Locator of RTS Building has invalid Sector. Pos:40.00 10.00";
  for (bool strategy : {false, true}) {
    SCOPED_TRACE(strategy);
    CGdEntityPositionList list{CGeoTransform()};
    list.InitFromLocators({PlacementLocator(10.0f, 10.0f), PlacementLocator(40.0f, 10.0f)});
    EXPECT_TRUE(list.ValidatePositions(strategy));
    EXPECT_EQ(list.GetPosition(1).transform1.translation.x, strategy ? 0.0f : 40.0f);
    EXPECT_EQ(PlacementLogLines(text), strategy ? 1u : 0u);
  }
  CDbgLogger::Destroy();
}

TEST_F(GdBuildingPlacementTest, APlaceBehindTheWallCountsByDistanceOnlyWhileOneRegionJoinsBothSides) {
  CGdEntityPositionList list{CGeoTransform()};
  // Across the wall 5 m away, and on this side 16 m away.
  list.InitFromLocators({PlacementLocator(31.0f, 10.0f), PlacementLocator(10.0f, 10.0f)});
  CTestFigure* f = Figure(human, 26.0f, 10.0f);
  Wall();  // two regions
  ASSERT_FALSE(SidesJoined());
  EXPECT_FLOAT_EQ(list.GetNearestPosition(1, 26.0f, 10.0f).transform1.translation.x, 10.0f);
  EXPECT_FLOAT_EQ(list.GetPositionFor(*f, false).transform1.translation.x, 10.0f);
  // A gap at the far end makes one region: no line is traced through the
  // wall, the nearer place wins though the walk goes round.
  Free(20, 62);
  ASSERT_TRUE(SidesJoined());
  EXPECT_FLOAT_EQ(list.GetNearestPosition(1, 26.0f, 10.0f).transform1.translation.x, 31.0f);
  EXPECT_FLOAT_EQ(list.GetPositionFor(*f, false).transform1.translation.x, 31.0f);
}

TEST_F(GdBuildingPlacementTest, AGateBlocksOnlyWhileClosedAndScalesItsBlockedArea) {
  auto* gate = sim.Spawn<CGdObject>(gdtest::kGateType, CGeoVector3{20, 0, 20}, 0.0f);
  auto* lever = static_cast<CGdAspectLever*>(gate->GetAspect(kGdAspectTypeLever));
  ASSERT_NE(lever, nullptr);
  EXPECT_EQ(gate->GetPathBlocked(), 0u);
  EXPECT_NE(Grid().GetClearance(CGeoVector3{20, 0, 20}), 0u);
  // Closing: blocked, with a collision aspect whose eyes are at 0.9 of the box top.
  lever->SetSwitchState(1);
  EXPECT_EQ(gate->GetPathBlocked(), 1u);
  EXPECT_EQ(Grid().GetClearance(CGeoVector3{20, 0, 20}), 0u);
  const auto* collision = dynamic_cast<const CGdAspectCollisionBase*>(gate->GetAspect(kGdAspectTypeCollision));
  ASSERT_NE(collision, nullptr);
  EXPECT_FLOAT_EQ(collision->GetEyeHeight().y, 0.9f * gate->GetBoundingBoxTop());
  EXPECT_FLOAT_EQ(gate->GetBoundingBoxTop(), 3.0f);
  // A larger scale blocks a larger area, while blocked.
  EXPECT_NE(Grid().GetClearance(CGeoVector3{23.0f, 0, 20}), 0u);
  gate->SetScale(2.0f);
  EXPECT_EQ(Grid().GetClearance(CGeoVector3{23.0f, 0, 20}), 0u);
  gate->SetScale(1.0f);
  EXPECT_NE(Grid().GetClearance(CGeoVector3{23.0f, 0, 20}), 0u);
  // Opening frees the ground and drops the aspect.
  lever->SetSwitchState(0);
  EXPECT_EQ(gate->GetPathBlocked(), 0u);
  EXPECT_NE(Grid().GetClearance(CGeoVector3{20, 0, 20}), 0u);
  EXPECT_EQ(gate->GetAspect(kGdAspectTypeCollision), nullptr);
}

TEST_F(GdBuildingPlacementTest, KeptCandidatesCollectWhatTheQueryWould) {
  // A stranger, a deposit and a no-build area (the computer's filter takes
  // all three), and one footprint moved over sites around and between them.
  Figure(nullptr, 19, 21);
  sim.Spawn<CGdObjectResource>(gdtest::kDepositType, CGeoVector3{24, 0, 18}, 0.0f, uint16_t{25}, uint16_t{25}, 1u);
  sim.Spawn<CGdEntityAreaNoBuild>(CGeoVector3{15, 0, 25}, 2.0f);
  const CGeoMesh* mesh =
      CResMain::Instance()->GetBuildingRTSTable().at(gdtest::kModelledHouse).GetModels().GetMainMesh();
  const SGdCategoryMask mask{CGdBuildingFootprint::kComputerObstacleFilter, 0};
  CGdSpatialQuery shared;
  shared.QueryAll(mask);
  CGdBuildingFootprint kept(1);
  kept.SetMesh(mesh);
  kept.KeepCandidates(shared);
  size_t seen = 0;
  for (float z = 12.0f; z <= 30.0f; z += 0.7f) {
    for (float x = 10.0f; x <= 30.0f; x += 0.7f) {
      CGdBuildingFootprint fresh(1);
      fresh.SetMesh(mesh);
      fresh.SetTransform(CGeoVector3{x, 0, z}, 0.0f);
      CGdSpatialQuery own;
      own.QueryAll(mask);
      kept.SetTransform(CGeoVector3{x, 0, z}, 0.0f);
      const std::vector<CGdEntityPositioned*>& expected = fresh.CollectObstacles(own);
      ASSERT_EQ(kept.CollectObstacles(shared), expected) << x << ", " << z;
      seen = std::max(seen, expected.size());
    }
  }
  EXPECT_GE(seen, 2u);  // the sites met the obstacles, some of them together
}

}  // namespace
