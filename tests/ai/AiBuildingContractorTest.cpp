/*
 * Checks the contractor that decides what a clan may build or upgrade next and counts what was
 * ordered, placed and lost. A request passes the tech tree first and then the test for
 * requirements, goods and recent orders; the plan events that follow move the counters of the tree
 * entry. Order steps, locked goods and the tries left live on the clan's blackboard, so the tests
 * change the board and watch the contractor answer. The last test pins the stored block and the
 * order of the checksum.
 */
#include "ai/AiBuildingContractor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ai/AiBlackboard.h"
#include "ai/AiClan.h"
#include "ai/AiMain.h"
#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/entity/GdBuilding.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdEntity.h"
#include "res/ResFactionTables.h"
#include "support/AiTestKit.h"
#include "content/GdTestEntities.h"
#include "support/TestTextOutput.h"

namespace {

// An active clan without its headquarters yet, and a contractor of it with
// a flat tree.
struct SContractorWorld : SAiTestBuilderWorld {
  // The base world comes first, so the clan exists when the contractor takes its reference. The
  // tree has to be set here, because Tree() dereferences it without a check.
  SContractorWorld() {
    contractor = std::make_unique<CAiBuildingContractor>(clan->GetRef());
    contractor->SetTechTree(std::make_unique<CAiTechTree>());
  }
  CAiBlackboard& Blackboard() { return *clan->GetBlackboard(); }
  CAiTechTreeBase& Tree() { return *contractor->GetTechTree(); }

  // As a member of the derived struct it is destroyed before the base world with its game and
  // clan.
  std::unique_ptr<CAiBuildingContractor> contractor;
};

TEST(AiBuildingContractorTest, BuildableNeedsRequirementsGoodsAndAPauseAfterAnOrder) {
  SContractorWorld w;
  const uint32_t gated = aitest::kBuildingGated;
  EXPECT_EQ(w.contractor->CheckBuildable(gated), CAiBuildingContractor::kRequirementsMissing);
  // One building of type 131 is what the gated type was missing.
  w.game->AddBuilding(w.clan->GetId(), w.team, 131, 50.0f, 50.0f);
  EXPECT_EQ(w.contractor->CheckBuildable(gated), CAiBuildingContractor::kBuildable);
  // An unavailable cost good blocks only while the clan cannot spend any.
  w.Blackboard().SetGoodUnavailable(4, 1, 0);
  EXPECT_EQ(w.contractor->CheckBuildable(gated), CAiBuildingContractor::kGoodBlocked);
  w.clan->AddGood(4, 1);
  EXPECT_EQ(w.contractor->CheckBuildable(gated), CAiBuildingContractor::kBuildable);

  // Far enough that now - 3000 below cannot wrap under 0.
  w.game->Run(3000);
  const uint32_t now = w.game->GetStep();
  // The pause lasts 3000 steps: an order 2999 steps old still blocks, one 3000 steps old no longer
  // does.
  w.Blackboard().GetOrderedBuildings()[gated] = now - 2999;
  EXPECT_EQ(w.contractor->CheckBuildable(gated), CAiBuildingContractor::kOrderedRecently);
  w.Blackboard().GetOrderedBuildings()[gated] = now - 3000;
  EXPECT_EQ(w.contractor->CheckBuildable(gated), CAiBuildingContractor::kBuildable);
  // The check is no pure query: it removes an order step whose pause is over.
  EXPECT_EQ(w.Blackboard().GetOrderedBuildings().count(gated), 0u);

  // Requests: only enabled tree entries, and only buildable ones.
  EXPECT_TRUE(w.contractor->RequestBuilding(gated).IsEmpty());
  w.Tree().AddEntry(gated, 0, CAiTechTreeData::kDisabled);
  EXPECT_TRUE(w.contractor->RequestBuilding(gated).IsEmpty());
  w.Tree().SetRank(gated, 0, 3);
  // A building request starts with 2 and has 0 in its third field; the upgrade requests in the
  // next test start with 3 and name there the building to be upgraded.
  EXPECT_EQ(w.contractor->RequestBuilding(gated), (SAiProductionRequest{2, gated, 0, 1}));
  w.Blackboard().GetOrderedBuildings()[gated] = now;
  EXPECT_TRUE(w.contractor->RequestBuilding(gated).IsEmpty());
}

TEST(AiBuildingContractorTest, AnUpgradeGoesToTheLowestBuildingAbleToStartIt) {
  SContractorWorld w;
  const uint16_t gated = aitest::kBuildingGated;
  const uint32_t upgrade = aitest::kUpgradeGated;
  // Unfinished, busy with the upgrade, able, able.
  std::vector<CTestBuilding*> b;
  for (int n = 0; n < 4; ++n) b.push_back(w.AddUpgradable(gated, 40.0f + 10.0f * static_cast<float>(n)));
  // This flag marks a building as unfinished, so the first one is passed over although it has the
  // lowest id.
  b[0]->SetBuildingFlags(CGdBuilding::kFlagRTSRecord);
  EXPECT_EQ(w.contractor->RequestUpgrade(upgrade), (SAiProductionRequest{3, upgrade, b[1]->GetId(), 1}));
  auto* busy = static_cast<CGdAspectBuildingUpgrade*>(b[1]->GetAspect(kGdAspectTypeBuildingUpgrade));
  // Starts the upgrade on the building itself, without telling the contractor, which has to see
  // from the aspect that it is taken.
  ASSERT_TRUE(busy->DoCmdBuildingUpgrade(upgrade));
  EXPECT_EQ(w.contractor->RequestUpgrade(upgrade), (SAiProductionRequest{3, upgrade, b[2]->GetId(), 1}));
  // A dead building still known to the game must be skipped as well.
  b[2]->alive = false;
  EXPECT_EQ(w.contractor->RequestUpgrade(upgrade), (SAiProductionRequest{3, upgrade, b[3]->GetId(), 1}));
}

TEST(AiBuildingContractorTest, CountersFollowOrdersPlacementsAndLosses) {
  SContractorWorld w;
  const uint32_t type = aitest::kBuildingPlain;
  w.Tree().AddEntry(type, 0, 1);
  w.Tree().AddEntry(14, 1, 1);

  // A building nobody ordered: counted at once.
  w.contractor->OnPlanPlaced(type, 0);
  EXPECT_EQ(w.contractor->GetNumber(type, 0), 1u);
  EXPECT_EQ(w.contractor->GetNumberOfBuildings(), 1u);
  EXPECT_EQ(w.contractor->GetConstructsBuild(), 1u);

  // An ordered one: placed spends a try and books its costs, done ends it.
  w.Blackboard().SetTryToBuild(1);
  ASSERT_NE(w.contractor->OnPlanStarted(type, 0), nullptr);
  // One standing building and one order read 3 here, so the count is not the plain sum of the two.
  EXPECT_EQ(w.contractor->GetCount(type, 0), 3u);
  EXPECT_EQ(w.contractor->GetPlanned(), 1u);
  w.contractor->OnPlanPlaced(type, 0);
  EXPECT_EQ(w.Blackboard().GetTryToBuild(), 0u);
  w.contractor->OnPlanPlaced(type, 0);  // another placed while one is in build
  // The single try was spent by the placement before; this one leaves the counter at 0 instead of
  // taking it below.
  EXPECT_EQ(w.Blackboard().GetTryToBuild(), 0u);
  // Three placements so far, ordered or not, make three buildings; starting a plan adds none.
  EXPECT_EQ(w.contractor->GetNumberOfBuildings(), 3u);
  CTestBuilding* built = w.game->AddBuilding(w.clan->GetId(), w.team, static_cast<uint16_t>(type), 80.0f, 80.0f);
  // Takes the finished building itself, where the other calls take a type and a level.
  w.contractor->OnPlanDone(*built);
  EXPECT_EQ(w.contractor->GetInBuild(type, 0), 0u);
  EXPECT_EQ(w.contractor->GetPlanned(), 0u);

  // An ordered upgrade ends when it appears.
  w.contractor->OnPlanStarted(14, 1);
  w.contractor->OnPlanPlaced(14, 1);
  EXPECT_EQ(w.contractor->GetInBuild(14, 1), 0u);
  EXPECT_EQ(w.contractor->GetNumber(14, 1), 1u);
  EXPECT_EQ(w.contractor->GetNumberOfBuildings(), 3u);

  // An unfinished loss gives back its build slot and its order pause.
  w.Blackboard().GetOrderedBuildings()[type] = 5;
  w.contractor->OnPlanStarted(type, 0);
  // False says the building was never finished. Its order step is erased too, so the type can be
  // ordered again without waiting out the 3000 steps.
  w.contractor->OnBuildingRemoved(type, 0, false);
  EXPECT_EQ(w.contractor->GetInBuild(type, 0), 0u);
  EXPECT_EQ(w.Blackboard().GetOrderedBuildings().count(type), 0u);

  // Keys the tree lacks change nothing and read 0; counters stop at 0.
  const uint32_t before = w.contractor->GetConstructsBuild();
  EXPECT_EQ(w.contractor->OnPlanStarted(999, 0), nullptr);
  w.contractor->OnPlanPlaced(999, 0);
  w.contractor->OnPlanEnded(999, 0);
  w.contractor->OnBuildingRemoved(999, 0, true);
  EXPECT_EQ(w.contractor->GetConstructsBuild(), before);
  EXPECT_EQ(w.contractor->GetCount(999, 0), 0u);
  // Five ends against a count of 1: the surplus calls must leave the counters at 0, as an unsigned
  // value would wrap to a huge one.
  for (int n = 0; n < 5; ++n) w.contractor->OnPlanEnded(14, 1);
  EXPECT_EQ(w.contractor->GetNumber(14, 1), 0u);
  EXPECT_EQ(w.contractor->GetInBuild(14, 1), 0u);
  EXPECT_EQ(w.contractor->GetPlanned(), 0u);

  // The boost comes off once.
  w.Tree().SetRank(type, 0, 1000007);
  EXPECT_EQ(w.contractor->ReleaseBoost(type, 0)->Rank, 7u);
  EXPECT_EQ(w.contractor->ReleaseBoost(type, 0)->Rank, 7u);
  EXPECT_EQ(w.contractor->ReleaseBoost(999, 0), nullptr);
}

TEST(AiBuildingContractorTest, TheBaseBlockRoundTripsAndALoadedContractorHasNoName) {
  SContractorWorld w;
  w.Tree().AddEntry(aitest::kBuildingPlain, 0, 1);
  w.contractor->OnPlanPlaced(aitest::kBuildingPlain, 0);
  CBaseMemoryStreamOutput out;
  w.contractor->Save(out, kGdModeSavegame, nullptr);
  const std::string bytes(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  // One version byte and 12 bytes of values; the tech tree is not part of the block.
  ASSERT_EQ(bytes.size(), 13u);
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  CAiBuildingContractor loaded(w.clan->GetRef(), in, kGdModeSavegame, nullptr);
  EXPECT_EQ(loaded.GetNumberOfBuildings(), 1u);
  EXPECT_EQ(loaded.GetConstructsBuild(), 1u);
  CTestTextOutput dump;
  loaded.DumpDesync(dump);
  // The name line is empty because the block does not carry a name.
  EXPECT_NE(dump.Text().find("# CAiBuildingContractor #\nName: \nNumber of Buildings: 1\n"), std::string::npos);
  CBaseChecksum32 crc;
  loaded.WriteCrc(crc);
  CBaseChecksum32 expected;
  // The order counts: the same values fed in another order would give another checksum. The clan's
  // reference comes last, and each value goes in with 32 bits.
  for (const uint32_t v : {0u, 1u, 0u, 1u, w.clan->GetRef().category, w.clan->GetRef().subCategory, w.clan->GetId()}) {
    StreamWrite<uint32_t>(expected, v);
  }
  EXPECT_EQ(crc.GetValue(), expected.GetValue());

  // Version 1 carries a flat tree; other versions end the load.
  std::string v1 = bytes;
  v1[0] = 1;
  // The explicit length keeps the zero bytes; without it the string would end at the first of
  // them.
  v1 += std::string("\x02\x00\x00\x00\x00", 5);
  CBaseMemoryStreamInput in1(v1.data(), static_cast<uint32_t>(v1.size()), false);
  const CAiBuildingContractor old(w.clan->GetRef(), in1, kGdModeSavegame, nullptr);
  ASSERT_NE(old.GetTechTree(), nullptr);
  // The tree must be read to its last byte, even though a current block has none.
  EXPECT_TRUE(in1.IsEof());
  std::string bad = bytes;
  bad[0] = 3;
  CBaseMemoryStreamInput in3(bad.data(), static_cast<uint32_t>(bad.size()), false);
  EXPECT_THROW(CAiBuildingContractor(w.clan->GetRef(), in3, kGdModeSavegame, nullptr), std::runtime_error);
}

}  // namespace
