/*
 * Drives CAiMilitaryBuilding from a dependency map to production requests: the map becomes a trunk
 * of branches, lost and new steps change the branches, a savegame keeps them, and Decide picks the
 * next step from them. The trunk tests get map and tree entries from ChainMap and then call
 * BuildTrunk, in that order. The Decide tests use SDecidingWorld, which puts two branches in by
 * hand so that their priorities are known. Decide is not a plain query: it changes branch states
 * and the strategy, so later checks in a test rest on earlier calls.
 */
#include "ai/AiMilitaryBuilding.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ai/AiBlackboard.h"
#include "ai/AiClan.h"
#include "ai/AiPersonality.h"
#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "gd/GdMain.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "support/AiTestKit.h"
#include "content/GdTestEntities.h"

namespace {

using Steps = std::list<SAiTechTreeStep>;

// Copies the steps of each branch in trunk order and leaves out Priority and State, so trunks can
// be compared by shape alone.
std::vector<Steps> TrunkSteps(CAiMilitaryBuilding& m) {
  std::vector<Steps> out;
  for (const SAiTechTreeBranch& b : m.Tree().GetTrunk()) out.push_back(b.Steps);
  return out;
}

// C and C2 need B, B needs A; every step has an entry.
AiDependencyMap ChainMap(CAiMilitaryBuilding& m, uint32_t a, uint32_t b) {
  // A key is a prerequisite and its list holds the steps that it opens: a opens b, and b opens
  // both 900 and upgrade 1 of 901.
  AiDependencyMap map;
  map[{a, 0}] = {{b, 0}};
  map[{b, 0}] = {{900, 0}, {901, 1}};
  // The entries go straight into m's tree, so the function prepares the contractor as well as
  // returning the map. It has to be called on the same object that builds the trunk.
  for (const SAiTechTreeStep s : {SAiTechTreeStep{a, 0}, {b, 0}, {900, 0}, {901, 1}}) {
    m.Tree().AddEntry(s.Id, s.Upgrade, 1);
  }
  return map;
}

TEST(AiMilitaryBuildingTest, RequirementChainsBecomeBranchesWhateverTheKeyOrder) {
  SAiTestBuilderWorld w;
  // The root has the lower id in the first round and the higher one in the second, so a result
  // that depended on the order of the ids would fail in one of them.
  for (const auto& [a, b] : {std::pair<uint32_t, uint32_t>{600, 700}, {700, 600}}) {
    SCOPED_TRACE(a);
    CAiMilitaryBuilding m(w.clan->GetRef());
    AiDependencyMap map = ChainMap(m, a, b);
    m.BuildTrunk(map);
    // Each step that opens nothing further ends a branch of its own, and each branch repeats the
    // whole path from the root. The two ends 900 and 901 therefore give two branches that share a
    // and b.
    EXPECT_EQ(TrunkSteps(m), (std::vector<Steps>{{{a, 0}, {b, 0}, {900, 0}}, {{a, 0}, {b, 0}, {901, 1}}}));
    for (const SAiTechTreeBranch& branch : m.Tree().GetTrunk()) {
      // The priority is checked as a range because the test does not fix its value.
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
  // The rank has to be set before this call. 700 drops out and takes 900 and 901 with it, which
  // shortens both branches to the step 600. Branches that have become equal are not merged.
  m.BuildTrunk(map);
  // The branches keep what came before it.
  EXPECT_EQ(TrunkSteps(m), (std::vector<Steps>{{{600, 0}}, {{600, 0}}}));
  EXPECT_TRUE(m.Tree().IsEnabled(600, 0));
  // A step without a branch is not disabled by that; its entry stays usable.
  EXPECT_TRUE(m.Tree().IsEnabled(800, 0));
  // Removing the first step of every branch empties the trunk.
  m.RemoveWithDependents(map, {600, 0});
  EXPECT_TRUE(m.Tree().GetTrunk().empty());
}

TEST(AiMilitaryBuildingTest, StrategiesByModeAndAgainstHostileFactionThree) {
  SAiTestBuilderWorld w;
  w.game->Main().GetGameSettings().SetGameMode(3);
  std::set<uint32_t> seen;
  // Each new contractor chooses its own strategy, so many are made to see the whole choice. Mode 3
  // offers two strategies.
  for (int n = 0; n < 40; ++n) seen.insert(CAiMilitaryBuilding(w.clan->GetRef()).GetStrategy());
  EXPECT_EQ(seen, (std::set<uint32_t>{CAiMilitaryBuilding::kFast, CAiMilitaryBuilding::kDeep}));
  w.game->Main().GetGameSettings().SetGameMode(1);
  // The set still holds the strategies of mode 3. kFlat was not among them, so finding it now
  // shows that mode 1 adds it.
  for (int n = 0; n < 40; ++n) seen.insert(CAiMilitaryBuilding(w.clan->GetRef()).GetStrategy());
  EXPECT_EQ(seen.count(CAiMilitaryBuilding::kFlat), 1u);

  // A hostile clan of faction 3 makes every trunk deep (the junction is for
  // hostile players only).
  const uint8_t enemies = w.game->AddTeam("tm_Pact");
  w.game->AddClan("pact", enemies, 3);
  // Several contractors, because a single one could have come to kDeep by its own choice.
  for (int n = 0; n < 10; ++n) {
    CAiMilitaryBuilding m(w.clan->GetRef());
    AiDependencyMap map = ChainMap(m, 600, 700);
    m.BuildTrunk(map);
    EXPECT_EQ(m.GetStrategy(), CAiMilitaryBuilding::kDeep);
  }
  // A hostile clan alone changes the strategy but leaves the junction down.
  EXPECT_EQ(w.clan->GetBlackboard()->GetJunction(CAiBlackboard::kJunctionPactFound), 0);

  // A hostile human player of faction 3 also raises junction 10.
  struct SPactPlayer : CGdPlayerBase {
    SPactPlayer(uint8_t team, const IGdRPGRecord& record)
        : CGdPlayerBase(kGdCategoryPlayer, 0, 0, 3, team, 0, record) {}
  };
  const CTestRPGRecord record;
  // Registered before the next BuildTrunk, which has to find the player among the game's entities.
  w.game->Main().GetIdAdministration().RegisterEntity(new SPactPlayer(enemies, record));
  CAiMilitaryBuilding m(w.clan->GetRef());
  AiDependencyMap map = ChainMap(m, 600, 700);
  m.BuildTrunk(map);
  EXPECT_EQ(m.GetStrategy(), CAiMilitaryBuilding::kDeep);
  EXPECT_EQ(w.clan->GetBlackboard()->GetJunction(CAiBlackboard::kJunctionPactFound), 1);
}

TEST(AiMilitaryBuildingTest, LostStepsReopenTheirBranchesAndNewStepsJoinThem) {
  SAiTestBuilderWorld w;
  CAiMilitaryBuilding m(w.clan->GetRef());
  // Set by hand, so that the outcome does not depend on the strategy the constructor chose.
  m.SetStrategy(CAiMilitaryBuilding::kFast);
  AiDependencyMap map = ChainMap(m, 600, 700);
  m.BuildTrunk(map);
  // With each branch exhausted, the one that reopens stands out.
  for (SAiTechTreeBranch& b : m.Tree().GetTrunk()) b.State = SAiTechTreeBranch::kExhausted;
  // 900 stands in the first branch and not in the second, which ends in 901, so the second one
  // stays exhausted.
  m.OnBuildingRemoved(900, 0, true);
  EXPECT_EQ(m.Tree().GetTrunk().front().State, SAiTechTreeBranch::kOpen);
  EXPECT_EQ(m.Tree().GetTrunk().back().State, SAiTechTreeBranch::kExhausted);

  // A step whose prerequisite ends a branch is appended there; one whose
  // prerequisite stands inside a branch gets a branch of its own.
  map[{900, 0}] = {{950, 0}};
  // The map has to name the prerequisite before InsertIntoBranches is called, since the place of a
  // step follows from it.
  map[{700, 0}].push_back({960, 0});
  m.InsertIntoBranches(map, {950, 0});
  EXPECT_EQ(m.Tree().GetTrunk().front().Steps.back(), (SAiTechTreeStep{950, 0}));
  m.InsertIntoBranches(map, {960, 0});
  // 700 stands in the middle of the existing branches. The new branch starts at this prerequisite
  // and not at the root 600.
  EXPECT_EQ(m.Tree().GetTrunk().back().Steps, (Steps{{700, 0}, {960, 0}}));
}

TEST(AiMilitaryBuildingTest, StoredBlocksKeepBranchesAndOldOnesAreRebuilt) {
  SAiTestBuilderWorld w;
  CAiMilitaryBuilding m(w.clan->GetRef());
  m.SetStrategy(CAiMilitaryBuilding::kFlat);
  AiDependencyMap map = ChainMap(m, 600, 700);
  m.BuildTrunk(map);
  // A state other than the one BuildTrunk gives, so that a trunk rebuilt on loading would be
  // noticed.
  m.Tree().GetTrunk().front().State = SAiTechTreeBranch::kWorked;
  CBaseMemoryStreamOutput out;
  m.Save(out, kGdModeSavegame, nullptr);
  // Kept as a string because the end of the test damages a copy of these bytes.
  const std::string bytes(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  CAiMilitaryBuilding loaded(w.clan->GetRef(), in, kGdModeSavegame, nullptr);
  EXPECT_TRUE(in.IsEof());
  // Loading takes two steps, the constructor that reads the stream and this call, and the
  // comparisons follow after both.
  loaded.OnSavegameLoaded();
  EXPECT_EQ(loaded.GetStrategy(), CAiMilitaryBuilding::kFlat);
  EXPECT_EQ(TrunkSteps(loaded), TrunkSteps(m));
  EXPECT_EQ(loaded.Tree().GetTrunk().front().State, SAiTechTreeBranch::kWorked);
  EXPECT_EQ(loaded.Tree().GetTrunk().front().Priority, m.Tree().GetTrunk().front().Priority);
  EXPECT_EQ(loaded.GetName(), "Military");
  // Equal checksums show that the loaded contractor matches the saved one in what WriteCrc covers.
  CBaseChecksum32 savedCrc, loadedCrc;
  m.WriteCrc(savedCrc);
  loaded.WriteCrc(loadedCrc);
  EXPECT_EQ(loadedCrc.GetValue(), savedCrc.GetValue());

  // A block of version 2 is dropped; its contractor comes back branching.
  CBaseMemoryStreamOutput old;
  for (const uint8_t v : {2}) StreamWrite<uint8_t>(old, v);
  for (const uint32_t v : {0u, 0u, 0u}) StreamWrite<uint32_t>(old, v);
  StreamWrite<uint8_t>(old, 2);
  for (const uint32_t v : {1u, 5u, 6u, 1u, 7u, 8u, 0u, 9u}) StreamWrite<uint32_t>(old, v);
  const std::string oldBytes(reinterpret_cast<const char*>(old.GetData()), old.GetSize());
  CBaseMemoryStreamInput oldIn(oldBytes.data(), static_cast<uint32_t>(oldBytes.size()), false);
  CAiMilitaryBuilding fromOld(w.clan->GetRef(), oldIn, kGdModeSavegame, nullptr);
  // Even a block whose content is dropped has to be read to its end, or what follows it in a
  // savegame would be read from the wrong position.
  EXPECT_TRUE(oldIn.IsEof());
  EXPECT_EQ(fromOld.GetLoadedVersion(), 2u);
  fromOld.OnSavegameLoaded();
  ASSERT_NE(fromOld.GetTechTree(), nullptr);
  EXPECT_TRUE(fromOld.GetTechTree()->IsBranching());

  std::string bad = bytes;
  // One byte and three words of four bytes come first, 1 + 3 x 4 = 13, so this is the place where
  // the old block above carries its second 2. A 5 there is refused with an exception.
  bad[13] = 5;
  CBaseMemoryStreamInput badIn(bad.data(), static_cast<uint32_t>(bad.size()), false);
  EXPECT_THROW(CAiMilitaryBuilding(w.clan->GetRef(), badIn, kGdModeSavegame, nullptr), std::runtime_error);
}

// A contractor with branches [131, 600] (Priority 1) and [601, 700]
// (Priority 20) over a clan whose headquarters stands.
struct SDecidingWorld : SAiTestBuilderWorld {
  // The base class is built first, so its clan already exists when the contractor takes the
  // reference.
  SDecidingWorld() : military(clan->GetRef()) {
    military.SetStrategy(CAiMilitaryBuilding::kFast);
    for (const uint32_t id : {131u, 600u, 601u, 700u}) military.Tree().AddEntry(id, 0, 1);
    // The tree's count and the building placed in the game agree. With a count of 0 the contractor
    // would ask for 131 before looking at a branch.
    military.Tree().GetEntry(131, 0)->Number = 1;
    game->AddBuilding(clan->GetId(), team, 131, 50.0f, 50.0f);
    AddBranch(1, {{131, 0}, {600, 0}});
    AddBranch(20, {{601, 0}, {700, 0}});
  }
  // Appends, so front() is the branch [131, 600] and back() is [601, 700]. The tests rely on that
  // order.
  void AddBranch(int32_t priority, const Steps& steps) {
    SAiTechTreeBranch b;
    b.Priority = priority;
    b.State = SAiTechTreeBranch::kOpen;
    b.Steps = steps;
    military.Tree().GetTrunk().push_back(b);
  }
  // The number of kinds is what counts here, and the earlier ones are cleared first. The ids start
  // at 1000, and the last test removes one of them by that number.
  void SetPossibleUnits(uint32_t n) {
    auto& units = clan->GetBlackboard()->GetPossibleUnits();
    units.clear();
    for (uint32_t i = 0; i < n; ++i) units[1000 + i] = {};
  }
  CAiMilitaryBuilding military;
};

TEST(AiMilitaryBuildingTest, ALostKeyBuildingIsAskedForFirst) {
  SDecidingWorld w;
  w.military.Tree().GetEntry(131, 0)->Number = 0;
  // The first value is the kind of request: 2 for a building, 3 for a building upgrade and 4 for a
  // unit upgrade. The third is the building that carries out an upgrade and is 0 for a new
  // building.
  EXPECT_EQ(w.military.Decide(), (SAiProductionRequest{2, 131, 0, 1}));
  // A key building under construction is not asked for again, so the decision moves on to the
  // branches.
  w.military.Tree().GetEntry(131, 0)->InBuild = 1;
  w.SetPossibleUnits(0);
  EXPECT_EQ(w.military.Decide(), (SAiProductionRequest{2, 600, 0, 1}));
}

TEST(AiMilitaryBuildingTest, FewUnitKindsTakeTheFirstStepOfPriorityOneBranches) {
  SDecidingWorld w;
  w.SetPossibleUnits(1);
  // The leading key building is skipped; the branch is worked from now on.
  EXPECT_EQ(w.military.Decide(), (SAiProductionRequest{2, 600, 0, 1}));
  EXPECT_EQ(w.military.Tree().GetTrunk().front().State, SAiTechTreeBranch::kWorked);
  // Once that step stands, the branch is worked and nothing else is looked at.
  w.military.Tree().GetEntry(600, 0)->Number = 1;
  EXPECT_TRUE(w.military.Decide().IsEmpty());
  // With priority 2 here and 20 on the other branch, no branch of priority 1 is left, and few unit
  // kinds lead to no request.
  w.military.Tree().GetTrunk().front().Priority = 2;
  EXPECT_TRUE(w.military.Decide().IsEmpty());
}

TEST(AiMilitaryBuildingTest, StrategiesChooseBranchesAndChange) {
  SDecidingWorld w;
  // Now 30 against 20, which makes the second branch the one with the lower priority.
  w.military.Tree().GetTrunk().front().Priority = 30;
  // Fast with three unit kinds turns Flat, and Flat takes the lowest
  // priority of the open branches, here the second.
  w.SetPossibleUnits(3);
  EXPECT_EQ(w.military.Decide(), (SAiProductionRequest{2, 601, 0, 1}));
  EXPECT_EQ(w.military.GetStrategy(), CAiMilitaryBuilding::kFlat);
  // A step being built makes the branch wait.
  w.military.Tree().GetEntry(601, 0)->InBuild = 1;
  EXPECT_TRUE(w.military.Decide().IsEmpty());
  // Flat without a branch in state 3 or 4 turns Deep.
  for (SAiTechTreeBranch& b : w.military.Tree().GetTrunk()) b.State = SAiTechTreeBranch::kExhausted;
  EXPECT_TRUE(w.military.Decide().IsEmpty());
  EXPECT_EQ(w.military.GetStrategy(), CAiMilitaryBuilding::kDeep);
  // Deep prefers a higher state only with a lower priority.
  w.military.Tree().GetTrunk().front().State = SAiTechTreeBranch::kOpen;
  // The second branch is worked and also has the lower priority, 20 against 30, so Deep takes it.
  // Its first step 601 is marked as standing below, which makes 700 the next step.
  w.military.Tree().GetTrunk().back().State = SAiTechTreeBranch::kWorked;
  w.military.Tree().GetEntry(601, 0)->InBuild = 0;
  w.military.Tree().GetEntry(601, 0)->Number = 1;
  EXPECT_TRUE(w.military.Decide().IsEmpty());  // 700 is no building of the game data
  w.military.Tree().GetTrunk().back().Steps.back() = {130, 0};
  // The new step needs an entry in the tree as well as its place in the branch.
  w.military.Tree().AddEntry(130, 0, 1);
  EXPECT_EQ(w.military.Decide(), (SAiProductionRequest{2, 130, 0, 1}));
}

TEST(AiMilitaryBuildingTest, ADueUnitUpgradeTakesTheRequestsPlaceKeepingItsParameter) {
  SDecidingWorld w;
  CTestBuilding* gated = w.AddUpgradable(aitest::kBuildingGated, 80.0f);
  // With 601 standing, the next step of the second branch is the upgrade, and its priority of 20
  // beats the 30 of the first.
  w.military.Tree().GetEntry(601, 0)->Number = 1;
  w.military.Tree().AddEntry(aitest::kUpgradeGated, 1, 1);
  w.military.Tree().GetTrunk().front().Priority = 30;
  w.military.Tree().GetTrunk().back().Steps = {{601, 0}, {aitest::kUpgradeGated, 1}};
  w.SetPossibleUnits(3);
  // Without the upgrade's unit among the possible ones: the building upgrade.
  EXPECT_EQ(w.military.Decide(), (SAiProductionRequest{3, aitest::kUpgradeGated, gated->GetId(), 1}));
  // Set again because the decision above, with three unit kinds, turned Fast into Flat.
  w.military.SetStrategy(CAiMilitaryBuilding::kFast);
  // This is the fourth possible kind besides 1000 to 1002, and it is the unit that the upgrade
  // belongs to.
  w.clan->GetBlackboard()->GetPossibleUnits()[aitest::kUnitPlain] = {};
  w.game->AddFigure(w.clan->GetId(), w.team, 2, 90.0f, 90.0f, aitest::kUnitPlain);
  w.clan->GetPersonality()->SetParameter(CAiPersonality::kConstructionOffensive, 0);
  EXPECT_EQ(w.military.ChooseUnitUpgrade(), aitest::kUnitUpgradePlain);
  // Kind and id now name the unit upgrade, while the third value is still the id of the gated
  // building.
  EXPECT_EQ(w.military.Decide(), (SAiProductionRequest{4, aitest::kUnitUpgradePlain, gated->GetId(), 1}));
  // Above 50 the pair takes the partner, from four possible units on.
  w.clan->GetPersonality()->SetParameter(CAiPersonality::kConstructionOffensive, 60);
  EXPECT_EQ(w.military.ChooseUnitUpgrade(), aitest::kUnitUpgradePlainOther);
  // Three kinds are left, 1001, 1002 and the plain unit, which is one too few.
  w.clan->GetBlackboard()->GetPossibleUnits().erase(1000);
  EXPECT_EQ(w.military.ChooseUnitUpgrade(), 0u);
}

}  // namespace
