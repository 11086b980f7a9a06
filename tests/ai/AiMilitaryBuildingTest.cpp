#include "ai/AiMilitaryBuilding.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ai/AiBlackboard.h"
#include "ai/AiClan.h"
#include "base/BaseMemoryStream.h"
#include "gd/GdMain.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdEntity.h"
#include "support/AiTestKit.h"

namespace {

using Steps = std::list<SAiTechTreeStep>;

std::vector<Steps> TrunkSteps(CAiMilitaryBuilding& m) {
  std::vector<Steps> out;
  for (const SAiTechTreeBranch& b : m.Tree().GetTrunk()) out.push_back(b.Steps);
  return out;
}

// C and C2 need B, B needs A; every step has an entry.
AiDependencyMap ChainMap(CAiMilitaryBuilding& m, uint32_t a, uint32_t b) {
  AiDependencyMap map;
  map[{a, 0}] = {{b, 0}};
  map[{b, 0}] = {{900, 0}, {901, 1}};
  for (const SAiTechTreeStep s : {SAiTechTreeStep{a, 0}, {b, 0}, {900, 0}, {901, 1}}) {
    m.Tree().AddEntry(s.Id, s.Upgrade, 1);
  }
  return map;
}

TEST(AiMilitaryBuildingTest, RequirementChainsBecomeBranchesWhateverTheKeyOrder) {
  SAiTestBuilderWorld w;
  for (const auto& [a, b] : {std::pair<uint32_t, uint32_t>{600, 700}, {700, 600}}) {
    SCOPED_TRACE(a);
    CAiMilitaryBuilding m(w.clan->GetRef());
    AiDependencyMap map = ChainMap(m, a, b);
    m.BuildTrunk(map);
    EXPECT_EQ(TrunkSteps(m), (std::vector<Steps>{{{a, 0}, {b, 0}, {900, 0}}, {{a, 0}, {b, 0}, {901, 1}}}));
    for (const SAiTechTreeBranch& branch : m.Tree().GetTrunk()) {
      EXPECT_GE(branch.Priority, 10);
      EXPECT_LE(branch.Priority, 100);
      EXPECT_EQ(branch.State, SAiTechTreeBranch::kOpen);
    }
  }
}

TEST(AiMilitaryBuildingTest, ADisabledStepGoesWithEverythingThatNeedsIt) {
  SAiTestBuilderWorld w;
  CAiMilitaryBuilding m(w.clan->GetRef());
  AiDependencyMap map = ChainMap(m, 600, 700);
  m.Tree().AddEntry(800, 0, 1);  // needs nothing, needed by nothing: no branch
  m.Tree().SetRank(700, 0, CAiTechTreeData::kDisabled);
  m.BuildTrunk(map);
  // The branches keep what came before it.
  EXPECT_EQ(TrunkSteps(m), (std::vector<Steps>{{{600, 0}}, {{600, 0}}}));
  EXPECT_TRUE(m.Tree().IsEnabled(600, 0));
  EXPECT_TRUE(m.Tree().IsEnabled(800, 0));
  // Removing the first step of every branch empties the trunk.
  m.RemoveWithDependents(map, {600, 0});
  EXPECT_TRUE(m.Tree().GetTrunk().empty());
}

TEST(AiMilitaryBuildingTest, StrategiesByModeAndAgainstHostileFactionThree) {
  SAiTestBuilderWorld w;
  w.game->Main().GetGameSettings().SetGameMode(3);
  std::set<uint32_t> seen;
  for (int n = 0; n < 40; ++n) seen.insert(CAiMilitaryBuilding(w.clan->GetRef()).GetStrategy());
  EXPECT_EQ(seen, (std::set<uint32_t>{CAiMilitaryBuilding::kFast, CAiMilitaryBuilding::kDeep}));
  w.game->Main().GetGameSettings().SetGameMode(1);
  for (int n = 0; n < 40; ++n) seen.insert(CAiMilitaryBuilding(w.clan->GetRef()).GetStrategy());
  EXPECT_EQ(seen.count(CAiMilitaryBuilding::kFlat), 1u);

  // A hostile clan of faction 3 makes every trunk deep (the junction is for
  // hostile players only).
  const uint8_t enemies = w.game->AddTeam("tm_Pact");
  w.game->AddClan("pact", enemies, 3);
  for (int n = 0; n < 10; ++n) {
    CAiMilitaryBuilding m(w.clan->GetRef());
    AiDependencyMap map = ChainMap(m, 600, 700);
    m.BuildTrunk(map);
    EXPECT_EQ(m.GetStrategy(), CAiMilitaryBuilding::kDeep);
  }
  EXPECT_EQ(w.clan->GetBlackboard()->GetJunction(CAiBlackboard::kJunctionPactFound), 0);
}

TEST(AiMilitaryBuildingTest, LostStepsReopenTheirBranchesAndNewStepsJoinThem) {
  SAiTestBuilderWorld w;
  CAiMilitaryBuilding m(w.clan->GetRef());
  m.SetStrategy(CAiMilitaryBuilding::kFast);
  AiDependencyMap map = ChainMap(m, 600, 700);
  m.BuildTrunk(map);
  for (SAiTechTreeBranch& b : m.Tree().GetTrunk()) b.State = SAiTechTreeBranch::kExhausted;
  m.OnBuildingRemoved(900, 0, true);
  EXPECT_EQ(m.Tree().GetTrunk().front().State, SAiTechTreeBranch::kOpen);
  EXPECT_EQ(m.Tree().GetTrunk().back().State, SAiTechTreeBranch::kExhausted);

  // A step whose prerequisite ends a branch is appended there; one whose
  // prerequisite stands inside a branch gets a branch of its own.
  map[{900, 0}] = {{950, 0}};
  map[{700, 0}].push_back({960, 0});
  m.InsertIntoBranches(map, {950, 0});
  EXPECT_EQ(m.Tree().GetTrunk().front().Steps.back(), (SAiTechTreeStep{950, 0}));
  m.InsertIntoBranches(map, {960, 0});
  EXPECT_EQ(m.Tree().GetTrunk().back().Steps, (Steps{{700, 0}, {960, 0}}));
}

TEST(AiMilitaryBuildingTest, StoredBlocksKeepBranchesAndOldOnesAreRebuilt) {
  SAiTestBuilderWorld w;
  CAiMilitaryBuilding m(w.clan->GetRef());
  m.SetStrategy(CAiMilitaryBuilding::kFlat);
  AiDependencyMap map = ChainMap(m, 600, 700);
  m.BuildTrunk(map);
  m.Tree().GetTrunk().front().State = SAiTechTreeBranch::kWorked;
  CBaseMemoryStreamOutput out;
  m.Save(out, kGdModeSavegame, nullptr);
  const std::string bytes(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  CAiMilitaryBuilding loaded(w.clan->GetRef(), in, kGdModeSavegame, nullptr);
  EXPECT_TRUE(in.IsEof());
  loaded.OnSavegameLoaded();
  EXPECT_EQ(loaded.GetStrategy(), CAiMilitaryBuilding::kFlat);
  EXPECT_EQ(TrunkSteps(loaded), TrunkSteps(m));
  EXPECT_EQ(loaded.Tree().GetTrunk().front().State, SAiTechTreeBranch::kWorked);
  EXPECT_EQ(loaded.Tree().GetTrunk().front().Priority, m.Tree().GetTrunk().front().Priority);

  // A block of version 2 is dropped; its contractor comes back branching.
  CBaseMemoryStreamOutput old;
  for (const uint8_t v : {2}) StreamWrite<uint8_t>(old, v);
  for (const uint32_t v : {0u, 0u, 0u}) StreamWrite<uint32_t>(old, v);
  StreamWrite<uint8_t>(old, 2);
  for (const uint32_t v : {1u, 5u, 6u, 1u, 7u, 8u, 0u, 9u}) StreamWrite<uint32_t>(old, v);
  const std::string oldBytes(reinterpret_cast<const char*>(old.GetData()), old.GetSize());
  CBaseMemoryStreamInput oldIn(oldBytes.data(), static_cast<uint32_t>(oldBytes.size()), false);
  CAiMilitaryBuilding fromOld(w.clan->GetRef(), oldIn, kGdModeSavegame, nullptr);
  EXPECT_TRUE(oldIn.IsEof());
  EXPECT_EQ(fromOld.GetLoadedVersion(), 2u);
  fromOld.OnSavegameLoaded();
  ASSERT_NE(fromOld.GetTechTree(), nullptr);
  EXPECT_TRUE(fromOld.GetTechTree()->IsBranching());

  std::string bad = bytes;
  bad[13] = 4;
  CBaseMemoryStreamInput badIn(bad.data(), static_cast<uint32_t>(bad.size()), false);
  EXPECT_THROW(CAiMilitaryBuilding(w.clan->GetRef(), badIn, kGdModeSavegame, nullptr), std::runtime_error);
}

}  // namespace
