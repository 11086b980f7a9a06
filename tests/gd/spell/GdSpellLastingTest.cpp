// Lasting effects change one value and give it back however they end:
// walking speed, maximum health, mana regeneration, the steadfast stance
// (also without a count or an armour bonus), the rapid fire's shared flag
// and the die-too bond.

#include "gd/spell/GdSpellLasting.h"

#include <gtest/gtest.h>

#include <memory>

#include "gd/aspect/GdAspectArmorClass.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJobChainAttackRanged.h"
#include "gd/job/GdJobManager.h"
#include "res/GtAttack.h"
#include "content/GdSimHarness.h"
#include "content/GdTestSpellArena.h"
#include "content/GdTestSpells.h"

namespace {

// Casts lasting spells in a small arena, checks the changed value while the spell holds, and then
// expects the starting value back. Spells end here by running out over simulation steps, by a
// direct End, or by the death of their bearer. Starting values are mostly read from the figure
// before the cast, so the tests compare changes and not fixed defaults.
class GdSpellLastingTest : public ::testing::Test {
 protected:
  void Steps(int n) {
    for (int i = 0; i < n; ++i) arena.Sim().Step();
  }
  // Gives the hate f holds against the arena's own caster. The aspect is used unchecked, so f must
  // be a figure that has one.
  float Hate(CGdFigure* f) {
    return static_cast<CGdAspectHate*>(f->GetAspect(kGdAspectTypeHate))->GetHate(arena.Caster()->GetRef());
  }
  CGdTestSpellArena arena;
};

// The level 5 victim walks at 0.4 of its speed until the spell runs out within 10 steps. At level
// 51 the spell ends during the cast and leaves the speed alone, but still costs the caster 20
// hate.
TEST_F(GdSpellLastingTest, SlowWalkTakesItsShareOfTheSpeedUnlessResisted) {
  CGdFigure* victim = arena.Enemy({31, 20}, 5);
  arena.Cast(gdtest::kSpellSlowWalk, victim);
  EXPECT_NEAR(victim->GetWalkSpeedModifier(), 0.4f, 1e-6f);
  Steps(10);
  EXPECT_FLOAT_EQ(victim->GetWalkSpeedModifier(), 1.0f);
  CGdFigure* strong = arena.Enemy({32, 20}, 51);
  const float hate = Hate(strong);
  EXPECT_TRUE(arena.Cast(gdtest::kSpellSlowWalk, strong)->IsEnded());
  EXPECT_FLOAT_EQ(strong->GetWalkSpeedModifier(), 1.0f);
  EXPECT_EQ(Hate(strong) - hate, 20.0f);
}

TEST_F(GdSpellLastingTest, TwoFastWalksAddAHundredAndGiveItBack) {
  CGdFigure* ally = arena.Ally({31, 20});
  const float speed = ally->GetWalkSpeedModifier();
  const float acceleration = ally->GetAcceleration();
  arena.Cast(gdtest::kSpellFastWalk, ally, 1.0f);
  arena.Cast(gdtest::kSpellFastWalk, ally, 2.0f);
  // Both casts count together although their powers differ: 100 on the speed and 4 on the
  // acceleration. A second cast that replaced the first would miss these sums.
  EXPECT_EQ(ally->GetWalkSpeedModifier(), speed + 100.0f);
  EXPECT_EQ(ally->GetAcceleration(), acceleration + 4.0f);
  Steps(10);
  EXPECT_EQ(ally->GetWalkSpeedModifier(), speed);
  EXPECT_EQ(ally->GetAcceleration(), acceleration);
}

// Half health stays half: 50 of 100 becomes 100 of 200, and goes back to 50 of 100 at the end.
// Without the scaling on the way back the bearer would keep health it never had.
TEST_F(GdSpellLastingTest, WillPowerKeepsTheHealthShareAndIsUndoneAtDeath) {
  CGdFigure* ally = arena.Ally({31, 20}, 1, 100.0f);
  ally->GetAspectHealth()->SetCurrent(50.0f);
  arena.Cast(gdtest::kSpellWillPower, ally);
  EXPECT_EQ(ally->GetAspectHealth()->GetMaximum(), 200.0f);
  EXPECT_EQ(ally->GetAspectHealth()->GetCurrent(), 100.0f);
  Steps(10);
  EXPECT_EQ(ally->GetAspectHealth()->GetMaximum(), 100.0f);
  EXPECT_EQ(ally->GetAspectHealth()->GetCurrent(), 50.0f);
  CGdSpellBase* again = arena.Cast(gdtest::kSpellWillPower, ally);
  SGdDamageList blow{{{kGdDamageHoly, 5000.0f}}};
  // 5000 is far above the doubled maximum of 200, so the bearer dies with the second spell still
  // running.
  ally->TakeDamage(0, kGdAttackKindSpell, blow);
  ASSERT_FALSE(ally->IsAlive());
  EXPECT_TRUE(again->IsEnded());
  // A dead figure may have no health aspect left; the maximum is checked only if there is one.
  if (const CGdAspectHealth* health = ally->GetAspectHealth()) {
    EXPECT_EQ(health->GetMaximum(), 100.0f);
  }
}

TEST_F(GdSpellLastingTest, ManaFreezesCountAndTheAreaSparesNoneButTheStrong) {
  CGdFigure* a = arena.Enemy({31, 20}, 5);
  CGdFigure* strong = arena.Enemy({32, 20}, 11);
  const float hate = Hate(strong);
  arena.CastAt(gdtest::kSpellManaFreezeArea, {31, 20});
  // The switch is a count and not a flag, so freezes can overlap: 1 after the area, 2 after the
  // single cast, and 0 only when both have run out.
  EXPECT_EQ(a->GetAspectMana()->GetSwitchOffRegenCount(), 1u);
  EXPECT_EQ(strong->GetAspectMana()->GetSwitchOffRegenCount(), 0u);
  EXPECT_EQ(Hate(strong) - hate, 20.0f);
  arena.Cast(gdtest::kSpellManaFreeze, a, 2.0f);
  EXPECT_EQ(a->GetAspectMana()->GetSwitchOffRegenCount(), 2u);
  Steps(10);
  EXPECT_EQ(a->GetAspectMana()->GetSwitchOffRegenCount(), 0u);
}

TEST_F(GdSpellLastingTest, WillPowerAreaTakesTheCasterAndItsNearestFriend) {
  CGdFigure* caster = arena.Caster();
  CGdFigure* near = arena.Ally({30, 21});
  CGdFigure* far = arena.Ally({30, 24});
  arena.CastAt(gdtest::kSpellWillPowerArea, {30, 20});
  // The area spell hands out the single spell, so the bearers are asked for that id and not for
  // the area's own.
  EXPECT_TRUE(caster->HasSpell(gdtest::kSpellWillPower));
  EXPECT_TRUE(near->HasSpell(gdtest::kSpellWillPower));
  EXPECT_FALSE(far->HasSpell(gdtest::kSpellWillPower));
}

TEST_F(GdSpellLastingTest, SteadfastRecoversFiveTimesThenFightsAgain) {
  CGdFigure* ally = arena.Ally({31, 20}, 1, 100.0f);
  // Combat is switched on beforehand, so that finding it on after the stance shows it was given
  // back.
  ally->GetAspectCombat()->SwitchOn(true);
  ally->GetAspectHealth()->SetCurrent(10.0f);
  // A figure without the armour aspect counts as 0.
  const float armour = ally->GetAspect(kGdAspectTypeArmorClass) ? static_cast<CGdAspectArmorClass*>(
                                                                      ally->GetAspect(kGdAspectTypeArmorClass))
                                                                      ->GetMaximum()
                                                                : 0.0f;
  arena.Cast(gdtest::kSpellSteadfast, ally);
  EXPECT_TRUE(ally->HasForcedBehaviourSpell());
  // The first recovery falls on the cast itself, 10 to 20. Four more of 10 follow in the next 40
  // steps and make 60, which is five in all.
  EXPECT_EQ(arena.Health(ally), 20.0f);
  Steps(40);
  EXPECT_EQ(arena.Health(ally), 60.0f);
  EXPECT_FALSE(ally->HasSpell(gdtest::kSpellSteadfast));
  EXPECT_FALSE(ally->HasForcedBehaviourSpell());
  EXPECT_FLOAT_EQ(static_cast<CGdAspectArmorClass*>(ally->GetAspect(kGdAspectTypeArmorClass))->GetMaximum(),
                  armour);
  EXPECT_TRUE(ally->GetAspectCombat()->IsOn());
  // No count and no armour bonus: one recovery of the whole share, and the
  // bearer fights again.
  auto* bare = static_cast<CGdSpellLasting*>(arena.Cast(gdtest::kSpellSteadfastBare, ally));
  EXPECT_FLOAT_EQ(bare->GetPercent(), 0.4f);
  EXPECT_TRUE(bare->IsEnded());
  EXPECT_TRUE(ally->GetAspectCombat()->IsOn());
}

// Two spells hold the same flag. Ending the rapid fire first must leave it set, because the frenzy
// still needs it; only the end of the last holder clears it. End is called directly to fix that
// order.
TEST_F(GdSpellLastingTest, RapidFireLeavesTheFightSpeedFlagToOthers) {
  CGdFigure* archer = arena.Archer(kGdTestWest, {31, 20});
  CGdSpellBase* rapid = arena.Cast(gdtest::kSpellRapidFire, archer);
  EXPECT_NE(archer->GetFlags() & CGdFigure::kFlagFightSpeed, 0u);
  CGdSpellBase* frenzy = arena.Cast(gdtest::kSpellFrenzyArena, archer);
  rapid->End();
  EXPECT_NE(archer->GetFlags() & CGdFigure::kFlagFightSpeed, 0u);
  frenzy->End();
  EXPECT_EQ(archer->GetFlags() & CGdFigure::kFlagFightSpeed, 0u);
}

TEST_F(GdSpellLastingTest, RapidFireShortensAnArchersAimAndRecovery) {
  CGdFigure* archer = arena.Archer(kGdTestWest, {31, 20});
  // The target stands 7 away, inside the attack's range of 15, so the chain begins with the aim
  // and not with a walk. Its 5000 health lets it outlive the shot.
  CGdFigure* target = arena.Enemy({38, 20}, 1, 5000.0f);
  CGtAttack attack;
  attack.WeaponType = 3;
  attack.FightDuration = 1500;
  attack.Range[1] = 15.0f;
  attack.Damage.push_back({kGdDamageWeapon, 1.0f, 1.0f});
  arena.Cast(gdtest::kSpellRapidFire, archer);
  CGdSimHarness& sim = arena.Sim();
  const uint32_t start = sim.Scheduler().GetCurrentStep();
  archer->GetJobManager().PushJobChain(
      std::make_unique<CGdJobChainAttackRanged>(archer, target->GetTarget(), attack, false));
  CGdJobChain* chain = archer->GetJobManager().GetCurrentJobChain();
  // 1000 ms of aim and 500 of recovery, each x 1/1.4.
  ASSERT_EQ(chain->GetCurrentJob()->GetType(), kGdJobHitTargetRanged1);
  // 1000 / 1.4 is about 714 ms and 500 / 1.4 about 357 ms. The expected 7 and 3 steps fit steps of
  // 100 ms with the remainder dropped in each phase on its own.
  EXPECT_EQ(chain->GetCurrentJob()->GetEndStep(), start + 7);
  for (int i = 0; i < 7; ++i) sim.Step();
  ASSERT_EQ(chain->GetCurrentJob()->GetType(), kGdJobHitTargetRanged2);
  EXPECT_EQ(chain->GetCurrentJob()->GetEndStep(), start + 7 + 3);
}

TEST_F(GdSpellLastingTest, DieTooOnTheDeadKillsItsCasterAtOnce) {
  CGdFigure* caster = arena.Ally({31, 20});
  CGdFigure* dead = arena.Enemy({32, 20});
  SGdDamageList blow{{{kGdDamageHoly, 5000.0f}}};
  dead->TakeDamage(0, kGdAttackKindSpell, blow);
  ASSERT_FALSE(dead->IsAlive());
  // The bond is cast by the ally and not by the arena's caster, so it is the ally that must die,
  // within the cast and without a step.
  arena.Cast(gdtest::kSpellDieToo, dead, 1.0f, caster);
  EXPECT_FALSE(caster->IsAlive());
}

}  // namespace
