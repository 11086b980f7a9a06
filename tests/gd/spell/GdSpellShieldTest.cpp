// Shields and retaliation: what each pool takes off a hit and where it sends
// it, how the pools end, the damage-bound pet and the life stealer, and the
// class records.

#include "gd/spell/GdSpellShield.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "gd/ability/GdAbilityFactory.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdFigure.h"
#include "gd/spell/GdSpellFactory.h"
#include "gd/spell/GdSpellRetaliation.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "content/GdTestProtectSummon.h"
#include "content/GdTestSpells.h"

namespace {
using namespace gdtest;

// Gives every test a fresh world with one caster in it. Figure sets up warriors whose health moves
// by exact amounts, Cast puts a spell of the caster on a target, and Hit deals a blow and reports
// what the hooks left of it, so a test can follow the damage from the pool to whoever receives it.
class GdSpellShieldTest : public ::testing::Test {
 protected:
  GdSpellShieldTest() {
    GdTestSpellTeams(sim.Teams());
    // Level 30 against the default level 1 of the other figures. The Endure tests measure their
    // distances from this spot.
    caster = Figure(kGdTestWest, {30, 30}, 30);
  }
  // A warrior without the race's melee resistance and with 1000 health.
  CGdFigure* Figure(uint8_t team, SGdPoint2 at, uint16_t level = 1) {
    CGdFigure* f = GdTestSpellFigure(kUnitWarrior, 0, at, team);
    f->SetLevel(level);
    f->RemoveAbility(72);
    // The tests compare health with exact equality, so regeneration between two checks would break
    // them.
    f->GetAspectHealth()->SwitchOffRegen(false);
    f->GetAspectHealth()->SetBase(1000.0f);
    f->GetAspectHealth()->SetCurrent(1000.0f);
    // Without a fight of its own a figure deals no blows that the test did not ask for, even while
    // the simulation steps.
    f->GetAspectCombat()->SwitchOn(false);
    return f;
  }
  template <class T = CGdSpellBase>
  T* Cast(uint32_t spellId, CGdEntity* target) {
    // The fixture's caster is always the source, whoever bears the spell. The result is null when
    // no spell was made or when it is of another class than T, so a wrong class shows up as a null
    // pointer.
    return dynamic_cast<T*>(
        GdCreateSpellById(caster->GetId(), caster->GetTeam(), 1.0f, spellId, target->GetTarget()));
  }
  // The list after the bearer's hooks, from the attacker (0: none).
  static std::vector<float> Hit(CGdEntityPositioned* bearer, CGdEntity* attacker, uint32_t kind,
                                std::vector<float> amounts, uint32_t type = kGdDamageWeapon) {
    // TakeDamage works on this list in place. Afterwards it holds what passed the hooks: a
    // swallowed entry may stay as 0 or be gone altogether, so the result can be shorter than the
    // input.
    SGdDamageList list;
    for (float a : amounts) list.damage.push_back({type, a});
    bearer->TakeDamage(attacker ? attacker->GetId() : 0, kind, list);
    std::vector<float> out;
    for (const SGdDamage& d : list.damage) out.push_back(d.amount);
    return out;
  }
  // The cast is unchecked: pass figures only, not buildings.
  static float Health(CGdEntity* f) { return static_cast<CGdFigure*>(f)->GetAspectHealth()->GetCurrent(); }

  // Members are built in this order and destroyed in reverse, so the game data is there before the
  // simulation and outlives it.
  CTestGameData data;
  CGdSimHarness sim{{.hills = 0.0f}};
  CGdFigure* caster = nullptr;
};

TEST_F(GdSpellShieldTest, ElementalShieldSwallowsWholeEntriesUntilEmpty) {
  CGdFigure* bearer = Figure(kGdTestWest, {31, 30});
  CGdFigure* enemy = Figure(kGdTestEast, {32, 30});
  auto* shield = Cast<CGdSpellElementalShield>(kSpellElementalShield, bearer);
  ASSERT_NE(shield, nullptr);
  // The pool holds 50. The first entry takes 30 of it, the second gets the remaining 20 and lets
  // 40 - 20 = 20 through. The swallowed entry stays in the list as 0.
  EXPECT_EQ(Hit(bearer, enemy, kGdAttackKindMelee, {30, 40}), (std::vector<float>{0, 20}));
  EXPECT_EQ(shield->GetAmount(), 0.0f);
  EXPECT_FALSE(shield->IsEnded());
  // The empty pool ends with the next hit, which passes whole.
  EXPECT_EQ(Hit(bearer, enemy, kGdAttackKindSpell, {10}), (std::vector<float>{10}));
  EXPECT_TRUE(shield->IsEnded());
  // The ended spell leaves its bearer's list within the hit itself; no step is needed.
  EXPECT_TRUE(bearer->GetSpellList().empty());
}

TEST_F(GdSpellShieldTest, EndureLetsItsShareThroughAndPassesTheOverdrawingEntryWhole) {
  auto* endure = Cast<CGdSpellEndure>(kSpellEndure, caster);
  ASSERT_NE(endure, nullptr);
  // 15000 ms with the coarse constant: 149 steps.
  EXPECT_EQ(endure->GetEndTime(), sim.Scheduler().GetCurrentStep() + 149);
  // Three quarters are absorbed: 0.75 x 40 = 30 comes out of a pool of 100, and 10 passes.
  EXPECT_EQ(Hit(caster, nullptr, kGdAttackKindMelee, {40}), (std::vector<float>{10}));
  EXPECT_EQ(endure->GetShieldStrength(), 70.0f);
  // 0.75 x 200 = 150 overdraws the 70 left: the entry passes whole.
  EXPECT_EQ(Hit(caster, nullptr, kGdAttackKindMelee, {200}), (std::vector<float>{200}));
  // The overdrawing entry empties the pool although nothing was taken off it, so the next hit is
  // the one that ends the spell.
  EXPECT_EQ(endure->GetShieldStrength(), 0.0f);
  EXPECT_EQ(Hit(caster, nullptr, kGdAttackKindMelee, {5}), (std::vector<float>{5}));
  EXPECT_TRUE(endure->IsEnded());
}

TEST_F(GdSpellShieldTest, EndureKeepsEnemiesAroundItsCasterBusyUntilItsEnd) {
  // 5 away from the caster and 15 away: the reach of the spell lies between the two.
  CGdFigure* near = Figure(kGdTestEast, {35, 30});
  CGdFigure* far = Figure(kGdTestEast, {45, 30});
  auto* endure = Cast<CGdSpellEndure>(kSpellEndure, caster);
  auto hate = [&](CGdFigure* f) {
    return static_cast<CGdAspectHate*>(f->GetAspect(kGdAspectTypeHate))->GetHate(caster->GetRef());
  };
  EXPECT_EQ(hate(near), 2000.0f);
  EXPECT_EQ(hate(far), 0.0f);
  // The id is kept because the spell is gone after its last step; from then on the pointer must
  // not be used, and the registry is asked instead.
  const uint32_t id = endure->GetId();
  // The end lies 149 steps after the cast: still registered after 148, gone with the next one.
  for (int i = 0; i < 148; ++i) sim.Step();
  EXPECT_NE(sim.Registry().GetEntity(id), nullptr);
  sim.Step();
  EXPECT_EQ(sim.Registry().GetEntity(id), nullptr);
}

TEST_F(GdSpellShieldTest, EndureWithoutAPeriodOrACasterStillEnds) {
  // A period of 0 checks every step rather than within the same step.
  auto* endure = Cast<CGdSpellEndure>(kSpellEndureNoPeriod, caster);
  const uint32_t id = endure->GetId();
  sim.Step();
  ASSERT_NE(sim.Registry().GetEntity(id), nullptr);
  // The spell now outlives its caster and has to find its end without it. The fixture's pointer
  // dangles from here on, so nothing below may use it.
  delete caster;
  sim.Step();
  EXPECT_EQ(sim.Registry().GetEntity(id), nullptr);
}

TEST_F(GdSpellShieldTest, ChannelDamageSharesWhatItAbsorbsAmongEnemies) {
  CGdFigure* bearer = Figure(kGdTestWest, {31, 30}, 30);
  std::vector<CGdFigure*> enemies;
  for (float x : {33.0f, 34.0f, 35.0f}) enemies.push_back(Figure(kGdTestEast, {x, 30}));
  auto* channel = Cast<CGdSpellChannelDamage>(kSpellChannelDamage, bearer);
  // Half of 1 absorbed: below 1, nobody is hurt.
  EXPECT_EQ(Hit(bearer, nullptr, kGdAttackKindMelee, {1}), (std::vector<float>{0.5f}));
  for (CGdFigure* e : enemies) EXPECT_EQ(Health(e), 1000.0f);
  // 90 of 180 fire absorbed: 30 of fire to each enemy, from the bearer.
  EXPECT_EQ(Hit(bearer, nullptr, kGdAttackKindMelee, {180}, kGdDamageFire), (std::vector<float>{90}));
  for (CGdFigure* e : enemies) {
    EXPECT_EQ(Health(e), 970.0f);
    // The hate goes to the bearer, not to the figure that cast the spell, which shows whose damage
    // it was.
    EXPECT_GT(static_cast<CGdAspectHate*>(e->GetAspect(kGdAspectTypeHate))->GetHate(bearer->GetRef()), 0.0f);
  }
  EXPECT_FALSE(channel->IsEnded());
}

TEST_F(GdSpellShieldTest, VoodooTakesOnlySpellHitsAndReturnsThem) {
  CGdFigure* bearer = Figure(kGdTestWest, {31, 30}, 30);
  CGdFigure* enemy = Figure(kGdTestEast, {33, 30});
  auto* voodoo = Cast<CGdSpellVoodoo>(kSpellVoodoo, bearer);
  for (uint32_t kind : {kGdAttackKindMelee, kGdAttackKindProjectile, kGdAttackKindThrown}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(Hit(bearer, enemy, kind, {7}), (std::vector<float>{7}));
  }
  EXPECT_EQ(Hit(bearer, enemy, kGdAttackKindSpell, {40}), (std::vector<float>{0}));
  EXPECT_EQ(Health(enemy), 960.0f);
  // The first spell hit used 40 of the 100, so 60 of these 70 are absorbed and 10 passes. Unlike
  // the elemental shield, the spell ends in the very hit that empties it.
  EXPECT_EQ(Hit(bearer, enemy, kGdAttackKindSpell, {70}), (std::vector<float>{10}));
  EXPECT_TRUE(voodoo->IsEnded());
}

TEST_F(GdSpellShieldTest, RiposteStrikesFigureAttackersBackWithWhatItAbsorbs) {
  CGdFigure* bearer = Figure(kGdTestWest, {31, 30});
  CGdFigure* enemy = Figure(kGdTestEast, {33, 30});
  auto* riposte = Cast<CGdSpellRiposte>(kSpellRiposte, bearer);
  EXPECT_EQ(Hit(bearer, enemy, kGdAttackKindSpell, {5}), (std::vector<float>{5}));
  // A pool of 50 again: 30 and 20 are absorbed, 20 passes, and the attacker gets the absorbed 50
  // back, down to 950.
  EXPECT_EQ(Hit(bearer, enemy, kGdAttackKindMelee, {30, 40}), (std::vector<float>{0, 20}));
  EXPECT_EQ(Health(enemy), 950.0f);
  // Empty, it absorbs nothing but stays until its trigger.
  EXPECT_EQ(Hit(bearer, enemy, kGdAttackKindMelee, {8}), (std::vector<float>{8}));
  EXPECT_FALSE(riposte->IsEnded());
  // A building attacker takes nothing.
  CGdFigure* second = Figure(kGdTestWest, {31, 32});
  // A fresh bearer, since the first one's pool is already spent.
  Cast(kSpellRiposte, second);
  CGdBuilding* tower = CGdBuilding::Create(CGeoVector3{40, 0, 40}, 0.0f, kNpcBuilding, true, 1, 0, true, 1);
  tower->SetTeam(kGdTestEast);
  // A building may have no health aspect. Both readings are then 0 and the comparison still holds.
  const float before = tower->GetAspectHealth() ? tower->GetAspectHealth()->GetCurrent() : 0.0f;
  EXPECT_EQ(Hit(second, tower, kGdAttackKindMelee, {30}), (std::vector<float>{0}));
  EXPECT_EQ(tower->GetAspectHealth() ? tower->GetAspectHealth()->GetCurrent() : 0.0f, before);
}

TEST_F(GdSpellShieldTest, TwoRiposteBearersAnswerOnceEachAndStop) {
  CGdFigure* bearer = Figure(kGdTestWest, {31, 30});
  CGdFigure* enemy = Figure(kGdTestEast, {33, 30});
  // Each its own caster: the answers go back and forth between the two.
  const auto selfCast = [](CGdFigure* f) {
    return dynamic_cast<CGdSpellRiposte*>(
        GdCreateSpellById(f->GetId(), f->GetTeam(), 1.0f, kSpellRiposte, f->GetTarget()));
  };
  CGdSpellRiposte* mine = selfCast(bearer);
  CGdSpellRiposte* theirs = selfCast(enemy);
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(theirs, nullptr);
  // The bearer answers, the enemy answers that, and the bearer only absorbs
  // the answer to its own answer.
  EXPECT_EQ(Hit(bearer, enemy, kGdAttackKindMelee, {0.5f}), (std::vector<float>{0}));
  // 50 less 0.5 for the blow and 0.5 for the enemy's answer. The enemy paid just once, 50 - 0.5 =
  // 49.5. If answers were answered without end, both pools would run down from a single blow.
  EXPECT_EQ(mine->GetAmount(), 49.0f);
  EXPECT_EQ(theirs->GetAmount(), 49.5f);
  EXPECT_EQ(Health(bearer), 1000.0f);
  EXPECT_EQ(Health(enemy), 1000.0f);
}

TEST_F(GdSpellShieldTest, BloodOfAncestorsTurnsMeleeHitsIntoHealing) {
  CGdFigure* bearer = Figure(kGdTestWest, {31, 30}, 30);
  CGdFigure* enemy = Figure(kGdTestEast, {33, 30});
  // Half health leaves room for the healing; at full health it could not be seen.
  bearer->GetAspectHealth()->SetCurrent(500.0f);
  auto* blood = Cast<CGdSpellBloodOfAncestors>(kSpellBloodOfAncestors, bearer);
  // A fully absorbed entry is removed here, not set to 0, hence the empty list. The healing is
  // twice the absorbed amount: 500 + 2 x 60 = 620.
  EXPECT_TRUE(Hit(bearer, enemy, kGdAttackKindMelee, {60}).empty());
  EXPECT_EQ(Health(bearer), 620.0f);
  // 40 of the pool of 100 are left: they heal 80, and the other 30 of the blow hurt the bearer.
  EXPECT_EQ(Hit(bearer, enemy, kGdAttackKindMelee, {70}), (std::vector<float>{30}));
  EXPECT_EQ(Health(bearer), 620.0f + 80.0f - 30.0f);
  EXPECT_TRUE(blood->IsEnded());
}

TEST_F(GdSpellShieldTest, RetaliationStrikesMeleeAttackersOnly) {
  CGdFigure* bearer = Figure(kGdTestWest, {31, 30}, 30);
  CGdFigure* living = Figure(kGdTestEast, {33, 30});
  CGdFigure* undead = Figure(kGdTestEast, {33, 31});
  CGdAbilityFactory::Create(undead, kAbilityUndead);
  Cast(kSpellHolyRevenge, bearer);
  // Retaliation takes nothing off the blow itself. The living attacker loses 5, the undead one 15.
  EXPECT_EQ(Hit(bearer, living, kGdAttackKindMelee, {4}), (std::vector<float>{4}));
  EXPECT_EQ(Hit(bearer, undead, kGdAttackKindMelee, {4}), (std::vector<float>{4}));
  EXPECT_EQ(Health(living), 995.0f);
  EXPECT_EQ(Health(undead), 985.0f);
  // Edged armor: from the caster, and never for arrows, spells or rocks.
  CGdFigure* armored = Figure(kGdTestWest, {31, 34}, 30);
  CGdFigure* attacker = Figure(kGdTestEast, {33, 34});
  Cast(kSpellEdgedArmor, armored);
  for (uint32_t kind : {kGdAttackKindProjectile, kGdAttackKindSpell, kGdAttackKindThrown}) Hit(armored, attacker, kind, {1});
  EXPECT_EQ(Health(attacker), 1000.0f);
  Hit(armored, attacker, kGdAttackKindMelee, {1});
  EXPECT_EQ(Health(attacker), 997.0f);
}

TEST_F(GdSpellShieldTest, RedCloudDrainsMeleeAttackersUntilSpent) {
  // The bearer's own resistance against the attacker decides: a strong
  // attacker never finds it resisting.
  CGdFigure* bearer = Figure(kGdTestWest, {31, 30});
  CGdFigure* enemy = Figure(kGdTestEast, {33, 30}, 30);
  bearer->GetAspectHealth()->SetCurrent(500.0f);
  auto* cloud = Cast<CGdSpellAmountBase>(kSpellRedCloud, bearer);
  std::vector<float> drained;
  for (int i = 0; i < 3; ++i) {
    const float before = Health(enemy);
    // A blow of 0 still sets off the drain and leaves the bearer's health to the drain alone.
    Hit(bearer, enemy, kGdAttackKindMelee, {0});
    drained.push_back(before - Health(enemy));
  }
  // 10 per blow out of a pool of 25, so the third one gets the last 5. All 25 go to the bearer.
  EXPECT_EQ(drained, (std::vector<float>{10, 10, 5}));
  EXPECT_EQ(Health(bearer), 525.0f);
  EXPECT_TRUE(cloud->IsEnded());
}

TEST_F(GdSpellShieldTest, BloodCurseReturnsTheBearersBlowsUntilSpent) {
  CGdFigure* cursed = Figure(kGdTestEast, {31, 30});
  CGdFigure* victim = Figure(kGdTestWest, {33, 30});
  auto* curse = Cast<CGdSpellAmountBase>(kSpellBloodCurse, cursed);
  // The curse sits on the attacker and leaves the blow as it is. Of the 80 dealt, its pool of 50
  // returns 50, so the cursed figure drops to 950.
  EXPECT_EQ(Hit(victim, cursed, kGdAttackKindMelee, {80}), (std::vector<float>{80}));
  EXPECT_EQ(Health(victim), 920.0f);
  EXPECT_EQ(Health(cursed), 950.0f);
  EXPECT_TRUE(curse->IsEnded());
}

TEST_F(GdSpellShieldTest, APetDiesInThePassThatSpendsItsContingent) {
  CGdFigure* pet = Figure(kGdTestWest, {31, 30});
  CGdFigure* victim = Figure(kGdTestEast, {33, 30});
  auto* contingent = Cast<CGdSpellAmountBase>(kSpellPetDamageContingent, pet);
  Hit(victim, pet, kGdAttackKindMelee, {60});
  EXPECT_TRUE(pet->IsAlive());
  EXPECT_EQ(contingent->GetAmount(), 40.0f);
  // 60 against the 40 left of 100: the pet dies inside this call, before any step.
  Hit(victim, pet, kGdAttackKindMelee, {60});
  EXPECT_FALSE(pet->IsAlive());
  EXPECT_TRUE(contingent->IsEnded());
  // The victim still takes the whole blow.
  EXPECT_EQ(Health(victim), 880.0f);
}

TEST_F(GdSpellShieldTest, ALifeStealerBlowHealsItsOwnerInTheSameStep) {
  CGdFigure* owner = Figure(kGdTestWest, {31, 30});
  owner->GetAspectHealth()->SetCurrent(100.0f);
  CGdAbilityFactory::Create(owner, 260);  // half of the damage
  CGdFigure* victim = Figure(kGdTestEast, {33, 30});
  Hit(victim, owner, kGdAttackKindMelee, {40});
  EXPECT_EQ(Health(owner), 120.0f);
  EXPECT_TRUE(victim->GetSpellList().empty());
  // Made but never reached (a spell hit steals nothing): nothing lingers.
  sim.Step();
  // This test casts no spell itself, so the count over the whole registry must be zero.
  EXPECT_EQ(sim.Registry().GetCategoryCount(kGdCategorySpell), 0u);
}

// Every saved class: the record loads to the same record, and a wrong
// version names the class.
TEST_F(GdSpellShieldTest, RecordsRoundTripAndRefuseOtherVersions) {
  CGdFigure* bearer = Figure(kGdTestWest, {31, 30});
  const struct {
    uint32_t spell;
    const char* name;
    size_t block;  // bytes of the class block
  } cases[] = {
      {kSpellElementalShield, "CGdSpellElementalShield", 5}, {kSpellEndure, "CGdSpellEndure", 13},
      {kSpellChannelDamage, "CGdSpellChannelDamage", 13},   {kSpellVoodoo, "CGdSpellVoodoo", 5},
      {kSpellRiposte, "CGdSpellRiposte", 5},               {kSpellBloodOfAncestors, "CGdSpellBloodOfAncestors", 5},
      {kSpellHolyRevenge, "CGdSpellHolyRevenge", 9},       {kSpellRedCloud, "CGdSpellRedCloud", 5},
      {kSpellBloodCurse, "CGdSpellBloodCurse", 5},
      {kSpellPetDamageContingent, "CGdSpellPetDamageContingent", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Endure goes on its caster as in the tests above. The other spells gather on one bearer, as
    // each is registered again at the end of its turn.
    CGdEntity* spell = c.spell == kSpellEndure ? Cast(c.spell, caster) : Cast(c.spell, bearer);
    ASSERT_NE(spell, nullptr);
    CBaseMemoryStreamOutput out;
    spell->Save(out, kGdModeSavegame, nullptr);
    std::vector<uint8_t> bytes(out.GetData(), out.GetData() + out.GetSize());
    auto load = [&](const std::vector<uint8_t>& b) {
      CBaseMemoryStreamInput in(b.data(), static_cast<uint32_t>(b.size()), false);
      return std::unique_ptr<CGdEntity>(GdLoadSpellFromStream(in, kGdModeSavegame, nullptr));
    };
    // The original leaves the registry before its record is loaded and returns after both loads,
    // so it and its copy are never registered together.
    sim.Registry().UnregisterEntity(spell);
    {
      std::unique_ptr<CGdEntity> loaded = load(bytes);
      CBaseMemoryStreamOutput again;
      loaded->Save(again, kGdModeSavegame, nullptr);
      // Comparing the saved bytes covers every stored field without an accessor for each.
      EXPECT_EQ(std::vector<uint8_t>(again.GetData(), again.GetData() + again.GetSize()), bytes);
    }
    // The class block closes the record and begins with its version byte. With a block of 5 bytes
    // that is the fifth byte from the end.
    bytes[bytes.size() - c.block] = 2;
    try {
      load(bytes);
      ADD_FAILURE() << "version 2 loaded";
    } catch (const std::runtime_error& e) {
      // The message names the class twice, as class and as constructor, so a refusal by another
      // class's block would not match.
      EXPECT_EQ(std::string(e.what()), std::string(c.name) + "::" + c.name + ": savefile: wrong version!");
    }
    sim.Registry().RegisterEntity(spell);
  }
}

}  // namespace
