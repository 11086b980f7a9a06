// The work chains: what a load of a good brings its player (10, 12 with
// the good's bonus, scaled for computer players by their profile's
// gathering factor), and a building chain whose building is gone.

#include <gtest/gtest.h>

#include <memory>

#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/job/GdJobChainBuildHouse.h"
#include "gd/job/GdJobChainCollectResource.h"
#include "gd/job/GdJobManager.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"

namespace {

TEST(GdJobChainCollectResourceTest, ALoadBringsTenOrTwelveWithoutAGatheringFactor) {
  CTestGameData data;
  CGdSimHarness sim;
  for (uint32_t type : {1u, uint32_t{CGdPlayerBase::kTypeComputer}}) {
    SCOPED_TRACE(type);
    auto* player = sim.Spawn<CGdPlayerBase>(uint32_t{kGdCategoryPlayer}, 0u, type, gdtest::kFaction, uint8_t{1},
                                            uint8_t{1}, CTestRPGRecord());
    // No computer-player profile answers key 10 here.
    EXPECT_EQ(CGdJobChainCollectResource::DeliveryAmount(*player, CGdPlayerBase::kGoodStone), 10u);
    ASSERT_NE(CGdBuilding::Create(CGeoVector3{20, 0, 20}, 0.0f, gdtest::kStoneDropOff, false, 1, player->GetId(),
                                  true, 1),
              nullptr);
    // A building made complete counts once its player has it on the books.
    player->UpdateGoodBonus(gdtest::kStoneDropOff);
    ASSERT_EQ(player->GetGoodStatus(CGdPlayerBase::kGoodStone), CGdPlayerBase::kGoodStatusBonus);
    EXPECT_EQ(CGdJobChainCollectResource::DeliveryAmount(*player, CGdPlayerBase::kGoodStone), 12u);
    EXPECT_EQ(CGdJobChainCollectResource::DeliveryAmount(*player, CGdPlayerBase::kGoodSilver), 10u);
  }
}

TEST(GdJobChainBuildHouseTest, AChainForABuildingThatIsGoneEndsQuietly) {
  CTestGameData data;
  CGdSimHarness sim;
  auto* worker = sim.Spawn<CTestFigure>(CGeoVector3{20, 0, 20});
  worker->SetTask(CGdFigure::kTaskWorker);
  worker->GetJobManager().EnsureChain();
  worker->GetJobManager().SetNextJobChain(std::make_unique<CGdJobChainBuildHouse>(worker, 424242u), false);
  for (int i = 0; i < 5; ++i) sim.Step();
  EXPECT_EQ(worker->GetJobManager().GetCurrentJobChain()->GetType(), uint32_t{kGdJobChainIdle});
}

}  // namespace
