// Spells that act once: drains never take more than there is (into the
// caster, or into the pet its pet aspect makes it), the shock's ratio and
// its bounds, a heal of the dead, and the simple damage that no level
// resists.

#include "gd/spell/GdSpellInstant.h"

#include <gtest/gtest.h>

#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/entity/GdFigure.h"
#include "gd/spell/GdSpellFactory.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "support/GdTestJobs.h"
#include "content/GdTestSpells.h"

namespace {

// Casts one-shot spells through the factory and reads health and mana straight after the cast; no
// test runs a simulation step, so a spell that has already ended can still be asked through its
// pointer. Warrior makes the figures and Cast the spells, from the fixture's caster unless another
// one is given. The game data is declared before the simulation, so it is built first and outlives
// it, and the caster is created only once both exist.
class GdSpellInstantTest : public ::testing::Test {
 protected:
  GdSpellInstantTest() {
    caster = Warrior(30);
  }
  CGdFigure* Warrior(uint16_t level) {
    CGdFigure* f = GdTestSpellFigure(gdtest::kUnitWarrior, 0, {10, 10});
    f->SetLevel(level);
    f->GetAspectHealth()->SwitchOffRegen(false);
    return f;
  }
  CGdEntity* Cast(uint32_t spellId, CGdEntity* target, CGdEntity* from = nullptr) {
    if (!from) from = caster;
    return GdCreateSpellById(from->GetId(), from->GetTeam(), 1.0f, spellId, target->GetTarget());
  }
  static float Health(CGdFigure* f) { return f->GetAspectHealth()->GetCurrent(); }

  CTestGameData data;
  CGdSimHarness sim{{.world = false}};
  CGdFigure* caster = nullptr;
};

// The victim's 30 health bounds the drain: the caster rises from 10 to 40, well below its base of
// 100, so its own maximum cannot hide an excess.
TEST_F(GdSpellInstantTest, LifeTapTakesNoMoreThanTheTargetHas) {
  CGdFigure* victim = Warrior(1);
  caster->GetAspectHealth()->SetBase(100.0f);
  caster->GetAspectHealth()->SetCurrent(10.0f);
  ASSERT_EQ(Health(victim), 30.0f);
  auto* spell = static_cast<CGdSpellBase*>(Cast(gdtest::kSpellLifeTap, victim));
  EXPECT_TRUE(spell->IsEnded());
  EXPECT_FALSE(victim->IsAlive());
  EXPECT_EQ(Health(caster), 40.0f);
}

TEST_F(GdSpellInstantTest, PetLeechDrainsIntoThePetOnly) {
  CGdFigure* victim = Warrior(1);
  caster->GetAspectHealth()->SetBase(100.0f);
  caster->GetAspectHealth()->SetCurrent(10.0f);
  // Without a pet aspect the leech does nothing at all.
  auto* spell = static_cast<CGdSpellBase*>(Cast(gdtest::kSpellPetLeech, victim));
  EXPECT_TRUE(spell->IsEnded());
  EXPECT_EQ(Health(victim), 30.0f);
  EXPECT_EQ(Health(caster), 10.0f);
  // The pointer is not kept; constructing the aspect on the caster is enough for the next leech to
  // find it. The first cast changed nothing, so the same victim still has its 30 to give.
  new CGdAspectPet(caster, gdtest::kSpellPetLeech, 0);
  Cast(gdtest::kSpellPetLeech, victim);
  EXPECT_FALSE(victim->IsAlive());
  EXPECT_EQ(Health(caster), 40.0f);
}

// The rows fit 10 x mana / health, held between 4 and 30: 150 / 100 gives 15, 400 / 100 would give
// 40 and is cut to 30, and no mana still costs 4.
TEST_F(GdSpellInstantTest, ShockScalesByTheManaToHealthRatioWithinItsBounds) {
  const struct {
    float mana, health, taken;
  } cases[] = {{0.0f, 100.0f, 4.0f}, {400.0f, 100.0f, 30.0f}, {150.0f, 100.0f, 15.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mana);
    CGdFigure* victim = Warrior(1);
    victim->GetAspectMana()->SetBase(c.mana);
    victim->GetAspectHealth()->SetBase(c.health);
    // A level 1 warrior starts with 30 health, which the largest shock would use up, so base and
    // current are both raised. Each row has a fresh victim and carries no damage over.
    victim->GetAspectHealth()->SetCurrent(c.health);
    Cast(gdtest::kSpellShock, victim);
    EXPECT_FLOAT_EQ(c.health - Health(victim), c.taken);
  }
}

TEST_F(GdSpellInstantTest, ManaTapMovesWhatThereIs) {
  CGdFigure* victim = Warrior(1);
  victim->GetAspectMana()->SetCurrent(5.0f);
  caster->GetAspectMana()->SetCurrent(0.0f);
  Cast(gdtest::kSpellManaTap, victim);
  EXPECT_EQ(victim->GetAspectMana()->GetCurrent(), 0.0f);
  EXPECT_EQ(caster->GetAspectMana()->GetCurrent(), 5.0f);
}

TEST_F(GdSpellInstantTest, SimpleDamage234IsNeverResistedByLevel) {
  CGdFigure* weak = Warrior(1);
  CGdFigure* strong = Warrior(100);
  const float before = Health(strong);
  // Level 1 against 100: the level roll resists all but a draw of 100.
  Cast(gdtest::kSpellSimpleDamageByMelee, strong, weak);
  EXPECT_EQ(Health(strong), before - 5.0f);
  // This cast is resisted and adds nothing, so the expected health is the same as after the first.
  Cast(gdtest::kSpellSimpleDamage, strong, weak);
  EXPECT_EQ(Health(strong), before - 5.0f);
}

TEST_F(GdSpellInstantTest, HealOfTheDeadDoesNothing) {
  CGdFigure* victim = Warrior(1);
  Cast(gdtest::kSpellLifeTap, victim);
  ASSERT_FALSE(victim->IsAlive());
  auto* heal = static_cast<CGdSpellBase*>(Cast(gdtest::kSpellHeal, victim));
  EXPECT_TRUE(heal->IsEnded());
  EXPECT_FALSE(victim->IsAlive());
  EXPECT_TRUE(victim->GetSpellList().empty());
}

}  // namespace
