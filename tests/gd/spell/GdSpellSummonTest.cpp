// Summoning and raising: which corpses rise and for how long, the demonic
// assistance at a flier and on the ground, the awakening's and the soul
// exchange's refusals, the exchanged unit, the party resurrection under both
// ids and a hero summons that is not needed.

#include "gd/spell/GdSpellSummon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <vector>

#include "gd/aspect/GdAspectCombat.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/spell/GdSpellAttackThis.h"
#include "gd/spell/GdSpellCreatePet.h"
#include "gd/spell/GdSpellFactory.h"
#include "content/GdSimHarness.h"
#include "content/GdTestEntities.h"
#include "content/GdTestGameData.h"
#include "content/GdTestPlugins.h"
#include "content/GdTestProtectSummon.h"
#include "content/GdTestSpells.h"

namespace {

// Casts the summoning and raising spells straight through the spell factory, then checks which
// figures the registry holds. The fixture sets two players, west and east, on flat ground with one
// level 10 caster for the west; its helpers add figures, kill them to make corpses and list the
// living units of a kind. A spell may remove a corpse's entity, which leaves a raw pointer stale,
// so tests that expect a removal save the id first and look that up. Time moves on through
// explicit steps alone, so lifetimes can be checked to the exact step.
class GdSpellSummonTest : public ::testing::Test {
 protected:
  GdSpellSummonTest() {
    GdTestSpellTeams(sim.Teams());
    west = sim.Spawn<CTestPlayer>(1, nullptr, kGdTestWest);
    east = sim.Spawn<CTestPlayer>(1, nullptr, kGdTestEast);
    caster = Figure(west, {20, 20}, 10);
  }
  CGdFigure* Figure(CTestPlayer* owner, SGdPoint2 at, uint16_t level, uint32_t unit = gdtest::kUnitWarrior) {
    CGdFigure* f = GdTestSpellFigure(unit, owner->GetId(), at, owner->GetTeam());
    f->SetLevel(level);
    // With the combat aspect on, neighbouring enemies could add blows of their own to what the
    // spell did. The null check lets units without that aspect through.
    if (f->GetAspectCombat()) f->GetAspectCombat()->SwitchOn(false);
    return f;
  }
  // A corpse, rotting after its dying.
  CGdFigure* Corpse(CTestPlayer* owner, SGdPoint2 at, uint16_t level) {
    // The damage names attacker 0 and far exceeds the health of a test unit. The figure is dead on
    // return, but no step has run yet: callers that need the dying to be over run 25 steps before
    // they cast.
    CGdFigure* f = Figure(owner, at, level);
    SGdDamageList kill{{{kGdDamageHoly, 100000.0f}}};
    f->TakeDamage(0, kGdAttackKindMelee, kill);
    return f;
  }
  CGdSpellBase* Cast(uint32_t spellId, const CGdTarget& target) {
    // Power is fixed at 1. An instant spell has already ended when it is returned, so the tests
    // read the pointer before the next step.
    return static_cast<CGdSpellBase*>(
        GdCreateSpellById(caster->GetId(), caster->GetTeam(), 1.0f, spellId, target));
  }
  void Steps(uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) sim.Step();
  }
  std::vector<CGdFigure*> UnitsOf(uint32_t unit) {
    std::vector<CGdFigure*> out;
    for (const auto& [id, e] : sim.Registry().GetFigures()) {
      auto* f = dynamic_cast<CGdFigure*>(e);
      // Corpses stay in the registry, so without the IsAlive check a summoned unit that has died
      // would still be counted.
      if (f && f->GetUnitId() == unit && f->IsAlive()) out.push_back(f);
    }
    return out;
  }

  // Members are built in this order and destroyed in reverse, so the game data is there before the
  // simulation and outlives it.
  CTestGameData data;
  CGdSimHarness sim{{.hills = 0.0f}};
  CTestPlayer* west = nullptr;
  CTestPlayer* east = nullptr;
  CGdFigure* caster = nullptr;
};

TEST_F(GdSpellSummonTest, RaisingTakesTheNearestCorpsesForThirtySeconds) {
  std::vector<CGdFigure*> corpses;
  // Seen from the cast point (30, 30) the corpses lie at distances 1 to 5. The first two are the
  // east's and the other three the west's, so the three nearest include both sides: raising does
  // not ask whose corpse it is.
  for (float x : {31.0f, 32.0f, 33.0f, 34.0f, 35.0f}) {
    corpses.push_back(Corpse(x < 33.0f ? east : west, {x, 30}, 9));
  }
  Steps(25);
  // Index 0 is the nearest corpse and must be used up; index 3 is the fourth nearest, the first
  // one beyond the three that rise, and must remain.
  const std::vector<uint32_t> ids{corpses[0]->GetId(), corpses[3]->GetId()};
  EXPECT_TRUE(Cast(gdtest::kSpellRaiseDead, CGdTarget::AtPoint({30, 30}))->IsEnded());
  std::vector<CGdFigure*> raised = UnitsOf(gdtest::kUnitPlain);
  ASSERT_EQ(raised.size(), 3u);
  for (CGdFigure* f : raised) {
    EXPECT_EQ(f->GetLevel(), 5u);
    EXPECT_EQ(f->GetOwner(), west->GetId());
    // Comparing with the whole mask demands both bits; a plain truth test would pass with one of
    // them.
    EXPECT_EQ(f->GetFlags() & 0x28u, 0x28u);
  }
  EXPECT_EQ(sim.Registry().GetEntity(ids[0]), nullptr);
  EXPECT_NE(sim.Registry().GetEntity(ids[1]), nullptr);
  // The units live 300 steps, which at ten steps a second are the thirty seconds: all three stand
  // after step 299 and are gone after one more.
  Steps(299);
  EXPECT_EQ(UnitsOf(gdtest::kUnitPlain).size(), 3u);
  sim.Step();
  EXPECT_TRUE(UnitsOf(gdtest::kUnitPlain).empty());
}

TEST_F(GdSpellSummonTest, ResurrectionTakesFriendlyCorpsesOnly) {
  // The enemy corpse is the nearer one, at distance 1 against 3, so a spell that went by distance
  // alone would take it too and the count would be 2.
  Corpse(east, {31, 30}, 1);
  CGdFigure* own = Corpse(west, {33, 30}, 1);
  Steps(25);
  const uint32_t ownId = own->GetId();
  Cast(gdtest::kSpellResurrect, CGdTarget::AtPoint({30, 30}));
  EXPECT_EQ(UnitsOf(gdtest::kUnitPlain).size(), 1u);
  EXPECT_EQ(sim.Registry().GetEntity(ownId), nullptr);
}

TEST_F(GdSpellSummonTest, DemonicAssistanceResistedByAFlierElseAttacksAndDies) {
  CGdFigure* bird = Figure(east, {30, 30}, 1, gdtest::kUnitBird);
  // Guards the premise: if the bird did not fly, the empty result below would say nothing about
  // fliers.
  ASSERT_TRUE(bird->IsFlying());
  Cast(gdtest::kSpellSummonLimited, bird->GetTarget());
  EXPECT_TRUE(UnitsOf(gdtest::kUnitPlain).empty());
  CGdFigure* foe = Figure(east, {30, 40}, 1);
  Cast(gdtest::kSpellSummonLimited, foe->GetTarget());
  std::vector<CGdFigure*> summoned = UnitsOf(gdtest::kUnitPlain);
  ASSERT_EQ(summoned.size(), 1u);
  CGdFigure* unit = summoned[0];
  EXPECT_EQ(unit->GetOwner(), west->GetId());
  EXPECT_TRUE(unit->GetFlags() & CGdFigure::kFlagUncounted);
  // The unit keeps the id of the effect entity for each spell it bears. The cast gives null both
  // when there is no such entity and when it is of another type, and the assertion catches either.
  auto* attack = dynamic_cast<CGdSpellAttackThisEffect*>(
      sim.Registry().GetEntity(unit->GetSpellEntityId(CGdSpellAttackThisEffect::kSpellId)));
  ASSERT_NE(attack, nullptr);
  EXPECT_EQ(attack->GetType(), 3u);
  EXPECT_EQ(attack->GetAttackTarget().ref, foe->GetRef());
  EXPECT_TRUE(caster->HasSpell(gdtest::kSpellLimitUnitCount));
  // The life is 600 steps. Here the unit dies and its entity is still there to be asked, while the
  // raised units above are checked just by their absence among the living.
  Steps(599);
  EXPECT_TRUE(unit->IsAlive());
  sim.Step();
  EXPECT_FALSE(unit->IsAlive());
}

TEST_F(GdSpellSummonTest, AwakeningRefusesOtherCorpses) {
  CGdFigure* other = Corpse(east, {31, 30}, 1);
  CGdFigure* placed = Corpse(west, {32, 30}, 1);
  // The task is set after the death, since the helper returns a figure that is already dead. Each
  // corpse here differs in one respect: owner, task or kind of unit.
  placed->SetTask(0);
  CGdFigure* worker = Corpse(west, {33, 30}, 1);
  worker->SetTask(CGdFigure::kTaskWorker);
  CGdFigure* animal = GdTestSpellFigure(gdtest::kUnitBeast, west->GetId(), {34, 30}, kGdTestWest);
  SGdDamageList kill{{{kGdDamageHoly, 100000.0f}}};
  animal->TakeDamage(0, kGdAttackKindMelee, kill);
  Steps(25);
  for (CGdFigure* corpse : {other, placed, worker, animal}) {
    SCOPED_TRACE(corpse->GetId());
    Cast(gdtest::kSpellAwaken, corpse->GetTarget());
    EXPECT_NE(sim.Registry().GetEntity(corpse->GetId()), nullptr);
  }
}

TEST_F(GdSpellSummonTest, SoulExchangeRefusesAllButAnOwnUnitsCorpse) {
  CGdFigure* other = Corpse(east, {31, 30}, 1);
  CGdFigure* otherRace = Corpse(west, {32, 30}, 1);
  // One more than the caster's race differs from it even when the byte wraps from 255 to 0.
  otherRace->SetRace(static_cast<uint8_t>(caster->GetRace() + 1));
  CGdFigure* animal = GdTestSpellFigure(gdtest::kUnitBeast, west->GetId(), {33, 30}, kGdTestWest);
  // The animal gets the caster's race, so that a refusal cannot be put down to the race check.
  animal->SetRace(caster->GetRace());
  SGdDamageList kill{{{kGdDamageHoly, 100000.0f}}};
  animal->TakeDamage(0, kGdAttackKindMelee, kill);
  std::vector<CGdFigure*> refused{other, otherRace, animal};
  for (uint32_t task : {0u, 1u, 6u}) {
    // The tasks also spread the corpses out: 0, 1 and 6 give x = 34, 35 and 40, which leaves 41
    // free for the living figure.
    CGdFigure* f = Corpse(west, {34.0f + static_cast<float>(task), 30}, 1);
    f->SetTask(task);
    refused.push_back(f);
  }
  refused.push_back(Figure(west, {41, 30}, 1));  // alive
  Steps(25);
  for (CGdFigure* f : refused) {
    SCOPED_TRACE(f->GetId());
    Cast(gdtest::kSpellSoulExchange, f->GetTarget());
    // Comparing with the pointer, not just with null, shows that the same object still stands
    // under its id.
    EXPECT_EQ(sim.Registry().GetEntity(f->GetId()), f);
  }
  EXPECT_TRUE(UnitsOf(gdtest::kUnitPlain).empty());
}

TEST_F(GdSpellSummonTest, SoulExchangeStandsANewUnitOnTheCorpseWithADecayOfNoAttacker) {
  CGdFigure* corpse = Corpse(west, {31, 30}, 1);
  Steps(25);
  // Position and id are copied before the cast, because the exchange removes the corpse they are
  // read from.
  const CGeoVector3 at = corpse->GetPosition();
  const uint32_t corpseId = corpse->GetId();
  EXPECT_TRUE(Cast(gdtest::kSpellSoulExchange, corpse->GetTarget())->IsEnded());
  EXPECT_EQ(sim.Registry().GetEntity(corpseId), nullptr);
  const std::vector<CGdFigure*> units = UnitsOf(gdtest::kUnitPlain);
  ASSERT_EQ(units.size(), 1u);
  CGdFigure* unit = units[0];
  EXPECT_EQ(unit->GetPosition(), at);
  EXPECT_EQ(unit->GetOwner(), west->GetId());
  EXPECT_EQ(unit->GetTeam(), west->GetTeam());
  EXPECT_EQ(unit->GetTask(), CGdFigure::kTaskUnit);
  EXPECT_EQ(unit->GetFlags() & 0x28u, 0x28u);
  const auto* decay = dynamic_cast<const CGdSpellBase*>(
      sim.Registry().GetEntity(unit->GetSpellEntityId(gdtest::kSpellSoulExchangeDOT)));
  ASSERT_NE(decay, nullptr);
  EXPECT_EQ(decay->GetSource(), 0u);
}

TEST_F(GdSpellSummonTest, PartyResurrectionRunsAsThirtyEightUnderEitherId) {
  // The template names the avatar unit while the helper's corpse is a warrior, so the unit id
  // checked below tells the raised figure from the fallen one.
  west->Record().templates = {{0, gdtest::kUnitAvatar}};
  for (uint32_t id : {gdtest::kSpellPartyResurrection, gdtest::kSpellPartyResurrectionToo}) {
    SCOPED_TRACE(id);
    CGdFigure* avatar = Corpse(west, {31, 30}, 1);
    avatar->SetTask(CGdFigure::kTaskAvatar);
    const uint32_t corpse = avatar->GetId();
    CGdSpellBase* spell = Cast(id, avatar->GetTarget());
    ASSERT_NE(spell, nullptr);
    EXPECT_EQ(spell->GetSpellId(), 38u);
    // The avatar stands again where it fell, in place of its corpse.
    EXPECT_EQ(sim.Registry().GetEntity(corpse), nullptr);
    auto* raised = dynamic_cast<CGdFigure*>(sim.Registry().GetEntity(west->GetAvatarFigure()));
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->GetUnitId(), gdtest::kUnitAvatar);
    EXPECT_LE(std::hypot(raised->GetPosition().x - 31.0f, raised->GetPosition().z - 30.0f), 10.0f);
    // The second id must start without the avatar raised for the first, so both the figure and the
    // player's reference to it are cleared.
    delete raised;
    west->SetAvatarFigure(0);
  }
}

TEST_F(GdSpellSummonTest, AHeroNearbyIsNotSummoned) {
  caster->SetTask(CGdFigure::kTaskAvatar);
  CGdFigure* hero = Figure(west, {30, 20}, 1);
  hero->SetTask(CGdFigure::kTaskHero);
  Cast(gdtest::kSpellSummonHero, hero->GetTarget());
  // The hero stands 10 from the caster, and an unchanged x means it was not moved to the caster's
  // side.
  EXPECT_EQ(hero->GetPosition().x, 30.0f);
}

}  // namespace

namespace {
// A summoning spell that goes on past its limit (casts already under way)
// makes units the limit does not count: their going frees no place, and
// the limit still lets the caster keep its three.
TEST_F(GdSpellSummonTest, AUnitMadePastTheLimitFreesNoPlaceWhenItDies) {
  CGdFigure* foe = Figure(east, {30, 40}, 1);
  std::vector<CGdFigure*> made;
  for (int i = 0; i < 4; ++i) {
    Cast(gdtest::kSpellSummonLimited, foe->GetTarget());
    for (CGdFigure* unit : UnitsOf(gdtest::kUnitPlain)) {
      // The registry's order need not be the order of casting. Adding just the units not yet known
      // after each cast makes made[3] the fourth one, the unit past the limit.
      if (std::find(made.begin(), made.end(), unit) == made.end()) made.push_back(unit);
    }
  }
  ASSERT_EQ(made.size(), 4u);
  auto* limit = dynamic_cast<CGdSpellLimitUnitCountEffect*>(
      sim.Registry().GetEntity(caster->GetSpellEntityId(gdtest::kSpellLimitUnitCount)));
  ASSERT_NE(limit, nullptr);
  EXPECT_EQ(limit->GetPossibleUnits(), 0u);
  EXPECT_EQ(limit->GetTrackedFigures().size(), 3u);
  SGdDamageList kill{{{kGdDamageHoly, 100000.0f}}};
  made[3]->TakeDamage(0, kGdAttackKindMelee, kill);
  // The fourth unit is not among the three tracked, so its death leaves 0 places; the death of
  // made[0], which is tracked, then raises the number to 1.
  EXPECT_EQ(limit->GetPossibleUnits(), 0u);
  made[0]->TakeDamage(0, kGdAttackKindMelee, kill);
  EXPECT_EQ(limit->GetPossibleUnits(), 1u);
}
}  // namespace
