// Special attacks act on each victim of their bearer's blow: the stun's
// level limit and first-victim end, the freeze length of blood freeze and
// scythe with its bound, every victim marked, the poison sting's count and
// the bleed it leaves.

#include "gd/spell/GdSpellSpecialAttack.h"

#include <gtest/gtest.h>

#include "gd/entity/GdFigure.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChainFreeze.h"
#include "gd/job/GdJobManager.h"
#include "support/GdTestSpellArena.h"
#include "support/GdTestSpells.h"

namespace {

class GdSpellSpecialAttackTest : public ::testing::Test {
 protected:
  static bool Frozen(CGdFigure* f) {
    const CGdJobChain* chain = f->GetJobManager().GetCurrentJobChain();
    return chain && chain->GetType() == kGdJobChainFreeze;
  }
  // The special attack on the caster, and its hook for each victim.
  CGdSpellBase* Blow(uint32_t spellId, std::initializer_list<CGdFigure*> victims, float power = 1.0f) {
    CGdSpellBase* spell = arena.Cast(spellId, arena.Caster(), power);
    for (CGdFigure* v : victims) spell->OnTargetHits(v, 1);
    return spell;
  }
  CGdTestSpellArena arena;
};

TEST_F(GdSpellSpecialAttackTest, StunFreezesUpToItsLevelAndEndsAtTheFirstVictim) {
  CGdFigure* high = arena.Enemy({31, 20}, 12);
  CGdSpellBase* stun = Blow(gdtest::kSpellStun, {high});
  EXPECT_TRUE(stun->IsEnded());
  EXPECT_FALSE(high->HasSpell(160));
  EXPECT_FALSE(Frozen(high));
  CGdFigure* low = arena.Enemy({32, 20}, 5);
  CGdFigure* second = arena.Enemy({33, 20}, 5);
  stun = Blow(gdtest::kSpellStun, {low, second});
  EXPECT_TRUE(stun->IsEnded());
  // An ended special attack still acts on the rest of the blow.
  for (CGdFigure* f : {low, second}) {
    EXPECT_TRUE(f->HasSpell(160));
    EXPECT_TRUE(Frozen(f));
  }
  for (int i = 0; i < 10; ++i) arena.Sim().Step();
  EXPECT_FALSE(low->HasSpell(160));
}

TEST_F(GdSpellSpecialAttackTest, FreezeLengthGrowsWithPowerOverLevelUpTo150Steps) {
  const struct {
    float power;
    uint32_t level, steps;
  } cases[] = {{20, 4, 60}, {200, 4, 150}, {20, 0, 150}, {0, 1, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.power);
    EXPECT_EQ(CGdSpellSpecialAttack::FreezeSteps(1000.0f, c.power, c.level), c.steps);
  }
}

TEST_F(GdSpellSpecialAttackTest, ScytheAndBloodFreezeMarkEveryVictimAndStay) {
  CGdFigure* a = arena.Enemy({31, 20}, 4);
  CGdFigure* b = arena.Enemy({32, 20}, 4);
  CGdFigure* c = arena.Enemy({33, 20}, 40);
  CGdSpellBase* scythe = Blow(gdtest::kSpellScythe, {a, b, c});
  EXPECT_FALSE(scythe->IsEnded());
  for (CGdFigure* f : {a, b, c}) EXPECT_TRUE(f->HasSpell(166));
  scythe->End();
  // Blood freeze keeps its level limit.
  CGdFigure* d = arena.Enemy({34, 20}, 4);
  CGdFigure* e = arena.Enemy({35, 20}, 40);
  Blow(gdtest::kSpellBloodFreeze, {d, e});
  EXPECT_TRUE(d->HasSpell(348));
  EXPECT_FALSE(e->HasSpell(348));
}

TEST_F(GdSpellSpecialAttackTest, PoisonStingSkipsThePoisonedWithoutUsingACount) {
  CGdFigure* poisoned = arena.Enemy({31, 20}, 1, 1000.0f);
  arena.Cast(gdtest::kSpellPoisonStingDOT, poisoned);
  ASSERT_TRUE(poisoned->HasSpell(gdtest::kSpellPoisonStingDOT));
  CGdFigure* a = arena.Enemy({32, 20}, 1, 1000.0f);
  CGdFigure* b = arena.Enemy({33, 20}, 1, 1000.0f);
  CGdFigure* c = arena.Enemy({34, 20}, 1, 1000.0f);
  auto* sting = static_cast<CGdSpellSpecialAttack*>(Blow(gdtest::kSpellPoisonSting, {poisoned, a, b, c}));
  EXPECT_TRUE(a->HasSpell(gdtest::kSpellPoisonStingDOT));
  EXPECT_TRUE(b->HasSpell(gdtest::kSpellPoisonStingDOT));
  EXPECT_FALSE(c->HasSpell(gdtest::kSpellPoisonStingDOT));
  EXPECT_EQ(sting->GetUnitCount(), 0u);
  EXPECT_FALSE(sting->IsEnded());
}

TEST_F(GdSpellSpecialAttackTest, BleedAndThunderstrikeActOnceAndEnd) {
  CGdFigure* victim = arena.Enemy({31, 20}, 1, 1000.0f);
  EXPECT_TRUE(Blow(gdtest::kSpellBleedBlow, {victim})->IsEnded());
  EXPECT_TRUE(victim->HasSpell(gdtest::kSpellBleed));
  const float before = arena.Health(victim);
  EXPECT_TRUE(Blow(gdtest::kSpellThunderstrike, {victim})->IsEnded());
  EXPECT_LT(arena.Health(victim), before);
}

TEST_F(GdSpellSpecialAttackTest, SimpleStunEndsAtOnceAndSparesTheStrong) {
  CGdFigure* strong = arena.Enemy({31, 20}, 11);
  CGdFigure* weak = arena.Enemy({32, 20}, 10);
  EXPECT_TRUE(arena.Cast(gdtest::kSpellSimpleStun, strong)->IsEnded());
  EXPECT_TRUE(arena.Cast(gdtest::kSpellSimpleStun, weak)->IsEnded());
  EXPECT_FALSE(strong->HasSpell(160));
  EXPECT_FALSE(Frozen(strong));
  EXPECT_TRUE(weak->HasSpell(160));
  EXPECT_TRUE(Frozen(weak));
}

}  // namespace
