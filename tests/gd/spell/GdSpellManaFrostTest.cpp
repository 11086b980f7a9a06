// The mana frost scales its bearer's mana regeneration by the newest
// frost's factor while it lasts and refuses the strong; the reserve heals a
// share of the maximum health at once and then at intervals, counting
// refused heals too.

#include "gd/spell/GdSpellManaFrost.h"

#include <gtest/gtest.h>

#include <vector>

#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/entity/GdFigure.h"
#include "content/GdTestSpellArena.h"

namespace {

class GdSpellManaFrostTest : public ::testing::Test {
 protected:
  static CGdAspectAttributesBase* Mana(CGdFigure* f) {
    return static_cast<CGdAspectAttributesBase*>(f->GetAspect(kGdAspectTypeMana));
  }
  // The mana a level-1 figure regains in the next 10 steps (one tick of 8
  // at factor 1), from empty.
  float Regained(CGdFigure* f) {
    Mana(f)->SetCurrent(0.0f);
    Steps(10);
    return Mana(f)->GetCurrent();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) arena.Sim().Step();
  }
  CGdTestSpellArena arena;
};

TEST_F(GdSpellManaFrostTest, TheNewestFrostSetsTheFactorWhileItLasts) {
  const struct {
    std::vector<float> powers;  // p31 = 50 x power percent
    float regained;
  } cases[] = {{{0.0f}, 0.0f}, {{2.0f}, 8.0f}, {{1.0f}, 4.0f}, {{2.0f, 1.0f}, 4.0f}, {{1.0f, 0.0f}, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.powers.size() * 10 + static_cast<size_t>(c.powers.back()));
    CGdFigure* victim = arena.Enemy({34, 20});
    ASSERT_NE(Mana(victim), nullptr);
    for (float power : c.powers) arena.Cast(gdtest::kSpellManaFrost, victim, power);
    EXPECT_EQ(Regained(victim), c.regained);
    // Ended after 20 steps: regeneration is whole again.
    Steps(10);
    EXPECT_FALSE(victim->HasSpell(gdtest::kSpellManaFrost));
    EXPECT_EQ(Regained(victim), 8.0f);
  }
}

TEST_F(GdSpellManaFrostTest, AFigureAboveTheLevelIsNotFrozenButHatesTheCaster) {
  CGdFigure* strong = arena.Enemy({34, 20}, 11);
  EXPECT_TRUE(arena.Cast(gdtest::kSpellManaFrost, strong, 0.0f)->IsEnded());
  EXPECT_FALSE(strong->HasSpell(gdtest::kSpellManaFrost));
  const auto* hate = static_cast<CGdAspectHate*>(strong->GetAspect(kGdAspectTypeHate));
  EXPECT_EQ(hate->GetHate(arena.Caster()->GetRef()), 20.0f);
}

TEST_F(GdSpellManaFrostTest, TheReserveHealsAShareAtOnceAndThenEveryPeriod) {
  CGdFigure* bearer = arena.Ally({34, 20}, 1, 1000.0f);
  bearer->GetAspectHealth()->SetCurrent(100.0f);
  CGdFigure* whole = arena.Ally({35, 20}, 1, 1000.0f);
  auto* spell = static_cast<CGdSpellReserve*>(arena.Cast(gdtest::kSpellReserve, bearer));
  auto* idle = static_cast<CGdSpellReserve*>(arena.Cast(gdtest::kSpellReserve, whole));
  EXPECT_EQ(CGdTestSpellArena::Health(bearer), 200.0f);
  // Four more heals of 10 %; a bearer at full health counts them all the same.
  for (float health : {300.0f, 400.0f, 500.0f, 600.0f}) {
    EXPECT_FALSE(spell->IsEnded());
    EXPECT_EQ(idle->GetTriggerCount(), spell->GetTriggerCount());
    Steps(10);
    EXPECT_EQ(CGdTestSpellArena::Health(bearer), health);
  }
  EXPECT_FALSE(bearer->HasSpell(gdtest::kSpellReserve));
  EXPECT_FALSE(whole->HasSpell(gdtest::kSpellReserve));
  EXPECT_EQ(CGdTestSpellArena::Health(whole), 1000.0f);
}

TEST_F(GdSpellManaFrostTest, AReserveWithoutRepeatsHealsItsWholeShareOnce) {
  CGdFigure* bearer = arena.Ally({34, 20}, 1, 1000.0f);
  bearer->GetAspectHealth()->SetCurrent(100.0f);
  // p11 0 counts as one repetition for the share: 40 % in one heal.
  auto* spell = static_cast<CGdSpellReserve*>(arena.Cast(gdtest::kSpellReserveOnce, bearer));
  EXPECT_FLOAT_EQ(spell->GetHealPercent(), 0.4f);
  EXPECT_TRUE(spell->IsEnded());
  EXPECT_FLOAT_EQ(CGdTestSpellArena::Health(bearer), 500.0f);
}

}  // namespace
