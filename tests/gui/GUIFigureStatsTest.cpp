/*
 * Checks the numbers shown for a figure, taken from three sources: a plain list of attacks, a live
 * figure and a unit record. The attack tests build their lists by hand and need no game data,
 * while the live test creates a warrior from the test data and sets its health and mana directly.
 * Missing players, entities and unknown kinds are expected to give zero instead of failing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIFigureStats.h"
#include "res/GtAttack.h"
#include "res/ResMain.h"
#include "res/ResUnitRTS.h"
#include "content/GdSimHarness.h"
#include "content/GdTestEntities.h"
#include "content/GdTestGameData.h"

namespace {

// The duration is in milliseconds, while the stats read from it are in seconds. In each damage
// entry the first number is the type and the last the maximum.
CGtAttack Attack(uint8_t weaponType, uint32_t ms, uint32_t rightHanded, std::vector<SGtAttackDamage> damage) {
  CGtAttack a;
  a.WeaponType = weaponType;
  a.FightDuration = ms;
  a.RightHanded = rightHanded;
  a.Damage = std::move(damage);
  return a;
}

}  // namespace

TEST(GUIFigureStats, AttackKindsOverAList) {
  // Two melee attacks in either hand: the melee sums are halved, not rounded
  // again; per-type kinds other than physical are not.
  const GUIAttackList dual = {Attack(1, 1000, 1, {{1, 2, 7}, {4, 1, 3}}), Attack(1, 2000, 0, {{1, 2, 8}})};
  EXPECT_TRUE(IsDualWielding(dual));
  EXPECT_FLOAT_EQ(GetAttackStat(kStatMeleeDamageMax, dual), 9.0f);  // (7 + 3 + 8) / 2
  // Type 1 adds up to 7 + 8 = 15 and is halved to 7.5; type 4 keeps its full 3.
  EXPECT_FLOAT_EQ(GetAttackStat(GetDamageStatKind(1, false, true), dual), 7.5f);
  EXPECT_FLOAT_EQ(GetAttackStat(GetDamageStatKind(4, false, true), dual), 3.0f);
  EXPECT_FLOAT_EQ(GetAttackStat(kStatMeleeAttackTime, dual), 1.2f);  // 1.5 × 0.8

  const GUIAttackList ranged = {Attack(3, 1500, 0, {}), Attack(3, 2500, 0, {}), Attack(9, 500, 1, {})};
  EXPECT_FALSE(IsDualWielding(ranged));  // the rod never makes a pair
  // The mean of 1.5 and 2.5 s. The type 9 attack counts as melee; included here, it would pull the
  // mean down to 1.5.
  EXPECT_FLOAT_EQ(GetAttackStat(kStatRangedAttackTime, ranged), 2.0f);
  EXPECT_FLOAT_EQ(GetAttackStat(kStatMeleeAttackTime, ranged), 0.5f);
  EXPECT_EQ(GetAttackStat(kStatMeleeAttackTime, {Attack(8, 500, 1, {})}), 0.0f);
  for (uint32_t kind : {56u, 1000u, 3u}) EXPECT_EQ(GetAttackStat(kind, dual), 0.0f) << kind;
  // A damage type without a stat kind gives this marker value, not a kind that could be mistaken
  // for a real one.
  EXPECT_EQ(GetDamageStatKind(9, false, true), 0xFFFFFFFFu);
}

TEST(GUIFigureStats, NoPlayerOrNoMemberGivesZero) {
  CGdSimHarness sim(CGdSimHarness::RegistryOnly());
  CTestPlayer* player = sim.Spawn<CTestPlayer>(1u);
  for (uint32_t kind = 0; kind < 60; ++kind) {
    EXPECT_EQ(CGUIFigureStats(nullptr, 0).GetStat(kind), 0.0f) << kind;
    EXPECT_EQ(CGUIFigureStats(player, 8).GetStat(kind), 0.0f) << kind;
    EXPECT_EQ(CGUIFigureStats(player, 3).GetStat(kind), 0.0f) << kind;  // vacant hero position
  }
  EXPECT_EQ(CGUIFigureStats(player, 0).GetMeleeAttackTimeText(), u"0.0");
}

TEST(GUIFigureStats, LiveFigureValuesAreRounded) {
  CTestGameData data;
  CGdSimHarness sim;
  SGdFigureCreateInfo info;
  info.x = info.z = 10;
  info.task = CGdFigure::kTaskUnit;
  info.unit = &CResMain::Instance()->UnitGetRTS(gdtest::kUnitWarrior);
  CGdFigure* figure = CreateGdFigure(info);
  ASSERT_NE(figure, nullptr);
  CGdAspectHealth* health = figure->GetAspectHealth();
  health->SetBase(100.0f);
  // A half rounds up, so 12.5 shows as 13 while 12.49 shows as 12.
  health->SetCurrent(12.5f);
  EXPECT_EQ(GetFigureHealth(figure), 13.0f);
  health->SetCurrent(12.49f);
  EXPECT_EQ(GetFigureHealth(figure), 12.0f);
  CGdAspectMana* mana = figure->GetAspectMana();
  ASSERT_NE(mana, nullptr);
  mana->SetBase(50.0f);
  mana->SetEquip(0.0f);
  mana->SetBuff(0.0f);
  // The call adds a difference, so the present value is subtracted to end at exactly 10.4. With
  // equipment and buff at zero the maximum is 50 - 10.4 = 39.6, shown as 40; passing 1 below
  // leaves the reservation out and gives 50.
  mana->ModifyReservedPet(10.4f - mana->GetReservedPet());
  ASSERT_FLOAT_EQ(mana->GetMaximum(), 39.6f);
  EXPECT_EQ(GetFigureManaMax(figure, 1), 50.0f);
  EXPECT_EQ(GetFigureManaMax(figure, 0), 40.0f);
  EXPECT_EQ(GetEntityStat(56, figure), 0.0f);
  EXPECT_EQ(GetEntityStat(kStatHealthBase, nullptr), 0.0f);
  // The warrior's right-handed melee attack of 4 to 12.
  EXPECT_EQ(GetFigureMeleeDamageTotal(figure), 12.0f);
  const CResUnitRTS& record = CResMain::Instance()->UnitGetRTS(gdtest::kUnitWarrior);
  // A bare record has no reservation, and its base health equals its maximum.
  EXPECT_EQ(GetUnitRecordStat(kStatHealthBase, record), GetUnitRecordStat(kStatHealthMax, record));
  EXPECT_EQ(GetUnitRecordStat(kStatManaReserved, record), 0.0f);
  EXPECT_EQ(GetUnitMeleeDamageMax(record, 1), 12.0f);
}
