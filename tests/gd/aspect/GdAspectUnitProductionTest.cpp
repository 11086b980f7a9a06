// Unit production: orders checked and paid at once, the queue's limit, the
// countdown of the head entry and refunds of entries that no longer fit.

#include <gtest/gtest.h>

#include "gd/aspect/GdAspectUnitProductionRTS.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdPlayerBase.h"
#include "res/ResUnitID.h"
#include "content/GdSimHarness.h"
#include "support/GdTestAspectRecord.h"
#include "content/GdTestGameData.h"
#include "content/TestBytes.h"

namespace {

// Gives a player 1000 stone and a headquarters, then drives the building's production aspect
// through orders, cancellations and simulation steps. The tests read the outcome from the player's
// stone and queued warrior count as well as from the queue, so a price taken or returned at the
// wrong moment shows up as a wrong balance. In these tests a warrior costs 10 stone and a worker
// 20.
class GdAspectUnitProductionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = sim.Spawn<CTestPlayer>(1u);
    owner->AddGood(CGdPlayerBase::kGoodStone, 1000);
    hq = CGdBuilding::Create(CGeoVector3{30, 0, 30}, 0.0f, gdtest::kHeadquarters, false, 1, owner->GetId(), true, 1);
    ASSERT_NE(hq, nullptr);
    production = static_cast<CGdAspectUnitProductionRTS*>(hq->GetAspect(kGdAspectTypeUnitProductionRTS));
    ASSERT_NE(production, nullptr);
  }
  static CResUnitID Rts(uint32_t id) { return CResUnitID(id, CResUnitID::kKindRTS); }
  uint32_t Stone() const { return owner->GetGoodAmount(CGdPlayerBase::kGoodStone); }

  // Declared before sim, so the game data is built first and destroyed after the simulation.
  CTestGameData data;
  CGdSimHarness sim;
  CTestPlayer* owner = nullptr;
  CGdBuilding* hq = nullptr;
  CGdAspectUnitProductionRTS* production = nullptr;
};

TEST_F(GdAspectUnitProductionTest, OrdersAreCheckedAndPaidAndTheTwelfthIsRefusedBeforeAnyCost) {
  // Leaves room for more than twelve warriors, so the refusal of the twelfth order comes from the
  // queue's length and not from the warrior limit.
  owner->AddWarriorLimit(20);
  // Units the building does not list, or without record, are refused.
  EXPECT_FALSE(production->Produce(Rts(gdtest::kUnitPlain), 0));
  EXPECT_FALSE(production->Produce(Rts(999), 0));
  // The id is a unit the building trains, but its kind is 1 instead of RTS, so id and kind have to
  // match together.
  EXPECT_FALSE(production->Produce(CResUnitID(gdtest::kUnitWarrior, 1), 0));
  EXPECT_EQ(Stone(), 1000u);
  // Eleven orders at 10 stone each: 1000 - 110 = 890. The stone left would pay for a twelfth, so
  // money is not what stops it.
  for (int i = 0; i < 11; ++i) ASSERT_TRUE(production->Produce(Rts(gdtest::kUnitWarrior), 0)) << i;
  EXPECT_EQ(Stone(), 890u);
  EXPECT_EQ(owner->GetWarriorCountQueue(), 11u);
  EXPECT_FALSE(production->Produce(Rts(gdtest::kUnitWarrior), 0));
  EXPECT_EQ(Stone(), 890u);
  EXPECT_EQ(production->GetQueueLength(), 11u);
  // Cancelling refunds in full; an index past the queue changes nothing.
  production->CancelProduction(10);
  production->CancelProduction(40);
  EXPECT_EQ(Stone(), 900u);
  EXPECT_EQ(production->GetQueueLength(), 10u);
  EXPECT_EQ(owner->GetWarriorCountQueue(), 10u);
}

TEST_F(GdAspectUnitProductionTest, AUnitOfUnderAHundredMillisecondsStillTakesAStep) {
  ASSERT_TRUE(production->Produce(Rts(gdtest::kUnitWarrior), 0));
  // A training time shorter than one step is counted as one step, and the single sim.Step() below
  // is enough to finish the entry and release its queued warrior.
  EXPECT_EQ(production->GetStepsTotal(), 1u);
  EXPECT_EQ(production->GetStepsLeft(), 1u);
  sim.Step();
  EXPECT_EQ(production->GetQueueLength(), 0u);
  EXPECT_EQ(owner->GetWarriorCountQueue(), 0u);
}

TEST_F(GdAspectUnitProductionTest, AHeadEntryThatNoLongerFitsIsRefunded) {
  ASSERT_TRUE(production->Produce(Rts(gdtest::kUnitWorker), 0));
  ASSERT_TRUE(production->Produce(Rts(gdtest::kUnitWarrior), 0));
  EXPECT_EQ(Stone(), 970u);
  // The warrior's slot goes while the worker is trained.
  owner->RemoveWarriorLimit(owner->GetWarriorLimit());
  // Returns the worker's 20 stone and moves the warrior to the head, where the missing slot is
  // noticed within the same call: 970 + 20 + 10 = 1000, with no simulation step in between.
  production->CancelProduction(0);
  EXPECT_EQ(production->GetQueueLength(), 0u);
  EXPECT_EQ(Stone(), 1000u);
  EXPECT_EQ(owner->GetWarriorCountQueue(), 0u);
}

TEST_F(GdAspectUnitProductionTest, KillingTheBuildingRefundsItsQueue) {
  ASSERT_TRUE(production->Produce(Rts(gdtest::kUnitWarrior), 0));
  ASSERT_TRUE(production->Produce(Rts(gdtest::kUnitWarrior), 0));
  EXPECT_EQ(Stone(), 980u);
  // Takes the aspect off the building, so the checks below go through hq and the player's stone
  // and no longer through production. Both warriors come back: 980 + 2 x 10 = 1000.
  hq->Kill(false);
  EXPECT_EQ(hq->GetAspect(kGdAspectTypeUnitProductionRTS), nullptr);
  EXPECT_EQ(Stone(), 1000u);
}

TEST_F(GdAspectUnitProductionTest, AWorkerIsRefundedAtTheFactorOfItsCancellation) {
  ASSERT_TRUE(production->Produce(Rts(gdtest::kUnitWorker), 0));
  EXPECT_EQ(Stone(), 980u);
  // The workforce passes 20 meanwhile: the refund is half as much again.
  owner->AddWorkerCount(20);
  // The factor is taken from the workforce at this moment, not from the price paid: 20 x 1.5 = 30,
  // so 980 + 30 = 1010, more than the player started with.
  production->CancelProduction(0);
  EXPECT_EQ(Stone(), 1010u);
}

TEST_F(GdAspectUnitProductionTest, SavedQueuesRoundTripAndLongOrUnknownOnesEndTheLoad) {
  ASSERT_TRUE(production->Produce(Rts(gdtest::kUnitWarrior), 0));
  ASSERT_TRUE(production->Produce(Rts(gdtest::kUnitWorker), 0));
  const std::string saved = GdTestSaveAspect(*production, kGdModeSavegame);
  // Two entries of 13 bytes after the u16 count.
  const size_t countAt = saved.size() - 2 * 13 - 2;
  const std::string head = saved.substr(0, countAt);
  const std::string entry = saved.substr(countAt + 2, 13);
  // The original goes first, so that the loaded queue can come only from the bytes. production is
  // not to be used from here on.
  hq->DeleteAspect(kGdAspectTypeUnitProductionRTS);
  const SGdTestLoadedAspect loaded = GdTestLoadAspect(hq, saved, kGdModeSavegame);
  ASSERT_NE(loaded.aspect, nullptr);
  EXPECT_EQ(GdTestSaveAspect(*loaded.aspect, kGdModeSavegame), saved);
  // Repeats an entry that loads correctly, so the count of 12 is the one thing wrong with this
  // save.
  std::string twelve = head + CTestBytes().U16(12).Bytes();
  for (int i = 0; i < 12; ++i) twelve += entry;
  // An entry begins with the u32 id and the u32 kind; substr(8) keeps its other 5 bytes. This one
  // has the right kind with an id that has no record, the next a known id with kind 1, and both
  // must be refused.
  const std::string unknown = head + CTestBytes().U16(1).U32(999).U32(CResUnitID::kKindRTS).Bytes() + entry.substr(8);
  const std::string npc = head + CTestBytes().U16(1).U32(gdtest::kUnitWarrior).U32(1).Bytes() + entry.substr(8);
  hq->DeleteAspect(kGdAspectTypeUnitProductionRTS);
  EXPECT_NE(GdTestAspectLoadError(hq, twelve, kGdModeSavegame).find("queue too long (Count: 12)"), std::string::npos);
  for (const std::string& bad : {unknown, npc}) {
    EXPECT_NE(GdTestAspectLoadError(hq, bad, kGdModeSavegame).find("unknown unit"), std::string::npos);
  }
}

}  // namespace
