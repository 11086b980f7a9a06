/*
 * Checks the planner that sits above the resource, military and defence contractors and holds one
 * request for the clan. Decide fills that request from their proposals and leaves one in hand
 * untouched, so it has to be cleared before the next decision. Plan notes and building events
 * enter at the planner, which passes them to the contractor responsible for the type.
 */
#include "ai/AiBuildingProduction.h"

#include <gtest/gtest.h>

#include <string>

#include "ai/AiClan.h"
#include "ai/AiPersonality.h"
#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "gd/entity/GdEntity.h"
#include "support/AiTestKit.h"
#include "content/GdTestEntities.h"

namespace {

TEST(AiBuildingProductionTest, ANewClanFillsTheTreesAndAsksForItsKeyBuildingUrgently) {
  SAiTestBuilderWorld w;
  CAiBuildingProduction planner(w.clan->GetRef());
  EXPECT_TRUE(planner.GetResource().HasEntry(115, 0));
  EXPECT_TRUE(planner.GetResource().HasEntry(aitest::kBuildingHousing, 0));
  EXPECT_TRUE(planner.GetResource().HasEntry(aitest::kUpgradeHousing, 1));
  EXPECT_TRUE(planner.GetMilitary().HasEntry(131, 0));
  EXPECT_TRUE(planner.GetMilitary().HasEntry(aitest::kUpgradeGated, 1));
  EXPECT_FALSE(planner.GetMilitary().HasEntry(aitest::kBuildingNever, 0));
  EXPECT_FALSE(planner.GetMilitary().HasEntry(aitest::kBuildingPvP, 0));  // single player
  // Comparing addresses shows that the planner hands out its own contractors and no copies.
  EXPECT_EQ(&planner.ContractorOf(aitest::kUpgradeHousing, 1), &planner.GetResource());
  EXPECT_EQ(&planner.ContractorOf(601, 0), &planner.GetMilitary());

  planner.Decide();
  // The last field is 2 where ordinary requests carry 1; this marks the missing building 131 as
  // urgent.
  EXPECT_EQ(planner.GetRequest(), (SAiProductionRequest{2, 131, 0, 2}));
}

TEST(AiBuildingProductionTest, TheDefenceProposalNeedsTheDrawAboveTheOffensive) {
  SAiTestBuilderWorld w;
  w.game->AddBuilding(w.clan->GetId(), w.team, 131, 50.0f, 50.0f);
  CAiBuildingProduction planner(w.clan->GetRef());
  // With building 131 standing and counted, the urgent request of the test above no longer comes
  // first.
  planner.NotePlanPlaced(131, 0);
  // No resource proposal, and the military has nothing for a clan without
  // units; the defence would build.
  for (CAiTechTreeData& e : static_cast<CAiTechTree&>(*planner.GetResource().GetTechTree()).GetEntries()) {
    e.Rank = CAiTechTreeData::kDisabled;
  }
  planner.GetDefense().GetTechTree()->AddEntry(aitest::kBuildingPlain, 0, 1);
  // Runs 60 decisions at the given setting and counts those won by the defence. The request is
  // cleared each time, as Decide would otherwise keep the first one; a decision the defence does
  // not win must leave it empty.
  const auto defenceShare = [&](int32_t offensive) {
    w.clan->GetPersonality()->SetParameter(CAiPersonality::kConstructionOffensive, static_cast<uint32_t>(offensive));
    int defence = 0;
    for (int n = 0; n < 60; ++n) {
      planner.ClearRequest();
      planner.Decide();
      if (planner.GetRequest().ID == aitest::kBuildingPlain) ++defence;
      else EXPECT_TRUE(planner.GetRequest().IsEmpty());
    }
    return defence;
  };
  EXPECT_EQ(defenceShare(100), 0);
  // Below 40 acts as 40: the draw (0 to 100) must reach 40.
  const int low = defenceShare(0);
  // About 60 of 101 possible draws pass, so some 36 of 60 decisions are expected; the wide bounds
  // leave room for chance.
  EXPECT_GT(low, 20);
  EXPECT_LT(low, 55);
  // At 99 two of the 101 draws pass at most, which is about one hit in 60.
  EXPECT_EQ(defenceShare(99) < 10, true);
  // A request in hand stays.
  planner.SetRequest({2, 601, 0, 1});
  planner.Decide();
  EXPECT_EQ(planner.GetRequest(), (SAiProductionRequest{2, 601, 0, 1}));
}

TEST(AiBuildingProductionTest, BuildingsReachTheirContractorAndTheRecordRoundTrips) {
  SAiTestBuilderWorld w;
  CAiBuildingProduction planner(w.clan->GetRef());
  CTestBuilding* house = w.AddUpgradable(aitest::kBuildingHousing, 60.0f);
  planner.OnBuildingAdded(*house);
  EXPECT_EQ(planner.GetResource().GetNumber(aitest::kBuildingHousing, 0), 1u);
  planner.NotePlanStarted({2, 601, 0, 1});
  EXPECT_EQ(planner.GetMilitary().GetInBuild(601, 0), 1u);
  // Gives a number of plans, not a yes or no.
  EXPECT_EQ(planner.HasPlanInHand({2, 601, 0, 1}), 1u);
  planner.NotePlanEnded(601);
  EXPECT_EQ(planner.HasPlanInHand({2, 601, 0, 1}), 0u);
  house->SetBuildingFlags(CGdBuilding::kFlagRTSRecord);  // lost before it was finished
  planner.NotePlanStarted({2, aitest::kBuildingHousing, 0, 1});
  // The planner reads from the building that it was unfinished, so the build slot is given back
  // while the standing house stays counted.
  planner.OnBuildingRemoved(*house);
  EXPECT_EQ(planner.GetResource().GetNumber(aitest::kBuildingHousing, 0), 1u);
  EXPECT_EQ(planner.GetResource().GetInBuild(aitest::kBuildingHousing, 0), 0u);

  planner.SetRequest({2, 601, 0, 1});
  CBaseMemoryStreamOutput out;
  planner.Save(out, kGdModeSavegame, nullptr);
  const std::string bytes(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  CAiBuildingProduction loaded(w.clan->GetRef(), in, kGdModeSavegame, nullptr);
  EXPECT_TRUE(in.IsEof());
  // Has to follow the load before the two planners are compared.
  loaded.OnSavegameLoaded();
  EXPECT_EQ(loaded.GetRequest(), planner.GetRequest());
  CBaseChecksum32 a, b;
  planner.WriteCrc(a);
  loaded.WriteCrc(b);
  // The contractors' names are not stored, but each kind gives its own back.
  EXPECT_EQ(a.GetValue(), b.GetValue());
  CBaseMemoryStreamOutput again;
  loaded.Save(again, kGdModeSavegame, nullptr);
  // Saving the loaded planner again must give the same bytes, which also covers stored values the
  // checksum might leave out.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(again.GetData()), again.GetSize()), bytes);
}

}  // namespace
