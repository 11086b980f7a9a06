/*
 * Adds building plans and unit upgrades to their faction lists, then compares the lists with the
 * stored bytes and the text dump. Adding resolves ids through the loaded game data, so those tests
 * run on the fixture, while the storage and death tests do without it because loading and the
 * getters take ids as they come. The storage tests feed hand-built records to Load, which appends
 * to lists already filled.
 */
#include <gtest/gtest.h>

#include "RPGTestFixture.h"
#include "rpg/RPGBuildingPlan.h"
#include "rpg/RPGUnitUpgrade.h"
#include "support/RPGRecordWriter.h"

using namespace rpgtest;
using rpgdata::kDemonBuilding;
using rpgdata::kRealmBuilding;
using rpgdata::kRealmBuildingUpgrade;

class RPGPlansUpgradesTest : public RPGGameDataTest {};

TEST_F(RPGPlansUpgradesTest, PlansGoToTheirBuildingsFactionOnce) {
  CRPGBuildingPlan plans;
  // With building 0 the faction comes from the upgrade alone, and the plan lands in list 1.
  plans.AddPlan({0, kRealmBuildingUpgrade});
  plans.AddPlan({0, kRealmBuildingUpgrade});
  plans.AddPlan({kRealmBuilding, kRealmBuildingUpgrade});  // another plan, though the same building
  plans.AddPlan({kDemonBuilding, 0});
  plans.AddPlan({0, 4711});  // unknown upgrade
  plans.AddPlan({999, 0});  // unknown building
  EXPECT_EQ(plans.GetBuildingPlans(1),
            (CRPGBuildingPlan::List{{0, kRealmBuildingUpgrade}, {kRealmBuilding, kRealmBuildingUpgrade}}));
  EXPECT_EQ(plans.GetBuildingPlans(9), (CRPGBuildingPlan::List{{kDemonBuilding, 0}}));

  // The Demon list is stored and dumped last.
  rpgbuild::Plans written;
  // Index 0 is the list of faction 1 and index 4 the list of faction 9, so a position in the
  // record is not a faction number.
  written.lists[0] = {{0, kRealmBuildingUpgrade}, {kRealmBuilding, kRealmBuildingUpgrade}};
  written.lists[4] = {{kDemonBuilding, 0}};
  EXPECT_EQ(SaveBytes(plans), rpgbuild::Bytes(written));
  const std::vector<std::string> dump = Lines(DumpOf(plans));
  EXPECT_EQ(dump[2], "PlanSizeRealm: 2");
  EXPECT_EQ(dump[3], "Plan (Slot, Building, Upgrade): 0, 0, 5");
  EXPECT_EQ(dump[dump.size() - 3], "PlanSizeDemon: 1");
  EXPECT_EQ(dump.back(), "# \\CRPGBuildingPlan #");
}

TEST_F(RPGPlansUpgradesTest, UpgradesGoToTheirUnitsFactionExceptTheDemons) {
  CRPGUnitUpgrade upgrades;
  upgrades.AddUpgrade(rpgdata::kClanUnitUpgrade);
  upgrades.AddUpgrade(rpgdata::kClanUnitUpgrade);
  upgrades.AddUpgrade(rpgdata::kDemonUnitUpgrade);
  upgrades.AddUpgrade(4711);
  // The low 16 bits of 0x10007 are 7, the id the dump below shows for the Clan upgrade.
  upgrades.AddUpgrade(0x10007);  // beyond the 16-bit ids
  EXPECT_EQ(upgrades.GetUnitUpgrades(2), (CRPGUnitUpgrade::List{rpgdata::kClanUnitUpgrade}));
  // Faction 9 is not asked here because its getter asserts.
  for (uint32_t faction : {1u, 3u, 8u}) EXPECT_TRUE(upgrades.GetUnitUpgrades(faction).empty());
  EXPECT_EQ(Lines(DumpOf(upgrades))[3], "UpgradeSizeClan: 1");
  EXPECT_EQ(Lines(DumpOf(upgrades))[4], "Upgrade (Slot, Upgrade): 0, 7");
}

TEST(RPGPlansUpgradesStorageTest, LoadingAppendsWhatIsStoredForEveryVersion) {
  rpgbuild::Plans v1;
  v1.version = 1;
  v1.lists = {{{{1, 2}}, {{3, 4}}, {{5, 6}}, {{7, 8}}, {{9, 10}}}};  // the last two are not written
  CRPGBuildingPlan plans;
  // This plan also stands in the record. Loading does not look for duplicates, so list 1 ends with
  // {1, 2} twice.
  plans.GetBuildingPlans(1).push_back({1, 2});
  auto in = InputOf(rpgbuild::Bytes(v1));
  plans.Load(*in);
  EXPECT_TRUE(in->IsEof());
  EXPECT_EQ(plans.GetBuildingPlans(1), (CRPGBuildingPlan::List{{1, 2}, {1, 2}}));
  EXPECT_EQ(plans.GetBuildingPlans(3), (CRPGBuildingPlan::List{{5, 6}}));
  EXPECT_TRUE(plans.GetBuildingPlans(8).empty());
  EXPECT_TRUE(plans.GetBuildingPlans(9).empty());

  const CRPGBuildingPlan again = LoadFrom<CRPGBuildingPlan>(SaveBytes(plans));
  EXPECT_EQ(SaveBytes(again), SaveBytes(plans));
  EXPECT_EQ(CrcOf(again), CrcOf(plans));

  rpgbuild::Upgrades u;
  u.lists = {{{1}, {2, 3}, {}, {4}}};
  const CRPGUnitUpgrade upgrades = LoadFrom<CRPGUnitUpgrade>(rpgbuild::Bytes(u));
  EXPECT_EQ(upgrades.GetUnitUpgrades(2), (CRPGUnitUpgrade::List{2, 3}));
  EXPECT_EQ(SaveBytes(upgrades), rpgbuild::Bytes(u));

  for (uint8_t version : {0, 3}) {
    rpgbuild::Plans p;
    p.version = version;
    EXPECT_THROW(LoadFrom<CRPGBuildingPlan>(rpgbuild::Bytes(p)), std::runtime_error);
  }
  // The same record loaded above, so the version alone causes the refusal.
  u.version = 2;
  EXPECT_THROW(LoadFrom<CRPGUnitUpgrade>(rpgbuild::Bytes(u)), std::runtime_error);
}

// GoogleTest runs suites whose names end in DeathTest before the others. The expected text is a
// regular expression, hence the escaped parentheses.
TEST(RPGPlansUpgradesDeathTest, AnUnhandledFactionIsAFailedAssertion) {
  CRPGBuildingPlan plans;
  EXPECT_DEATH(plans.GetBuildingPlans(4), "CRPGBuildingPlan::GetBuildingPlans: unhandled fraction \\(Fraction: 4\\)");
  CRPGUnitUpgrade upgrades;
  // Plans have a list for faction 9, but upgrades have none.
  EXPECT_DEATH(upgrades.GetUnitUpgrades(9), "CRPGUnitUpgrade::GetUnitUpgrades: unhandled fraction \\(Fraction: 9\\)");
}
