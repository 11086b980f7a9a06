// The player base: a new player, goods and their bonus, limits and levels,
// buildings, upgrades and requirements, the savegame block of every version
// with its checksum and dump, lookups and listeners.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdRPGData.h"
#include "res/ResRequirements.h"
#include "content/GdSimHarness.h"
#include "support/GdTestEntityRecord.h"
#include "content/GdTestGameData.h"
#include "support/GdTestStoredEntity.h"
#include "content/TestBytes.h"
#include "support/TestTextOutput.h"

namespace {

using namespace gdtest;

// Stone is good 1 and Silver good 4 in the stored records below; a new player has entries for
// these two and for good 5.
constexpr uint32_t kGoodStone = CGdPlayerBase::kGoodStone;
constexpr uint32_t kGoodSilver = CGdPlayerBase::kGoodSilver;
// The two flags are independent. Both together make a finished strategy building, kStrategy alone
// one under construction, and kComplete alone an NPC building.
constexpr uint8_t kComplete = CGdBuilding::kFlagComplete;
constexpr uint8_t kStrategy = CGdBuilding::kFlagRTSRecord;

// A player that counts its end-of-game checks; the check of `endAt` ends the game.
class CCheckedPlayer : public CGdPlayerBase {
 public:
  using CGdPlayerBase::CGdPlayerBase;
  // Called by the player's own trigger. Ending the game from inside the check shows that the
  // player looks at the result afterwards, before it decides whether to schedule the next check.
  void CheckGameOver() override {
    if (++checks == endAt) SetGameOver(1);
  }
  int checks = 0;
  // Counted from 1, so the default 0 is never met and the checks go on.
  int endAt = 0;
};

// Records the notifications of the player base, in order.
class CPlayerLog : public CGdPlayerBaseListener {
 public:
  void OnPlayerDestroyed(CGdPlayerBase* player) override { log.push_back("destroyed " + Id(player)); }
  void OnGameOver(CGdPlayerBase* player, const std::string& a, const std::string& b) override {
    // The flag is read during the notice, so the log also shows its value at that moment and not
    // just after the call.
    log.push_back("over " + Id(player) + " " + a + " " + b + " " + std::to_string(player->GetGameOver()));
  }
  void OnGameWon(CGdPlayerBase* player) override {
    log.push_back("won " + Id(player) + " " + std::to_string(player->GetGameWon()));
  }
  void OnMerchantReached(CGdPlayerBase* player, uint32_t merchant) override {
    log.push_back("merchant " + Id(player) + " " + std::to_string(merchant));
  }
  void OnSwitchPlatform(CGdPlayerBase* player, const std::string& a, const std::string& b) override {
    log.push_back("platform " + Id(player) + " " + a + " " + b);
  }
  // Comes from the entity's own notices, which the player base listener also receives; the log can
  // thus show which of the two endings is told first.
  void OnEntityDestroyed(CGdEntity* entity) override { log.push_back("entity " + std::to_string(entity->GetId())); }
  static std::string Id(const CGdEntity* e) { return std::to_string(e->GetId()); }
  std::vector<std::string> log;
};

class GdPlayerBaseTest : public ::testing::Test {
 protected:
  // Loading a record needs a reader for its category. This one builds a plain CGdPlayerBase, so a
  // loaded player is not a CCheckedPlayer and does not count its checks.
  GdPlayerBaseTest() {
    // Computer clans are player bases with nothing of their own stored.
    plugins.RegisterEntity(kGdCategoryAiClan, {[](uint32_t, CBaseStreamInputSeekable& in, uint32_t mode,
                                                  CGdListenerLoadSaveLoad* load) -> CGdEntity* {
                                                 return new CGdPlayerBase(kGdCategoryAiClan, in, mode, load);
                                               },
                                               nullptr});
  }

  // The fixed values come back throughout the tests: global player 3, team 4, color 6, avatar
  // level 9 and record value 77. The record is a local, which works because the player keeps a
  // copy of its own.
  CCheckedPlayer* Player(uint32_t type = 1, uint32_t fraction = kFaction) {
    CTestRPGRecord record;
    record.avatarLevel = 9;
    record.value = 77;
    return sim.Spawn<CCheckedPlayer>(kGdCategoryAiClan, 3u, type, fraction, uint8_t{4}, uint8_t{6}, record);
  }
  // A building of the player's, complete strategy building unless told.
  CTestBuilding* Building(CGdPlayerBase* player, uint16_t type, uint8_t flags = kComplete | kStrategy) {
    // The building entity and the player's list are separate: the list holds just the id under its
    // type. With a null player the building exists but belongs to no list.
    auto* b = sim.Spawn<CTestBuilding>(CGeoVector3{}, type, flags);
    if (player) player->AddBuilding(b->GetId(), type);
    return b;
  }
  // Step by step, so that every trigger fires at its step.
  void RunTo(uint32_t step) {
    while (sim.Scheduler().GetCurrentStep() < step) sim.Step();
  }
  // Marks the entity as carrying an aspect of the type.
  static void Give(CGdEntity* e, uint16_t type) { new CTestStoredAspect(e, type, 0); }

  CTestGameData data;
  CGdSimHarness sim{CGdSimHarness::RegistryOnly()};
  CTestPluginScope plugins;  // after the harness: it starts from the harness's set
};

TEST_F(GdPlayerBaseTest, ANewPlayerHoldsThreeEmptyGoodsAndChecksTheEndOfGameEveryTwentySteps) {
  // Starting at step 5 rather than 0 shows that the first check is counted from the player's
  // creation: it falls on 5 + 20 = 25.
  RunTo(5);
  CCheckedPlayer* p = Player();
  EXPECT_EQ(p->GetGoods(), (CGdPlayerBase::Goods{{1, {}}, {4, {}}, {5, {}}}));
  EXPECT_EQ(p->GetWorkerLimit(), 60u);
  EXPECT_EQ(p->GetFlags(), 1u);
  EXPECT_EQ(p->GetState(), 1u);
  EXPECT_EQ(p->GetInitialWorkersStarted(), 0u) << "as computer clans keep it";
  EXPECT_EQ(p->GetGlobalPlayer(), 3u);
  EXPECT_EQ(p->GetTeam(), 4u);
  EXPECT_EQ(p->GetColor(), 6u);
  EXPECT_EQ(p->GetFraction(), kFaction);
  // The link observes the player's own record.
  ASSERT_NE(p->GetRPGDataLink(), nullptr);
  const auto& observers = static_cast<CTestRPGRecord*>(p->GetRPGData())->listeners;
  ASSERT_EQ(observers.size(), 1u);
  // The cast gives the address of the listener part inside the link, which may differ from the
  // address of the link itself; the record keeps the former.
  EXPECT_EQ(observers[0].first, static_cast<IGdRPGRecordListener*>(p->GetRPGDataLink()));
  EXPECT_STREQ(observers[0].second, "CGdRPGData::CGdRPGData");
  // The first number is the step at which the trigger fires, the second its reason. Only the step
  // moves on, from 25 to 45, while the reason stays 25.
  EXPECT_EQ(sim.Scheduler().GetObjectTriggers(p), (std::vector<SGdObjectTrigger>{{25, 25}}));
  EXPECT_EQ(p->GetTarget().ref, (SGdEntityRef{kGdCategoryPlayer, 0, p->GetId()}));

  // The check runs every 20 steps until the game is over for the player.
  p->endAt = 2;
  RunTo(25);
  EXPECT_EQ(p->checks, 1);
  EXPECT_EQ(sim.Scheduler().GetObjectTriggers(p), (std::vector<SGdObjectTrigger>{{45, 25}}));
  RunTo(45);
  EXPECT_EQ(p->checks, 2);
  EXPECT_TRUE(sim.Scheduler().GetObjectTriggers(p).empty());
  // Won is as final.
  CCheckedPlayer* winner = Player();
  // Won before the first check, which is due at 45 + 20 = 65. That check still runs once, and then
  // no further one is scheduled.
  winner->SetGameWon();
  RunTo(65);
  EXPECT_EQ(winner->checks, 1);
  EXPECT_TRUE(sim.Scheduler().GetObjectTriggers(winner).empty());
}

TEST_F(GdPlayerBaseTest, TheRolePlayingRecordIsTheNewPlayersOwnCopy) {
  CTestRPGRecord source;
  source.avatarLevel = 12;
  auto* p = sim.Spawn<CGdPlayerBase>(kGdCategoryAiClan, 1u, 1u, 1u, uint8_t{1}, uint8_t{1}, source);
  // Changed after the spawn, so a player that merely pointed to the source would now report level
  // 3 instead of 12.
  source.avatarLevel = 3;
  EXPECT_EQ(p->GetAvatarLevel(), 12u);
  EXPECT_NE(p->GetRPGData(), &source);
}

TEST_F(GdPlayerBaseTest, GoodsAreTakenAddedAndCreditedWithTheirBonus) {
  CGdPlayerBase* p = Player();
  p->AddGoodEntry(kGoodStone, 10);
  // Returns what is left, not what was taken: 10 of 10 leaves 0, and below 10 of 11 leaves 1. The
  // same 0 comes back for a good without entry, so the result alone does not tell whether anything
  // was taken.
  EXPECT_EQ(p->TakeGood(kGoodStone, 10, 0, 0), 0u);
  EXPECT_EQ(p->GetGoodAmount(kGoodStone), 0u);
  p->AddGoodEntry(kGoodStone, 11);
  EXPECT_EQ(p->TakeGood(kGoodStone, 10, 0, 0), 1u);
  EXPECT_EQ(p->AddGood(kGoodStone, 6), 7u);

  // A complete stone drop-off gives Stone its bonus; AddGoodEntry keeps it.
  EXPECT_EQ(p->GetGoodAmountWithBonus(kGoodStone, 100), 100u);
  CTestBuilding* dropOff = Building(p, kStoneDropOff);
  EXPECT_EQ(p->GetGoodStatus(kGoodStone), CGdPlayerBase::kGoodStatusBonus);
  // Sets the amount instead of adding to it: the 7 from before become 30, not 37. The status of an
  // existing entry stays as it is.
  p->AddGoodEntry(kGoodStone, 30);
  EXPECT_EQ(p->GetGoodAmount(kGoodStone), 30u);
  EXPECT_EQ(p->GetGoodStatus(kGoodStone), CGdPlayerBase::kGoodStatusBonus);
  // The bonus is a fifth, with the fraction dropped: 7 becomes 8.4 and counts as 8, while 100
  // becomes 120.
  EXPECT_EQ(p->GetGoodAmountWithBonus(kGoodStone, 7), 8u);
  EXPECT_EQ(p->GetGoodAmountWithBonus(kGoodStone, 100), 120u);
  EXPECT_EQ(p->GetGoodAmountWithBonus(kGoodSilver, 100), 100u);

  // A good without entry is neither taken nor credited.
  const uint32_t kGold = 2;
  EXPECT_EQ(p->TakeGood(kGold, 5, 0, 0), 0u);
  EXPECT_EQ(p->AddGood(kGold, 5), 0u);
  EXPECT_EQ(p->GetGoodAmount(kGold), 0u);
  EXPECT_EQ(p->GetGoodAmountWithBonus(kGold, 100), 100u);
  EXPECT_EQ(p->GetGoods().size(), 3u);
  // Only this call creates a missing entry; AddGood above left the list at three goods. The new
  // entry starts without a bonus.
  p->AddGoodEntry(kGold, 5);
  EXPECT_EQ(p->GetGoods().at(kGold), (CGdPlayerBase::SGood{5, 0}));

  // A drop-off under construction, or a dead one, gives no bonus; losing the
  // last complete one takes the bonus away.
  Building(p, kStoneDropOff, kStrategy);
  CTestBuilding* dead = Building(p, kStoneDropOff);
  dead->alive = false;
  // Asks again with three drop-offs listed: one complete, one under construction and one dead. The
  // first alone keeps the bonus up.
  p->UpdateGoodBonus(kStoneDropOff);
  EXPECT_EQ(p->GetGoodStatus(kGoodStone), CGdPlayerBase::kGoodStatusBonus);
  // Removal works out the bonus again by itself; the unfinished and the dead drop-off that remain
  // do not count.
  p->RemoveBuilding(dropOff->GetId(), kStoneDropOff);
  EXPECT_EQ(p->GetGoodStatus(kGoodStone), 0u);
  EXPECT_EQ(p->GetGoodAmountWithBonus(kGoodStone, 100), 100u);
}

TEST_F(GdPlayerBaseTest, ThePopulationCapFollowsTheHeadquartersAndTheFactionsLimitUpgrades) {
  CGdPlayerBase* computer = Player(CGdPlayerBase::kTypeComputer);
  // A computer player is held at 100 without any building or upgrade; the 150 of its own limit is
  // higher and so has no effect.
  computer->AddWarriorLimit(150);
  EXPECT_EQ(computer->GetWarriorLimitEffective(), 100u);
  CGdPlayerBase* human = Player();
  human->AddWarriorLimit(150);
  // Has no effect until there is a headquarters, but it is remembered: with the building and the
  // second upgrade the cap is 70, not 50.
  human->AddBuildingUpgrade(kLimitUpgrade1);
  EXPECT_EQ(human->GetWarriorLimitEffective(), 30u) << "without headquarters";
  Building(human, kHeadquarters, kStrategy);  // complete or not
  human->AddBuildingUpgrade(kLimitUpgrade2);
  EXPECT_EQ(human->GetWarriorLimitEffective(), 70u);
  // Lowers the player's own limit from 150 to 50. The effective limit is the smaller of this and
  // the cap of 70.
  human->AddWarriorLimit(-100);
  EXPECT_EQ(human->GetWarriorLimitEffective(), 50u) << "the limit itself when lower";

  const struct {
    uint32_t fraction;
    uint16_t headquarters;
    std::vector<uint32_t> upgrades;
  } factions[] = {{1, 131, {11, 12, 13}}, {2, 163, {29, 31, 33}}, {3, 147, {28, 30, 32}},
                  {8, 191, {45, 46, 47}}, {9, 205, {58, 59, 60}}, {5, 168, {11, 29, 58}}};
  // Each faction has its own headquarters type and three upgrades, which lift the cap from 30 to
  // 50, 70 and 80. Fraction 5 is the counterexample: it gets a headquarters and upgrades that work
  // for others, and stays at 30.
  for (const auto& f : factions) {
    SCOPED_TRACE(f.fraction);
    CGdPlayerBase* p = Player(1, f.fraction);
    Building(p, f.headquarters);
    // An upgrade that belongs to no faction in the table; the first cap is still 30.
    p->AddBuildingUpgrade(999);
    std::vector<uint16_t> caps{p->ComputeWarriorLimitCap()};
    for (uint32_t upgrade : f.upgrades) {
      p->AddBuildingUpgrade(upgrade);
      // Adding the same upgrade twice must not count it twice, or the caps would rise too early.
      p->AddBuildingUpgrade(upgrade);  // no duplicates
      caps.push_back(p->ComputeWarriorLimitCap());
    }
    EXPECT_EQ(caps,
              f.fraction == 5 ? (std::vector<uint16_t>{30, 30, 30, 30}) : (std::vector<uint16_t>{30, 50, 70, 80}));
  }
}

TEST_F(GdPlayerBaseTest, CountersLimitsAndLimitedUnitsStopAtZero) {
  CGdPlayerBase* p = Player();
  // A count of 3 reaches the limit and 2 does not, as the next lines show.
  p->AddLimitedUnitCount(3);
  EXPECT_TRUE(p->IsLimitedUnitCountReached());
  p->RemoveLimitedUnitCount(1);
  EXPECT_FALSE(p->IsLimitedUnitCountReached());
  p->AddLimitedUnitCount(1);
  // Takes 5 from 3. The counters are unsigned, so without a stop at 0 the result would wrap round
  // to a huge number.
  p->RemoveLimitedUnitCount(5);
  EXPECT_EQ(p->GetLimitedUnitCount(), 0u);
  p->AddWarriorLimit(5);
  p->RemoveWarriorLimit(7);
  EXPECT_EQ(p->GetWarriorLimit(), 0u);
  p->AddWorkerCountQueue(-1);
  EXPECT_EQ(p->GetWorkerCountQueue(), 0u);
  p->DecreaseWarriorCount(0);
  p->AddWarriorCount(3);
  p->DecreaseWarriorCount(5);
  EXPECT_EQ(p->GetWarriorCount(), 0u);
  // A new player starts with 60, so this ends exactly at 0.
  p->AddWorkerLimit(-60);
  EXPECT_EQ(p->GetWorkerLimit(), 0u);
}

TEST_F(GdPlayerBaseTest, LevelsFollowTheAvatarsLevelByTheRecordsRules) {
  CGdPlayerBase* p = Player();
  auto& record = static_cast<CTestRPGRecord&>(*p->GetRPGData());
  // Level 9 comes from the record that Player fills in; from it the record's rules make unit level
  // 6 and hero minimum 8.
  EXPECT_EQ(p->GetAvatarLevel(), 9u);
  EXPECT_EQ(p->GetUnitLevel(), 6u);
  EXPECT_EQ(p->GetHeroMinimumLevel(), 8u);
  // The record's rules, not a copy of them: a record with rules of its own.
  record.unitLevel = 2;
  record.heroMinimumLevel = 3;
  EXPECT_EQ(p->GetUnitLevel(), 2u);
  EXPECT_EQ(p->GetHeroMinimumLevel(), 3u);
}

TEST_F(GdPlayerBaseTest, HeroPositionsPastTheSeventhReadNothingAndChangeNothing) {
  CGdPlayerBase* p = Player();
  p->SetHeroFigure(6, 40);
  p->SetHeroDeathStep(6, 100);
  // Setting a death step moves the former one into the previous field: after 100 and 120 the hero
  // holds 120 with 100 before it.
  p->SetHeroDeathStep(6, 120);
  p->SetHeroResurrectStep(6, 130);
  EXPECT_EQ(p->GetHero(6), (CGdPlayerBase::SPartyFigure{40, 120, 100, 130}));
  CBaseChecksum32 before;
  p->ComputeChecksum(before);
  // Positions 0 to 6 are valid. 7 is the first beyond them and 0xFFFF the largest a caller can
  // pass. The checksums around the loop also show a write that would land in a neighbouring field.
  for (uint16_t position : {uint16_t{7}, uint16_t{8}, uint16_t{0xFFFF}}) {
    p->SetHeroFigure(position, 41);
    p->SetHeroDeathStep(position, 1);
    p->SetHeroDeathStepPrevious(position, 1);
    p->SetHeroResurrectStep(position, 1);
    EXPECT_EQ(p->GetHeroFigure(position), 0u);
    EXPECT_EQ(p->GetHero(position), CGdPlayerBase::SPartyFigure{});
  }
  CBaseChecksum32 after;
  p->ComputeChecksum(after);
  EXPECT_EQ(after.GetValue(), before.GetValue());

  p->SetAvatarDeathStep(50);
  // Clearing the step with 0 moves the old value on as well, so the previous step is 50 and the
  // current one 0.
  p->SetAvatarDeathStep(0);
  EXPECT_EQ(p->GetAvatar(), (CGdPlayerBase::SPartyFigure{0, 0, 50, 0}));
}

TEST_F(GdPlayerBaseTest, LosingTheLastCompleteStrategyBuildingOfATypeCancelsTheProductionThatNeedsIt) {
  CGdPlayerBase* p = Player();
  CTestBuilding* barracks = Building(p, 40);
  CTestBuilding* second = Building(p, 40);
  CTestBuilding* producer = Building(p, 41);
  CTestBuilding* building = Building(p, 41, kStrategy);  // under construction
  CTestBuilding* idle = Building(p, 42);                 // no production aspect
  // The unfinished building gets the aspect too, so that its missing call can be put down to its
  // state alone; the one of type 42 is complete but lacks the aspect.
  for (CTestBuilding* b : {producer, building, second}) Give(b, kGdAspectTypeUnitProductionRTS);
  p->RemoveBuilding(barracks->GetId(), 40);
  EXPECT_TRUE(producer->calls.empty()) << "another complete one is left";
  // The entity itself lives on in the registry and is just marked dead; the loss is decided by
  // what the player's list still holds of type 40, which is now nothing.
  second->alive = false;
  p->RemoveBuilding(second->GetId(), 40);
  EXPECT_EQ(producer->calls, (std::vector<std::string>{"cancel type 40"}));
  EXPECT_TRUE(building->calls.empty());
  EXPECT_TRUE(idle->calls.empty());
  EXPECT_TRUE(p->HasBuildingType(40)) << "the emptied type keeps its entry";
  EXPECT_EQ(p->GetBuildingsOfType(40), std::set<uint32_t>{});
  // Types 40, 41 and 42: the emptied type 40 still counts. A type the player never had is
  // different and gives null from FindBuildingsOfType.
  EXPECT_EQ(p->GetBuildingTypeCount(), 3u);
  EXPECT_EQ(p->GetAllBuildings(), (std::set<uint32_t>{producer->GetId(), building->GetId(), idle->GetId()}));

  // NPC buildings cancel nothing; an id the type does not hold is no loss.
  CTestBuilding* npc = Building(p, 43, kComplete);
  p->RemoveBuilding(npc->GetId(), 43);
  // The building is listed under 42, not 41. With the wrong type nothing is removed and no
  // production is cancelled.
  p->RemoveBuilding(idle->GetId(), 41);
  EXPECT_EQ(producer->calls.size(), 1u);
  EXPECT_TRUE(p->HasBuilding(idle->GetId(), 42));
  EXPECT_EQ(p->FindBuildingsOfType(44), nullptr);
}

TEST_F(GdPlayerBaseTest, ABuildingUpgradeGoesOnlyWithTheLastBuildingThatHoldsIt) {
  CGdPlayerBase* p = Player();
  CTestBuilding* a = Building(p, kHeadquarters);
  CTestBuilding* b = Building(p, kHeadquarters);
  CTestBuilding* producer = Building(p, 40);
  for (CTestBuilding* x : {a, b}) {
    Give(x, kGdAspectTypeBuildingUpgrade);
    x->upgrades = {kLimitUpgrade1};
  }
  Give(producer, kGdAspectTypeUnitProductionRTS);
  p->AddBuildingUpgrade(kLimitUpgrade1);
  // The id names the building that gives the upgrade up, and the search for another provider
  // leaves it out.
  p->RemoveBuildingUpgrade(kLimitUpgrade1, a->GetId());
  EXPECT_TRUE(p->HasBuildingUpgrade(kLimitUpgrade1)) << "b still provides it";
  b->upgrades.clear();
  // Building a still lists the upgrade here, yet it goes, because a is the building being given up
  // and b no longer has it.
  p->RemoveBuildingUpgrade(kLimitUpgrade1, a->GetId());
  EXPECT_FALSE(p->HasBuildingUpgrade(kLimitUpgrade1));
  EXPECT_EQ(producer->calls, (std::vector<std::string>{"cancel upgrade 11"}));
  p->RemoveBuildingUpgrade(kLimitUpgrade1, a->GetId());
  EXPECT_EQ(producer->calls.size(), 1u) << "an upgrade it does not have cancels nothing";
}

TEST_F(GdPlayerBaseTest, CompletingAUnitUpgradeReplacesItsPartnerAndMapsTheUnitType) {
  CGdPlayerBase* p = Player();
  // Completing needs a begun upgrade. State 0 means begun and 1 done, and only a done one changes
  // the unit type.
  p->CompleteUnitUpgrade(kUnitUpgradeA);
  EXPECT_FALSE(p->HasUnitUpgrade(kUnitUpgradeA)) << "never begun";
  p->AddUnitUpgrade(kUnitUpgradeA);
  p->AddUnitUpgrade(kUnitUpgradeC);
  EXPECT_EQ(p->GetUnitUpgradeState(kUnitUpgradeA), 0u);
  EXPECT_EQ(p->GetUpgradedUnitType(12), 12u);
  p->CompleteUnitUpgrade(kUnitUpgradeA);
  // Adding an upgrade that is already there must not set it back from 1 to 0.
  p->AddUnitUpgrade(kUnitUpgradeA);  // stays done
  EXPECT_EQ(p->GetUnitUpgradeState(kUnitUpgradeA), 1u);
  EXPECT_EQ(p->GetUpgradedUnitType(12), 13u);
  // The partner replaces it.
  p->AddUnitUpgrade(kUnitUpgradeB);
  // Completing B drops A, so unit type 12 now maps to 14 instead of 13.
  p->CompleteUnitUpgrade(kUnitUpgradeB);
  EXPECT_FALSE(p->HasUnitUpgrade(kUnitUpgradeA));
  EXPECT_EQ(p->GetUpgradedUnitType(12), 14u);
  // A went when B was completed, so nothing is left to map type 12, and it becomes itself again.
  p->RemoveUnitUpgrade(kUnitUpgradeB);
  EXPECT_EQ(p->GetUpgradedUnitType(12), 12u);
  EXPECT_EQ(p->GetUnitUpgrades(), (std::map<uint32_t, uint32_t>{{kUnitUpgradeC, 0}}));
  // Ids the game data lacks change nothing.
  p->AddUnitUpgrade(77);
  p->CompleteUnitUpgrade(77);
  // 0 is also the state of an upgrade that has been begun, so it does not prove that the player
  // has one; HasUnitUpgrade tells the two apart.
  EXPECT_EQ(p->GetUnitUpgradeState(77), 0u);
}

TEST_F(GdPlayerBaseTest, RequirementsNeedOneCompleteBuildingOfTheTypesAndEveryUpgrade) {
  CGdPlayerBase* p = Player();
  SResRequirements r;
  EXPECT_TRUE(p->CheckRequirements(r));
  // One complete building of any listed type is enough: 40 is unfinished, but a finished 41 meets
  // the list.
  r.UnitTypes = {40, 41};  // the first list: building types
  Building(p, 40, kStrategy);
  EXPECT_FALSE(p->CheckRequirements(r)) << "not complete";
  Building(p, 41);
  EXPECT_TRUE(p->CheckRequirements(r)) << "only a complete B";
  // Unlike the first list, this one has to be met in full: with one of the two upgrades the check
  // still fails. Empty lists ask for nothing.
  r.BuildingTypes = {kLimitUpgrade1, kLimitUpgrade2};  // the second list: building upgrades
  p->AddBuildingUpgrade(kLimitUpgrade1);
  EXPECT_FALSE(p->CheckRequirements(r));
  p->AddBuildingUpgrade(kLimitUpgrade2);
  EXPECT_TRUE(p->CheckRequirements(r));
}

TEST_F(GdPlayerBaseTest, TheInitialWorkerSpawnStartsAtEveryHeadquartersWithItsAspect) {
  CGdPlayerBase* p = Player(CGdPlayerBase::kTypeComputer);
  CTestBuilding* hq = Building(p, kHeadquarters);
  CTestBuilding* bare = Building(p, kHeadquarters);
  CTestBuilding* other = Building(p, 40);
  Give(hq, kGdAspectTypeInitialWorkerSpawn);
  // This building has the aspect but is no headquarters, while the bare one is a headquarters
  // without the aspect. Neither is started.
  Give(other, kGdAspectTypeInitialWorkerSpawn);
  p->StartInitialWorkerSpawn();
  EXPECT_EQ(p->GetInitialWorkersStarted(), 1u);
  EXPECT_EQ(hq->calls, (std::vector<std::string>{"workers"}));
  EXPECT_TRUE(bare->calls.empty());
  EXPECT_TRUE(other->calls.empty());
}

TEST_F(GdPlayerBaseTest, ProvidedSlotsComeFromCurrentUpgradesAndBuildingsUnderConstruction) {
  CGdPlayerBase* p = Player();
  CTestBuilding* upgraded = Building(p, kHeadquarters);
  Give(upgraded, kGdAspectTypeBuildingUpgrade);
  // The slots come from the upgrade the building itself reports as current, not from the player's
  // list of upgrades, which is empty here. This one gives 30.
  upgraded->currentUpgrade = kLimitUpgrade2;
  Building(p, kHeadquarters);             // complete, without upgrade aspect
  Building(p, kHeadquarters, kStrategy);  // under construction: its record's 10
  Building(p, kStoneDropOff, kStrategy);  // 5
  Building(p, 40, kStrategy);             // no record
  // The complete headquarters without the aspect and the building without a record add nothing,
  // which leaves 30 + 10 + 5.
  EXPECT_EQ(p->ComputeProvidedUnitSlots(), 30u + 10u + 5u);
}

TEST_F(GdPlayerBaseTest, WorkerCountFactorGrowsWithTheWorkforce) {
  CGdPlayerBase* p = Player();
  // The steps add up, so the factor is read at 19, 20, 39, 40, 49 and 50 workers: on both sides of
  // each threshold.
  const std::pair<int16_t, float> cases[] = {{19, 1.0f}, {1, 1.5f}, {19, 1.5f}, {1, 2.0f}, {9, 2.0f}, {1, 2.5f}};
  for (const auto& [more, factor] : cases) {
    p->AddWorkerCount(more);
    EXPECT_EQ(CGdPlayerBase::GetWorkerCountFactor(p), factor) << p->GetWorkerCount();
  }
  p->AddWorkerCount(-50);
  // The line before brought the workers back to 0, so the 20 in the queue alone reach the first
  // threshold.
  p->AddWorkerCountQueue(20);
  EXPECT_EQ(CGdPlayerBase::GetWorkerCountFactor(p), 1.5f) << "queued workers count too";
  EXPECT_EQ(CGdPlayerBase::GetWorkerCountFactor(nullptr), 1.0f);
}

TEST_F(GdPlayerBaseTest, PlayersAreFoundByIdAndHumansByTheirNumberInTheSetup) {
  CGdPlayerBase* clan = Player();
  auto* human = sim.Spawn<CTestPlayer>(1u);
  // Has the category of a player but is a plain entity, so the lookup has to check the class as
  // well and gives null.
  auto* other = sim.Spawn<CTestEntity>(kGdCategoryPlayer);
  EXPECT_EQ(GdGetPlayerById(clan->GetId()), clan);
  EXPECT_EQ(GdGetPlayerById(other->GetId()), nullptr);
  EXPECT_EQ(GdGetPlayerById(999), nullptr);
  // The clan does have number 3, set by Player; the search by number still passes it over.
  EXPECT_EQ(CGdPlayerBase::GetPlayerByGlobalPlayer(3), nullptr) << "clans are not looked at";
  EXPECT_EQ(CGdPlayerBase::GetPlayerByGlobalPlayer(0), human);
}

TEST_F(GdPlayerBaseTest, ListenersHearTheEndOfTheGameAndThePlayersEnd) {
  CGdPlayerBase* p = Player();
  CPlayerLog log;
  p->AddListener(&log, "log");
  EXPECT_TRUE(p->GetListeners().Contains(&log)) << "the entity's list too";
  p->SetGameOverWithTexts("a", "b");
  p->SetGameWon();
  p->NotifyMerchantReached(9);
  p->NotifySwitchPlatform("x", "y");
  p->SetGameOver(0);
  const std::string id = std::to_string(p->GetId());
  // Both flags read 0 here because the listeners are told before any flag is set, and SetGameOver
  // adds no line of its own.
  EXPECT_EQ(log.log, (std::vector<std::string>{"over " + id + " a b 0", "won " + id + " 0", "merchant " + id + " 9",
                                               "platform " + id + " x y"}));
  EXPECT_EQ(p->GetGameOver(), 0u) << "set without telling anyone";

  // The registry hears of team changes.
  struct CTeams : CGdIdAdministrationListener {
    void OnTeamChanged(CGdEntity*, uint32_t old) override { teams.push_back(old); }
    std::vector<uint32_t> teams;
  } teams;
  sim.Registry().AddListener(&teams, "teams");
  p->SetTeam(9);
  EXPECT_EQ(p->GetTeam(), 9u);
  // The listener gets the former team, 4; the new one can be read from the player.
  EXPECT_EQ(teams.teams, std::vector<uint32_t>{4});
  // The listener is a local of this test and would be gone before the registry.
  sim.Registry().RemoveListener(&teams);

  log.log.clear();
  delete p;
  // The player base tells its end first and the entity part follows. The id text was made before
  // the delete, as the player cannot be asked any more.
  EXPECT_EQ(log.log, (std::vector<std::string>{"destroyed " + id, "entity " + id}));

  CGdPlayerBase* q = Player();
  q->AddListener(&log, "log");
  // One call takes the listener out of both lists that adding had put it in; if one kept it, the
  // next notice would go to a dead object once the log is gone.
  q->RemoveListener(&log);
  EXPECT_FALSE(q->GetListeners().Contains(&log));
  EXPECT_FALSE(q->GetPlayerBaseListeners().Contains(&log));
}

// --- the savegame block -------------------------------------------------------------

// What differs between the stored records below.
struct SStored {
  // Stored from version 9 on; a player from an older record has 0 and saves that.
  uint16_t limited = 2;
  // Stored from version 8 on; without the list a saved record has an empty one, just its count of
  // 0.
  bool unitUpgrades = true;
};

class GdPlayerBaseRecordTest : public GdPlayerBaseTest {
 protected:

  // The player whose record Stored describes.
  CGdPlayerBase* StoredPlayer() {
    CGdPlayerBase* p = Player(2);
    // Called before any building is listed, so it starts no workers and only sets the flag, which
    // the record stores as 1.
    p->StartInitialWorkerSpawn();
    p->AddGood(kGoodStone, 100);
    p->AddGood(kGoodSilver, 50);
    p->SetAvatarFigure(41);
    p->SetAvatarDeathStepPrevious(7);
    p->SetAvatarResurrectStep(8);
    p->SetHeroFigure(2, 42);
    p->SetHeroDeathStep(6, 43);
    p->AddWarriorCount(12);
    p->AddWorkerCount(3);
    p->AddLimitedUnitCount(2);
    p->AddWarriorCountQueue(1);
    p->AddWorkerCountQueue(2);
    p->AddWarriorLimit(40);
    p->SetTeamPosition(1);
    p->SetTitanActive(1);
    // Buildings and upgrades are added in descending order on purpose: the record has them
    // ascending, so the order of adding must not matter. No entity with the ids 50 or 51 is needed
    // for listing them.
    p->AddBuilding(51, kHeadquarters);
    p->AddBuilding(50, kHeadquarters);
    p->AddBuildingUpgrade(kLimitUpgrade2);
    p->AddBuildingUpgrade(kLimitUpgrade1);
    p->AddUnitUpgrade(kUnitUpgradeC);
    p->AddUnitUpgrade(kUnitUpgradeA);
    p->CompleteUnitUpgrade(kUnitUpgradeA);
    // Neither stored.
    p->SetCurrentLootTarget(5);
    p->SetManaCheat(1);
    return p;
  }

  // Its savegame record in the layout of `version`, written independently.
  static std::string Stored(uint8_t version, uint32_t id, const SStored& s = {}) {
    // Written byte by byte without the player's own save code, so an error shared by saving and
    // loading cannot hide. Whoever changes the layout has to change the offsets in the damaged
    // record test too.
    CTestBytes b;
    b.U32(kGdCategoryAiClan).U32(0);
    b.U8(2).U32(id).U16(0).U16(0);  // entity block without abilities and spells
    // One pending trigger at step 20 with reason 25: the player was created at step 0.
    b.U8(1).U16(1).U32(20).U8(25);  // the end-of-game check
    b.U16(0);                       // no aspects
    b.U8(version).U32(1).U32(3).U8(2).U8(1);
    // A count of 3, then six bytes per good: number, amount and status, 18 bytes in all.
    b.U16(3).U8(1).U32(100).U8(0).U8(4).U32(50).U8(0).U8(5).U32(0).U8(0);
    b.U32(41).U32(0).U32(7).U32(8);
    // Seven heroes of 16 bytes each, with figure, death step, previous death step and resurrect
    // step. Only the figure of position 2 and the death step of position 6 are set.
    for (uint32_t i = 0; i < 7; ++i) b.U32(i == 2 ? 42 : 0).U32(i == 6 ? 43 : 0).U32(0).U32(0);
    b.U16(12).U16(3);
    if (version >= 9) b.U16(s.limited);
    b.U16(1).U16(2).U16(40).U16(60);
    b.U8(1).U8(4).U8(1).U8(6).U8(1);
    b.U32(1).U32(0).U32(0).U32(0);
    // One type with two building ids. The type count, the type and the id count take two bytes
    // each, the ids four.
    b.U16(1).U16(kHeadquarters).U16(2).U32(50).U32(51);
    b.U16(2).U32(kLimitUpgrade1).U32(kLimitUpgrade2);
    if (version >= 8) {
      if (s.unitUpgrades) {
        // Pairs of upgrade and state: A is done and C just begun.
        b.U16(2).U32(kUnitUpgradeA).U32(1).U32(kUnitUpgradeC).U32(0);
      } else {
        b.U16(0);
      }
    }
    b.U8(1).U8(1).U16(9).U32(77);  // the test record
    return b.Bytes();
  }

  CGdPlayerBase* Load(const std::string& record) {
    const SGdTestLoadedEntity loaded = GdTestLoadEntity(record, kGdModeSavegame);
    // A reader that stops early or late would still give a player, so the number of bytes read is
    // checked as well.
    EXPECT_EQ(loaded.read, record.size());
    return dynamic_cast<CGdPlayerBase*>(loaded.entity);
  }
};

TEST_F(GdPlayerBaseRecordTest, EveryVersionLoadsAndSavesAsVersionNine) {
  CGdPlayerBase* p = StoredPlayer();
  const uint32_t id = p->GetId();
  ASSERT_EQ(GdTestSaveEntity(*p, kGdModeSavegame), Stored(9, id));
  EXPECT_EQ(GdTestSaveEntity(*p, kGdModeMap), CTestBytes().U32(kGdCategoryAiClan).U32(0).U8(2).U16(0).Bytes())
      << "a map record is the entity block alone";
  // The stored records carry the same id, so the first player has to go before they are loaded.
  delete p;

  const struct {
    uint8_t version;
    SStored resaved;
    // What unit type 12 becomes after loading: 13 by the completed upgrade A, but still 12 from
    // version 7, which has no unit upgrades.
    uint32_t upgradedType;
  } cases[] = {{9, {}, 13}, {8, {.limited = 0}, 13}, {7, {.limited = 0, .unitUpgrades = false}, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.version));
    CGdPlayerBase* loaded = Load(Stored(c.version, id));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(GdTestSaveEntity(*loaded, kGdModeSavegame), Stored(9, id, c.resaved));
    EXPECT_EQ(loaded->GetUpgradedUnitType(12), c.upgradedType);
    EXPECT_EQ(loaded->GetUpgradedUnitType(20), 20u);
    // Loot target and mana cheat were set to 5 and 1 on the original player; they are not in the
    // record and start again at 0.
    EXPECT_EQ(loaded->GetCurrentLootTarget(), 0u);
    EXPECT_EQ(loaded->GetManaCheat(), 0u);
    EXPECT_EQ(loaded->GetAvatarLevel(), 9u);
    EXPECT_EQ(sim.Scheduler().GetObjectTriggers(loaded), (std::vector<SGdObjectTrigger>{{20, 25}}));
    delete loaded;
  }
}

TEST_F(GdPlayerBaseRecordTest, DamagedRecordsEndTheLoadWithTheirError) {
  // No entity has this id before, so finding it after a failed load would mean that a half-read
  // player stayed in the registry.
  const uint32_t id = 900;
  // 8 bytes of category, 9 of id and empty lists, 8 of the trigger and 2 for the aspect count.
  const size_t block = 27;  // after the entity block with its pending trigger
  // Overwrites bytes in place and keeps the length, so everything behind the damage stays at its
  // offset.
  auto with = [&](size_t offset, const std::string& bytes) {
    std::string r = Stored(9, id);
    return r.replace(offset, bytes.size(), bytes);
  };
  // Skips the version, two 32-bit values, the type and the state: 27 + 11 = 38.
  const size_t goods = block + 1 + 4 + 4 + 1 + 1;
  // From the goods count over 18 bytes of goods, 16 of the avatar, seven heroes, seven 16-bit
  // counters, five single bytes and four 32-bit values: 38 + 183 = 221. Behind it, +4 is the count
  // of building ids, +14 that of building upgrades, +24 that of unit upgrades, +26 the first unit
  // upgrade and +42 the test record.
  const size_t types = goods + 2 + 18 + 16 + 7 * 16 + 7 * 2 + 5 + 16;
  const struct {
    const char* what;
    std::string record;
    std::string error;
  } cases[] = {
      {"version 6", with(block, CTestBytes().U8(6).Bytes()),
       "CGdPlayerBase::CGdPlayerBase: save, unhandled version! (Version: 6 / Current: 9)"},
      {"version 10", with(block, CTestBytes().U8(10).Bytes()),
       "CGdPlayerBase::CGdPlayerBase: save, unhandled version! (Version: 10 / Current: 9)"},
      {"too many goods", with(goods, CTestBytes().U16(0xFFFF).Bytes()), "Stream exception"},
      {"too many building types", with(types, CTestBytes().U16(0xFFFF).Bytes()), "Stream exception"},
      {"too many buildings of a type", with(types + 4, CTestBytes().U16(0xFFFF).Bytes()), "Stream exception"},
      {"too many building upgrades", with(types + 14, CTestBytes().U16(0xFFFF).Bytes()), "Stream exception"},
      {"too many unit upgrades", with(types + 24, CTestBytes().U16(0xFFFF).Bytes()), "Stream exception"},
      {"unknown unit upgrade", with(types + 26, CTestBytes().U32(77).Bytes()),
       "CGdPlayerBase::CGdPlayerBase: savegame: unknown unit upgrade! (UpgradeId: 77)\n"},
      {"unknown record version", with(types + 42, CTestBytes().U8(2).Bytes()), "CTestRPGRecord: wrong version!"},
      {"cut short", Stored(9, id).substr(0, Stored(9, id).size() - 1), "Stream exception"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Compares the beginning only, as a message may go on after the expected text.
    EXPECT_EQ(GdTestEntityLoadError(c.record, kGdModeSavegame).rfind(c.error, 0), 0u)
        << GdTestEntityLoadError(c.record, kGdModeSavegame);
    EXPECT_FALSE(sim.Registry().EntityExists(id));
  }
}

TEST_F(GdPlayerBaseRecordTest, AMapRecordSetsUpANewPlayerWithAnEmptyRecord) {
  // Moves away from step 0, so that the first check at 3 + 20 = 23 shows the trigger was scheduled
  // anew: a map record holds none.
  RunTo(3);
  const std::string record = CTestBytes().U32(kGdCategoryAiClan).U32(0).U8(2).U16(0).Bytes();
  auto* p = dynamic_cast<CGdPlayerBase*>(GdTestLoadEntity(record, kGdModeMap).entity);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetGoods(), (CGdPlayerBase::Goods{{1, {}}, {4, {}}, {5, {}}}));
  EXPECT_EQ(p->GetWorkerLimit(), 60u);
  EXPECT_EQ(p->GetFlags(), 1u);
  EXPECT_EQ(p->GetState(), 1u);
  EXPECT_EQ(p->GetType(), 0u);
  EXPECT_EQ(p->GetAvatarLevel(), 0u);
  EXPECT_EQ(static_cast<CTestRPGRecord*>(p->GetRPGData())->value, 0u);
  EXPECT_EQ(sim.Scheduler().GetObjectTriggers(p), (std::vector<SGdObjectTrigger>{{23, 25}}));
  delete p;
  // Without a record class plugged in, no player can be read.
  plugins.Edit([](SGdPlugins& p) { p.createRPGRecord = nullptr; });
  EXPECT_EQ(GdTestEntityLoadError(record, kGdModeMap),
            "CGdPlayerBase::CGdPlayerBase: no role-playing record class is plugged in");
}

TEST_F(GdPlayerBaseRecordTest, ChecksumAndDumpCoverEveryFieldInOrder) {
  CGdPlayerBase* p = StoredPlayer();
  const uint32_t id = p->GetId();
  CTestBytes sum;
  // The entity's part comes first: category, subcategory, id and three empty lists.
  sum.U32(kGdCategoryAiClan).U32(0).U32(id).U32(0).U32(0).U32(0);
  sum.U32(3).U8(2).U8(1);
  // Not the savegame layout: the good's number takes four bytes here instead of one, and there is
  // no count in front.
  sum.U32(1).U32(100).U8(0).U32(4).U32(50).U8(0).U32(5).U32(0).U8(0);
  sum.U32(41).U32(0).U32(7).U32(8);
  for (uint32_t i = 0; i < 7; ++i) sum.U32(i == 2 ? 42 : 0).U32(i == 6 ? 43 : 0).U32(0).U32(0);
  // The limited unit count, which the savegame has between these values, is not part of the sum;
  // neither is the flag of the initial workers.
  sum.U16(12).U16(3).U16(1).U16(2).U16(40).U16(60);
  sum.U8(1).U8(4).U8(1).U8(6).U8(1);
  // Here the loot target 5 follows the titan flag, and the mana cheat comes after the unit
  // upgrades. Both count for the sum although the savegame leaves them out.
  sum.U32(1).U32(5).U32(0).U32(0).U32(0);
  sum.U16(kHeadquarters).U32(50).U32(51);
  sum.U32(kLimitUpgrade1).U32(kLimitUpgrade2);
  sum.U32(kUnitUpgradeA).U32(1).U32(kUnitUpgradeC).U32(0);
  sum.U32(1);
  sum.U8(1).U16(9).U32(77);
  CBaseMemoryStreamOutput out;
  p->ComputeChecksum(out);
  // Compares the bytes themselves rather than a checksum of them, so that a difference can be
  // located.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize()), sum.Bytes());

  CTestTextOutput entity;
  // The qualified call gets past the override and gives the entity's part alone, which the full
  // dump has to contain right after its checksum.
  p->CGdEntity::DumpDesync(entity);
  CTestTextOutput dump;
  p->DumpDesync(dump);
  std::string heroes;
  for (uint32_t i = 0; i < 7; ++i) {
    heroes += "HeroFigure (Pos, Figure, DeathStep, DeathStepPrevious, ResurrectStep): " + std::to_string(i) + ", " +
              (i == 2 ? "42" : "0") + ", " + (i == 6 ? "43" : "0") + ", 0, 0\n";
  }
  EXPECT_EQ(dump.Text(),
            "# CGdPlayerBase #\nCrc: " +
                std::to_string(CBaseChecksum32::Compute(sum.Bytes().data(), static_cast<uint32_t>(sum.Size()))) + "\n" +
                entity.Text() +
                "GlobalPlayer: 3\nType: 2\nState: 1\n"
                "GoodAmount (Good, Amount, Status): 1, 100, 0\nGoodAmount (Good, Amount, Status): 4, 50, 0\n"
                "GoodAmount (Good, Amount, Status): 5, 0, 0\n"
                "AvatarFigure: 41\nAvatarDeathStep: 0\nAvatarDeathStepPrevious: 7\nAvatarResurrecStep: 8\n" +
                heroes +
                "WarriorCount: 12\nWorkerCount: 3\nWarriorCountQueue: 1\nWorkerCountQueue: 2\nWarriorLimit: 40\n"
                "WorkerLimit: 60\nFlags: 1\nTeam: 4\nTeamPosition: 1\nColor: 6\nFraction: 1\nTitanActive: 1\n"
                "CurrentLootTarget: 5\nGameOver: 0\nGameWon: 0\nPartyFollow: 0\n"
                "BuildingListSize: 1\nBuildingType: 131\nBuildingID: 50\nBuildingID: 51\n"
                "BuildingUpgradeListSize: 2\nUpgradeID: 11\nUpgradeID: 12\n"
                "UnitUpgradeListSize: 2\nUpgradeID: 101\nUpgradeDone: 1\nUpgradeID: 103\nUpgradeDone: 0\n"
                "ManaCheat : 1\n"
                "# TestRPGRecord #\nFlags: 1\nAvatarLevel: 9\nValue: 77\n# \\TestRPGRecord #\n"
                "# \\CGdPlayerBase #\n");
}

}  // namespace
