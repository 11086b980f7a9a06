#include "ai/AiWorldSeamGame.h"

#include <gtest/gtest.h>

#include "ai/AiMain.h"
#include "gd/GdMain.h"
#include "gd/entity/GdEntityArea.h"
#include "gd/entity/GdIdAdministration.h"
#include "support/AiTestKit.h"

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
  int32_t priority = 0;
  uint32_t troupsize = 9;
  ASSERT_TRUE(seam.GetDefenseAreaValues(zone->GetId(), priority, troupsize));
  EXPECT_EQ(priority, 1);
  EXPECT_EQ(troupsize, 0u);
  EXPECT_FALSE(seam.GetDefenseAreaValues(9999, priority, troupsize));
  EXPECT_TRUE(seam.IsInNoBuildArea(11.0f, 10.0f));
  EXPECT_FALSE(seam.IsInNoBuildArea(20.0f, 10.0f));
  EXPECT_TRUE(seam.GetDeposits().empty());
  SAiPoint rally;
  EXPECT_FALSE(seam.GetRallyPoint(zone->GetId(), rally));  // no building
  // A new AI manager reads the game through it.
  CAiMain ai;
  EXPECT_NE(dynamic_cast<const CAiWorldSeamGame*>(ai.GetWorldSeam()), nullptr);
}

}  // namespace
