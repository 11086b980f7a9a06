// Attack modifiers: the attack list is rebuilt from the base attacks
// through every modifier, so a spell's change comes and goes with it; the
// ravage effect's growing drain.

#include "gd/spell/GdSpellAttackModifier.h"

#include <gtest/gtest.h>

#include <vector>

#include "gd/GdPlugins.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "res/GtAttack.h"
#include "content/GdTestSpellArena.h"
#include "content/GdTestSpells.h"

namespace {

// Spells cast in a test arena are checked by comparing an archer's attack list before, during and
// after them, with the melee and ranged entries read apart. The helpers hand back references into
// the manager's list, so a test copies the numbers it needs before a cast changes them. The last
// test goes round the arena's cast: it builds the ravage effect through the plugin table, feeds it
// a list made by hand, and then measures the health its bearer loses tick by tick.
class GdSpellAttackModifierTest : public ::testing::Test {
 protected:
  static const CGtAttack& Ranged(CGdFigure* f) {
    for (const CGtAttack& a : f->GetAttackManager().GetAttacks()) {
      if (a.WeaponType == 3) return a;
    }
    // Static, because the function returns a reference that must outlive the call; a figure with
    // no attack of weapon type 3 yields this default one.
    static const CGtAttack none;
    return none;
  }
  static const CGtAttack& Melee(CGdFigure* f) { return f->GetAttackManager().GetAttacks().front(); }
  CGdTestSpellArena arena;
  CGdFigure* archer = arena.Archer(kGdTestWest, {31, 20});
};

TEST_F(GdSpellAttackModifierTest, CombatShootingWidensRangedAttacksWhileItLasts) {
  const float range = Ranged(archer).Range[1];
  const float melee = Melee(archer).Range[1];
  // The id is kept, not the pointer, because the spell has left the registry once its ten steps
  // are over.
  const uint32_t id = arena.Cast(gdtest::kSpellCombatShooting, archer)->GetId();
  EXPECT_EQ(Ranged(archer).Range[1], range + 10.0f);
  EXPECT_EQ(Melee(archer).Range[1], melee);
  for (int i = 0; i < 10; ++i) arena.Sim().Step();
  EXPECT_EQ(GetGdIdAdministration()->GetEntity(id), nullptr);
  EXPECT_EQ(Ranged(archer).Range[1], range);
}

TEST_F(GdSpellAttackModifierTest, TwoTrueshotsAddTwiceAndEndingOneRemovesItsShare) {
  const SGtAttackDamage base = Ranged(archer).Damage.front();
  CGdSpellBase* first = arena.Cast(gdtest::kSpellTrueshot, archer);
  arena.Cast(gdtest::kSpellTrueshotToo, archer);
  EXPECT_EQ(Ranged(archer).Damage.front().MinDamage, base.MinDamage + 4.0f);
  EXPECT_EQ(Ranged(archer).Damage.front().MaxDamage, base.MaxDamage + 8.0f);
  first->End();
  EXPECT_EQ(Ranged(archer).Damage.front().MinDamage, base.MinDamage + 2.0f);
  EXPECT_EQ(Ranged(archer).Damage.front().MaxDamage, base.MaxDamage + 4.0f);
}

TEST_F(GdSpellAttackModifierTest, RavageRaisesEveryAttackAndDrainsAGrowingShare) {
  CGdFigure* bearer = arena.Ally({33, 20}, 1, 1000.0f);
  std::vector<CGtAttack> attacks(1);
  attacks[0].WeaponType = 1;
  attacks[0].Damage.push_back({kGdDamageWeapon, 6.0f, 30.0f});
  const GdSpellCreator create = GdGetPlugins().spells[static_cast<size_t>(EGdSpellClass::RavageEffect)].create;
  auto* ravage = static_cast<CGdSpellAttackModifier*>(
      create(arena.Caster()->GetId(), kGdTestWest, 1.0f, bearer->GetTarget(), gdtest::kSpellRavageEffect, 0));
  GetGdIdAdministration()->RegisterEntity(ravage);
  ravage->ModifyAttacks(attacks);
  EXPECT_EQ(attacks[0].Damage[0].MinDamage, 9.0f);
  EXPECT_EQ(attacks[0].Damage[0].MaxDamage, 40.0f);
  // Ticks every 10 steps, growth every 25: 10 at once, 10, 10, then 20.
  std::vector<float> taken{1000.0f - arena.Health(bearer)};
  // These ticks fall 10, 20 and 30 steps after creation. The growth at 25 lies between the last
  // two, so 20 is first taken at step 30.
  for (int tick = 0; tick < 3; ++tick) {
    const float before = arena.Health(bearer);
    for (int i = 0; i < 10; ++i) arena.Sim().Step();
    taken.push_back(before - arena.Health(bearer));
  }
  EXPECT_EQ(taken, (std::vector<float>{10, 10, 10, 20}));
}

}  // namespace
