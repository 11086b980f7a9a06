// Spell-casting abilities: what the hitback answers, the perma spell's
// period and its dead owner, the salvo's count with the target in it, death
// summoning on its ring, the casts at a death and at a fall, and the aura
// that takes its spell from the spell memory.

#include "gd/ability/GdAbilitySpellCasting.h"

#include <gtest/gtest.h>

#include <vector>

#include "gd/ability/GdAbilityFactory.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/spell/GdSpellBase.h"
#include "res/ResMain.h"
#include "content/GdSimHarness.h"
#include "content/GdTestEntities.h"
#include "content/GdTestGameData.h"
#include "content/GdTestProtectSummon.h"
#include "content/GdTestSpells.h"

namespace {

class GdAbilitySpellCastingTest : public ::testing::Test {
 protected:
  // The members are complete before this body runs, so the simulation's teams can be set up here,
  // ahead of the first figure.
  GdAbilitySpellCastingTest() { GdTestSpellTeams(sim.Teams()); }
  // Combat and regeneration are switched off so that health changes only through what a test does.
  // Passing false to SwitchOffRegen is what switches it off.
  CGdFigure* Figure(uint8_t team, SGdPoint2 at, uint16_t level = 10) {
    CGdFigure* f = GdTestSpellFigure(gdtest::kUnitWarrior, 0, at, team);
    f->SetLevel(level);
    f->RemoveAbility(72);
    f->GetAspectCombat()->SwitchOn(false);
    f->GetAspectHealth()->SwitchOffRegen(false);
    return f;
  }
  static float Health(CGdFigure* f) { return f->GetAspectHealth()->GetCurrent(); }
  // Deals one weapon entry. The attacker is handed over by id, and the kind tells melee,
  // projectile and spell blows apart.
  static void Hit(CGdFigure* victim, CGdEntity* attacker, uint32_t kind, float amount) {
    SGdDamageList list{{{kGdDamageWeapon, amount}}};
    victim->TakeDamage(attacker->GetId(), kind, list);
  }

  // Declared before sim, so the game data is ready when the simulation is built and outlives it.
  CTestGameData data;
  CGdSimHarness sim{{.hills = 0.0f}};
};

TEST_F(GdAbilitySpellCastingTest, HitbackAnswersMeleeBlowsOfFiguresOnly) {
  CGdFigure* owner = Figure(kGdTestWest, {30, 30});
  CGdAbilityFactory::Create(owner, gdtest::kAbilityHitBack);
  CGdFigure* foe = Figure(kGdTestEast, {32, 30}, 1);
  const float full = Health(foe);
  // Projectile and spell blows, and a melee blow of 0 damage, must all leave the foe untouched;
  // the single check after them covers the three.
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
  // Notes the steps at which the shield's entity id changes, since a recast brings a new spell
  // entity. A change to 0 would be listed too, so the expected list also shows that the shield
  // does not lapse between casts.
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
  // The figure has to be dead before it gets the ability, so that the very first trigger already
  // meets a dead owner.
  Hit(dead, owner, kGdAttackKindMelee, 100000.0f);
  CGdAbilityFactory::Create(dead, gdtest::kAbilityPermaShield);
  for (int i = 0; i < 10; ++i) sim.Step();
  EXPECT_FALSE(dead->HasSpell(gdtest::kSpellShortShield));
}

TEST_F(GdAbilitySpellCastingTest, ASalvoCountsItsTargetAmongItsTargets) {
  CGdFigure* owner = Figure(kGdTestWest, {20, 30});
  CGdFigure* target = Figure(kGdTestEast, {30, 30}, 1);
  std::vector<CGdFigure*> others;
  // Five more enemies on the target's line, at distances 5, 3, 3, 5 and 7 from it.
  for (float x : {25.0f, 27.0f, 33.0f, 35.0f, 37.0f}) others.push_back(Figure(kGdTestEast, {x, 30}, 1));
  const CResSpell& bolt = CResMain::Instance()->SpellGet(gdtest::kSpellSalvoBolt);
  // A limit of 3 means the target and two others; without a limit the result is the target plus
  // all five, so 6.
  for (auto [ability, expected] : {std::pair<uint32_t, size_t>{gdtest::kAbilitySalvo3, 3}, {gdtest::kAbilitySalvoAll, 6}}) {
    SCOPED_TRACE(ability);
    auto* salvo = static_cast<CGdAbilitySalvoSpells*>(CGdAbilityFactory::Create(owner, ability));
    std::vector<uint32_t> ids;
    salvo->CollectSalvoTargets(target, bolt, ids);
    ASSERT_EQ(ids.size(), expected);
    // The chosen target leads the list. The figure at 25 comes before the one at 27 although it is
    // farther from the target, so the rest is not sorted by distance to the target.
    EXPECT_EQ(ids[0], target->GetId());
    EXPECT_EQ(ids[1], others[0]->GetId());
    EXPECT_EQ(ids[2], others[1]->GetId());
    // Takes the first salvo away so that the owner has only one when the next round creates its
    // own.
    owner->RemoveAbility(ability);
  }
}

TEST_F(GdAbilitySpellCastingTest, DeathSummoningPutsItsFiguresOnARing) {
  CGdFigure* owner = Figure(kGdTestWest, {30, 30});
  CGdAbilityFactory::Create(owner, gdtest::kAbilityDeathSummoning);
  CGdFigure* foe = Figure(kGdTestEast, {32, 30});
  // No step runs between this blow and the search below, so the wolves must appear within the
  // damage call itself.
  Hit(owner, foe, kGdAttackKindMelee, 100000.0f);
  std::vector<CGdFigure*> wolves;
  for (const auto& [id, e] : sim.Registry().GetFigures()) {
    auto* f = dynamic_cast<CGdFigure*>(e);
    if (f && f->GetUnitId() == gdtest::kUnitWolf) wolves.push_back(f);
  }
  ASSERT_EQ(wolves.size(), 4u);
  for (CGdFigure* w : wolves) {
    // The wolves take the side and level of the dead owner: its team, not the killer's, and level
    // 10, the default of Figure.
    EXPECT_EQ(w->GetTeam(), kGdTestWest);
    EXPECT_EQ(w->GetLevel(), 10u);
  }
}

TEST_F(GdAbilitySpellCastingTest, OnFigureDieCastsForTheFirstDeathKindOnly) {
  for (uint32_t kind : {0u, 1u, 2u}) {
    SCOPED_TRACE(kind);
    // Puts the rounds at x 20, 40 and 60, with the mate 2 away, so that each pair stands apart
    // from the earlier ones.
    const float x = 20.0f + 20.0f * static_cast<float>(kind);
    CGdFigure* owner = Figure(kGdTestWest, {x, 30});
    CGdAbilityFactory::Create(owner, gdtest::kAbilityOnFigureDie);
    CGdFigure* mate = Figure(kGdTestWest, {x + 2.0f, 30});
    // Wounded to 10 so that a heal would show. Only kind 1 raises it, to 30; kinds 0 and 2 must
    // leave it at 10.
    mate->GetAspectHealth()->SetCurrent(10.0f);
    CGdFigureToolBox::KillFigure(*owner, kind);
    // The area heal of 60 reaches the one living friend.
    EXPECT_EQ(Health(mate), kind == 1 ? 30.0f : 10.0f);
  }
}

TEST_F(GdAbilitySpellCastingTest, OnBuildingCrushCastsAsTheBuildingFalls) {
  auto* building = GdTestSpawn<CTestBuilding>(CGeoVector3(30.0f, 0.0f, 30.0f));
  building->SetTeam(kGdTestWest);
  new CGdAspectHealth(building, 100.0f, 0.0f, 0.0f);
  CGdAbilityFactory::Create(building, gdtest::kAbilityOnBuildingCrush);
  // The area heal acts and ends at once; the registry keeps it to the end of
  // the step.
  const auto heals = [&] {
    // Counts by source as well as by spell number, so a heal cast by anything else is not taken
    // for the building's.
    size_t n = 0;
    for (const auto& [id, e] : sim.Registry().GetCategoryEntities(kGdCategorySpell)) {
      const auto* spell = dynamic_cast<const CGdSpellBase*>(e);
      if (spell && spell->GetSpellId() == 53 && spell->GetSource() == building->GetId()) ++n;
    }
    return n;
  };
  // A whole step with the building standing must cast nothing, which ties the later heal to the
  // fall.
  sim.Step();
  EXPECT_EQ(heals(), 0u);
  building->Kill(false);
  // Counted without another step, because the end of the step would remove the finished spell.
  EXPECT_EQ(heals(), 1u);
}

TEST_F(GdAbilitySpellCastingTest, AnAuraWithoutItsOwnSpellCastsTheOnlyMemorisedOne) {
  // The beast's record memorises nothing.
  CGdFigure* owner = GdTestSpellFigure(gdtest::kUnitBeast, 0, {30, 30}, kGdTestWest);
  owner->GetAspectCombat()->SwitchOn(false);
  owner->SetLevel(30);  // never resisted
  auto* memory = static_cast<CGdAspectSpellMemory*>(owner->GetAspect(kGdAspectTypeSpellMemory));
  // The cast above is unchecked, so a missing spell memory has to stop the test here. The memory
  // must also start empty, or the bolt would not be the only choice.
  ASSERT_NE(memory, nullptr);
  ASSERT_TRUE(memory->GetSpells().empty());
  memory->AddSpell(gdtest::kSpellAuraBolt, 1.0f, 0);
  CGdAbilityBase* aura = CGdAbilityFactory::Create(owner, gdtest::kAbilityAura);
  CGdFigure* foe = Figure(kGdTestEast, {33, 30}, 1);
  const float full = Health(foe);
  // A pulse every second: the one spell strikes the foe in range.
  for (int i = 0; i < 10; ++i) sim.Step();
  // A loss of exactly 5 over ten steps means one strike.
  EXPECT_EQ(Health(foe), full - 5.0f);
  // With two spells to choose from it keeps pulsing but casts neither.
  memory->AddSpell(gdtest::kSpellHeal, 1.0f, 0);
  for (int i = 0; i < 20; ++i) sim.Step();
  EXPECT_EQ(Health(foe), full - 5.0f);
  // The trigger is still scheduled, so the unchanged health comes from the choice between two
  // spells and not from an aura that has ended.
  EXPECT_EQ(sim.Scheduler().GetObjectTriggers(aura).size(), 1u);
}

}  // namespace
