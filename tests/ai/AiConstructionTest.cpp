/*
 * Exercises the clan's economic chief through its public calls and checks the goods it holds back,
 * the requests it orders and the worker groups it forms. Most tests build a fresh
 * SAiTestBuilderWorld, create a CAiConstruction from the clan's reference and then feed it
 * building, figure or activity events. Results are read from the chief itself and from the clan's
 * blackboard, which both sides share, so blackboard entries have to be set before the call that
 * evaluates them. The worker split and the repair record are tested without a world, because they
 * depend on nothing but their arguments.
 */
#include "ai/AiConstruction.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ai/AiActivity.h"
#include "ai/AiActivityRepair.h"
#include "ai/AiBlackboard.h"
#include "ai/AiClan.h"
#include "ai/AiGroup.h"
#include "ai/AiMilitary.h"
#include "ai/AiPersonality.h"
#include "base/BaseStream.h"
#include "base/BaseMemoryStream.h"
#include "res/ResCost.h"
#include "res/ResFactionTables.h"
#include "gd/entity/GdEntity.h"
#include "support/AiTestKit.h"
#include "content/GdTestEntities.h"
#include "support/TestTextOutput.h"

namespace {

// A reservation is all or nothing against the clan's stock: the gated building costs 20 of good 4,
// so a stock of 19 is refused and leaves the planned amount at 0, while 20 is accepted.
TEST(AiConstructionTest, GoodsAreReservedForBuildingsOnlyForGoodsZeroToFive) {
  SAiTestBuilderWorld w;
  CAiConstruction chief(w.clan->GetRef());
  EXPECT_EQ(chief.GetBuildingsSimultanous(), 2);
  w.clan->AddGood(4, 19);
  EXPECT_FALSE(chief.ReserveBuildingCosts(aitest::kBuildingGated));
  EXPECT_EQ(chief.GetPlanned()[4], 0);
  w.clan->AddGood(4, 1);
  EXPECT_TRUE(chief.ReserveBuildingCosts(aitest::kBuildingGated));
  EXPECT_EQ(chief.GetPlanned()[4], 20);
  EXPECT_FALSE(chief.ReserveBuildingCosts(9999));  // no such building

  // Paying reserved goods lowers the reservation; other goods have none.
  EXPECT_EQ(chief.ReleaseReservedGoods(4, 5, 1, 0), static_cast<uint32_t>(-5));
  // Free goods are the given amount minus the reserved one. The release took the reservation from
  // 0 to -5, so 20 - (-5) = 25. The 20 planned above are not subtracted here.
  EXPECT_EQ(chief.GetFreeGoodAmount(4, 20), 25u);
  // Good 9 lies outside the range 0 to 5, so the release returns 0 and the amount asked about
  // comes back unchanged.
  EXPECT_EQ(chief.ReleaseReservedGoods(9, 5, 1, 0), 0u);
  EXPECT_EQ(chief.GetFreeGoodAmount(9, 7), 7u);
  SResCost cost;
  cost.Resource = 4;
  cost.Amount = 25;
  // Affordability follows the same sum: 20 in stock plus the 5 from the negative reservation
  // covers a cost of 25, and 26 is one too many.
  EXPECT_TRUE(chief.CanAfford({cost}));
  cost.Amount = 26;
  EXPECT_FALSE(chief.CanAfford({cost}));
}

// An unavailable good is blocked by the step stored with it. The flag passed to IsGoodAllowed
// decides whether an expired entry is also erased from the blackboard or merely looked at.
TEST(AiConstructionTest, AnUnavailableGoodIsTriedAgainAfter1200Steps) {
  SAiTestBuilderWorld w;
  CAiConstruction chief(w.clan->GetRef());
  CAiBlackboard& blackboard = *w.clan->GetBlackboard();
  blackboard.GetGoodsUnavailable().clear();
  EXPECT_TRUE(chief.IsGoodAllowed(1, true));
  blackboard.SetGoodUnavailable(1, 1, 0);
  EXPECT_FALSE(chief.IsGoodAllowed(1, true));
  // The world must be past step 1200 before the subtractions below, since the step is unsigned and
  // now - 1200 would otherwise wrap to a huge number.
  w.game->Run(1300);
  const uint32_t now = w.game->GetStep();
  // The waiting time is tested on both sides of its limit: an age of 1199 steps still blocks the
  // good, an age of exactly 1200 frees it.
  blackboard.SetGoodUnavailable(4, 2, now - 1199);
  EXPECT_FALSE(chief.IsGoodAllowed(4, true));
  blackboard.SetGoodUnavailable(4, 2, now - 1200);
  // With false the answer is yes but the entry stays, as the count of 1 shows. The same question
  // with true removes it.
  EXPECT_TRUE(chief.IsGoodAllowed(4, false));
  EXPECT_EQ(blackboard.GetGoodsUnavailable().count(4), 1u);
  EXPECT_TRUE(chief.IsGoodAllowed(4, true));
  EXPECT_EQ(blackboard.GetGoodsUnavailable().count(4), 0u);
}

// Decide treats the two marks in the ordered buildings differently. 0xFFFFFFFF stands for a plan
// that ended without its building: the entry is erased, the try counter drops from 1 to 0 and the
// costs are released. An entry of 0 is kept and stamped with the current step.
TEST(AiConstructionTest, APlanEndedWithoutItsBuildingGivesBackItsTryAndGoods) {
  SAiTestBuilderWorld w;
  CAiConstruction chief(w.clan->GetRef());
  CAiBlackboard& blackboard = *w.clan->GetBlackboard();
  blackboard.SetTryToBuild(1);
  blackboard.GetOrderedBuildings()[aitest::kBuildingGated] = 0xFFFFFFFF;
  blackboard.GetOrderedBuildings()[aitest::kBuildingPlain] = 0;
  // Moves the game off step 0, so that a stamped entry can be told apart from the 0 it started
  // with.
  w.game->Run(5);
  chief.Decide();
  EXPECT_EQ(blackboard.GetTryToBuild(), 0u);
  EXPECT_EQ(blackboard.GetOrderedBuildings().count(aitest::kBuildingGated), 0u);
  // Nothing was reserved beforehand, so giving back the cost of 20 takes the reservation from 0 to
  // -20.
  EXPECT_EQ(chief.GetReserved()[4], -20);
  EXPECT_EQ(blackboard.GetOrderedBuildings().at(aitest::kBuildingPlain), w.game->GetStep());
}

TEST(AiConstructionTest, ResourceGroupsAreCountedStoredAndDumped) {
  SAiTestBuilderWorld w;
  CAiConstruction chief(w.clan->GetRef());
  chief.OnGroupActivityChanged(nullptr, kAiActivityNone, 0, kAiActivityGatherRessource, 1);
  chief.OnGroupActivityChanged(nullptr, kAiActivityNone, 0, kAiActivityGatherRessource, 4);
  chief.OnGroupActivityChanged(nullptr, kAiActivityNone, 0, kAiActivityGatherRessource, 4);
  // Leaving the gathering activity takes the group off its old good: three groups were counted,
  // good 1 loses its single one and 2 remain. The 600 belongs to the new activity and is not
  // counted as a good.
  chief.OnGroupActivityChanged(nullptr, kAiActivityGatherRessource, 1, kAiActivityConstructBuildingNormal, 600);
  EXPECT_EQ(chief.GetTotalResourceGroups(), 2u);
  chief.OnGroupActivityChanged(nullptr, kAiActivityNone, 0, kAiActivityGatherRessource, 1);
  CTestTextOutput dump;
  chief.DumpDesync(dump);
  EXPECT_NE(dump.Text().find("TotalRessourceGroups : 3\nm_mResGroups size: 2\n\t Good : 1\t Amount : 1\t Good : 4"
                             "\t Amount : 2# \\CAiConstruction #\n"),
            std::string::npos);

  // Makes the reserved goods differ from their initial zeros, so the comparison after loading
  // proves that they were really stored.
  chief.ReleaseReservedGoods(5, 3, 1, 0);
  CBaseMemoryStreamOutput out;
  chief.Save(out, kGdModeSavegame, nullptr);
  const std::string bytes(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  const CAiConstruction loaded(w.clan->GetRef(), in, kGdModeSavegame, nullptr);
  // Loading must consume exactly what Save wrote; a leftover or missing byte would shift whatever
  // follows in a larger stream.
  EXPECT_TRUE(in.IsEof());
  EXPECT_EQ(loaded.GetReserved(), chief.GetReserved());
  EXPECT_EQ(loaded.GetResGroups(), chief.GetResGroups());
  EXPECT_EQ(loaded.GetTotalResourceGroups(), 3u);
  // The clan reloads its economic chief through the chief factory.
  CBaseMemoryStreamInput factoryIn(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  const std::unique_ptr<CAiChiefBase> chief0 = CAiChiefFactory().Load(
      CAiChiefBase::kCategoryConstruction, w.clan->GetRef(), factoryIn, kGdModeSavegame, nullptr);
  const auto* viaFactory = dynamic_cast<const CAiConstruction*>(chief0.get());
  ASSERT_NE(viaFactory, nullptr);
  EXPECT_EQ(viaFactory->GetResGroups(), chief.GetResGroups());

  // The goods block holds arrays of 6; another count is refused.
  const size_t block = bytes.size() - (1 + 2 * (4 + 24) + 4 + 4 + 2 * 8);
  // The first case changes the leading byte of the block, the second the lowest byte of the first
  // array's count, turning 6 into 5. Loading has to throw for both.
  for (const auto& [at, value] : {std::pair<size_t, char>{block, 2}, {block + 1, 5}}) {
    std::string bad = bytes;
    bad[at] = value;
    CBaseMemoryStreamInput badIn(bad.data(), static_cast<uint32_t>(bad.size()), false);
    EXPECT_THROW(CAiConstruction(w.clan->GetRef(), badIn, kGdModeSavegame, nullptr), std::runtime_error) << at;
  }
}

TEST(AiConstructionTest, UrgentRequestsGoAloneAndFreeOnesBothInOrder) {
  SAiTestBuilderWorld w;
  CAiConstruction chief(w.clan->GetRef());
  using R = SAiProductionRequest;
  // The last value of a request is its urgency, 2 for urgent and 1 for ordinary. The first tells
  // units (1) from buildings (2), and 69 is the worker type used throughout these tests.
  const R worker{1, 69, 5, 2}, warrior{1, aitest::kUnitPlain, 5, 2}, ordinaryUnit{1, aitest::kUnitPlain, 5, 1};
  const R urgentBuilding{2, 131, 0, 2}, building{2, aitest::kBuildingPlain, 0, 1};
  struct SCase {
    R unit, building;
    std::vector<R> order;
  };
  // An empty request is left out of the order. An urgent worker goes before an urgent building,
  // but an urgent building goes before an urgent warrior; in those cases the loser is dropped from
  // the result rather than placed second. Two ordinary requests are both returned, building first.
  const SCase cases[] = {
      {{}, {}, {}},
      {ordinaryUnit, {}, {ordinaryUnit}},
      {{}, building, {building}},
      {worker, urgentBuilding, {worker}},
      {warrior, urgentBuilding, {urgentBuilding}},
      {warrior, building, {warrior}},
      {ordinaryUnit, building, {building, ordinaryUnit}},  // no good wanted by both
  };
  for (const SCase& c : cases) {
    chief.GetUnitProduction().SetRequest(c.unit);
    chief.GetBuildingProduction().SetRequest(c.building);
    const std::vector<R> order = chief.OrderRequests();
    // Has to stop the test on a mismatch, because the loop below indexes both vectors with the
    // same counter.
    ASSERT_EQ(order.size(), c.order.size());
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], c.order[i]) << i;
  }
}

}  // namespace

namespace {

// PlanResourceGroups takes the pool size, the number of existing groups and the candidates, and
// writes its result into their weights. A weight comes in as minus the groups already on that good
// and leaves as the number of groups still to be added.
TEST(AiConstructionTest, WorkerSplitSizesGroupsByPoolAndSharesByRelativeNumbers) {
  // One pool worker and no gathering groups: groups of one.
  std::vector<SAiResourceCandidate> one{{1, 0, 1, false, 0}};
  SAiResourcePlan plan = CAiConstruction::PlanResourceGroups(1, 0, one);
  EXPECT_EQ(plan.perGroup, 1u);
  EXPECT_EQ(plan.newGroups, 1u);
  // One group for one candidate leaves no extra to share, so the weight is 0 + 0 + 1 = 1.
  EXPECT_EQ(one[0].weight, 1);

  // Three free workers beside one group: pairs, two new groups (3 / 2 rounded up).
  std::vector<SAiResourceCandidate> two{{1, -1, 1, false, 0}};
  plan = CAiConstruction::PlanResourceGroups(3, 1, two);
  EXPECT_EQ(plan.perGroup, 2u);
  EXPECT_EQ(plan.newGroups, 2u);
  // T = 3 groups over 1 candidate: extra 2 all go to it; minus its one group.
  EXPECT_EQ(two[0].weight, -1 + 2 + 1);

  // No candidate: nothing planned.
  std::vector<SAiResourceCandidate> none;
  EXPECT_EQ(CAiConstruction::PlanResourceGroups(9, 0, none).newGroups, 0u);
}

TEST(AiConstructionTest, WorkerSplitReplacesTheNeededGoodsWithTheRequestsCosts) {
  SAiTestBuilderWorld w;
  CAiConstruction chief(w.clan->GetRef());
  CAiBlackboard& blackboard = *w.clan->GetBlackboard();
  // A stale entry that no request asks for. It must be gone after the decision, which shows that
  // the needed goods are rebuilt rather than added to.
  blackboard.GetGoodsNeeded()[3] = 7;
  chief.GetUnitProduction().SetRequest({});
  chief.GetBuildingProduction().SetRequest({});
  chief.DecideResourceGroups();
  // Without a building request the clan stocks up on stone.
  EXPECT_EQ(blackboard.GetGoodsNeeded(), (AiGoods{{1, 200}}));
  chief.GetBuildingProduction().SetRequest({2, aitest::kBuildingGated, 0, 1});
  chief.DecideResourceGroups();
  // The stone entry of the previous decision has disappeared as well; just the gated building's
  // cost of 20 of good 4 is left.
  EXPECT_EQ(blackboard.GetGoodsNeeded(), (AiGoods{{4, 20}}));
}

TEST(AiConstructionTest, LosingTheHeadquartersDropsTheBuildingRequestAndItsDepositEntry) {
  SAiTestBuilderWorld w;
  CAiConstruction chief(w.clan->GetRef());
  CTestBuilding* hq = w.game->AddBuilding(w.clan->GetId(), w.team, GetFactionTypeId09(w.clan->GetFraction()), 60.0f,
                                          40.0f);
  chief.OnBuildingAdded(*hq);
  CAiBlackboard& blackboard = *w.clan->GetBlackboard();
  // The bare index expression creates a default entry for the headquarters, which its removal is
  // then expected to erase.
  blackboard.GetResourceBuildings()[hq->GetId()];
  const SAiProductionRequest building{2, aitest::kBuildingPlain, 0, 1};
  chief.GetBuildingProduction().SetRequest(building);
  CTestBuilding* other = w.game->AddBuilding(w.clan->GetId(), w.team, aitest::kBuildingPlain, 100.0f, 40.0f);
  // Losing an ordinary building first proves that the request is dropped because of the
  // headquarters and not on any removal.
  chief.OnBuildingRemoved(*other);
  EXPECT_EQ(chief.GetBuildingProduction().GetRequest(), building);
  chief.OnBuildingRemoved(*hq);
  EXPECT_EQ(chief.GetBuildingProduction().GetRequest(), SAiProductionRequest{});
  EXPECT_EQ(blackboard.GetResourceBuildings().count(hq->GetId()), 0u);
}

TEST(AiConstructionTest, DamagedBuildingsGetAtMostThreeRepairGroups) {
  SAiTestBuilderWorld w;
  CAiConstruction chief(w.clan->GetRef());
  std::vector<CTestBuilding*> damaged;
  for (int n = 0; n < 4; ++n) {
    damaged.push_back(w.game->AddBuilding(w.clan->GetId(), w.team, aitest::kBuildingPlain, 40.0f + 30.0f * n, 80.0f));
  }
  for (int n = 0; n < 4; ++n) {
    // Workers arrive in pairs between the damage reports because a repair group takes the whole
    // pool. With all eight added up front, the first group would not be held to two.
    for (int k = 0; k < 2; ++k) chief.OnFigureAdded(*w.game->AddFigure(w.clan->GetId(), w.team, 1, 30.0f, 30.0f, 69));
    chief.OnBuildingDamaged(*damaged[n]);
  }
  // Groups are kept under a numeric key, 5 for repair and 3 for construction in these tests.
  // Entries with equal keys keep their insertion order, so the first one belongs to the first
  // damaged building.
  const auto repairs = chief.GetGroups().equal_range(5);
  ASSERT_EQ(std::distance(repairs.first, repairs.second), 3);
  const CAiGroup* first = AiGetGroup(repairs.first->second);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetFigures().size(), 2u);  // the whole pool of the time
  EXPECT_EQ(first->GetActivity()->GetObjectType(), damaged[0]->GetId());
  EXPECT_EQ(chief.GetFactory().GetPoolSize(), 2u);  // the fourth pair stays idle
}

TEST(AiConstructionTest, RepairRecordsRoundTripAndRefuseOtherVersions) {
  SGdEntityRef clan, building;
  clan.Set(11, 0, 7);
  building.Set(3, 1, 42);
  const CAiActivityRepairBuilding repair(clan, building, 1);
  CBaseMemoryStreamOutput out;
  // The activity type is written ahead of the record because AiCreateActivityFromStream receives
  // it as an argument and needs it to choose the class to create; Save does not write it.
  StreamWrite<uint32_t>(out, repair.GetType());
  repair.Save(out);
  const std::string bytes(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  const auto loaded = AiCreateActivityFromStream(StreamRead<uint32_t>(in), in);
  EXPECT_TRUE(in.IsEof());
  const auto* back = dynamic_cast<const CAiActivityRepairBuilding*>(loaded.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetBuilding(), building);
  EXPECT_EQ(back->GetObjectType(), 42u);
  EXPECT_EQ(back->GetGoHome(), 1u);

  std::string bad = bytes;
  // The version byte sits 17 bytes from the end, with 16 bytes of data behind it. A change to the
  // record's length has to be matched here, or another byte gets altered.
  bad[bytes.size() - 17] = 2;  // the block's version byte
  CBaseMemoryStreamInput badIn(bad.data(), static_cast<uint32_t>(bad.size()), false);
  EXPECT_THROW(AiCreateActivityFromStream(StreamRead<uint32_t>(badIn), badIn), std::runtime_error);
}

// Goods pass through two stages: ReserveBuildingCosts books them as planned, and a successful
// AssignConstruction moves them to reserved and raises the try counter.
TEST(AiConstructionTest, ABuildingRequestFormsAConstructionGroupOfTwoAndReservesItsCosts) {
  SAiTestBuilderWorld w;
  CAiConstruction chief(w.clan->GetRef());
  CAiBlackboard& blackboard = *w.clan->GetBlackboard();
  blackboard.GetGoodsUnavailable().clear();
  w.clan->AddGood(4, 20);
  const SAiProductionRequest request{2, aitest::kBuildingGated, 0, 1};
  for (int k = 0; k < 2; ++k) chief.OnFigureAdded(*w.game->AddFigure(w.clan->GetId(), w.team, 1, 30.0f, 30.0f, 69));
  ASSERT_TRUE(chief.ReserveBuildingCosts(request.ID));
  // Returns the number of groups formed. A refusal leaves the plan usable, so the same request
  // succeeds once a third worker has joined.
  EXPECT_EQ(chief.AssignConstruction(request), 0);  // two workers are not enough to spare two
  chief.OnFigureAdded(*w.game->AddFigure(w.clan->GetId(), w.team, 1, 30.0f, 30.0f, 69));
  EXPECT_EQ(chief.AssignConstruction(request), 1);
  const auto builders = chief.GetGroups().equal_range(3);
  ASSERT_EQ(std::distance(builders.first, builders.second), 1);
  const CAiGroup* group = AiGetGroup(builders.first->second);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetFigures().size(), 2u);
  EXPECT_EQ(group->GetActivity()->GetType(), static_cast<uint32_t>(kAiActivityConstructBuildingNormal));
  // The 20 planned units of good 4 have moved over in full: reserved rises from 0 to 20 and
  // planned falls back to 0.
  EXPECT_EQ(chief.GetReserved()[4], 20);
  EXPECT_EQ(chief.GetPlanned()[4], 0);
  EXPECT_EQ(blackboard.GetTryToBuild(), 1u);
  // Two plans at once are the limit.
  blackboard.SetTryToBuild(2);
  EXPECT_EQ(chief.AssignConstruction(request), 0);
}

TEST(AiConstructionTest, TheBuildingTypeChoosesTheConstructionKind) {
  struct SCase {
    uint32_t type;
    bool zoneHasTower;
    uint32_t kind;  // 0: no construction, the request is cleared
  };
  SGdEntityRef area;
  area.Set(kGdCategoryAreaDefense, 0, 4242);
  // Type 120 appears twice to show that the defence zone decides: with the tower reference unset a
  // group is formed, with it set to a building none is.
  for (const SCase& c : {SCase{GetFactionTypeIdByKind(4, 1), false, kAiActivityConstructBuildingResource},
                         SCase{120, false, kAiActivityConstructBuildingDefense},
                         SCase{120, true, 0},
                         SCase{aitest::kBuildingPlain, false, kAiActivityConstructBuildingNormal}}) {
    SCOPED_TRACE(c.type);
    // A new world for each case keeps groups, workers and the try counter of one case from
    // affecting the next.
    SAiTestBuilderWorld w;
    CAiConstruction chief(w.clan->GetRef());
    SAiDefenseZone zone;
    if (c.zoneHasTower) zone.Tower.Set(kGdCategoryBuilding, 0, 77);
    w.clan->GetPersonality()->GetDefenseZones()[area] = zone;
    // Three workers are the least that lets a construction group of two be formed.
    for (int k = 0; k < 3; ++k) chief.OnFigureAdded(*w.game->AddFigure(w.clan->GetId(), w.team, 1, 30.0f, 30.0f, 69));
    EXPECT_EQ(chief.AssignConstruction({2, c.type, 0, 1}), c.kind != 0 ? 1 : 0);
    const auto builders = chief.GetGroups().equal_range(3);
    ASSERT_EQ(std::distance(builders.first, builders.second), c.kind != 0 ? 1 : 0);
    // The range is empty when no construction is expected, so its first iterator must not be
    // dereferenced then.
    if (c.kind != 0) {
      EXPECT_EQ(AiGetGroup(builders.first->second)->GetActivity()->GetType(), c.kind);
    }
  }
}

TEST(AiConstructionTest, AFinishedBuildingEndsItsPlan) {
  SAiTestBuilderWorld w;
  CAiConstruction chief(w.clan->GetRef());
  CAiBuildingProduction& production = chief.GetBuildingProduction();
  // Sums the plans of the three building branches, so the test does not depend on which of them
  // counts the plain building. Comparing with the earlier sum also makes it independent of the
  // starting number.
  const auto planned = [&] {
    return production.GetResource().GetPlanned() + production.GetDefense().GetPlanned() +
           production.GetMilitary().GetPlanned();
  };
  const uint32_t before = planned();
  production.NotePlanStarted({2, aitest::kBuildingPlain, 0, 1});
  ASSERT_EQ(planned(), before + 1);
  CTestBuilding* done = w.game->AddBuilding(w.clan->GetId(), w.team, aitest::kBuildingPlain, 60.0f, 60.0f);
  chief.OnBuildingDone(*done);
  EXPECT_EQ(planned(), before);
}

// Covers the two limits of the sharing step: a cap derived from the number of deposits, and
// relative numbers that add up to zero and so cannot serve as a divisor.
TEST(AiConstructionTest, WorkerSplitIsBoundedByDepositsAndSurvivesZeroRelativeSum) {
  // 10 workers in pairs: 5 groups over 2 goods, extra 3 shared 2 : 1, but
  // good 4 has a single deposit: trunc(3 * 1 / 4) = 0 sets no bound, and
  // good 1 with 2 deposits is held to trunc(6 / 4) = 1.
  std::vector<SAiResourceCandidate> goods{{1, 0, 2, true, 2}, {4, 0, 1, true, 1}};
  const SAiResourcePlan plan = CAiConstruction::PlanResourceGroups(10, 0, goods);
  EXPECT_EQ(plan.perGroup, 2u);
  EXPECT_EQ(plan.newGroups, 5u);
  EXPECT_EQ(goods[0].weight, 1 + 1);  // share 2 cut to 1
  // What the cap withheld from good 1 passes on to good 4, so the weights 2 and 3 still add up to
  // the 5 new groups.
  EXPECT_EQ(goods[1].weight, 2 + 1);  // the remaining extra 2, at relative 1 of 1

  // Relative numbers all zero: each candidate still gets its minimum share.
  std::vector<SAiResourceCandidate> flat{{1, 0, 0, false, 0}, {5, 0, 0, false, 0}};
  CAiConstruction::PlanResourceGroups(8, 0, flat);
  // Eight workers in pairs make 4 groups, 2 of them extra after one for each candidate. Each takes
  // a share of 1 from the extra, giving 1 + 1 = 2.
  EXPECT_EQ(flat[0].weight, 2);
  EXPECT_EQ(flat[1].weight, 2);
}

}  // namespace
