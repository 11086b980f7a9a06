// Launching spells: what each launches at which target, the teleport and
// whom it brings along, and the markers' lifetime.

#include "gd/spell/GdSpellLaunch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdFigure.h"
#include "gd/spell/GdProjectile.h"
#include "gd/spell/GdSpellFactory.h"
#include "res/GtAttack.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "content/GdTestProtectSummon.h"
#include "content/GdTestSpells.h"

namespace {

// Casts launching spells and reads their result from the world: projectiles in the registry, the
// figures' new positions, or the marker spell on its bearer. Launches are checked without a step
// in between, so everything shot so far is still in flight. The marker's lifetime is the one case
// that runs the simulation. The caster is on the west team, and figures are its enemies unless a
// team is given.
class GdSpellLaunchTest : public ::testing::Test {
 protected:
  GdSpellLaunchTest() {
    GdTestSpellTeams(sim.Teams());
    caster = Figure(10, 30, kGdTestWest);
  }
  CGdFigure* Figure(float x, float z, uint8_t team = kGdTestEast) {
    CGdFigure* f = GdTestSpellFigure(gdtest::kUnitWarrior, 0, {x, z}, team);
    // Figures stand close together here, so combat is switched off to keep them from starting
    // fights of their own. A figure may lack the aspect.
    if (CGdAspectCombat* combat = f->GetAspectCombat()) combat->SwitchOn(false);
    return f;
  }
  // The kinds of the projectiles in flight, in id order.
  std::vector<uint32_t> Flying() {
    std::vector<uint32_t> kinds;
    // The category can be missing from the registry, which counts as nothing in flight.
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
  // The spell has replaced its own target: it was given a figure and now holds the world.
  EXPECT_EQ(lob->GetSpellTarget().ref.category, kGdCategoryWorld);
  // The last entry is the newest only because later projectiles get higher ids.
  EXPECT_EQ(Flying().back(), kGdProjectileFireBallLobbed);
  // The ice comet needs an entity; 435 flies as the elemental does.
  const size_t before = Flying().size();
  Cast(gdtest::kSpellIceComet, CGdTarget::AtPoint({30, 30}));
  EXPECT_EQ(Flying().size(), before);
  Cast(gdtest::kSpellElementalBolt, enemy->GetTarget());
  EXPECT_EQ(Flying().back(), kGdProjectileElemental);
}

// The avatar at 3 m and the enemy at about 2.2 m stand as near as the friend at 2 m, so only task
// and team can keep them behind. The far friend, 15 m away, is left by distance alone.
TEST_F(GdSpellLaunchTest, TheTeleportBringsFriendsButNeverTheAvatar) {
  CGdFigure* friendly = Figure(12, 30, kGdTestWest);
  CGdFigure* avatar = Figure(10, 33, kGdTestWest);
  avatar->SetTask(CGdFigure::kTaskAvatar);
  CGdFigure* enemy = Figure(11, 28);
  CGdFigure* far = Figure(25, 30, kGdTestWest);
  // The caster's and the friend's pets are dismissed, not left behind.
  for (CGdFigure* master : {caster, friendly}) {
    master->SetLevel(10);
    // The bound pet holds some of its master's mana, so each master needs a base to take it from.
    static_cast<CGdAspectAttributesBase*>(master->GetAspect(kGdAspectTypeMana))->SetBase(100.0f);
    GdCreateSpellById(master->GetId(), kGdTestWest, 1.0f, gdtest::kSpellPetManaBound, master->GetTarget());
    ASSERT_TRUE(master->HasSpell(gdtest::kSpellPetManaBound));
  }
  EXPECT_TRUE(Cast(gdtest::kSpellTeleport, CGdTarget::AtPoint({50, 50}))->IsEnded());
  EXPECT_FALSE(caster->HasSpell(gdtest::kSpellPetManaBound));
  EXPECT_FALSE(friendly->HasSpell(gdtest::kSpellPetManaBound));
  // Measures on the ground only; a difference in height does not count.
  auto distanceTo = [](const CGdFigure* f, float x, float z) {
    const CGeoVector3& p = f->GetWorldPosition();
    return std::hypot(p.x - x, p.z - z);
  };
  EXPECT_LE(distanceTo(caster, 50, 50), 10.0f);
  const CGeoVector3& now = caster->GetWorldPosition();
  // The caster may land up to 10 m off the point, so its friend is measured from where the caster
  // really came down.
  EXPECT_LE(distanceTo(friendly, now.x, now.z), 10.0f);
  // The avatar, the enemy and the friend out of reach stay.
  EXPECT_FLOAT_EQ(distanceTo(avatar, 10, 33), 0.0f);
  EXPECT_FLOAT_EQ(distanceTo(enemy, 11, 28), 0.0f);
  EXPECT_FLOAT_EQ(distanceTo(far, 25, 30), 0.0f);
}

TEST_F(GdSpellLaunchTest, PenetrationLastsItsDurationAndNeedsABearer) {
  CGdSpellBase* spell = Cast(gdtest::kSpellPenetrate, caster->GetTarget());
  // The id is kept because the spell is deleted later and its pointer can't be used then. The
  // bearer loses the spell on step 50, and the entity leaves the registry one step after.
  const uint32_t id = spell->GetId();
  for (int i = 0; i < 49; ++i) sim.Step();
  EXPECT_TRUE(caster->HasSpell(gdtest::kSpellPenetrate));
  sim.Step();
  EXPECT_FALSE(caster->HasSpell(gdtest::kSpellPenetrate));
  sim.Step();
  EXPECT_EQ(sim.Registry().GetEntity(id), nullptr);
  CGdTarget gone;
  // No figure has this id, so the marker finds no bearer and ends during the cast.
  gone.InitEntity(kGdCategoryFigure, 99999, 1, 1);
  EXPECT_TRUE(Cast(gdtest::kSpellPenetrate, gone)->IsEnded());
}

}  // namespace

namespace {
// The fixture is in reach because all unnamed namespaces of one source file are the same
// namespace. The attacks are changed in place: weapon type 3 goes from 1-4 to 3-6, 2 more at both
// ends, while type 1 keeps its minimum of 1.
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
