// The aim and the recovery of a ranged attack: their lengths, a salvo effect
// that one shot uses up, and the arrows they launch.

#include "gd/job/GdJobHitTargetRanged.h"

#include <gtest/gtest.h>

#include <memory>

#include "gd/aspect/GdAspectCombat.h"
#include "gd/entity/GdFigure.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "res/GtAttack.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "content/GdTestSpells.h"

namespace {

// Aims, shoots and recovers once.
class CRangedOnceChain : public CGdJobChain {
 public:
  CRangedOnceChain(CGdFigure* figure, const CGdTarget& target, const CGtAttack& attack)
      : CGdJobChain(kGdJobChainAttackRanged, figure), m_target(target), m_attack(attack) {}
  // The base start comes first, so the chain is tied to its manager before the aiming job is
  // created on it.
  void Start(CGdJobManager* manager) override {
    CGdJobChain::Start(manager);
    SetCurrentJob(std::make_unique<CGdJobHitTargetRanged1>(this, m_target, m_attack));
  }
  void OnJobEnded(uint32_t result) override {
    // The type must be read before the job is deleted on the next line.
    const bool aimed = GetCurrentJob()->GetType() == kGdJobHitTargetRanged1;
    DeleteCurrentJob();
    // Recovery follows only an aim that was completed; an aim ended otherwise, or the end of the
    // recovery, finishes the chain with that result.
    if (aimed && result == kGdJobResultDone) {
      SetCurrentJob(std::make_unique<CGdJobHitTargetRanged2>(this, m_target));
      return;
    }
    Finish(result);
  }

 private:
  CGdTarget m_target;
  CGtAttack m_attack;
};

class GdJobHitTargetRangedTest : public ::testing::Test {
 protected:
  GdJobHitTargetRangedTest() {
    GdTestSpellTeams(sim.Teams());
    shooter = Figure(10, 30, kGdTestWest);
    attack.FightDuration = 1500;
    attack.Damage.push_back({kGdDamageWeapon, 1.0f, 1.0f});
  }
  CGdFigure* Figure(float x, float z, uint8_t team = kGdTestEast) {
    CGdFigure* f = GdTestSpellFigure(gdtest::kUnitWarrior, 0, {x, z}, team);
    if (CGdAspectCombat* combat = f->GetAspectCombat()) combat->SwitchOn(false);
    return f;
  }
  // Pushing starts the chain at once, so the returned chain already has its aiming job. A chain
  // still running is interrupted, not replaced.
  CGdJobChain* Shoot(CGdFigure* target) {
    shooter->GetJobManager().PushJobChain(std::make_unique<CRangedOnceChain>(shooter, target->GetTarget(), attack));
    return shooter->GetJobManager().GetCurrentJobChain();
  }
  // Counts the projectiles of the whole world, so arrows of an earlier shot must be gone before a
  // new count means anything.
  size_t Arrows() {
    const auto* all = sim.Registry().FindCategory(kGdCategoryProjectile);
    return all ? all->size() : 0;
  }

  CTestGameData data;
  CGdSimHarness sim{{.hills = 0.0f}};
  CGdFigure* shooter = nullptr;
  CGtAttack attack;
};

TEST_F(GdJobHitTargetRangedTest, AimThenRecover) {
  CGdFigure* target = Figure(20, 30);
  const uint32_t now = sim.Scheduler().GetCurrentStep();
  CGdJobChain* chain = Shoot(target);
  // 1500 - 500 ms: 10 steps of aim, then 5 of recovery.
  EXPECT_EQ(chain->GetCurrentJob()->GetEndStep(), now + 10);
  // The tenth step ends the aim, launches the arrow and sets the recovery job, all within that
  // step.
  for (int i = 0; i < 10; ++i) sim.Step();
  ASSERT_EQ(chain->GetCurrentJob()->GetType(), kGdJobHitTargetRanged2);
  EXPECT_EQ(chain->GetCurrentJob()->GetEndStep(), now + 15);
  EXPECT_EQ(Arrows(), 1u);
  // An attack shorter than its recovery aims one step, not for ever.
  attack.FightDuration = 300;
  // Pushed while the first chain is still recovering. 300 - 500 ms would be below zero, so the aim
  // is held at one step.
  CGdJobChain* quick = Shoot(target);
  EXPECT_EQ(quick->GetCurrentJob()->GetEndStep(), sim.Scheduler().GetCurrentStep() + 1);
}

TEST_F(GdJobHitTargetRangedTest, OneShotUsesTheSalvoEffectUp) {
  CGdFigure* target = Figure(20, 30);
  // Two more figures within about 2 m of the target; with the effect, one shot sends three arrows.
  Figure(21, 30.5f);
  Figure(22, 29.5f);
  // The shooter is both the caster and the target of the effect.
  GdTestSpawn<CTestProbeSpell>(shooter->GetId(), kGdTestWest, gdtest::kSpellSalvoEffect, 1.0f, shooter->GetTarget());
  Shoot(target);
  for (int i = 0; i < 10; ++i) sim.Step();
  EXPECT_EQ(Arrows(), 3u);
  EXPECT_FALSE(shooter->HasSpell(gdtest::kSpellSalvoEffect));
  while (Arrows() != 0) sim.Step();
  // Recovery takes 5 steps after the launch, so 6 are enough for the first chain to finish.
  for (int i = 0; i < 6; ++i) sim.Step();
  Shoot(target);
  for (int i = 0; i < 10; ++i) sim.Step();
  // The same scene without the effect gives a single arrow, so the salvo served one shot only.
  EXPECT_EQ(Arrows(), 1u);
}

}  // namespace
