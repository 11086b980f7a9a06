// Hypnosis ends on the first real hurt and takes its marker along, refuses
// the strong and the marked; the peace effect swallows damage until its
// step; invisibility breaks on certain hits and its own blows, and the last
// of two ends it.

#include "gd/spell/GdSpellTrance.h"

#include <gtest/gtest.h>

#include <vector>

#include "gd/ability/GdAbilityFactory.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureListener.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "content/GdTestSpellArena.h"
#include "content/GdTestSpells.h"

namespace {

// Checks the trance spells by what ends them: a hurt, a given step or a blow. Hypnosis and peace
// are read from the victim's freeze job, abilities and health, while invisibility is read from a
// listener that records each change it is told, so that the sequence counts and not just the final
// state. The arena supplies caster, figures and clock. Effects may be deleted during a step, so
// tests that step past an effect's end keep its id and look that up.
class CInvisibilityWatch : public CGdFigureListener {
 public:
  void OnInvisibilityChanged(CGdFigure*, uint32_t on) override { told.push_back(on); }
  std::vector<uint32_t> told;
};

class GdSpellTranceTest : public ::testing::Test {
 protected:
  static SGdDamageList Blow(float amount) { return SGdDamageList{{{kGdDamageWeapon, amount}}}; }
  static void Hit(CGdFigure* victim, CGdEntity* attacker, float amount) {
    SGdDamageList list = Blow(amount);
    // The qualified name calls the base class version directly, without virtual dispatch, so an
    // override in CGdFigure does not run. A null attacker becomes id 0.
    victim->CGdEntityPositioned::TakeDamage(attacker ? attacker->GetId() : 0, kGdAttackKindMelee, list);
  }
  float Hate(CGdFigure* f) {
    // The cast is unchecked, so the figure must have a hate aspect. The value is its hate towards
    // the arena's caster.
    return static_cast<CGdAspectHate*>(f->GetAspect(kGdAspectTypeHate))->GetHate(arena.Caster()->GetRef());
  }
  static bool Frozen(CGdFigure* f) {
    const CGdJobChain* chain = f->GetJobManager().GetCurrentJobChain();
    // An idle figure has no current chain and counts as not frozen.
    return chain && chain->GetType() == kGdJobChainFreeze;
  }
  CGdTestSpellArena arena;
};

TEST_F(GdSpellTranceTest, HypnosisSurvivesAHitOfNothingAndEndsOnAnyHurt) {
  CGdFigure* victim = arena.Enemy({31, 20}, 5, 1000.0f);
  CGdSpellBase* spell = arena.Cast(gdtest::kSpellHypnotize, victim);
  ASSERT_FALSE(spell->IsEnded());
  EXPECT_TRUE(victim->HasAbility(91));
  EXPECT_TRUE(Frozen(victim));
  // A hit of 0 reaches the victim but hurts nothing. With 1000 health the later 0.5 is far from
  // deadly, so it is the hurt and not a death that ends the spell.
  Hit(victim, arena.Caster(), 0.0f);
  EXPECT_FALSE(spell->IsEnded());
  Hit(victim, arena.Caster(), 0.5f);
  EXPECT_TRUE(spell->IsEnded());
  EXPECT_FALSE(victim->HasAbility(91));
}

TEST_F(GdSpellTranceTest, HypnosisRefusesTheStrongAndTheMarked) {
  CGdFigure* strong = arena.Enemy({31, 20}, 11);
  CGdFigure* marked = arena.Enemy({32, 20}, 5);
  CGdFigure* immune = arena.Enemy({33, 20}, 5);
  // Both ability bearers are level 5, a level the first test shows to be accepted, so it is the
  // ability that causes the refusal.
  CGdAbilityFactory::Create(marked, 91);
  CGdAbilityFactory::Create(immune, 94);
  for (CGdFigure* f : {strong, marked, immune}) {
    const float before = Hate(f);
    EXPECT_TRUE(arena.Cast(gdtest::kSpellHypnotize, f)->IsEnded());
    // A refused hypnosis still angers its target: hate towards the caster grows by exactly 20,
    // taken as a difference so that earlier hate does not matter.
    EXPECT_EQ(Hate(f) - before, 20.0f);
    EXPECT_FALSE(Frozen(f));
  }
  // The marker others gave stays.
  EXPECT_TRUE(marked->HasAbility(91));
}

TEST_F(GdSpellTranceTest, AShortHypnosisHoldsAtLeastOneStep) {
  CGdFigure* victim = arena.Enemy({31, 20}, 5);
  const uint32_t id = arena.Cast(gdtest::kSpellHypnotizeShort, victim)->GetId();
  // The freeze has to be checked before the step, since that single step already removes the
  // effect and its marker.
  EXPECT_TRUE(Frozen(victim));
  arena.Sim().Step();
  EXPECT_EQ(GetGdIdAdministration()->GetEntity(id), nullptr);
  EXPECT_FALSE(victim->HasAbility(91));
}

TEST_F(GdSpellTranceTest, PeaceSwallowsDamageUntilItsStep) {
  CGdFigure* bearer = arena.Enemy({31, 20}, 1, 100.0f);
  const uint32_t now = arena.Sim().Scheduler().GetCurrentStep();
  auto* peace = static_cast<CGdSpellBase*>(
      GdCreateSpellPeaceEffect(arena.Caster()->GetId(), kGdTestWest, 1.0f, bearer->GetTarget(), now + 1));
  EXPECT_TRUE(Frozen(bearer));
  EXPECT_TRUE(bearer->HasForcedBehaviourSpell());
  SGdDamageList list = Blow(30.0f);
  // This goes through the figure's own TakeDamage, unlike the Hit helper. Without the effect the
  // blow of 30 could not leave health at 100.
  bearer->TakeDamage(arena.Caster()->GetId(), kGdAttackKindMelee, list);
  EXPECT_EQ(arena.Health(bearer), 100.0f);
  const uint32_t id = peace->GetId();
  arena.Sim().Step();
  EXPECT_EQ(GetGdIdAdministration()->GetEntity(id), nullptr);
}

TEST_F(GdSpellTranceTest, InvisibilityBreaksOnCertainHitsAndItsOwnBlows) {
  CInvisibilityWatch watch;
  CGdFigure* bearer = arena.Ally({31, 20}, 1, 1000.0f);
  bearer->AddListener(&watch, "test");
  CGdFigure* team1 = arena.Figure(1, {32, 20});
  CGdFigure* team2 = arena.Figure(2, {33, 20});
  CGdSpellBase* first = arena.Cast(gdtest::kSpellInvisible, bearer, 1.0f, bearer);
  // Both hits do 5 damage and differ in the attacker's team: one from team 1 leaves the spell
  // running, one from team 2 breaks it.
  Hit(bearer, team1, 5.0f);
  EXPECT_FALSE(first->IsEnded());
  Hit(bearer, team2, 5.0f);
  EXPECT_TRUE(first->IsEnded());
  arena.Sim().Step();
  EXPECT_EQ(watch.told, (std::vector<uint32_t>{1, 0}));
  // Two at once (a weaker beside a stronger): hidden until the last is gone.
  CGdSpellBase* strong = arena.Cast(gdtest::kSpellInvisible, bearer, 2.0f, bearer);
  CGdSpellBase* weak = arena.Cast(gdtest::kSpellInvisible, bearer, 1.0f, bearer);
  ASSERT_FALSE(strong->IsEnded());
  strong->End();
  arena.Sim().Step();
  // Two more entries of 1 and no 0: while the weaker spell lasts, the bearer is not reported
  // visible.
  EXPECT_EQ(watch.told, (std::vector<uint32_t>{1, 0, 1, 1}));
  // Its own blow ends it.
  Hit(team1, bearer, 5.0f);
  // The same two figures as in the first hit, with the roles swapped: being struck by team 1 was
  // harmless, striking it is not.
  EXPECT_TRUE(weak->IsEnded());
  arena.Sim().Step();
  EXPECT_EQ(watch.told.back(), 0u);
  // The watch lives on the test's stack and the arena in the fixture, which is destroyed later, so
  // the bearer must not keep a pointer to it.
  bearer->RemoveListener(&watch);
}

}  // namespace
