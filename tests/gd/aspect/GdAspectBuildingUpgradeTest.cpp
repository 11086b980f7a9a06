// Building upgrades: one research at a time, one of no duration finished at
// once, and refunds of a cancelled research.

#include <gtest/gtest.h>

#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/aspect/GdAspectUnitProductionRTS.h"
#include "gd/aspect/GdAspectUnitUpgrade.h"
#include "gd/command/GdCommands.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdPlayerBase.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"

namespace {

// GdUpgradeRefund rounds the unfinished share down to a multiple of ten, so even a cancel with
// nothing done returns 120 of 125. In the last row the end, 100, lies before the start, 200; that
// pays back nothing, just as an empty span does.
TEST(GdUpgradeRefundTest, TheShareNotDoneInTens) {
  const struct {
    uint16_t amount;
    uint32_t start, end, now;
    uint32_t refund;
  } cases[] = {
      {125, 100, 200, 140, 70},   // 40 % done: 60 % of 125 is 75, in tens 70
      {125, 100, 200, 100, 120},  // nothing done
      {125, 100, 200, 250, 0},    // past the end: all done
      {125, 100, 200, 50, 120},   // before the start counts as nothing done
      {125, 100, 100, 100, 0},    // a span of 0 refunds nothing
      {125, 200, 100, 150, 0},
  };
  for (const auto& c : cases) {
    // The trace names only the step asked about. Step 100 occurs in two rows, which the expected
    // refund, 120 or 0, tells apart.
    SCOPED_TRACE(c.now);
    EXPECT_EQ(GdUpgradeRefund(c.amount, c.start, c.end, c.now), c.refund);
  }
}

// Each test gets a fresh simulation with one player and a headquarters that player owns.
class GdAspectBuildingUpgradeTest : public ::testing::Test {
 protected:
  // A failed ASSERT here ends SetUp and keeps the test body from running, so the tests use hq and
  // upgrades without checking them again.
  void SetUp() override {
    owner = sim.Spawn<CTestPlayer>(1u);
    owner->AddGood(CGdPlayerBase::kGoodStone, 1000);
    hq = CGdBuilding::Create(CGeoVector3{30, 0, 30}, 0.0f, gdtest::kHeadquarters, false, 1, owner->GetId(), true, 1);
    ASSERT_NE(hq, nullptr);
    upgrades = static_cast<CGdAspectBuildingUpgrade*>(hq->GetAspect(kGdAspectTypeBuildingUpgrade));
    ASSERT_NE(upgrades, nullptr);
  }
  uint32_t Stone() const { return owner->GetGoodAmount(CGdPlayerBase::kGoodStone); }
  // Asks the building's unit production aspect, not the one that researches, so the tests see
  // whether a research reaches across to production.
  uint32_t Paused() const {
    return static_cast<CGdAspectUnitProductionRTS*>(hq->GetAspect(kGdAspectTypeUnitProductionRTS))->GetPaused();
  }

  // Members are destroyed in reverse order, so the game data has to stand before the simulation to
  // outlive it.
  CTestGameData data;
  CGdSimHarness sim;
  CTestPlayer* owner = nullptr;
  CGdBuilding* hq = nullptr;
  CGdAspectBuildingUpgrade* upgrades = nullptr;
};

TEST_F(GdAspectBuildingUpgradeTest, AnUpgradeOfNoDurationIsFinishedAtOnceAndPausesNothing) {
  ASSERT_TRUE(upgrades->DoCmdBuildingUpgrade(gdtest::kLimitUpgrade1));
  // No step has run since the order, so the research was finished inside the call itself.
  EXPECT_TRUE(upgrades->IsUpgradeFinished(gdtest::kLimitUpgrade1));
  EXPECT_EQ(upgrades->GetRunningUpgrader(), 0u);
  EXPECT_EQ(Paused(), 0u);
  EXPECT_TRUE(owner->HasBuildingUpgrade(gdtest::kLimitUpgrade1));
  // Held upgrades are not researched again; unknown ids never.
  EXPECT_FALSE(upgrades->CanUpgrade(gdtest::kLimitUpgrade1));
  EXPECT_FALSE(upgrades->CanUpgrade(999));
}

TEST_F(GdAspectBuildingUpgradeTest, OneResearchAtATimeAndACancelAtFortyPercentRefundsSeventy) {
  sim.Step();
  ASSERT_TRUE(upgrades->DoCmdBuildingUpgrade(gdtest::kLimitUpgrade2));
  // The price of 125 is taken when the research starts: 1000 - 125 = 875.
  EXPECT_EQ(Stone(), 875u);
  EXPECT_EQ(upgrades->GetEndStep() - upgrades->GetStartStep(), 10u);
  EXPECT_NE(Paused(), 0u);
  // Refused only while the other research runs; the same upgrade is allowed again at the end of
  // this test.
  EXPECT_FALSE(upgrades->CanUpgrade(gdtest::kLimitUpgrade1));
  while (GdCurrentStep() < upgrades->GetStartStep() + 4) sim.Step();
  upgrades->CancelUpgrade();
  // Cancelled after 4 of 10 steps, 60 % of 125 is 75, paid back as 70: 875 + 70 = 945.
  EXPECT_EQ(Stone(), 945u);
  EXPECT_FALSE(upgrades->HasUpgrade(gdtest::kLimitUpgrade2));
  EXPECT_EQ(Paused(), 0u);
  // Run to the end: finished, and the building takes the upgrade's slots.
  ASSERT_TRUE(upgrades->DoCmdBuildingUpgrade(gdtest::kLimitUpgrade2));
  // This research began later than the cancelled one, so its end has to be read anew, before the
  // loop that steps up to it.
  const uint32_t end = upgrades->GetEndStep();
  while (GdCurrentStep() < end) sim.Step();
  EXPECT_TRUE(upgrades->IsUpgradeFinished(gdtest::kLimitUpgrade2));
  EXPECT_TRUE(upgrades->CanUpgrade(gdtest::kLimitUpgrade1));
}

TEST_F(GdAspectBuildingUpgradeTest, OneResearchOfEitherKindRunsAtATime) {
  auto* units = static_cast<CGdAspectUnitUpgrade*>(hq->GetAspect(kGdAspectTypeUnitUpgrade));
  ASSERT_NE(units, nullptr);
  const uint32_t id = hq->GetId();
  // The check allows the order while the building is idle, so the 0 further down comes from the
  // running building upgrade.
  EXPECT_EQ(CGdCommands::CheckCmdUnitUpgrade(id, gdtest::kUnitUpgradeA), 1);
  ASSERT_TRUE(upgrades->DoCmdBuildingUpgrade(gdtest::kLimitUpgrade2));
  EXPECT_EQ(CGdCommands::CheckCmdUnitUpgrade(id, gdtest::kUnitUpgradeA), 0);
  upgrades->CancelUpgrade();
  CGdCommands::DoCmdUnitUpgrade(owner->GetId(), id, gdtest::kUnitUpgradeA);
  EXPECT_EQ(units->GetRunningUpgrader(), uint32_t{gdtest::kUnitUpgradeA});
  // The block works the other way round too: a running unit upgrade holds up building upgrades.
  EXPECT_FALSE(upgrades->CanUpgrade(gdtest::kLimitUpgrade1));
  // Another player's order changes nothing.
  units->CancelUpgrade();
  // The cancel just above leaves the building free, so a running research seen below could only
  // come from this player's order.
  auto* other = sim.Spawn<CTestPlayer>(1u);
  CGdCommands::DoCmdUnitUpgrade(other->GetId(), id, gdtest::kUnitUpgradeA);
  EXPECT_EQ(units->GetRunningUpgrader(), 0u);
}

TEST_F(GdAspectBuildingUpgradeTest, AnOwnedUnitUpgradeIsNotResearchedAgain) {
  // A second research would charge again, and its cancel would take away the
  // upgrade the player already has.
  auto* units = static_cast<CGdAspectUnitUpgrade*>(hq->GetAspect(kGdAspectTypeUnitUpgrade));
  ASSERT_NE(units, nullptr);
  const uint32_t id = hq->GetId();
  // The first pass has the upgrade added but not completed, the second has it completed. Both use
  // the same player, so the second starts with the upgrade already held.
  for (bool done : {false, true}) {
    SCOPED_TRACE(done);
    owner->AddUnitUpgrade(gdtest::kUnitUpgradeA);
    if (done) owner->CompleteUnitUpgrade(gdtest::kUnitUpgradeA);
    const uint32_t stone = Stone();
    EXPECT_EQ(CGdCommands::CheckCmdUnitUpgrade(id, gdtest::kUnitUpgradeA), 0);
    CGdCommands::DoCmdUnitUpgrade(owner->GetId(), id, gdtest::kUnitUpgradeA);
    EXPECT_EQ(units->GetRunningUpgrader(), 0u);
    EXPECT_EQ(Stone(), stone);
    // With nothing running, a cancel must leave the player's upgrade alone, in either state.
    units->CancelUpgrade();
    EXPECT_TRUE(owner->HasUnitUpgrade(gdtest::kUnitUpgradeA));
    EXPECT_EQ(owner->GetUnitUpgradeState(gdtest::kUnitUpgradeA) != 0, done);
  }
}

}  // namespace
