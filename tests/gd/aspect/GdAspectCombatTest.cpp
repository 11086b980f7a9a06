// The combat aspect: when it scans, its nested switch, its states and who
// hears of them, what it remembers of blocked targets, the script switch
// that stops all fighting, its records, the tuning file and the first
// choices of a scan.

#include "gd/aspect/GdAspectCombat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/aspect/GdCombatHelpers.h"
#include "gd/aspect/GdCombatValues.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobChainAttackMelee.h"
#include "gd/job/GdJobManager.h"
#include "gd/spell/GdSpellAmok.h"
#include "gd/spell/GdSpellAttackThis.h"
#include "gd/spell/GdSpellFactory.h"
#include "res/ResMain.h"
#include "content/GdSimHarness.h"
#include "support/GdTestAspectRecord.h"
#include "support/GdTestCombat.h"
#include "content/GdTestGameData.h"
#include "content/GdTestProtectSummon.h"
#include "support/GdTestJobs.h"
#include "content/TempFolder.h"

namespace {

using Combat = CGdAspectCombat;

class GdAspectCombatTest : public ::testing::Test {
 protected:
  GdAspectCombatTest() {
    plugins.Edit([](SGdPlugins& p) {
      GdTestRegisterJobKit(p);
      GdTestRegisterStraightFollowers(p);
    });
    sim.Teams().SetRelation(1, 2, kGdRelationHostile);
    sim.Teams().SetRelation(2, 1, kGdRelationHostile);
  }
  // A figure of the test data (a wolf unless given) of a team, at (x, z).
  static CGdFigure* Make(uint8_t team, float x, float z, uint32_t unit = gdtest::kUnitWolf, uint32_t owner = 0) {
    return GdTestCreateFighter(team, x, z, unit, owner);
  }
  // A stand-in figure with a combat aspect of its own, with the id given.
  Combat* AspectOfId(uint32_t id) {
    sim.Registry().SetNextID(id);
    auto* f = sim.Spawn<CTestFigure>(CGeoVector3{5, 0, 5});
    return new Combat(f);
  }
  std::vector<SGdObjectTrigger> Triggers(const Combat* c) { return sim.Scheduler().GetObjectTriggers(c); }
  void RunTo(uint32_t step) {
    while (sim.Scheduler().GetCurrentStep() < step) sim.Step();
  }
  static Combat* CombatOf(CGdEntity* e) { return static_cast<Combat*>(e->GetAspect(kGdAspectTypeCombat)); }

  CTestGameData data;
  CGdSimHarness sim{{.hills = 0.0f}};
  CTestPluginScope plugins;
};

TEST_F(GdAspectCombatTest, ScansSpreadByIdEveryTenStepsAndAfterEachSwitchOn) {
  Combat* c = AspectOfId(37);
  EXPECT_EQ(c->GetStateFlags(), Combat::kStateIdle);
  EXPECT_TRUE(c->IsOn());
  // (37 mod 10) + 1 = 8 steps after creation, then every 10.
  EXPECT_EQ(Triggers(c), (std::vector<SGdObjectTrigger>{{8, Combat::kTriggerScan}}));
  RunTo(8);
  EXPECT_EQ(Triggers(c), (std::vector<SGdObjectTrigger>{{18, Combat::kTriggerScan}}));
  RunTo(12);
  c->SwitchOn(false);
  EXPECT_TRUE(Triggers(c).empty());
  c->SwitchOn(true);
  EXPECT_EQ(Triggers(c), (std::vector<SGdObjectTrigger>{{20, Combat::kTriggerScan}}));
}

TEST_F(GdAspectCombatTest, TheSwitchNestsAndAStraySwitchOnChangesNothing) {
  Combat* c = AspectOfId(40);
  c->SwitchOn(false);
  c->SwitchOn(false);
  c->SwitchOn(true);
  EXPECT_EQ(c->GetSwitchOffCount(), 1);
  EXPECT_FALSE(c->IsOn());
  EXPECT_TRUE(Triggers(c).empty());
  c->SwitchOn(true);
  EXPECT_TRUE(c->IsOn());
  // A switch-on without its switch-off: the count stays 0, so the next
  // switch-off still stops the scans.
  c->SwitchOn(true);
  EXPECT_EQ(c->GetSwitchOffCount(), 0);
  EXPECT_EQ(Triggers(c).size(), 1u);
  c->SwitchOn(false);
  EXPECT_FALSE(c->IsOn());
  EXPECT_TRUE(Triggers(c).empty());
}

TEST_F(GdAspectCombatTest, ResetLeavesAFightForFiveStepsAndIgnoresOtherStates) {
  Combat* c = AspectOfId(40);
  c->SetScanLock(1);
  CTestCombatWatcher watcher;
  c->AddListener(&watcher, "test");
  c->SetState(Combat::kStateAlert);
  watcher.log.clear();
  c->Reset();
  EXPECT_EQ(c->GetStateFlags(), Combat::kStateAlert);
  EXPECT_TRUE(watcher.log.empty());

  c->SetState(Combat::kStateEngaged);
  watcher.log.clear();
  RunTo(3);
  c->Reset();
  EXPECT_EQ(c->GetStateFlags(), Combat::kStateLeaving);
  RunTo(7);
  EXPECT_EQ(c->GetStateFlags(), Combat::kStateLeaving);
  RunTo(8);
  EXPECT_EQ(c->GetStateFlags(), Combat::kStateIdle);
  EXPECT_EQ(watcher.log, (std::vector<std::string>{"idle", "idle"}));
  // Every state tells its observers; a value of no state tells nobody.
  watcher.log.clear();
  for (uint32_t s : {1u, 2u, 4u, 8u, 16u, 3u}) c->SetState(s);
  EXPECT_EQ(watcher.log, (std::vector<std::string>{"idle", "alert", "engaged", "engaged", "idle"}));
  c->RemoveListener(&watcher);
}

TEST_F(GdAspectCombatTest, AnAttackEndedForGoodBlocksTheTargetAndDropsItsHate) {
  CGdFigure* wolf = Make(2, 10, 10);
  CGdFigure* enemy = Make(1, 30, 30);
  Combat* c = CombatOf(wolf);
  ASSERT_NE(c, nullptr);
  auto* hate = static_cast<CGdAspectHate*>(wolf->GetAspect(kGdAspectTypeHate));
  hate->AddHate(enemy->GetRef(), 5.0f);
  RunTo(4);
  SGdCombatRecord r;
  r.Target = enemy->GetTarget();
  r.Rank = 1.0f;
  c->SetBestCombat(r);
  c->OnAttackEnded(5);
  EXPECT_EQ(c->GetBlocked(), (std::vector<SGdBlockedTarget>{{enemy->GetRef(), 4}}));
  EXPECT_EQ(hate->GetHate(enemy->GetRef()), 0.0f);
  EXPECT_FALSE(c->GetBestCombat().Target.IsValid());
  EXPECT_FALSE(c->GetUserTarget().IsValid());
}

// An evasion leaves on each enemy around an effect that records the evader:
// the enemy's scans rank the evader a hundred thousand times lower and turn
// to another target, though the evader stands nearer; the evader's own
// effect goes at its next scan.
TEST_F(GdAspectCombatTest, AnEnemyCarryingAnEvasionEffectTurnsToAnotherTarget) {
  CGdFigure* wolf = Make(2, 10, 10);
  CGdFigure* evader = Make(1, 12, 10);
  CGdFigure* other = Make(1, 14, 10);
  GdCreateSpellById(evader->GetId(), evader->GetTeam(), 1.0f, gdtest::kSpellEvade, evader->GetTarget());
  ASSERT_TRUE(wolf->HasSpell(CGdSpellEvadeEffect::kSpellId));
  ASSERT_TRUE(evader->HasSpell(CGdSpellEvadeEffect::kSpellId));
  RunTo(sim.Scheduler().GetCurrentStep() + 11);
  EXPECT_EQ(CombatOf(wolf)->GetBestCombat().Target.ref, other->GetRef());
  EXPECT_FALSE(evader->HasSpell(CGdSpellEvadeEffect::kSpellId));
}

TEST_F(GdAspectCombatTest, AnEnemyInReachIsAttackedUnlessCombatIsOffForAll) {
  for (bool allOff : {false, true}) {
    SCOPED_TRACE(allOff);
    CGdFigure* wolf = Make(2, 10, 10);
    CGdFigure* enemy = Make(1, 12, 10);
    sim.Values().combatTurnOffAll = allOff ? 1 : 0;
    RunTo(sim.Scheduler().GetCurrentStep() + 11);
    Combat* c = CombatOf(wolf);
    const CGdJobChain* chain = wolf->GetJobManager().GetCurrentJobChain();
    if (allOff) {
      EXPECT_EQ(c->GetStateFlags(), Combat::kStateIdle);
      EXPECT_FALSE(c->GetBestCombat().Target.IsValid());
      EXPECT_TRUE(!chain || chain->GetType() != kGdJobChainAttackMelee);
    } else {
      EXPECT_EQ(c->GetStateFlags(), Combat::kStateEngaged);
      EXPECT_EQ(c->GetBestCombat().Target.ref, enemy->GetRef());
      EXPECT_TRUE(c->GetBestCombat().Attack.IsMelee());
      ASSERT_NE(chain, nullptr);
      EXPECT_EQ(chain->GetType(), kGdJobChainAttackMelee);
      // The fight sets the home it is leashed to.
      EXPECT_FALSE(IsNullVector2(wolf->GetBasePoint()));
    }
    sim.Values().combatTurnOffAll = 0;
    wolf->SetPosition({200, 0, 200});
    enemy->SetPosition({300, 0, 300});
    GdKillFigureByDamage(*wolf);
    GdKillFigureByDamage(*enemy);
  }
}

TEST_F(GdAspectCombatTest, AggroRangeAlertsCreepsButNeverAHumanPlayersUnit) {
  // The animal race looks 12 m far; the visual range is 20 m.
  const struct {
    float distance;
    uint32_t owner;  // 0: a creep; else the human player's unit
    uint32_t state;
  } cases[] = {
      {13.0f, 0, Combat::kStateAlert},
      {24.0f, 0, Combat::kStateIdle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    CGdFigure* wolf = Make(2, 10, 10);
    CGdFigure* other = Make(1, 10 + c.distance, 10);
    RunTo(sim.Scheduler().GetCurrentStep() + 11);
    EXPECT_EQ(CombatOf(wolf)->GetStateFlags(), c.state);
    EXPECT_EQ(CombatOf(wolf)->GetBeyondAggroCount(), 0u);  // cleared after the scan
    wolf->SetPosition({200, 0, 200});
    other->SetPosition({300, 0, 300});
    GdKillFigureByDamage(*wolf);
    GdKillFigureByDamage(*other);
  }
}

TEST_F(GdAspectCombatTest, TargetFactorsOfStickinessOrdersAndBlockedAttacks) {
  CGdFigure* wolf = Make(2, 10, 10);
  CGdFigure* best = Make(1, 12, 10);
  CGdFigure* other = Make(1, 14, 10);
  Combat* c = CombatOf(wolf);
  SGdCombatRecord r;
  r.Target = best->GetTarget();
  c->SetBestCombat(r);
  EXPECT_FLOAT_EQ(c->GetTargetFactor(*best, false), 1.0f);
  EXPECT_FLOAT_EQ(c->GetTargetFactor(*other, false), 0.1f);
  c->SetManualAttack(1, 0);
  EXPECT_FLOAT_EQ(c->GetTargetFactor(*other, false), 0.001f);
  c->SetManualAttack(0, 0);
  // After a blocked attack the current target is avoided.
  EXPECT_FLOAT_EQ(c->GetTargetFactor(*best, true), 0.0001f);
  EXPECT_FLOAT_EQ(c->GetTargetFactor(*other, true), 1.0f);
}

TEST_F(GdAspectCombatTest, AHealIsWorthTheShareOfHealthAnAllyMisses) {
  CGdFigure* healer = Make(2, 10, 10);
  CGdFigure* ally = Make(2, 12, 10);
  CGdFigure* enemy = Make(1, 14, 10);
  Combat* c = CombatOf(healer);
  c->Refresh(true);
  const CResSpell& heal = CResMain::Instance()->SpellGet(gdtest::kSpellHeal);
  auto* health = static_cast<CGdAspectAttributesBase*>(ally->GetAspect(kGdAspectTypeHealth));
  const struct {
    float current;  // of 50
    float value;
  } cases[] = {{47.5f, 0.0f}, {46.0f, 0.0f}, {45.0f, 0.1f}, {20.0f, 0.6f}, {50.0f, 0.0f}};
  for (const auto& k : cases) {
    health->SetCurrent(k.current);
    EXPECT_FLOAT_EQ(c->GetSpellValue(*ally, heal, 1.0f), k.value) << k.current;
  }
  static_cast<CGdAspectAttributesBase*>(enemy->GetAspect(kGdAspectTypeHealth))->SetCurrent(20.0f);
  EXPECT_EQ(c->GetSpellValue(*enemy, heal, 1.0f), 0.0f);
  c->ClearScanState();
}

TEST_F(GdAspectCombatTest, ABlockedTargetIsTriedAgainAfterTenStepsRankedByItsAge) {
  // A pair without a block gives the rank of the same fight.
  CGdFigure* control = Make(2, 10, 40);
  CGdFigure* controlEnemy = Make(1, 12, 40);
  CGdFigure* wolf = Make(2, 10, 10);
  CGdFigure* enemy = Make(1, 12, 10);
  for (CGdFigure* f : {controlEnemy, enemy, wolf}) CombatOf(f)->SetScanLock(1);
  RunTo(12);
  ASSERT_EQ(CombatOf(control)->GetBestCombat().Target.ref, controlEnemy->GetRef());
  const float unblocked = CombatOf(control)->GetBestCombat().Rank;

  Combat* c = CombatOf(wolf);
  SGdCombatRecord r;
  r.Target = enemy->GetTarget();
  c->SetBestCombat(r);
  c->OnAttackEnded(5);
  const uint32_t blockedAt = sim.Scheduler().GetCurrentStep();
  c->SetScanLock(0);
  uint32_t chosenAt = 0;
  while (!chosenAt && sim.Scheduler().GetCurrentStep() < blockedAt + 40) {
    sim.Step();
    if (c->GetBestCombat().Target.IsValid()) chosenAt = sim.Scheduler().GetCurrentStep();
  }
  const uint32_t age = chosenAt - blockedAt;
  EXPECT_GE(age, 10u);
  EXPECT_LT(age, 20u);
  EXPECT_EQ(c->GetBestCombat().Target.ref, enemy->GetRef());
  EXPECT_FLOAT_EQ(c->GetBestCombat().Rank, unblocked * static_cast<float>(age));
  EXPECT_EQ(c->GetBlocked().size(), 1u);
}

TEST_F(GdAspectCombatTest, AGivenUpAttackTurnsToTheOrderedTargetOrDecidesAnew) {
  CGdFigure* wolf = Make(2, 10, 10);
  CGdFigure* blocked = Make(1, 12, 10);
  CGdFigure* ordered = Make(1, 10, 12);
  for (CGdFigure* f : {wolf, blocked, ordered}) CombatOf(f)->SetScanLock(1);
  Combat* c = CombatOf(wolf);
  c->CommandAttack(ordered->GetTarget(), false);
  ASSERT_EQ(c->GetUserTarget().ref, ordered->GetRef());
  RunTo(3);
  SGdCombatRecord r = c->GetBestCombat();
  r.Target = blocked->GetTarget();
  c->SetBestCombat(r);
  c->OnAttackEnded(3);
  EXPECT_EQ(c->GetBlocked(), (std::vector<SGdBlockedTarget>{{blocked->GetRef(), 3}}));
  EXPECT_EQ(c->GetBestCombat().Target.ref, ordered->GetRef());
  EXPECT_TRUE(c->IsManualAttack());
  EXPECT_EQ(c->GetStateFlags(), Combat::kStateEngaged);

  // Blocked at the ordered target itself: a new decision, which the lock
  // of this test stops, so the best record stays as it was.
  c->OnAttackEnded(4);
  EXPECT_EQ(c->GetBlocked().size(), 2u);
  EXPECT_EQ(c->GetBlocked()[1].ref, ordered->GetRef());
  EXPECT_EQ(c->GetBestCombat().Target.ref, ordered->GetRef());
}

TEST_F(GdAspectCombatTest, ATargetOfItsOwnChoiceGivenUpLeavesTheNextChoiceToTheNextScan) {
  CGdFigure* wolf = Make(2, 10, 10);
  CGdFigure* given = Make(1, 12, 10);
  CGdFigure* other = Make(1, 10, 13);
  for (CGdFigure* f : {wolf, given, other}) CombatOf(f)->SetScanLock(1);
  Combat* c = CombatOf(wolf);
  // The wolf scans at steps 3, 13, ...: given up at 4, the target is still
  // passed over at 13 (it is tried again 10 steps after).
  RunTo(4);
  c->SetScanLock(0);
  SGdCombatRecord r;
  r.Target = given->GetTarget();
  c->SetBestCombat(r);
  c->OnAttackEnded(3);
  EXPECT_EQ(c->GetBlocked(), (std::vector<SGdBlockedTarget>{{given->GetRef(), 4}}));
  EXPECT_EQ(c->GetBestCombat().Target.ref, given->GetRef()) << "no new choice yet";
  EXPECT_EQ(c->GetStateFlags(), Combat::kStateEngaged);
  RunTo(14);
  EXPECT_EQ(c->GetBestCombat().Target.ref, other->GetRef());
}

// Ordered at one enemy, the wolf fights another (as a scan may choose); the
// ordered enemy dies and the wolf, rooted, gets stuck on its walk: it
// chooses its next target at once instead of at its next scan.
TEST_F(GdAspectCombatTest, AnOrderWhoseTargetIsGoneDecidesAnewAtOnceWhenTheWalkGetsStuck) {
  CGdFigure* wolf = Make(2, 10, 10);
  CGdFigure* ordered = Make(1, 10, 4);
  CGdFigure* chosen = Make(1, 10, 18);
  CGdFigure* other = Make(1, 16, 10);
  for (CGdFigure* f : {ordered, chosen, other}) CombatOf(f)->SetScanLock(1);
  Combat* c = CombatOf(wolf);
  c->CommandAttack(ordered->GetTarget(), false);
  SGdCombatRecord r = c->GetBestCombat();
  ASSERT_TRUE(r.Attack.IsMelee());
  r.Target = chosen->GetTarget();
  c->SetBestCombat(r);
  wolf->GetJobManager().InsertJobChainAndCancel(std::make_unique<CGdJobChainAttackMelee>(wolf, r.Target, r.Attack, false));
  sim.Step();
  const CGdJobChain* chain = wolf->GetJobManager().GetCurrentJobChain();
  ASSERT_NE(chain, nullptr);
  ASSERT_EQ(chain->GetType(), kGdJobChainAttackMelee);
  ASSERT_EQ(c->GetUserTarget().ref, ordered->GetRef());
  ordered->SetPosition({200, 0, 200});
  GdKillFigureByDamage(*ordered);
  wolf->SetWalkSpeedRun(0.0f);
  sim.Step();
  const uint32_t now = sim.Scheduler().GetCurrentStep();
  EXPECT_EQ(c->GetBlocked(), (std::vector<SGdBlockedTarget>{{chosen->GetRef(), now}}));
  EXPECT_FALSE(c->GetUserTarget().IsValid());
  EXPECT_EQ(c->GetBestCombat().Target.ref, other->GetRef());
}

TEST_F(GdAspectCombatTest, TheOrderOfTheReadySpellsIsDrawn) {
  CGdFigure* caster = Make(2, 10, 10);
  auto* memory = static_cast<CGdAspectSpellMemory*>(caster->GetAspect(kGdAspectTypeSpellMemory));
  ASSERT_NE(memory, nullptr);
  Combat* c = CombatOf(caster);
  for (size_t count : {1u, 3u}) {
    SCOPED_TRACE(count);
    const uint32_t ids[] = {gdtest::kSpellCast, gdtest::kSpellStackStronger, gdtest::kSpellStackOnce};
    for (size_t i = 0; i < count; ++i) memory->AddSpell(ids[i], 1.0f, 0);
    CGtRandom expected = sim.Random();
    for (size_t left = count; left > 0; --left) expected.Next(static_cast<uint16_t>(left - 1));
    c->Refresh(false);
    EXPECT_EQ(c->GetSpellList().size(), count);
    EXPECT_EQ(sim.Random().GetWord1(), expected.GetWord1());
    EXPECT_EQ(sim.Random().GetWord2(), expected.GetWord2());
    c->ClearScanState();
  }
}

TEST_F(GdAspectCombatTest, AskingWhetherAFigureCanAttackChangesNothingButAnOrderReloadsItsAttacks) {
  // A figure without attacks and without spells.
  auto* f = sim.Spawn<CTestFigure>(CGeoVector3{10, 0, 10});
  f->SetTeam(2);
  Combat* c = new Combat(f);
  CGdFigure* enemy = Make(1, 12, 10);
  EXPECT_FALSE(c->CanAttackTarget(enemy->GetTarget()));
  EXPECT_EQ(f->unitRecordApplied, 0);
  c->CommandAttack(enemy->GetTarget(), false);
  EXPECT_EQ(f->unitRecordApplied, 1);
  EXPECT_FALSE(c->GetUserTarget().IsValid());
}

// --- records ---------------------------------------------------------------------------

// The savegame record of the aspect of a version, with the counts of its
// two lists as given (the entries follow only when `entries` is set).
std::string CombatRecordOfVersion(const std::string& base, uint8_t version, uint32_t sights, uint32_t blocked,
                                  bool entries) {
  CBaseMemoryStreamOutput out;
  StreamWrite<uint8_t>(out, version);
  for (int i = 0; i < 9; ++i) StreamWrite<uint32_t>(out, i == 2 ? 0u : 1u);  // SwitchOffCount 0
  if (version >= 4) StreamWrite<uint32_t>(out, 1);                        // CombatAllOff
  StreamWrite<float>(out, 2.5f);
  StreamWrite<uint32_t>(out, 0);
  CGtAttack().Save(out);
  for (int t = 0; t < 2; ++t) {
    SGdEntityRef{kGdCategoryFigure, 0, 9}.Write(out);
    StreamWrite<float>(out, 1.0f);
    StreamWrite<float>(out, 2.0f);
  }
  if (version >= 2) StreamWrite<uint32_t>(out, 1);  // UserForceAttack
  StreamWrite<uint32_t>(out, sights);
  for (uint32_t i = 0; entries && i < sights; ++i) {
    StreamWrite<uint32_t>(out, 9 + i);
    StreamWrite<uint32_t>(out, 3);
  }
  if (version >= 3) {
    StreamWrite<uint32_t>(out, blocked);
    for (uint32_t i = 0; entries && i < blocked; ++i) {
      SGdEntityRef{kGdCategoryFigure, 0, 9}.Write(out);
      StreamWrite<uint32_t>(out, 7);
    }
  }
  return base + std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

TEST_F(GdAspectCombatTest, RecordsOfEveryVersionAndTheirFaults) {
  auto* owner = sim.Spawn<CTestFigure>(CGeoVector3{5, 0, 5});
  auto* fresh = new Combat(owner);
  // The base record of an aspect without pending triggers.
  fresh->SwitchOn(false);
  const std::string full = GdTestSaveAspect(*fresh, kGdModeSavegame);
  const std::string base = full.substr(0, full.size() - CombatRecordOfVersion("", 4, 0, 0, true).size());
  delete fresh;

  for (uint8_t version = 1; version <= 4; ++version) {
    SCOPED_TRACE(int(version));
    sim.Values().combatTurnOffAll = 0;
    const std::string record = CombatRecordOfVersion(base, version, 1, 1, true);
    SGdTestLoadedAspect loaded = GdTestLoadAspect(owner, record, kGdModeSavegame);
    auto* c = static_cast<Combat*>(loaded.aspect);
    EXPECT_EQ(loaded.read, record.size());
    EXPECT_EQ(c->GetUserForceAttack(), version >= 2 ? 1u : 0u);
    EXPECT_EQ(c->GetBlocked().size(), version >= 3 ? 1u : 0u);
    EXPECT_EQ(sim.Values().combatTurnOffAll, version >= 4 ? 1u : 0u);
    EXPECT_EQ(c->GetSightCache().size(), 1u);
    EXPECT_FLOAT_EQ(c->GetBestCombat().Rank, 2.5f);
    if (version == 4) {
      // Saved again, the same record.
      EXPECT_EQ(GdTestSaveAspect(*c, kGdModeSavegame), record);
    }
    delete c;
  }
  // Another version, or counts beyond the bytes left, end the load.
  for (uint8_t version : {0, 5}) {
    EXPECT_NE(GdTestAspectLoadError(owner, CombatRecordOfVersion(base, version, 0, 0, true), kGdModeSavegame), "");
  }
  EXPECT_NE(GdTestAspectLoadError(owner, CombatRecordOfVersion(base, 4, 0x10000000, 0, false), kGdModeSavegame), "");
  EXPECT_NE(GdTestAspectLoadError(owner, CombatRecordOfVersion(base, 4, 0, 0x10000000, false), kGdModeSavegame), "");
  // Only positioned entities fight.
  auto* plain = sim.Spawn<CTestEntity>(kGdCategoryPlayer);
  EXPECT_THROW(Combat{plain}, std::runtime_error);
  EXPECT_NE(GdTestAspectLoadError(plain, CombatRecordOfVersion(base, 4, 0, 0, true), kGdModeSavegame)
                .find("Only entity positioned can have Combat"),
            std::string::npos);
  // The last aspect of the game lets combat on again.
  sim.Values().combatTurnOffAll = 1;
  EXPECT_EQ(sim.Values().combat.liveAspects, 0u);
  delete new Combat(owner);
  EXPECT_EQ(sim.Values().combatTurnOffAll, 0u);
  EXPECT_EQ(sim.Values().combat.loaded, 0u);
}

// --- the tuning file --------------------------------------------------------------------

TEST(GdCombatValuesTest, TheTuningFileReadsOneNodePerKeyAndTheLastNodeForTheRest) {
  CTestTempFolder temp;
  temp.WriteFile("short.xml",
                 "<Values><A StickinessTarget=\"0.2\"/><!-- no element --><C BasepointDistanceCreep=\"70\" "
                 "MaxPathlengthPlayer=\"9\" Hearrange=\"6\" AvatarThirdPerson=\"SameAsIso\"/></Values>");
  SGdCombatValues values;
  ASSERT_TRUE(GdReadCombatValues(temp / "short.xml", values));
  EXPECT_FLOAT_EQ(values[kGdCombatStickinessTarget], 0.2f);
  EXPECT_FLOAT_EQ(values[kGdCombatBasepointDistancePlayer], 0.0f);  // a comment holds no value
  EXPECT_FLOAT_EQ(values[kGdCombatBasepointDistanceCreep], 70.0f);
  // The nodes ran out: every further key is read from the last one.
  EXPECT_FLOAT_EQ(values[kGdCombatMaxPathlengthPlayer], 9.0f);
  EXPECT_FLOAT_EQ(values[kGdCombatHearrange], 6.0f);
  EXPECT_FLOAT_EQ(values[kGdCombatVisrangeUnit], 0.0f);
  EXPECT_EQ(values.avatarThirdPerson, kGdAvatarSameAsIso);

  const struct {
    const char* text;
    uint32_t mode;
  } modes[] = {{"SameAsIso", 1}, {"RestrictedAttackRadius", 2}, {"RestrictedWalkRadius", 3},
               {"NoMoveIntoFight", 0}, {"sameasiso", 0}, {"", 0}};
  for (const auto& m : modes) EXPECT_EQ(GdAvatarThirdPersonMode(m.text), m.mode) << m.text;

  // A file that is missing, broken or without nodes changes nothing.
  temp.WriteFile("empty.xml", "<Values/>");
  temp.WriteFile("broken.xml", "<Values><A");
  for (const char* name : {"missing.xml", "empty.xml", "broken.xml"}) {
    SGdCombatValues untouched;
    EXPECT_FALSE(GdReadCombatValues(temp / name, untouched)) << name;
    EXPECT_EQ(untouched.values, SGdCombatValues().values) << name;
  }
}

// A computer clan: a player entity of category 11.
class CTestCombatClan : public CGdPlayerBase {
 public:
  explicit CTestCombatClan(uint8_t team)
      : CGdPlayerBase(kGdCategoryAiClan, 0, CGdPlayerBase::kTypeComputer, 0, team, 0, Record()) {}

 private:
  static const IGdRPGRecord& Record() {
    static const CTestRPGRecord empty;
    return empty;
  }
};

TEST_F(GdAspectCombatTest, OwnersAndTasksClassifyTheFighter) {
  auto* human = sim.Spawn<CTestPlayer>(1u, nullptr, uint8_t{2});
  auto* clan = sim.Spawn<CTestCombatClan>(uint8_t{2});
  const struct {
    uint32_t task;
    uint32_t owner;  // 0: none
    uint32_t flags;
  } cases[] = {
      {CGdFigure::kTaskWorker, human->GetId(), 0x1000 | 0x4 | 0x130},
      {CGdFigure::kTaskUnit, clan->GetId(), 0x1000 | 0x8 | 0x800},
      {CGdFigure::kTaskPet, clan->GetId(), 0x1000 | 0x8 | 0x800},
      {CGdFigure::kTaskUnit, human->GetId(), 0x1000 | 0x4 | 0x10},
      {CGdFigure::kTaskHero, human->GetId(), 0x1000 | 0x4 | 0x10 | 0x80},
      {CGdFigure::kTaskHero, clan->GetId(), 0x1000 | 0x8},
      {CGdFigure::kTaskUnit, 0, 0x1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.task << " " << c.owner);
    SGdFigureCreateInfo info;
    info.x = info.z = 10;
    info.team = 2;
    info.owner = c.owner;
    info.task = c.task;
    info.unit = &CResMain::Instance()->UnitGetNPC(gdtest::kUnitWolf);
    CGdFigure* f = CreateGdFigure(info);
    Combat* combat = CombatOf(f);
    combat->UpdateAttributeFlags();
    EXPECT_EQ(combat->GetAttributeFlags(), c.flags);
    f->SetPosition({200, 0, 200});
    GdKillFigureByDamage(*f);
  }
}

TEST_F(GdAspectCombatTest, AComputerClansUnitAttacksWhatItSeesAndAHumansUnitWhatItReaches) {
  auto* human = sim.Spawn<CTestPlayer>(1u, nullptr, uint8_t{2});
  auto* clan = sim.Spawn<CTestCombatClan>(uint8_t{2});
  const struct {
    uint32_t owner;
    float distance;
    uint32_t state;
  } cases[] = {
      {clan->GetId(), 15.0f, Combat::kStateEngaged},  // beyond the race's 12 m, within sight
      {clan->GetId(), 24.0f, Combat::kStateIdle},     // beyond the visual range
      {human->GetId(), 15.0f, Combat::kStateIdle},    // never alerted, never chasing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    CGdFigure* unit = Make(2, 10, 10, gdtest::kUnitWolf, c.owner);
    CGdFigure* other = Make(1, 10 + c.distance, 10);
    CombatOf(other)->SetScanLock(1);
    RunTo(sim.Scheduler().GetCurrentStep() + 11);
    EXPECT_EQ(CombatOf(unit)->GetStateFlags(), c.state);
    unit->SetPosition({200, 0, 200});
    other->SetPosition({300, 0, 300});
    GdKillFigureByDamage(*unit);
    GdKillFigureByDamage(*other);
  }
}

TEST_F(GdAspectCombatTest, AnAttackThisEffectTurnsItsBearerOnItsTarget) {
  // Types 0 to 2 add hate and make the target the best one and the scan goes
  // on; any other type attacks it at once as a forced order and skips the
  // scan, forgetting the order when the effect is a one-shot.
  const struct {
    uint32_t type;
    bool oneShot;
    float hate;
    bool scans;
  } cases[] = {
      {0, true, 3000.0f, true}, {1, true, 3000.0f, true}, {2, true, 300.0f, true},
      {3, true, 0.0f, false},   {3, false, 0.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " one-shot " << c.oneShot);
    CGdFigure* wolf = Make(2, 10, 10);
    CGdFigure* target = Make(1, 10, 25);  // beyond the wolf's 12 m of aggro
    CGdFigure* ordered = Make(1, 12, 10);
    for (CGdFigure* f : {wolf, target, ordered}) CombatOf(f)->SetScanLock(1);
    Combat* combat = CombatOf(wolf);
    combat->CommandAttack(ordered->GetTarget(), false);
    const uint32_t now = sim.Scheduler().GetCurrentStep();
    CGdSpellAttackThisEffect* spell = GdCreateSpellAttackThisEffect(
        target->GetId(), 1, 1.0f, wolf->GetTarget(), c.oneShot ? 0 : now + 100, c.type, target->GetTarget());
    combat->Refresh(true);
    EXPECT_EQ(combat->PrepareScan(true), c.scans);
    const auto* hate = static_cast<const CGdAspectHate*>(wolf->GetAspect(kGdAspectTypeHate));
    EXPECT_EQ(hate->GetHate(target->GetRef()), c.hate);
    EXPECT_EQ(combat->GetBestCombat().Target.ref, target->GetRef());
    if (!c.scans) {
      EXPECT_TRUE(combat->IsManualAttack());
      EXPECT_EQ(combat->GetUserForceAttack(), 1u);
      EXPECT_EQ(combat->GetStateFlags(), Combat::kStateEngaged);
      EXPECT_EQ(combat->GetUserTarget().ref, c.oneShot ? SGdEntityRef() : ordered->GetRef());
    } else {
      EXPECT_EQ(combat->GetUserTarget().ref, ordered->GetRef());
    }
    combat->ClearScanState();
    spell->End();
    for (CGdFigure* f : {wolf, target, ordered}) {
      f->SetPosition({200, 0, 200});
      GdKillFigureByDamage(*f);
    }
    sim.Step();
  }
}

TEST_F(GdAspectCombatTest, AFighterPassesOverAnEnemyRingedByOthersUnlessInReachOrOrdered) {
  // The nearer enemy stands in a ring of neutral figures, a farther one is
  // free: walking up to the ringed one would fail at once.
  sim.Teams().SetRelation(2, 3, kGdRelationNeutral);
  sim.Teams().SetRelation(3, 2, kGdRelationNeutral);
  const struct {
    const char* name;
    bool ring;
    bool inRing;  // the fighter stands in the ring itself
    bool order;
    bool ringedChosen;
  } cases[] = {
      {"no ring", false, false, false, true},
      {"ringed", true, false, false, false},
      {"standing in the ring", true, true, false, true},
      {"ordered", true, false, true, true},
  };
  constexpr float kPi = 3.1415927f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CGdFigure*> all;
    CGdFigure* ringed = GdTestCreateFighter(1, 30, 30, gdtest::kUnitWolf, 0, true);
    CGdFigure* free = GdTestCreateFighter(1, 30, 19, gdtest::kUnitWolf, 0, true);
    const float r = 2.0f * ringed->GetCylinderRadius();
    CGdFigure* wolf = Make(2, 30, c.inRing ? 30 - r : 26);
    all = {ringed, free, wolf};
    for (int k = 0; k < 8 && c.ring; ++k) {
      if (c.inRing && k == 6) continue;  // the fighter's own place
      const float a = static_cast<float>(k) * kPi / 4.0f;
      all.push_back(GdTestCreateFighter(3, 30 + r * std::cos(a), 30 + r * std::sin(a), gdtest::kUnitWolf, 0, true));
    }
    Combat* combat = CombatOf(wolf);
    if (c.order) {
      combat->CommandAttack(ringed->GetTarget(), false);
    } else {
      RunTo(sim.Scheduler().GetCurrentStep() + 11);
    }
    EXPECT_EQ(combat->GetBestCombat().Target.ref, (c.ringedChosen ? ringed : free)->GetRef());
    for (CGdFigure* f : all) {
      f->SetPosition({200, 0, 200});
      GdKillFigureByDamage(*f);
    }
    sim.Step();
  }
}

}  // namespace
