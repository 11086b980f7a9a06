// Special attacks act on each victim of their bearer's blow: the stun's
// level limit and first-victim end, the freeze length of blood freeze and
// scythe with its bound, every victim marked, the scythe's blow all around
// as holy damage, the poison sting's count and the bleed it leaves.

#include "gd/spell/GdSpellSpecialAttack.h"

#include <gtest/gtest.h>

#include <memory>

#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdFigure.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChainFreeze.h"
#include "gd/job/GdJobHitTargetMelee.h"
#include "gd/job/GdJobManager.h"
#include "res/GtAttack.h"
#include "content/GdTestSpellArena.h"
#include "content/GdTestSpells.h"

namespace {

// One special blow of 10 weapon damage at the target, as the cast chain
// strikes it: no evasion roll, the special attack ended with the blow.
class CSpecialBlow : public CGdJobChain {
 public:
  CSpecialBlow(CGdFigure* figure, const CGdTarget& target, uint32_t spellId)
      : CGdJobChain(kGdJobChainFreeze, figure), m_target(target), m_spellId(spellId) {}
  void Start(CGdJobManager* manager) override {
    CGdJobChain::Start(manager);
    CGtAttack attack;
    attack.FightDuration = 1000;
    attack.WeaponType = 1;
    attack.Range[1] = 2.0f;
    attack.RightHanded = 1;
    attack.Damage = {{kGdDamageWeapon, 10.0f, 10.0f}};
    auto blow = std::make_unique<CGdJobHitTargetMelee>(this, m_target, attack, kGdJobHitTargetMeleeSpecial, 1);
    blow->SetCancelSpellToo(m_spellId);
    SetCurrentJob(std::move(blow));
  }
  void OnJobEnded(uint32_t result) override {
    DeleteCurrentJob();
    Finish(result);
  }

 private:
  CGdTarget m_target;
  uint32_t m_spellId;
};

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

TEST_F(GdSpellSpecialAttackTest, AScytheBlowFreezesItsTargetAndTheFiguresAroundAsHolyDamage) {
  CGdFigure* caster = arena.Caster();
  CGdFigure* target = arena.Enemy({31, 20}, 4, 100.0f);
  // Behind and beside the attacker: the scythe strikes all around.
  CGdFigure* behind = arena.Enemy({29.2f, 20}, 4, 100.0f);
  CGdFigure* beside = arena.Enemy({30, 20.8f}, 4, 100.0f);
  CGdFigure* far = arena.Enemy({34, 20}, 4, 100.0f);
  // A plain blow for comparison: its weapon damage meets the warriors'
  // melee resistance, the scythe's holy damage does not.
  caster->GetJobManager().PushJobChain(std::make_unique<CSpecialBlow>(caster, far->GetTarget(), 0));
  for (int i = 0; i < 12; ++i) arena.Sim().Step();
  const float plain = 100.0f - CGdTestSpellArena::Health(far);
  far->SetPosition(CGeoVector3(36.0f, 0.0f, 20.0f));
  ASSERT_GT(plain, 0.0f);
  const uint32_t scythe = arena.Cast(gdtest::kSpellScythe, caster)->GetId();
  caster->GetJobManager().PushJobChain(
      std::make_unique<CSpecialBlow>(caster, target->GetTarget(), gdtest::kSpellScythe));
  for (int i = 0; i < 6 && arena.Sim().Registry().GetEntity(scythe); ++i) arena.Sim().Step();
  EXPECT_EQ(arena.Sim().Registry().GetEntity(scythe), nullptr) << "ended with its blow";
  for (CGdFigure* f : {target, behind, beside}) {
    EXPECT_TRUE(f->HasSpell(gdtest::kSpellScytheMarker));
    EXPECT_TRUE(Frozen(f));
    EXPECT_GT(100.0f - CGdTestSpellArena::Health(f), plain);
  }
  EXPECT_FALSE(far->HasSpell(gdtest::kSpellScytheMarker));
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
