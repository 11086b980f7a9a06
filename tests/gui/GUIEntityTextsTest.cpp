#include "gui/GUIEntityTexts.h"

#include <gtest/gtest.h>

#include "res/GtAttack.h"

TEST(GUIEntityTexts, ValuesOutsideTheTablesGiveNoText) {
  EXPECT_TRUE(GetDamageTypeName(0).empty());
  EXPECT_TRUE(GetDamageTypeName(9).empty());
  EXPECT_FALSE(GetDamageTypeName(8).empty());  // the missing-tag text at least
  EXPECT_TRUE(GetItemTypeName(11).empty());
  EXPECT_TRUE(GetResourceName(2).empty());
  EXPECT_TRUE(GetResourceName(3).empty());
}

TEST(GUIEntityTexts, WorkerCountColours) {
  struct SCase {
    uint32_t workers;
    uint32_t colour;
  };
  const SCase cases[] = {{0, 0xFF00FF00},  {19, 0xFF00FF00}, {20, 0xFFFFFFFF}, {39, 0xFFFFFFFF},
                         {40, 0xFFFFFF00}, {50, 0xFFFF7800}, {59, 0xFFFF7800}, {60, 0xFFFF6400}};
  for (const SCase& c : cases) EXPECT_EQ(GetWorkerCountColour(c.workers), c.colour) << c.workers;
  EXPECT_EQ(IsNotInIdSet(3, {1, 2}), 1u);
  EXPECT_EQ(IsNotInIdSet(2, {1, 2}), 0u);
}

TEST(GUIEntityTexts, FirstRodAndProcSpellsOfAnAttackList) {
  std::vector<CGtAttack> attacks(3);
  EXPECT_EQ(GetFirstRodSpell(attacks), 0u);
  EXPECT_EQ(GetFirstProcChance(attacks), 0u);
  attacks[1].RodSpell = 17;
  attacks[1].RodSpellPower = 2.5f;
  attacks[2].RodSpell = 18;
  attacks[2].ProcSpell = 40;
  attacks[2].ProcChance = 25;
  attacks[2].ProcSpellPowerFactor = 1.5f;
  EXPECT_EQ(GetFirstRodSpell(attacks), 17u);
  EXPECT_FLOAT_EQ(GetFirstRodSpellPower(attacks), 2.5f);
  EXPECT_EQ(GetFirstProcSpell(attacks), 40u);
  EXPECT_EQ(GetFirstProcChance(attacks), 25u);
  EXPECT_FLOAT_EQ(GetFirstProcSpellPowerFactor(attacks), 1.5f);
}
