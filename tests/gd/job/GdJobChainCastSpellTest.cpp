// The cast-spell chain: a wind-up and a release in whose first step the spell
// appears, dispatched blows with their capped bonus, the bare blow that a
// flier escapes, and records.

#include "gd/job/GdJobChainCastSpell.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "gd/ability/GdAbilityFactory.h"
#include "gd/ability/GdAbilityShadowCreature.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureListener.h"
#include "gd/job/GdJobHitTargetMelee.h"
#include "gd/job/GdJobManager.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "content/GdTestSpells.h"

namespace {

// Casts spells through a chain pushed onto the caster's job manager and checks what the chain does
// at once, during the wind-up and at the release. Cast() pushes the chain and returns it if it is
// still current; a refused cast has already ended by then, which the tests see through
// ChainType(). Figures have combat switched off, so no fight of their own disturbs the jobs,
// health or mana being compared. Tests of cooldowns first put the spell into the caster's spell
// memory and step once. Other tests cover the blow bonus alone, the saved records and the hit of
// one special spell.
class GdJobChainCastSpellTest : public ::testing::Test {
 protected:
  GdJobChainCastSpellTest() { GdTestSpellTeams(sim.Teams()); }
  CGdFigure* Figure(uint32_t unit, float x, float z, uint8_t team) {
    CGdFigure* f = GdTestSpellFigure(unit, 0, {x, z}, team);
    if (CGdAspectCombat* combat = f->GetAspectCombat()) combat->SwitchOn(false);
    return f;
  }
  // The manager takes ownership, so the pointer may be used only while ChainType() still reports
  // this chain. Null means that the chain did not stay current, so tests that expect a refusal
  // ignore the result.
  CGdJobChainCastSpell* Cast(CGdFigure* caster, const CGdTarget& target, uint32_t spell) {
    caster->GetJobManager().PushJobChain(std::make_unique<CGdJobChainCastSpell>(caster, target, spell, false));
    return dynamic_cast<CGdJobChainCastSpell*>(caster->GetJobManager().GetCurrentJobChain());
  }
  // Goes through the manager and not through a kept chain pointer, so it also works after the
  // pushed chain has been replaced.
  static uint32_t ChainType(CGdFigure* f) { return f->GetJobManager().GetCurrentJobChain()->GetType(); }

  // Members are built in this order and destroyed in reverse, so the game data exists before the
  // simulation and outlives it.
  CTestGameData data;
  CGdSimHarness sim{{.hills = 0.0f}};
};

TEST(GdBlowBonusTest, TheBonusIsCappedPerEnd) {
  CGtAttack attack;
  attack.Damage = {{kGdDamageWeapon, 10.0f, 20.0f}, {3, 10.0f, 20.0f}};
  // Half of 10 is 5, just at the first cap, giving 15; half of 20 is 10, cut to the second cap of
  // 8, giving 28.
  GdApplyBlowBonus(attack, 5.0f, 8.0f, 50.0f);
  EXPECT_FLOAT_EQ(attack.Damage[0].MinDamage, 15.0f);
  EXPECT_FLOAT_EQ(attack.Damage[0].MaxDamage, 28.0f);
  // Only weapon damage gains.
  EXPECT_FLOAT_EQ(attack.Damage[1].MinDamage, 10.0f);
  EXPECT_FLOAT_EQ(attack.Damage[1].MaxDamage, 20.0f);
  // Below the caps the share holds.
  attack.Damage = {{kGdDamageWeapon, 4.0f, 12.0f}};
  // Half of 4 is 2 and half of 12 is 6, both under their caps, so the ends become 6 and 18.
  GdApplyBlowBonus(attack, 5.0f, 8.0f, 50.0f);
  EXPECT_FLOAT_EQ(attack.Damage[0].MinDamage, 6.0f);
  EXPECT_FLOAT_EQ(attack.Damage[0].MaxDamage, 18.0f);
}

TEST_F(GdJobChainCastSpellTest, ASlowCastWindsUpThenReleasesAndEnds) {
  CGdFigure* caster = Figure(gdtest::kUnitWarrior, 10, 30, kGdTestWest);
  CGdFigure* target = Figure(gdtest::kUnitWarrior, 12, 30, kGdTestEast);
  CGdJobChainCastSpell* chain = Cast(caster, target->GetTarget(), gdtest::kSpellSlowCast);
  ASSERT_NE(chain, nullptr);
  ASSERT_NE(chain->GetCurrentJob(), nullptr);
  EXPECT_EQ(chain->GetCurrentJob()->GetType(), kGdJobCast);
  EXPECT_EQ(chain->GetCombatSpell(), gdtest::kSpellSlowCast);
  ASSERT_EQ(target->GetIncomingSpells().size(), 1u);
  EXPECT_EQ(target->GetIncomingSpells()[0].first, caster->GetId());
  int steps = 0;
  // The limit of 100 keeps a wind-up that never ends from hanging the test; the count then fails
  // the check for 12.
  while (chain->GetCurrentJob() && chain->GetCurrentJob()->GetType() == kGdJobCast && steps < 100) {
    sim.Step();
    ++steps;
  }
  EXPECT_EQ(steps, 12);
  // Must hold before the chain pointer is used again, as the steps above could have ended the
  // chain.
  ASSERT_EQ(ChainType(caster), kGdJobChainCastSpell);
  EXPECT_EQ(chain->GetCurrentJob()->GetType(), kGdJobCastResolve);
  // The wind-up is over: the target no longer sees the spell coming.
  EXPECT_TRUE(target->GetIncomingSpells().empty());
  for (int i = 0; i < 100 && ChainType(caster) == kGdJobChainCastSpell; ++i) sim.Step();
  EXPECT_NE(ChainType(caster), kGdJobChainCastSpell);
}

TEST_F(GdJobChainCastSpellTest, TheSpellAppearsAsTheReleaseStarts) {
  CGdFigure* caster = Figure(gdtest::kUnitWarrior, 10, 30, kGdTestWest);
  CGdFigure* target = Figure(gdtest::kUnitWarrior, 12, 30, kGdTestEast);
  // A spell of its memory that leaves a marker on the target.
  static_cast<CGdAspectSpellMemory*>(caster->GetAspect(kGdAspectTypeSpellMemory))
      ->AddSpell(gdtest::kSpellPenetrate, 1.0f, 0);
  CGdJobChainCastSpell* chain = Cast(caster, target->GetTarget(), gdtest::kSpellPenetrate);
  ASSERT_NE(chain, nullptr);
  ASSERT_EQ(chain->GetCurrentJob()->GetType(), kGdJobCast);
  EXPECT_FALSE(target->HasSpell(gdtest::kSpellPenetrate));
  for (int i = 0; i < 20 && chain->GetCurrentJob()->GetType() == kGdJobCast; ++i) {
    sim.Step();
    // Compared after each step, so the marker may come neither a step before the release nor a
    // step after its start.
    EXPECT_EQ(target->HasSpell(gdtest::kSpellPenetrate), chain->GetCurrentJob()->GetType() == kGdJobCastResolve);
  }
  // The loop can also stop at its limit of 20, so the release itself is checked once more.
  EXPECT_EQ(chain->GetCurrentJob()->GetType(), kGdJobCastResolve);
}

TEST_F(GdJobChainCastSpellTest, TheBareBlowSparesAFlierAndStrikesAWalker) {
  CGdFigure* caster = Figure(gdtest::kUnitWarrior, 10, 30, kGdTestWest);
  auto* memory = static_cast<CGdAspectSpellMemory*>(caster->GetAspect(kGdAspectTypeSpellMemory));
  memory->AddSpell(gdtest::kSpellBlowBonus, 1.0f, 0);
  sim.Step();  // past the step a new entry counts as cooled down to
  // Baseline for both casts: the refused one must leave it unchanged, the struck one must lower
  // it.
  const float mana = caster->GetAspectMana()->GetCurrent();
  CGdFigure* bird = Figure(gdtest::kUnitBird, 11, 30, kGdTestEast);
  // Without this the refusal below would say nothing about fliers.
  ASSERT_TRUE(bird->IsFlying());
  Cast(caster, bird->GetTarget(), gdtest::kSpellBlowBonus);
  // No step has run since the push, so the chain was refused while it was being pushed.
  EXPECT_NE(ChainType(caster), kGdJobChainCastSpell);
  // The registry answers null for a category without entities, so this means that no spell object
  // exists.
  EXPECT_EQ(sim.Registry().FindCategory(kGdCategorySpell), nullptr);
  // Refused before the blow: nothing is charged.
  EXPECT_FALSE(memory->IsRecharging(gdtest::kSpellBlowBonus));
  EXPECT_FLOAT_EQ(caster->GetAspectMana()->GetCurrent(), mana);

  // Takes the same position as the bird, so distance cannot explain the different outcome.
  CGdFigure* walker = Figure(gdtest::kUnitWarrior, 11, 30, kGdTestEast);
  CGdJobChainCastSpell* chain = Cast(caster, walker->GetTarget(), gdtest::kSpellBlowBonus);
  ASSERT_NE(chain, nullptr);
  ASSERT_NE(chain->GetCurrentJob(), nullptr);
  EXPECT_EQ(chain->GetCurrentJob()->GetType(), kGdJobHitTargetMeleeSpecial);
  // Struck: no spell object, but its cooldown and mana are paid.
  EXPECT_EQ(sim.Registry().FindCategory(kGdCategorySpell), nullptr);
  // Again no step has run: the price is paid as the blow job starts, not when it lands.
  EXPECT_TRUE(memory->IsRecharging(gdtest::kSpellBlowBonus));
  EXPECT_LT(caster->GetAspectMana()->GetCurrent(), mana);
}

TEST_F(GdJobChainCastSpellTest, CastsWithoutASpellObjectStillPayTheirCooldown) {
  // Pairs each spell with the job its chain must start with.
  const struct {
    uint32_t spell, job;
  } cases[] = {{gdtest::kSpellSalvo, kGdJobHitTargetRanged1}, {gdtest::kSpellEvisceration, kGdJobEvisceration}};
  // Moves on by 10 per case, so the pairs stand at 10 and 13, then at 20 and 23.
  float x = 10.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spell);
    CGdFigure* caster = Figure(gdtest::kUnitBeast, x, 40, kGdTestWest);
    CGdFigure* victim = Figure(gdtest::kUnitWarrior, x + 3.0f, 40, kGdTestEast);
    x += 10.0f;
    auto* memory = static_cast<CGdAspectSpellMemory*>(caster->GetAspect(kGdAspectTypeSpellMemory));
    ASSERT_NE(memory, nullptr);
    memory->AddSpell(c.spell, 1.0f, 0);
    sim.Step();
    // Shows that the recharging seen after the cast comes from the cast and not from adding the
    // spell.
    ASSERT_FALSE(memory->IsRecharging(c.spell));
    CGdJobChainCastSpell* chain = Cast(caster, victim->GetTarget(), c.spell);
    ASSERT_NE(chain, nullptr);
    ASSERT_NE(chain->GetCurrentJob(), nullptr);
    EXPECT_EQ(chain->GetCurrentJob()->GetType(), c.job);
    EXPECT_TRUE(memory->IsRecharging(c.spell));
  }
}

TEST_F(GdJobChainCastSpellTest, OnlyAShadowedShadowCreatureStrikesTheShadowBlow) {
  CGdFigure* caster = Figure(gdtest::kUnitWarrior, 10, 30, kGdTestWest);
  CGdFigure* victim = Figure(gdtest::kUnitWarrior, 11, 30, kGdTestEast);
  const float health = victim->GetAspectHealth()->GetCurrent();
  // The same cast is tried three times: with neither condition met, with the ability alone, then
  // with ability and shadow flag. Only the last may leave a running chain.
  Cast(caster, victim->GetTarget(), gdtest::kSpellShadowBlow);
  EXPECT_NE(ChainType(caster), kGdJobChainCastSpell);
  CGdAbilityFactory::Create(caster, CGdAbilityShadowCreature::kType);
  Cast(caster, victim->GetTarget(), gdtest::kSpellShadowBlow);
  EXPECT_NE(ChainType(caster), kGdJobChainCastSpell);

  // Adds the shadow flag and keeps the flags already set.
  caster->SetFlags(caster->GetFlags() | CGdFigure::kFlagShadow);
  CGdJobChainCastSpell* chain = Cast(caster, victim->GetTarget(), gdtest::kSpellShadowBlow);
  ASSERT_NE(chain, nullptr);
  // The cast gives null both for a job of another class and for no job at all, so one check covers
  // both.
  auto* blow = dynamic_cast<CGdJobHitTargetMelee*>(chain->GetCurrentJob());
  ASSERT_NE(blow, nullptr);
  EXPECT_EQ(blow->GetType(), kGdJobHitTargetMeleeSpecial);
  EXPECT_EQ(blow->GetCancelSpellToo(), gdtest::kSpellShadowBlow);
  // The spell's own 1000 ms swing.
  EXPECT_EQ(blow->GetEndStep() - blow->GetStartStep(), 10u);
  // Twenty steps leave room for the swing of 10 and still end the loop if the chain never
  // finishes.
  for (int i = 0; i < 20 && ChainType(caster) == kGdJobChainCastSpell; ++i) sim.Step();
  // Struck with the spell's damage (the hooks of both sides may lessen it).
  EXPECT_LT(victim->GetAspectHealth()->GetCurrent(), health);
  EXPECT_GE(victim->GetAspectHealth()->GetCurrent(), health - 5.0f);
}

TEST_F(GdJobChainCastSpellTest, AnInvalidTargetFinishesAtOnce) {
  CGdFigure* caster = Figure(gdtest::kUnitWarrior, 10, 30, kGdTestWest);
  // A default target refers to nothing, and the chain must be gone before any step runs.
  Cast(caster, CGdTarget(), gdtest::kSpellSlowCast);
  EXPECT_NE(ChainType(caster), kGdJobChainCastSpell);
}

TEST_F(GdJobChainCastSpellTest, RecordsOfBothVersions) {
  CGdFigure* caster = Figure(gdtest::kUnitWarrior, 10, 30, kGdTestWest);
  CGdFigure* target = Figure(gdtest::kUnitWarrior, 12, 30, kGdTestEast);
  // Built directly and never pushed, so the record holds a chain that has not started. The last
  // argument is true here, unlike in Cast(), so the round trip covers that value too.
  CGdJobChainCastSpell chain(caster, target->GetTarget(), gdtest::kSpellSlowCast, true);
  CBaseMemoryStreamOutput out;
  chain.Save(out, kGdModeSavegame, nullptr);
  std::vector<uint8_t> bytes(out.GetData(), out.GetData() + out.GetSize());
  auto load = [&](const std::vector<uint8_t>& b) {
    CBaseMemoryStreamInput in(b.data(), static_cast<uint32_t>(b.size()), false);
    StreamRead<uint8_t>(in);
    auto loaded = std::make_unique<CGdJobChainCastSpell>(caster, in, kGdModeSavegame, nullptr);
    // A loader that reads too little would leave bytes behind, which a check of the fields alone
    // could miss.
    EXPECT_TRUE(in.IsEof());
    return loaded;
  };
  {
    CBaseMemoryStreamOutput again;
    load(bytes)->Save(again, kGdModeSavegame, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(again.GetData(), again.GetData() + again.GetSize()), bytes);
  }
  // The version byte stands before target (20), spell, flag and force goto.
  const size_t versionAt = bytes.size() - 4 - 4 - 4 - 20 - 1;
  // Makes sure that the offset, 33 bytes from the end, really hits the version before it is
  // overwritten.
  ASSERT_EQ(bytes[versionAt], 2);
  // Cuts the trailing force goto, since version 1 ends before it; the end-of-data check in load()
  // proves that the loader does not expect it.
  std::vector<uint8_t> v1(bytes.begin(), bytes.end() - 4);
  v1[versionAt] = 1;
  EXPECT_EQ(load(v1)->GetSpell(), gdtest::kSpellSlowCast);
  // Changes the original bytes in place, so this has to come after the loads that need them
  // intact.
  bytes[versionAt] = 3;
  EXPECT_THROW(load(bytes), std::runtime_error);
}

// The avatar's spell 397 hits its target with {fire, 800} once, as the
// release starts, from the simulation itself; no other caster or spell does.
TEST_F(GdJobChainCastSpellTest, TheAvatarsSpell397HitsOnceAsTheReleaseStarts) {
  // Keeps every health change of the figure it listens to. The damage entries are copied, so they
  // can be read after the call that reported them.
  struct CHits : CGdFigureListener {
    void OnHealthChanged(CGdFigure*, uint32_t attacker, uint32_t kind, const SGdDamageList& damage, uint32_t) override {
      hits.push_back({attacker, kind, damage.damage});
    }
    struct SHit {
      uint32_t attacker, kind;
      std::vector<SGdDamage> damage;
    };
    std::vector<SHit> hits;
  };
  // Only task 3 together with spell 397 hits; the other rows change either the task or the spell.
  const struct {
    uint32_t task, spell;
    bool hits;
  } cases[] = {{3, 397, true}, {2, 397, false}, {0, 397, false}, {3, gdtest::kSpellSlowCast, false}};
  float x = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "task " << c.task << " spell " << c.spell);
    CGdFigure* caster = Figure(gdtest::kUnitWarrior, x, 30, kGdTestWest);
    caster->SetTask(c.task);
    CGdFigure* target = Figure(gdtest::kUnitWarrior, x + 2, 30, kGdTestEast);
    // Kept because the target may be removed during the steps, after which its pointer must not be
    // followed to ask for the id.
    const uint32_t targetId = target->GetId();
    x += 10;
    CHits listener;
    target->AddListener(&listener, "test");
    CGdJobChainCastSpell* chain = Cast(caster, target->GetTarget(), c.spell);
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->GetCurrentJob()->GetType(), kGdJobCast);
    // Hits counted at the end of the step that turns the wind-up into the release.
    size_t hitsAtRelease = 0;
    for (int i = 0; i < 100 && ChainType(caster) == kGdJobChainCastSpell; ++i) {
      // Read before the step, so that the change of job can be noticed after it.
      const bool casting = chain->GetCurrentJob() && chain->GetCurrentJob()->GetType() == kGdJobCast;
      sim.Step();
      // The chain type is tested first, because the step may have ended the chain and left the
      // pointer dangling.
      if (casting && ChainType(caster) == kGdJobChainCastSpell && chain->GetCurrentJob() &&
          chain->GetCurrentJob()->GetType() == kGdJobCastResolve)
        hitsAtRelease = listener.hits.size();
    }
    if (c.hits) {
      // One hit at the release and still one after the chain has ended: the first check fixes the
      // moment, the second rules out a repeat.
      EXPECT_EQ(hitsAtRelease, 1u);
      ASSERT_EQ(listener.hits.size(), 1u);
      EXPECT_EQ(listener.hits[0].attacker, caster->GetId());
      EXPECT_EQ(listener.hits[0].kind, 5u);
      ASSERT_EQ(listener.hits[0].damage.size(), 1u);
      EXPECT_EQ(listener.hits[0].damage[0].type, 4u);
      EXPECT_FLOAT_EQ(listener.hits[0].damage[0].amount, 800.0f);
    } else {
      EXPECT_EQ(listener.hits.size(), 0u);
    }
    // The listener dies with this round of the loop while the target stays in the simulation, so
    // it has to be taken off. Looking up the id first avoids touching a target that is already
    // gone.
    if (sim.Registry().GetEntity(targetId) == target) target->RemoveListener(&listener);
  }
}

}  // namespace
