// Launching spells: what each launches at which target, and the markers'
// lifetime.

#include "gd/spell/GdSpellLaunch.h"

#include <gtest/gtest.h>

#include <vector>

#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdFigure.h"
#include "gd/spell/GdProjectile.h"
#include "gd/spell/GdSpellFactory.h"
#include "res/GtAttack.h"
#include "support/GdSimHarness.h"
#include "support/GdTestGameData.h"
#include "support/GdTestSpells.h"

namespace {

class GdSpellLaunchTest : public ::testing::Test {
 protected:
  GdSpellLaunchTest() {
    GdTestSpellTeams(sim.Teams());
    caster = Figure(10, 30, kGdTestWest);
  }
  CGdFigure* Figure(float x, float z, uint8_t team = kGdTestEast) {
    CGdFigure* f = GdTestSpellFigure(gdtest::kUnitWarrior, 0, {x, z}, team);
    if (CGdAspectCombat* combat = f->GetAspectCombat()) combat->SwitchOn(false);
    return f;
  }
  // The kinds of the projectiles in flight, in id order.
  std::vector<uint32_t> Flying() {
    std::vector<uint32_t> kinds;
    if (const auto* all = sim.Registry().FindCategory(kGdCategoryProjectile)) {
      for (const auto& [id, e] : *all) kinds.push_back(e->GetRef().subCategory);
    }
    return kinds;
  }
  CGdSpellBase* Cast(uint32_t spellId, const CGdTarget& target) {
    return static_cast<CGdSpellBase*>(GdCreateSpellById(caster->GetId(), kGdTestWest, 1.0f, spellId, target));
  }

  CTestGameData data;
  CGdSimHarness sim{{.hills = 0.0f}};
  CGdFigure* caster = nullptr;
};

TEST_F(GdSpellLaunchTest, WhatEachLauncherShootsAt) {
  CGdFigure* dead = Figure(20, 30);
  SGdDamageList lethal{{{kGdDamageHoly, 1000.0f}}};
  dead->TakeDamage(0, kGdAttackKindSpell, lethal);
  ASSERT_FALSE(dead->IsAlive());
  // A fire ball at the dead launches nothing, at a point always; the spell
  // ends either way.
  EXPECT_TRUE(Cast(gdtest::kSpellFireBall, dead->GetTarget())->IsEnded());
  EXPECT_TRUE(Flying().empty());
  Cast(gdtest::kSpellFireBall, CGdTarget::AtPoint({30, 30}));
  EXPECT_EQ(Flying(), (std::vector<uint32_t>{kGdProjectileFireBall}));
  // 145 aims at the ground under a live target with the lobbed kind.
  CGdFigure* enemy = Figure(25, 35);
  CGdSpellBase* lob = Cast(gdtest::kSpellFireBallLobbed, enemy->GetTarget());
  EXPECT_EQ(lob->GetSpellTarget().ref.category, kGdCategoryWorld);
  EXPECT_EQ(Flying().back(), kGdProjectileFireBallLobbed);
  // The ice comet needs an entity; 435 flies as the elemental does.
  const size_t before = Flying().size();
  Cast(gdtest::kSpellIceComet, CGdTarget::AtPoint({30, 30}));
  EXPECT_EQ(Flying().size(), before);
  Cast(gdtest::kSpellElementalBolt, enemy->GetTarget());
  EXPECT_EQ(Flying().back(), kGdProjectileElemental);
}

TEST_F(GdSpellLaunchTest, PenetrationLastsItsDurationAndNeedsABearer) {
  CGdSpellBase* spell = Cast(gdtest::kSpellPenetrate, caster->GetTarget());
  const uint32_t id = spell->GetId();
  for (int i = 0; i < 49; ++i) sim.Step();
  EXPECT_TRUE(caster->HasSpell(gdtest::kSpellPenetrate));
  sim.Step();
  EXPECT_FALSE(caster->HasSpell(gdtest::kSpellPenetrate));
  sim.Step();
  EXPECT_EQ(sim.Registry().GetEntity(id), nullptr);
  CGdTarget gone;
  gone.InitEntity(kGdCategoryFigure, 99999, 1, 1);
  EXPECT_TRUE(Cast(gdtest::kSpellPenetrate, gone)->IsEnded());
}

}  // namespace

namespace {
TEST_F(GdSpellLaunchTest, SalvoEffectRaisesRangedDamageOnly) {
  auto* salvo = static_cast<CGdSpellSalvoEffect*>(
      GdCreateSpellSalvoEffect(caster->GetId(), kGdTestWest, 1.0f, caster->GetTarget(), gdtest::kSpellSalvoEffect));
  std::vector<CGtAttack> attacks(2);
  attacks[0].WeaponType = 3;
  attacks[0].Damage.push_back({kGdDamageWeapon, 1.0f, 4.0f});
  attacks[1].WeaponType = 1;
  attacks[1].Damage.push_back({kGdDamageWeapon, 1.0f, 4.0f});
  salvo->ModifyAttacks(attacks);
  EXPECT_EQ(attacks[0].Damage[0].MinDamage, 3.0f);
  EXPECT_EQ(attacks[0].Damage[0].MaxDamage, 6.0f);
  EXPECT_EQ(attacks[1].Damage[0].MinDamage, 1.0f);
  EXPECT_TRUE(caster->HasSpell(gdtest::kSpellSalvoEffect));
}
}  // namespace
