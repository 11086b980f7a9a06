// Degeneration shares its budget among all it found, drains at most twice
// the level a tick and ends with its share spent; each effect switches
// health regeneration off once and gives it back once.

#include "gd/spell/GdSpellDegeneration.h"

#include <gtest/gtest.h>

#include <vector>

#include "gd/aspect/GdAspectHate.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "content/GdTestSpellArena.h"

namespace {

class GdSpellDegenerationTest : public ::testing::Test {
 protected:
  CGdSpellDegenerationEffect* EffectOn(CGdFigure* f) {
    const uint32_t id = f->GetSpellEntityId(gdtest::kSpellDegenerationEffect);
    return dynamic_cast<CGdSpellDegenerationEffect*>(arena.Sim().Registry().GetEntity(id));
  }
  static uint32_t RegenOff(CGdFigure* f) { return f->GetAspectHealth()->GetSwitchOffRegenCount(); }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) arena.Sim().Step();
  }
  CGdTestSpellArena arena;
};

TEST_F(GdSpellDegenerationTest, TheBudgetIsSharedByAllFoundAndEachShareDrainsByLevel) {
  std::vector<CGdFigure*> victims;
  for (float x : {34.0f, 35.0f, 36.0f}) victims.push_back(arena.Enemy({x, 20}, 5, 1000.0f));
  // Above the highest level: shown resisting, hated, and still one of the
  // four the budget is divided by.
  CGdFigure* strong = arena.Enemy({37, 20}, 11, 1000.0f);
  auto* hate = static_cast<CGdAspectHate*>(strong->GetAspect(kGdAspectTypeHate));
  arena.CastAt(gdtest::kSpellDegeneration, {35, 20});
  EXPECT_EQ(EffectOn(strong), nullptr);
  EXPECT_EQ(hate->GetHate(arena.Caster()->GetRef()), 20.0f);
  for (CGdFigure* v : victims) {
    ASSERT_NE(EffectOn(v), nullptr);
    EXPECT_EQ(EffectOn(v)->GetMaxDamage(), 25.0f);
  }
  // Level 5: at most 10 a tick, every 10 steps; the third tick spends the
  // share and ends the effect with ticks left.
  CGdFigure* v = victims.front();
  const uint32_t id = EffectOn(v)->GetId();
  for (float health : {990.0f, 980.0f, 975.0f}) {
    Steps(10);
    EXPECT_EQ(CGdTestSpellArena::Health(v), health);
  }
  EXPECT_EQ(EffectOn(v), nullptr);
  Steps(1);
  EXPECT_EQ(arena.Sim().Registry().GetEntity(id), nullptr);
  Steps(30);
  EXPECT_EQ(CGdTestSpellArena::Health(v), 975.0f);
}

TEST_F(GdSpellDegenerationTest, RegenerationResumesOnlyAfterTheLastEffect) {
  CGdFigure* victim = arena.Enemy({34, 20}, 10, 1000.0f);
  const uint32_t before = RegenOff(victim);
  arena.CastAt(gdtest::kSpellDegeneration, {34, 20});
  Steps(5);
  arena.CastAt(gdtest::kSpellDegeneration, {34, 20});
  EXPECT_EQ(RegenOff(victim), before + 2);
  // Each share of 100 lasts five ticks of 20.
  Steps(46);
  EXPECT_EQ(RegenOff(victim), before + 1);
  Steps(5);
  EXPECT_EQ(RegenOff(victim), before);
  EXPECT_EQ(CGdTestSpellArena::Health(victim), 800.0f);
}

TEST_F(GdSpellDegenerationTest, AnEffectMadeAloneDrainsNothingAndEndsOnItsFirstTick) {
  CGdFigure* victim = arena.Enemy({34, 20}, 5, 1000.0f);
  const uint32_t before = RegenOff(victim);
  arena.Cast(gdtest::kSpellDegenerationEffect, victim);
  EXPECT_EQ(RegenOff(victim), before + 1);
  Steps(10);
  EXPECT_EQ(EffectOn(victim), nullptr);
  EXPECT_EQ(RegenOff(victim), before);
  EXPECT_EQ(CGdTestSpellArena::Health(victim), 1000.0f);
}

}  // namespace
