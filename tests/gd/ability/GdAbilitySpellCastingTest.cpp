// Spell-casting abilities: what the hitback answers, the perma spell's
// period and its dead owner, the salvo's count with the target in it, and
// death summoning on its ring.

#include "gd/ability/GdAbilitySpellCasting.h"

#include <gtest/gtest.h>

#include <vector>

#include "gd/ability/GdAbilityFactory.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "res/ResMain.h"
#include "support/GdSimHarness.h"
#include "support/GdTestGameData.h"
#include "support/GdTestProtectSummon.h"
#include "support/GdTestSpells.h"

namespace {

class GdAbilitySpellCastingTest : public ::testing::Test {
 protected:
  GdAbilitySpellCastingTest() { GdTestSpellTeams(sim.Teams()); }
  CGdFigure* Figure(uint8_t team, SGdPoint2 at, uint16_t level = 10) {
    CGdFigure* f = GdTestSpellFigure(gdtest::kUnitWarrior, 0, at, team);
    f->SetLevel(level);
    f->RemoveAbility(72);
    f->GetAspectCombat()->SwitchOn(false);
    f->GetAspectHealth()->SwitchOffRegen(false);
    return f;
  }
  static float Health(CGdFigure* f) { return f->GetAspectHealth()->GetCurrent(); }
  static void Hit(CGdFigure* victim, CGdEntity* attacker, uint32_t kind, float amount) {
    SGdDamageList list{{{kGdDamageWeapon, amount}}};
    victim->TakeDamage(attacker->GetId(), kind, list);
  }

  CTestGameData data;
  CGdSimHarness sim{{.hills = 0.0f}};
};

TEST_F(GdAbilitySpellCastingTest, HitbackAnswersMeleeBlowsOfFiguresOnly) {
  CGdFigure* owner = Figure(kGdTestWest, {30, 30});
  CGdAbilityFactory::Create(owner, gdtest::kAbilityHitBack);
  CGdFigure* foe = Figure(kGdTestEast, {32, 30}, 1);
  const float full = Health(foe);
  Hit(owner, foe, kGdAttackKindProjectile, 2);
  Hit(owner, foe, kGdAttackKindSpell, 2);
  Hit(owner, foe, kGdAttackKindMelee, 0);
  EXPECT_EQ(Health(foe), full);
  Hit(owner, foe, kGdAttackKindMelee, 2);
  EXPECT_EQ(Health(foe), full - 5.0f);
}

TEST_F(GdAbilitySpellCastingTest, APermaSpellRecastsEveryFourStepsWhileItsOwnerLives) {
  CGdFigure* owner = Figure(kGdTestWest, {30, 30});
  CGdAbilityFactory::Create(owner, gdtest::kAbilityPermaShield);
  std::vector<uint32_t> castAt;
  uint32_t last = 0;
  for (uint32_t i = 1; i <= 10; ++i) {
    sim.Step();
    const uint32_t now = owner->GetSpellEntityId(gdtest::kSpellShortShield);
    if (now != last) castAt.push_back(i);
    last = now;
  }
  // 500 ms with the coarse constant: 4 steps.
  EXPECT_EQ(castAt, (std::vector<uint32_t>{1, 5, 9}));
  // On a dead owner the first trigger finds nothing to do, and no more come.
  CGdFigure* dead = Figure(kGdTestWest, {40, 30});
  Hit(dead, owner, kGdAttackKindMelee, 100000.0f);
  CGdAbilityFactory::Create(dead, gdtest::kAbilityPermaShield);
  for (int i = 0; i < 10; ++i) sim.Step();
  EXPECT_FALSE(dead->HasSpell(gdtest::kSpellShortShield));
}

TEST_F(GdAbilitySpellCastingTest, ASalvoCountsItsTargetAmongItsTargets) {
  CGdFigure* owner = Figure(kGdTestWest, {20, 30});
  CGdFigure* target = Figure(kGdTestEast, {30, 30}, 1);
  std::vector<CGdFigure*> others;
  for (float x : {25.0f, 27.0f, 33.0f, 35.0f, 37.0f}) others.push_back(Figure(kGdTestEast, {x, 30}, 1));
  const CResSpell& bolt = CResMain::Instance()->SpellGet(gdtest::kSpellSalvoBolt);
  for (auto [ability, expected] : {std::pair<uint32_t, size_t>{gdtest::kAbilitySalvo3, 3}, {gdtest::kAbilitySalvoAll, 6}}) {
    SCOPED_TRACE(ability);
    auto* salvo = static_cast<CGdAbilitySalvoSpells*>(CGdAbilityFactory::Create(owner, ability));
    std::vector<uint32_t> ids;
    salvo->CollectSalvoTargets(target, bolt, ids);
    ASSERT_EQ(ids.size(), expected);
    EXPECT_EQ(ids[0], target->GetId());
    EXPECT_EQ(ids[1], others[0]->GetId());
    EXPECT_EQ(ids[2], others[1]->GetId());
    owner->RemoveAbility(ability);
  }
}

TEST_F(GdAbilitySpellCastingTest, DeathSummoningPutsItsFiguresOnARing) {
  CGdFigure* owner = Figure(kGdTestWest, {30, 30});
  CGdAbilityFactory::Create(owner, gdtest::kAbilityDeathSummoning);
  CGdFigure* foe = Figure(kGdTestEast, {32, 30});
  Hit(owner, foe, kGdAttackKindMelee, 100000.0f);
  std::vector<CGdFigure*> wolves;
  for (const auto& [id, e] : sim.Registry().GetFigures()) {
    auto* f = dynamic_cast<CGdFigure*>(e);
    if (f && f->GetUnitId() == gdtest::kUnitWolf) wolves.push_back(f);
  }
  ASSERT_EQ(wolves.size(), 4u);
  for (CGdFigure* w : wolves) {
    EXPECT_EQ(w->GetTeam(), kGdTestWest);
    EXPECT_EQ(w->GetLevel(), 10u);
  }
}

}  // namespace
