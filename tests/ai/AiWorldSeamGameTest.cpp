/*
 * Checks the seam through which the AI reads areas, deposits and building points from the game.
 * The tests register entities in the game's id administration and then query a seam made without
 * arguments, so the CAiTestGame has to exist before the seam is used. A lookup that finds nothing
 * suitable returns false.
 */
#include "ai/AiWorldSeamGame.h"

#include <gtest/gtest.h>

#include "ai/AiMain.h"
#include "gd/GdMain.h"
#include "gd/entity/GdEntityArea.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/entity/GdEntityPositionList.h"
#include "support/AiTestKit.h"
#include "content/GdTestEntities.h"

namespace {

TEST(AiWorldSeamGameTest, ReadsTheGamesAreas) {
  CAiTestGame game;
  CGdIdAdministration& registry = game.Main().GetIdAdministration();
  auto* zone = new CGdEntityAreaDefense(CGeoVector3(30.0f, 0.0f, 30.0f), 8.0f, "keeper");
  registry.RegisterEntity(zone);
  registry.RegisterEntity(new CGdEntityAreaDefense(CGeoVector3(60.0f, 0.0f, 30.0f), 8.0f, "other"));
  registry.RegisterEntity(new CGdEntityAreaNoBuild(CGeoVector3(10.0f, 0.0f, 10.0f), 5.0f));
  const CAiWorldSeamGame seam;
  EXPECT_EQ(seam.GetDefenseAreas("keeper"), std::vector<SGdEntityRef>{zone->GetRef()});
  // Both start at values other than the expected 1 and 0, so the checks prove that the call wrote
  // them.
  int32_t priority = 0;
  uint32_t troupsize = 9;
  ASSERT_TRUE(seam.GetDefenseAreaValues(zone->GetId(), priority, troupsize));
  EXPECT_EQ(priority, 1);
  EXPECT_EQ(troupsize, 0u);
  EXPECT_FALSE(seam.GetDefenseAreaValues(9999, priority, troupsize));
  // The area reaches 5 around (10, 10): x = 11 is 1 away and inside, x = 20 is 10 away and
  // outside.
  EXPECT_TRUE(seam.IsInNoBuildArea(11.0f, 10.0f));
  EXPECT_FALSE(seam.IsInNoBuildArea(20.0f, 10.0f));
  EXPECT_TRUE(seam.GetDeposits().empty());
  SAiPoint rally;
  EXPECT_FALSE(seam.GetRallyPoint(zone->GetId(), rally));  // no building
  // A new AI manager reads the game through it.
  CAiMain ai;
  EXPECT_NE(dynamic_cast<const CAiWorldSeamGame*>(ai.GetWorldSeam()), nullptr);
}

TEST(AiWorldSeamGameTest, FindsDepositsAndDeliveryPointsOfTheGame) {
  CAiTestGame game;
  const uint8_t team = game.AddTeam("tm_Own");
  CGdIdAdministration& registry = game.Main().GetIdAdministration();
  auto* deposit = new CGdObjectResource(1, CGeoVector3(20.0f, 0.0f, 30.0f), 0.0f, 80, 100, 4);
  registry.RegisterEntity(deposit);
  CTestBuilding* building = game.AddBuilding(0, team, 131, 40.0f, 30.0f);
  // The last three numbers are the offset, after nine for an unturned orientation. With the
  // building at x = 40, the offset 2.5 gives the 42.5 expected below.
  building->GetPositionList().InitFromLocators({{1, 0, 0, 0, 1, 0, 0, 0, 1, 2.5f, 0, 0}});
  building->GetPositionList().ValidatePositions(true);
  const CAiWorldSeamGame seam;
  SAiDeposit found;
  ASSERT_TRUE(seam.FindDeposit(deposit->GetId(), found));
  EXPECT_EQ(found.good, 4u);
  EXPECT_EQ(found.amount, 80u);
  EXPECT_FLOAT_EQ(found.x, 20.0f);
  EXPECT_FALSE(seam.FindDeposit(building->GetId(), found));
  SAiPoint at;
  ASSERT_TRUE(seam.GetDeliveryPoint(building->GetId(), 1, 0, at));
  EXPECT_FLOAT_EQ(at.x, 42.5f);
  EXPECT_FLOAT_EQ(at.z, 30.0f);
  EXPECT_FALSE(seam.GetDeliveryPoint(deposit->GetId(), 1, 0, at));
}

}  // namespace
