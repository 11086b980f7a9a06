// What a hit does to a figure: the game's difficulty, its health, the
// abilities that keep it alive, critical hits and the stun, hate on both
// sides, and its death with the killer's hooks and the hand-off.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gd/ability/GdAbilityFactory.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobChainDie.h"
#include "gd/job/GdJobManager.h"
#include "res/ResMain.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "support/GdTestJobs.h"

namespace {

using namespace gdtest;

constexpr uint8_t kHumans = 1;
constexpr uint8_t kBeasts = 2;

// Counts the health notifications of a figure.
class CHealthWatcher : public CGdFigureListener {
 public:
  void OnHealthChanged(CGdFigure*, uint32_t, uint32_t, const SGdDamageList&, uint32_t) override { ++told; }
  int told = 0;
};

class GdFigureDamageTest : public ::testing::Test {
 protected:
  GdFigureDamageTest() {
    plugins.Edit(&GdTestRegisterJobKit);
    SGdServices services = GdGetServices();
    services.settings = &settings;
    scope = std::make_unique<CGdServicesScope>(services);
    sim.Teams().SetRelation(kHumans, kBeasts, kGdRelationHostile);
    sim.Teams().SetRelation(kBeasts, kHumans, kGdRelationHostile);
  }
  // A beast of the team (no owner), with health enough for any test hit.
  CGdFigure* Beast(uint8_t team = kBeasts, uint32_t owner = 0, float health = 1000.0f) {
    SGdFigureCreateInfo info;
    info.x = info.z = 10;
    info.team = team;
    info.owner = owner;
    info.task = CGdFigure::kTaskUnit;
    info.unit = &CResMain::Instance()->UnitGetNPC(kUnitBeast);
    CGdFigure* f = CreateGdFigure(info);
    f->GetAspectHealth()->SetBase(health);
    return f;
  }
  static SGdDamageList Hit(float amount) {
    SGdDamageList d;
    d.damage = {{kGdDamageHoly, amount * 0.25f}, {kGdDamageFire, amount * 0.75f}};
    return d;
  }
  float Taken(CGdFigure* f, float amount, uint32_t attacker = 0) {
    const float before = f->GetAspectHealth()->GetCurrent();
    SGdDamageList d = Hit(amount);
    f->TakeDamage(attacker, kGdAttackKindSpell, d);
    // The dead lose their health aspect.
    const CGdAspectHealth* health = f->GetAspectHealth();
    return before - (health ? health->GetCurrent() : 0.0f);
  }
  bool Stunned(CGdFigure* f) {
    const CGdJobChain* c = f->GetJobManager().GetCurrentJobChain();
    return c && c->GetType() == kGdJobChainCriticalHit;
  }
  float HateOf(CGdFigure* who, const CGdEntity& of) {
    return static_cast<CGdAspectHate*>(who->GetAspect(kGdAspectTypeHate))->GetHate(of.GetRef());
  }

  CTestGameData data;
  CGdSimHarness sim{{.world = false}};
  CTestPluginScope plugins;
  CGtGameSettings settings;
  std::unique_ptr<CGdServicesScope> scope;
};

TEST_F(GdFigureDamageTest, TheDifficultyScalesHumansFiguresAndTheFirstHumansEnemies) {
  auto* human = sim.Spawn<CTestPlayer>(1u, nullptr, kHumans);
  auto* computer = sim.Spawn<CTestPlayer>(CGdPlayerBase::kTypeComputer, nullptr, kBeasts);
  const struct {
    uint32_t difficulty;
    float ownFigure, enemy, both, neither;
  } cases[] = {{1, 0.75f, 1.25f, 0.75f * 1.25f, 1.0f},
               {2, 1.0f, 1.0f, 1.0f, 1.0f},
               {3, 1.15f, 0.9f, 1.15f * 0.9f, 1.0f},
               {4, 1.25f, 0.8f, 1.25f * 0.8f, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.difficulty);
    settings.SetDifficulty(c.difficulty);
    // A human's figure on the human's side; a beast of no one on the enemy
    // side; a human's figure on the enemy side (both); a computer's figure
    // on a neutral team (neither).
    EXPECT_FLOAT_EQ(Taken(Beast(kHumans, human->GetId()), 100), 100 * c.ownFigure);
    EXPECT_FLOAT_EQ(Taken(Beast(kBeasts), 100), 100 * c.enemy);
    EXPECT_FLOAT_EQ(Taken(Beast(kBeasts, human->GetId()), 100), 100 * c.both);
    EXPECT_FLOAT_EQ(Taken(Beast(3, computer->GetId()), 100), 100 * c.neither);
  }
}

TEST_F(GdFigureDamageTest, AbilitiesThatKeepFiguresAlive) {
  // 90 keeps an avatar at 1.0, also below 1.
  CGdFigure* avatar = Beast();
  avatar->SetTask(CGdFigure::kTaskAvatar);
  CGdAbilityFactory::Create(avatar, 90);
  avatar->GetAspectHealth()->SetCurrent(0.5f);
  Taken(avatar, 5000);
  EXPECT_TRUE(avatar->IsAlive());
  EXPECT_EQ(avatar->GetAspectHealth()->GetCurrent(), 1.0f);
  // Only avatars.
  CGdFigure* other = Beast();
  CGdAbilityFactory::Create(other, 90);
  Taken(other, 5000);
  EXPECT_FALSE(other->IsAlive());

  // 94 knocks down to 10 percent and out of every hate list.
  CGdFigure* tough = Beast();
  CGdAbilityFactory::Create(tough, 94);
  CGdFigure* hater = Beast(kHumans);
  static_cast<CGdAspectHate*>(hater->GetAspect(kGdAspectTypeHate))->AddHate(tough->GetRef(), 40);
  Taken(tough, 5000);
  EXPECT_TRUE(tough->IsAlive());
  EXPECT_EQ(tough->GetAspectHealth()->GetCurrent(), 100.0f);
  EXPECT_EQ(HateOf(hater, *tough), 0.0f);

  // 95 runs nothing, tells nothing and draws nothing.
  CGdFigure* ghost = Beast();
  CGdAbilityFactory::Create(ghost, 95);
  CHealthWatcher watcher;
  ghost->AddListener(&watcher, "test");
  const CGtRandom before = sim.Random();
  SGdDamageList d = Hit(50);
  EXPECT_EQ(ghost->TakeDamage(0, kGdAttackKindSpell, d), 1000.0f);
  EXPECT_EQ(watcher.told, 0);
  EXPECT_EQ(sim.Random().GetWord1(), before.GetWord1());
  EXPECT_EQ(sim.Random().GetWord2(), before.GetWord2());
  ghost->RemoveListener(&watcher);
}

TEST_F(GdFigureDamageTest, OneDrawPerHitAndADeadFigureTakesNothing) {
  CGdFigure* f = Beast();
  CHealthWatcher watcher;
  f->AddListener(&watcher, "test");
  CGtRandom expected = sim.Random();
  expected.Next(100);
  EXPECT_EQ(f->TakeDamage(0, kGdAttackKindSpell, *std::make_unique<SGdDamageList>(Hit(10))), 990.0f);
  EXPECT_EQ(sim.Random().GetWord1(), expected.GetWord1());
  EXPECT_EQ(sim.Random().GetWord3(), expected.GetWord3());
  EXPECT_EQ(watcher.told, 1);
  Taken(f, 5000);
  ASSERT_FALSE(f->IsAlive());
  const CGtRandom dead = sim.Random();
  SGdDamageList d = Hit(10);
  EXPECT_EQ(f->TakeDamage(0, kGdAttackKindSpell, d), 0.0f);
  EXPECT_EQ(sim.Random().GetWord1(), dead.GetWord1());
  EXPECT_EQ(watcher.told, 2);
  f->RemoveListener(&watcher);
}

// A chain that may not be interrupted and waits to be ended.
class CUninterruptibleChain : public CGdJobChain {
 public:
  explicit CUninterruptibleChain(CGdFigure* figure) : CGdJobChain(kGdJobChainFreeze, figure) {}
  bool IsInterruptible() const override { return false; }
  void OnJobEnded(uint32_t result) override { Finish(result); }
};

TEST_F(GdFigureDamageTest, CriticalHitsStunFiguresWhoseChainMayBeInterrupted) {
  // A quarter of the maximum is always critical.
  CGdFigure* f = Beast();
  Taken(f, 300);
  EXPECT_TRUE(Stunned(f));
  // A small hit is critical when the attacker carries the critical spell.
  CGdFigure* g = Beast();
  CGdFigure* attacker = Beast(kHumans);
  auto* spell = new CTestSpell(kSpellCriticalStrike);
  sim.Registry().RegisterEntity(spell);
  spell->AttachToTarget(*attacker);
  Taken(g, 1, attacker->GetId());
  EXPECT_TRUE(Stunned(g));
  // Not while the running chain cannot be interrupted.
  CGdFigure* h = Beast();
  h->GetJobManager().PushJobChain(std::make_unique<CUninterruptibleChain>(h));
  Taken(h, 300);
  EXPECT_FALSE(Stunned(h));
  EXPECT_EQ(h->GetJobManager().GetCurrentJobChain()->GetType(), kGdJobChainFreeze);
}

TEST_F(GdFigureDamageTest, HitsFeedTheHateOfBothSides) {
  CGdFigure* victim = Beast();
  CGdFigure* attacker = Beast(kHumans);
  Taken(victim, 10, attacker->GetId());
  // The victim hates its attacker at least 100 and takes it as its source;
  // the attacker hates its victim by a tenth of the share, at least 1.
  EXPECT_EQ(HateOf(victim, *attacker), 100.0f);
  EXPECT_EQ(static_cast<CGdAspectHate*>(victim->GetAspect(kGdAspectTypeHate))->GetLastHateSource(),
            attacker->GetRef());
  EXPECT_EQ(HateOf(attacker, *victim), 1.0f);
  // Not among friends, and a human player's figure does not hate its victims.
  auto* human = sim.Spawn<CTestPlayer>(1u, nullptr, kHumans);
  CGdFigure* friendly = Beast(kHumans);
  CGdFigure* owned = Beast(kHumans, human->GetId());
  Taken(friendly, 10, attacker->GetId());
  EXPECT_EQ(HateOf(friendly, *attacker), 0.0f);
  Taken(victim, 10, owned->GetId());
  EXPECT_EQ(HateOf(victim, *owned), 100.0f);
  EXPECT_EQ(HateOf(owned, *victim), 0.0f);
}

TEST_F(GdFigureDamageTest, AKilledFigureRunsItsKillersHooksIsCountedOutAndHandedOver) {
  std::vector<std::string> log;
  static std::vector<std::string>* s_log;
  s_log = &log;
  plugins.Edit([](SGdPlugins& p) {
    p.killFigure = [](CGdFigure& f) {
      s_log->push_back("hand-off " + std::to_string(f.GetId()));
      GdKillFigureByDamage(f);
    };
  });
  CTestRPGRecord record;
  record.avatarLevel = 4;
  auto* owner = sim.Spawn<CTestPlayer>(1u, &record, kBeasts);
  SGdFigureCreateInfo info;
  info.x = info.z = 10;
  info.team = kBeasts;
  info.owner = owner->GetId();
  info.task = CGdFigure::kTaskUnit;
  info.unit = &CResMain::Instance()->UnitGetRTS(kUnitWarrior);
  CGdFigure* victim = CreateGdFigure(info);
  EXPECT_EQ(owner->GetWarriorCount(), 1u);
  CGdFigure* killer = Beast(kHumans);
  // The killer's kill result: a tenth more health for good.
  CGdAbilityFactory::Create(killer, 250);
  const float killerMaximum = killer->GetAspectHealth()->GetMaximum();
  SGdDamageList d = Hit(5000);
  EXPECT_EQ(victim->TakeDamage(killer->GetId(), kGdAttackKindSpell, d), 0.0f);
  EXPECT_EQ(killer->GetAspectHealth()->GetMaximum(), killerMaximum * 1.1f);
  EXPECT_EQ(owner->GetWarriorCount(), 0u);
  EXPECT_EQ(log, (std::vector<std::string>{"hand-off " + std::to_string(victim->GetId())}));
  EXPECT_FALSE(victim->IsAlive());
  EXPECT_EQ(victim->GetJobManager().GetCurrentJobChain()->GetType(), kGdJobChainDie);
  // Without a hand-off the figure is only marked dead.
  plugins.Edit([](SGdPlugins& p) { p.killFigure = nullptr; });
  CGdFigure* plain = Beast();
  Taken(plain, 5000);
  EXPECT_FALSE(plain->IsAlive());
  EXPECT_EQ(plain->GetJobManager().GetCurrentJobChain()->GetType(), kGdJobChainIdle);
}

}  // namespace
