/*
 * Checks what the resource and defence contractors ask for next, given their tech tree and the
 * state of the clan. Each test fills the tree, changes one condition at a time (counts, ranks,
 * warrior limit, game mode, a running upgrade) and calls Decide() again, so the steps of a test
 * build on each other. An empty request means that nothing is to be built now. The last test saves
 * a contractor and loads it back with its tree.
 */
#include "ai/AiResourceContractors.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ai/AiClan.h"
#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntity.h"
#include "support/AiTestKit.h"
#include "content/GdTestEntities.h"

namespace {

constexpr uint32_t kFoodHut = 115;  // faction 1's gathering building of good 1
constexpr uint32_t kStoneHut = 116;  // of good 4

using SFlatContractorWorld = SAiTestBuilderWorld;

TEST(AiResourceContractorsTest, HousingComesFirstNearTheUnitLimit) {
  SFlatContractorWorld w;
  CAiResourceBuilding resource(w.clan->GetRef());
  EXPECT_EQ(resource.GetName(), "Resource");
  CAiTechTreeBase& tree = *resource.GetTechTree();
  tree.AddEntry(aitest::kBuildingHousing, 0, 1);
  tree.AddEntry(kFoodHut, 0, 1);
  // The fields are type, id, parameter and rank. Type 2 asks for a building and leaves the
  // parameter 0; type 3 asks for an upgrade and carries the entity id of the building to be
  // upgraded.
  const SAiProductionRequest housing{2, aitest::kBuildingHousing, 0, 1};
  const SAiProductionRequest food{2, kFoodHut, 0, 1};

  // A limit of 0 always asks for housing.
  ASSERT_EQ(w.clan->GetWarriorLimitEffective(), 0);
  // Both entries have rank 1, so it is the housing step and not the rank that decides here.
  EXPECT_EQ(resource.Decide(), housing);
  // Five counted end it in single player, six in the other modes.
  tree.GetEntry(aitest::kBuildingHousing, 0)->Number = 5;
  EXPECT_EQ(resource.Decide(), food);
  w.game->Main().GetGameSettings().SetGameMode(2);
  EXPECT_EQ(resource.Decide(), housing);
  tree.GetEntry(aitest::kBuildingHousing, 0)->Number = 6;
  EXPECT_EQ(resource.Decide(), food);
  // Back to single player and no housing counted, so that from here on only the warrior limit can
  // hold housing back.
  w.game->Main().GetGameSettings().SetGameMode(1);
  tree.GetEntry(aitest::kBuildingHousing, 0)->Number = 0;

  // At a limit of exactly 100 the army never asks for housing; at 99 it does.
  w.clan->AddWarriorLimit(100);
  // The army now fills its limit completely, 100 of 100, and housing is still not requested.
  w.clan->AddWarriorCount(100);
  EXPECT_EQ(resource.Decide(), food);
  w.clan->RemoveWarriorLimit(1);
  EXPECT_EQ(resource.Decide(), housing);

  // A housing with its upgrade running: nothing at all this time.
  CTestBuilding* house = w.AddUpgradable(aitest::kBuildingHousing, 60.0f);
  // The flag 1 makes this an upgrade entry. Upgrading the standing house is then preferred to
  // building another one.
  tree.AddEntry(aitest::kUpgradeHousing, 1, 1);
  EXPECT_EQ(resource.Decide(), (SAiProductionRequest{3, aitest::kUpgradeHousing, house->GetId(), 1}));
  // Starts the upgrade for real, because Decide() looks at the building and not at the requests it
  // has returned before.
  ASSERT_TRUE(static_cast<CGdAspectBuildingUpgrade*>(house->GetAspect(kGdAspectTypeBuildingUpgrade))
                  ->DoCmdBuildingUpgrade(aitest::kUpgradeHousing));
  EXPECT_TRUE(resource.Decide().IsEmpty());
  // One under construction hands over to the gathering buildings.
  house->SetBuildingFlags(CGdBuilding::kFlagRTSRecord);
  EXPECT_EQ(resource.Decide(), food);
}

TEST(AiResourceContractorsTest, RankZeroWeighsInfinite) {
  SFlatContractorWorld w;
  w.clan->AddWarriorLimit(50);  // no housing step
  CAiResourceBuilding resource(w.clan->GetRef());
  CAiTechTreeBase& tree = *resource.GetTechTree();
  tree.AddEntry(kFoodHut, 0, 0);
  // Rank 0 does not exclude an entry: with no rival it is still chosen. It only loses to an entry
  // with a real rank, as to the stone hut of rank 5 below.
  EXPECT_EQ(resource.Decide(), (SAiProductionRequest{2, kFoodHut, 0, 1}));
  tree.AddEntry(kStoneHut, 0, 5);
  EXPECT_EQ(resource.Decide(), (SAiProductionRequest{2, kStoneHut, 0, 1}));
  // Disabled, ordered or already owned with plenty near the base: none.
  tree.SetRank(kStoneHut, 0, CAiTechTreeData::kDisabled);
  // A normal rank again, so that the pending order alone rules the food hut out.
  tree.SetRank(kFoodHut, 0, 1);
  tree.GetEntry(kFoodHut, 0)->InBuild = 1;
  EXPECT_TRUE(resource.Decide().IsEmpty());
}

TEST(AiResourceContractorsTest, DefenceUpgradesFromThreeBuildingsAndNoTwentyFirst) {
  SFlatContractorWorld w;
  CAiDefenseBuilding defense(w.clan->GetRef());
  EXPECT_EQ(defense.GetName(), "Defense");
  CAiTechTreeBase& tree = *defense.GetTechTree();
  tree.AddEntry(aitest::kBuildingPlain, 0, 1);
  tree.AddEntry(aitest::kUpgradeGated, 1, 5);
  CTestBuilding* tower = w.AddUpgradable(aitest::kBuildingGated, 70.0f);
  const SAiProductionRequest plain{2, aitest::kBuildingPlain, 0, 1};
  // Each placed plan raises the Number of its entry by one, so the third call below is what
  // reaches the threshold of three.
  for (int n = 0; n < 2; ++n) defense.OnPlanPlaced(aitest::kBuildingPlain, 0);
  EXPECT_EQ(defense.Decide(), plain);
  defense.OnPlanPlaced(aitest::kBuildingPlain, 0);
  // With three plain buildings counted the upgrade comes first, aimed at the only building that
  // can take it.
  EXPECT_EQ(defense.Decide(), (SAiProductionRequest{3, aitest::kUpgradeGated, tower->GetId(), 1}));
  tree.GetEntry(aitest::kUpgradeGated, 1)->Number = 1;  // one per standing building
  EXPECT_EQ(defense.Decide(), plain);
  // The upgrade is still used up by its count of 1, so at 20 plain buildings neither entry is left
  // to ask for.
  tree.GetEntry(aitest::kBuildingPlain, 0)->Number = 20;
  EXPECT_TRUE(defense.Decide().IsEmpty());
}

TEST(AiResourceContractorsTest, FlatContractorsRoundTripTheirTree) {
  SFlatContractorWorld w;
  CAiDefenseBuilding defense(w.clan->GetRef());
  defense.GetTechTree()->AddEntry(aitest::kBuildingPlain, 0, 4);
  defense.OnPlanPlaced(aitest::kBuildingPlain, 0);
  CBaseMemoryStreamOutput out;
  defense.Save(out, kGdModeSavegame, nullptr);
  const std::string bytes(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  const CAiDefenseBuilding loaded(w.clan->GetRef(), in, kGdModeSavegame, nullptr);
  // The constructor has to consume the whole record; leftover bytes would shift whatever a
  // savegame stores behind it.
  EXPECT_TRUE(in.IsEof());
  EXPECT_EQ(loaded.GetNumber(aitest::kBuildingPlain, 0), 1u);
  // The name is not stored, but a loaded contractor sums as the saved one.
  EXPECT_EQ(loaded.GetName(), "Defense");
  CBaseChecksum32 savedCrc, loadedCrc;
  defense.WriteCrc(savedCrc);
  loaded.WriteCrc(loadedCrc);
  EXPECT_EQ(loadedCrc.GetValue(), savedCrc.GetValue());
  std::string bad = bytes;
  bad[13] = 9;  // the kind's version
  CBaseMemoryStreamInput badIn(bad.data(), static_cast<uint32_t>(bad.size()), false);
  EXPECT_THROW(CAiResourceBuilding(w.clan->GetRef(), badIn, kGdModeSavegame, nullptr), std::runtime_error);
}

}  // namespace
