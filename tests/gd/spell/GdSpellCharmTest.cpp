// Take-over and forced attack: how long a charm holds, what happens at its
// end, who refuses it and what the caster earns; the grand master charm that
// skips a refused figure; the amok's end; the taunt's effects; and whom the
// evasion stops.

#include "gd/spell/GdSpellCharm.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gd/ability/GdAbilityFactory.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/entity/GdFigure.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "gd/spell/GdSpellAmok.h"
#include "gd/spell/GdSpellAttackThis.h"
#include "gd/spell/GdSpellFactory.h"
#include "content/GdSimHarness.h"
#include "content/GdTestEntities.h"
#include "content/GdTestGameData.h"
#include "support/GdTestJobs.h"
#include "content/GdTestProtectSummon.h"
#include "content/GdTestSpells.h"

namespace {
using namespace gdtest;

// Two players, west and east, own the figures, and a level 30 caster of west casts control spells
// at east's figures or, for the evasion, at itself. The tests read the outcome from owner,
// abilities, hate, warrior counts and current job chain, right after the cast and again after an
// exact number of steps. A refused spell still comes back as an object, marked as ended, so
// refusal is read from IsEnded. Effects that outlive their spell, such as the forced attack after
// a charm, are looked up on the figure itself.
constexpr uint32_t kAbilityTakenOver = 91;
constexpr uint32_t kAbilityImmune = 94;

// A chain of a given type that runs one timed job of 100 steps.
class CTestTypedChain : public CGdJobChain {
 public:
  // The type is a mere label handed to the base: the figure counts as walking, casting or
  // attacking, while the job it runs is the same timed one.
  CTestTypedChain(uint32_t type, CGdFigure* figure) : CGdJobChain(type, figure) {}
  void Start(CGdJobManager* manager) override {
    CGdJobChain::Start(manager);
    SetCurrentJob(std::make_unique<CTestTimedJob>(this, kGdJobIdle + 100, 100, true));
  }
  // The finished job is dropped before the chain reports its own end with the job's result.
  void OnJobEnded(uint32_t result) override {
    DeleteCurrentJob();
    Finish(result);
  }
};

class GdSpellCharmTest : public ::testing::Test {
 protected:
  // The teams must be set up before the players and figures that belong to them.
  GdSpellCharmTest() {
    GdTestSpellTeams(sim.Teams());
    west = sim.Spawn<CTestPlayer>(1, nullptr, kGdTestWest);
    east = sim.Spawn<CTestPlayer>(1, nullptr, kGdTestEast);
    caster = Figure(west, {30, 30}, 30);
  }
  CGdFigure* Figure(CTestPlayer* owner, SGdPoint2 at, uint16_t level) {
    CGdFigure* f = GdTestSpellFigure(kUnitWarrior, owner->GetId(), at, owner->GetTeam());
    f->SetLevel(level);
    // Combat is switched off so that figures of opposing teams can stand close together without
    // starting fights that would disturb hate and job chains.
    f->GetAspectCombat()->SwitchOn(false);
    return f;
  }
  CGdSpellBase* Cast(uint32_t spellId, CGdEntity* target) {
    return static_cast<CGdSpellBase*>(
        GdCreateSpellById(caster->GetId(), caster->GetTeam(), 1.0f, spellId, target->GetTarget()));
  }
  // The first argument holds the hate, the second is its object; the two are easily swapped.
  float HateOf(CGdEntity* who, CGdEntity* whom) {
    return static_cast<CGdAspectHate*>(who->GetAspect(kGdAspectTypeHate))->GetHate(whom->GetRef());
  }
  void Steps(uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) sim.Step();
  }
  CGdSpellAttackThisEffect* AttackThis(CGdFigure* f) {
    // A dynamic_cast of null gives null, so a figure without the effect yields nullptr, which the
    // tests use as the sign that it has ended.
    return dynamic_cast<CGdSpellAttackThisEffect*>(
        sim.Registry().GetEntity(f->GetSpellEntityId(CGdSpellAttackThisEffect::kSpellId)));
  }
  bool IsIdle(CGdFigure* f) {
    const CGdJobChain* chain = f->GetJobManager().GetCurrentJobChain();
    return chain && chain->GetType() == kGdJobChainIdle;
  }

  CTestGameData data;
  CGdSimHarness sim{{.hills = 0.0f}};
  CTestPlayer* west = nullptr;
  CTestPlayer* east = nullptr;
  CGdFigure* caster = nullptr;
};

TEST_F(GdSpellCharmTest, ACharmHoldsThirtyNineStepsThenTheFigureTurnsOnItsCharmer) {
  CGdFigure* victim = Figure(east, {33, 30}, 12);
  CGdSpellBase* charm = Cast(kSpellCharmP, victim);
  ASSERT_FALSE(charm->IsEnded());
  EXPECT_EQ(victim->GetOwner(), west->GetId());
  EXPECT_EQ(victim->GetTeam(), kGdTestWest);
  EXPECT_TRUE(victim->HasAbility(kAbilityTakenOver));
  // After 38 steps the charm still holds; the single step below is the 39th, in which owner, team
  // and ability all change back and the forced attack begins.
  Steps(38);
  EXPECT_EQ(victim->GetOwner(), west->GetId());
  sim.Step();
  EXPECT_EQ(victim->GetOwner(), east->GetId());
  EXPECT_EQ(victim->GetTeam(), kGdTestEast);
  EXPECT_FALSE(victim->HasAbility(kAbilityTakenOver));
  CGdSpellAttackThisEffect* turn = AttackThis(victim);
  ASSERT_NE(turn, nullptr);
  EXPECT_EQ(turn->GetType(), 4u);
  EXPECT_EQ(turn->GetAttackTarget(), caster->GetTarget());
  // The forced attack has no end step of its own, so it runs for the one-shot length of 20 steps.
  Steps(20);
  EXPECT_EQ(AttackThis(victim), nullptr);
}

TEST_F(GdSpellCharmTest, AFigureWhoseOwnerLeftDiesAtTheEndOfTheCharm) {
  CGdFigure* victim = Figure(east, {33, 30}, 1);
  Cast(kSpellCharmP, victim);
  // With the player deleted, the charm finds no owner to hand the figure back to at step 39, and
  // the figure dies instead.
  delete east;
  Steps(39);
  EXPECT_FALSE(victim->IsAlive());
}

TEST_F(GdSpellCharmTest, RefusalsAndWhatTheCasterEarns) {
  // The charm takes figures up to level 12. Refusal for level, immunity or an earlier take-over
  // costs the caster 20 hate, while a hero or the avatar is refused without any.
  const struct {
    const char* what;
    uint16_t level;
    uint32_t ability;
    uint32_t task;
    bool taken;
    float hate;
  } cases[] = {
      {"level 12 of 12", 12, 0, CGdFigure::kTaskUnit, true, 0.0f},
      {"level 13 of 12", 13, 0, CGdFigure::kTaskUnit, false, 20.0f},
      {"immune", 1, kAbilityImmune, CGdFigure::kTaskUnit, false, 20.0f},
      {"taken over already", 1, kAbilityTakenOver, CGdFigure::kTaskUnit, false, 20.0f},
      {"a hero", 1, 0, CGdFigure::kTaskHero, false, 0.0f},
      {"the avatar", 1, 0, CGdFigure::kTaskAvatar, false, 0.0f},
  };
  float z = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new victim two metres further along, from z = 22 on, so hate and abilities
    // from one case do not reach the next.
    CGdFigure* victim = Figure(east, {33, z += 2}, c.level);
    victim->SetTask(c.task);
    if (c.ability) CGdAbilityFactory::Create(victim, c.ability);
    CGdSpellBase* charm = Cast(kSpellCharmP, victim);
    EXPECT_EQ(!charm->IsEnded(), c.taken);
    EXPECT_EQ(victim->GetOwner(), c.taken ? west->GetId() : east->GetId());
    EXPECT_EQ(HateOf(victim, caster), c.hate);
  }
}

TEST_F(GdSpellCharmTest, ACharmedFiguresDeathCountsAgainstItsFormerOwner) {
  CGdFigure* victim = Figure(east, {33, 30}, 1);
  const uint16_t eastCount = east->GetWarriorCount();
  const uint16_t westCount = west->GetWarriorCount();
  Cast(kSpellCharmP, victim);
  SGdDamageList kill{{{kGdDamageHoly, 1000.0f}}};
  victim->TakeDamage(0, kGdAttackKindMelee, kill);
  EXPECT_FALSE(victim->IsAlive());
  // This charm leaves both warrior counts alone while it holds, so the death is taken off the
  // former owner's count, not off that of the player who holds the figure.
  EXPECT_EQ(east->GetWarriorCount(), eastCount - 1);
  EXPECT_EQ(west->GetWarriorCount(), westCount);
}

TEST_F(GdSpellCharmTest, TheGrandMasterCharmSkipsARefusedFigureAndGoesOn) {
  CGdFigure* strong = Figure(east, {40, 40}, 13);  // the target, refused
  CGdFigure* taken = Figure(east, {41, 40}, 5);
  CGdFigure* worker = Figure(east, {42, 40}, 1);
  worker->SetTask(CGdFigure::kTaskWorker);
  CGdFigure* beyond = Figure(east, {43, 40}, 1);  // past the count of 3
  const uint16_t count = east->GetWarriorCount();
  // The count of 3 is used up by strong, taken and worker, although just one of them changes
  // hands. Refused figures take up a place too, which is why beyond is left out.
  CGdSpellBase* charm = Cast(kSpellGrandMasterCharm, strong);
  EXPECT_FALSE(charm->IsEnded());
  const uint32_t charmId = charm->GetId();
  EXPECT_EQ(taken->GetOwner(), west->GetId());
  EXPECT_EQ(taken->GetCharmed(), 1u);
  // Unlike the single charm, this one lowers the former owner's count at the moment of the
  // take-over.
  EXPECT_EQ(east->GetWarriorCount(), count - 1);
  for (CGdFigure* f : {strong, worker, beyond}) EXPECT_EQ(f->GetOwner(), east->GetId());
  // Refused for its level, strong hates the caster; the worker is passed over without noticing.
  EXPECT_EQ(HateOf(strong, caster), 20.0f);
  EXPECT_EQ(HateOf(worker, caster), 0.0f);
  // Only the figure the spell names is handed back, and it was not taken:
  // nothing changes at the end.
  Steps(39);
  EXPECT_EQ(sim.Registry().GetEntity(charmId), nullptr);
  EXPECT_EQ(taken->GetOwner(), west->GetId());
  EXPECT_EQ(strong->GetOwner(), east->GetId());
  EXPECT_EQ(AttackThis(strong), nullptr);
  // Cast at a figure it takes, that figure comes back with its counts.
  CGdFigure* named = Figure(east, {15, 55}, 5);
  const uint16_t before = east->GetWarriorCount();
  Cast(kSpellGrandMasterCharm, named);
  EXPECT_EQ(east->GetWarriorCount(), before - 1);
  Steps(39);
  EXPECT_EQ(named->GetOwner(), east->GetId());
  EXPECT_EQ(east->GetWarriorCount(), before);
  EXPECT_NE(AttackThis(named), nullptr);
  // Nobody taken: the spell ends at once.
  EXPECT_TRUE(Cast(kSpellGrandMasterCharm, Figure(east, {55, 10}, 20))->IsEnded());
}

TEST_F(GdSpellCharmTest, ATakeOverLeavesAFormerOwnerWithNoWarriorsCountedAtZero) {
  // An uncounted figure (a summon): its owner counts no warriors.
  CGdFigure* named = Figure(east, {41, 40}, 5);
  // Subtracting the count from itself brings it to exactly 0, the value at which one more
  // subtraction would wrap a 16-bit number.
  east->DecreaseWarriorCount(east->GetWarriorCount());
  Cast(kSpellGrandMasterCharm, named);
  EXPECT_EQ(named->GetOwner(), west->GetId());
  EXPECT_EQ(east->GetWarriorCount(), 0u) << "not wrapped to 65535";
  Steps(39);
  EXPECT_EQ(named->GetOwner(), east->GetId());
  // The return adds one although the take-over could not subtract any, so the count goes from 0 to
  // 1.
  EXPECT_EQ(east->GetWarriorCount(), 1u);
}

TEST_F(GdSpellCharmTest, AmokLastsSixtyStepsAndHandsTheFigureBack) {
  CGdFigure* victim = Figure(east, {33, 30}, 1);
  CGdFigure* ally = Figure(east, {34, 30}, 1);
  // Hate from the victim's own side, given beforehand so that its removal at the end of the amok
  // can be seen.
  static_cast<CGdAspectHate*>(ally->GetAspect(kGdAspectTypeHate))->AddHate(victim->GetRef(), 40.0f);
  CGdSpellBase* amok = Cast(kSpellAmok, victim);
  ASSERT_FALSE(amok->IsEnded());
  EXPECT_TRUE(victim->HasAbility(kAbilityTakenOver));
  EXPECT_TRUE(victim->HasForcedBehaviourSpell());
  // A walk chain is put in place so that the end of the amok has something to break off; one step
  // after the end the figure is idle.
  victim->GetJobManager().SetNextJobChain(std::make_unique<CTestWalkChain>(victim, 1), true);
  Steps(59);
  EXPECT_TRUE(victim->HasSpell(kSpellAmok));
  sim.Step();
  EXPECT_FALSE(victim->HasSpell(kSpellAmok));
  EXPECT_FALSE(victim->HasAbility(kAbilityTakenOver));
  EXPECT_EQ(HateOf(ally, victim), 0.0f);
  EXPECT_EQ(HateOf(victim, caster), 50.0f);
  sim.Step();
  EXPECT_TRUE(IsIdle(victim));
}

TEST_F(GdSpellCharmTest, AnAmokOnAFigureTakenOverAlreadyIsRefused) {
  CGdFigure* victim = Figure(east, {33, 30}, 1);
  CGdAbilityFactory::Create(victim, kAbilityTakenOver);
  EXPECT_TRUE(Cast(kSpellAmok, victim)->IsEnded());
  EXPECT_EQ(HateOf(victim, caster), 20.0f);
  // The refused amok must not take away the ability, since it belongs to the earlier take-over.
  EXPECT_TRUE(victim->HasAbility(kAbilityTakenOver));
}

TEST_F(GdSpellCharmTest, TauntsGiveTheirTypeForTwentySteps) {
  // Seen from the caster at (30, 30), first and behind stand on one line, and the taunt reaches
  // both; aside stands six metres off that line and is spared.
  CGdFigure* first = Figure(east, {35, 30}, 1);
  CGdFigure* behind = Figure(east, {37, 30}, 1);
  CGdFigure* aside = Figure(east, {35, 36}, 1);
  for (uint32_t spell : {kSpellTauntAnnounced, kSpellTaunt}) {
    SCOPED_TRACE(spell);
    // The taunt itself is over at once; what lasts is the effect it leaves on the figures it
    // reached.
    EXPECT_TRUE(Cast(spell, first)->IsEnded());
    for (CGdFigure* f : {first, behind}) {
      CGdSpellAttackThisEffect* effect = AttackThis(f);
      ASSERT_NE(effect, nullptr);
      EXPECT_EQ(effect->GetType(), spell == kSpellTauntAnnounced ? 1u : 0u);
      EXPECT_EQ(effect->GetOneShot(), 1u);
      EXPECT_EQ(effect->GetAttackTarget(), caster->GetTarget());
    }
    EXPECT_EQ(AttackThis(aside), nullptr);
    Steps(20);
    // The first taunt's effect has to be gone before the second pass, or its type could be
    // mistaken for the new one.
    EXPECT_EQ(AttackThis(first), nullptr);
  }
}

TEST_F(GdSpellCharmTest, EvasionStopsAttacksAndTheCastersOwnCastOnly) {
  // At level 13 this figure is beyond the evasion: it keeps its hate of 40 and gets no effect,
  // whereas the three of level 1 lose theirs.
  CGdFigure* strong = Figure(east, {33, 30}, 13);
  CGdFigure* walker = Figure(east, {33, 31}, 1);
  CGdFigure* casterFoe = Figure(east, {33, 32}, 1);
  CGdFigure* fighter = Figure(east, {33, 33}, 1);
  for (CGdFigure* f : {strong, walker, casterFoe, fighter}) {
    static_cast<CGdAspectHate*>(f->GetAspect(kGdAspectTypeHate))->AddHate(caster->GetRef(), 40.0f);
  }
  auto give = [](CGdFigure* f, uint32_t type) {
    f->GetJobManager().SetNextJobChain(std::make_unique<CTestTypedChain>(type, f), true);
    f->GetJobManager().GetCurrentJobChain();
  };
  give(walker, kGdJobChainGoto);
  give(casterFoe, kGdJobChainCastSpell);
  give(fighter, kGdJobChainAttackMelee);
  give(caster, kGdJobChainCastSpell);
  sim.Step();
  EXPECT_TRUE(Cast(kSpellEvade, caster)->IsEnded());
  sim.Step();
  EXPECT_EQ(HateOf(strong, caster), 40.0f);
  EXPECT_FALSE(strong->HasSpell(CGdSpellEvadeEffect::kSpellId));
  for (CGdFigure* f : {walker, casterFoe, fighter, caster}) {
    EXPECT_TRUE(f->HasSpell(CGdSpellEvadeEffect::kSpellId));
    if (f != caster) {
      EXPECT_EQ(HateOf(f, caster), 0.0f);
    }
  }
  // Losing their hate does not disturb a foe who walks or casts. Of the chains given above, the
  // fighter's attack and the caster's own cast are the two broken off.
  EXPECT_EQ(walker->GetJobManager().GetCurrentJobChain()->GetType(), kGdJobChainGoto);
  EXPECT_EQ(casterFoe->GetJobManager().GetCurrentJobChain()->GetType(), kGdJobChainCastSpell);
  EXPECT_TRUE(IsIdle(fighter));
  EXPECT_TRUE(IsIdle(caster));
  Steps(20);
  EXPECT_FALSE(walker->HasSpell(CGdSpellEvadeEffect::kSpellId));
}

TEST_F(GdSpellCharmTest, AnEvasionOutsideTheMapDoesNothing) {
  CGdFigure* foe = Figure(east, {3, 3}, 1);
  static_cast<CGdAspectHate*>(foe->GetAspect(kGdAspectTypeHate))->AddHate(caster->GetRef(), 40.0f);
  // x = -2 lies outside the map. The foe is a mere five metres away, yet it keeps its hate, and
  // the caster gets no effect either.
  caster->SetPosition(CGeoVector3(-2.0f, 0.0f, 3.0f));
  EXPECT_TRUE(Cast(kSpellEvade, caster)->IsEnded());
  EXPECT_EQ(HateOf(foe, caster), 40.0f);
  EXPECT_FALSE(caster->HasSpell(CGdSpellEvadeEffect::kSpellId));
}

}  // namespace
