// Melee attacks: when a blow falls and what it deals, the damage draw's
// bound, and how the attack chain walks to figures and to the places of
// buildings, strikes and ends.

#include "gd/job/GdJobChainAttackMelee.h"
#include "gd/job/GdJobHitTargetMelee.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/DbgLogger.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdEntityPositionList.h"
#include "gd/entity/GdFigure.h"
#include "gd/job/GdJobManager.h"
#include "content/GdSimHarness.h"
#include "support/GdTestCombat.h"
#include "support/GdTestEconomy.h"
#include "content/GdTestGameData.h"
#include "support/GdTestJobs.h"
#include "content/GdTestSpells.h"

namespace {

CGtAttack MeleeBlow(uint32_t ms, float minimum, float maximum) {
  CGtAttack a;
  a.FightDuration = ms;
  a.WeaponType = 1;
  a.Range[1] = 2.0f;
  a.RightHanded = 1;
  a.Damage = {{kGdDamageWeapon, minimum, maximum}};
  return a;
}

// A chain of one blow; it finishes with what the blow ends with.
class CBlowChain : public CGdJobChain {
 public:
  CBlowChain(CGdFigure* figure, const CGdTarget& target, const CGtAttack& attack)
      : CGdJobChain(kGdJobChainFreeze, figure), m_target(target), m_attack(attack) {}
  void Start(CGdJobManager* manager) override {
    CGdJobChain::Start(manager);
    SetCurrentJob(std::make_unique<CGdJobHitTargetMelee>(this, m_target, m_attack, kGdJobHitTargetMelee, 0));
  }
  void OnJobEnded(uint32_t result) override {
    DeleteCurrentJob();
    Finish(result);
  }

 private:
  CGdTarget m_target;
  CGtAttack m_attack;
};

// An attack chain that tells how it finishes.
class CToldMelee : public CGdJobChainAttackMelee {
 public:
  CToldMelee(CGdFigure* figure, const CGdTarget& target, std::vector<uint32_t>& results)
      : CGdJobChainAttackMelee(figure, target, MeleeBlow(1000, 4, 4), false), m_results(results) {}
  void Finish(uint32_t result) override {
    m_results.push_back(result);
    CGdJobChainAttackMelee::Finish(result);
  }

 private:
  std::vector<uint32_t>& m_results;
};

class GdJobMeleeTest : public ::testing::Test {
 protected:
  GdJobMeleeTest() {
    plugins.Edit([](SGdPlugins& p) {
      GdTestRegisterJobKit(p);
      GdTestRegisterStraightFollowers(p);
    });
    sim.Teams().SetRelation(1, 2, kGdRelationHostile);
    sim.Teams().SetRelation(2, 1, kGdRelationHostile);
    GdTestTakeFollowerKinds();
  }
  // The tests drive the chains themselves.
  static CGdFigure* Make(uint8_t team, float x, float z, uint32_t unit = gdtest::kUnitWolf) {
    return GdTestCreateFighter(team, x, z, unit, 0, true);
  }
  static float Health(const CGdEntity& e) {
    return static_cast<const CGdAspectAttributesBase*>(e.GetAspect(kGdAspectTypeHealth))->GetCurrent();
  }
  uint32_t Now() { return sim.Scheduler().GetCurrentStep(); }
  void RunTo(uint32_t step) {
    while (Now() < step) sim.Step();
  }
  // The modelled house of no one, complete: work places 3 m east (index 0)
  // and west (index 1) of it.
  static CGdBuilding* House(float x, float z) { return GdTestCreateHouse(x, z, 1); }
  static const CGdEntityPositionList::SPosition& Place(const CGdBuilding& b, uint8_t index) {
    return b.GetPositionList().GetPosition(index);
  }
  const CGdJob* Job(CGdFigure* f) {
    const CGdJobChain* chain = f->GetJobManager().GetCurrentJobChain();
    return chain ? chain->GetCurrentJob() : nullptr;
  }

  // Before the game: chains that end with it still tell.
  std::vector<uint32_t> results;
  CTestGameData data;
  CTestHouseModel model;
  CGdSimHarness sim{{.hills = 0.0f}};
  CTestPluginScope plugins;
};

TEST_F(GdJobMeleeTest, ABlowFallsAtMoreThanHalfTheSwingAndNeverOnItsFirstStep) {
  const struct {
    uint32_t ms;
    uint32_t hit, end;  // steps after the start
    bool warned;
  } cases[] = {{1000, 5, 10, false}, {100, 1, 1, true}, {2000, 11, 20, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ms);
    CGdFigure* attacker = Make(2, 10, 10);
    CGdFigure* victim = Make(1, 11, 10);
    CDbgLogger::Instance()->ClearHistory();
    RunTo(Now() + 1);
    const uint32_t start = Now();
    attacker->GetJobManager().PushJobChain(
        std::make_unique<CBlowChain>(attacker, victim->GetTarget(), MeleeBlow(c.ms, 4, 4)));
    ASSERT_NE(Job(attacker), nullptr);
    EXPECT_EQ(Job(attacker)->GetStartStep(), start);
    EXPECT_EQ(Job(attacker)->GetEndStep(), start + c.end);
    bool warned = false;
    CDbgLogger* log = CDbgLogger::Instance();
    for (size_t i = 0; i < log->GetHistoryCount(); ++i) {
      if (log->GetHistoryLine(i).find("CGdJobHitTargetMelee::CGdJobHitTargetMelee: JobDuration less then 150ms!") !=
          std::string::npos) {
        warned = true;
      }
    }
    EXPECT_EQ(warned, c.warned);
    const float before = Health(*victim);
    RunTo(start + c.hit - 1);
    EXPECT_EQ(Health(*victim), before);
    RunTo(start + c.hit);
    EXPECT_EQ(Health(*victim), before - 3.0f);  // 4 less the wolf's armour of 1
    attacker->SetPosition({200, 0, 200});
    victim->SetPosition({300, 0, 300});
  }
}

TEST_F(GdJobMeleeTest, AVictimWithoutArmourAndABuildingTakeTheWholeBlow) {
  CGdFigure* attacker = Make(2, 10, 10);
  CGdFigure* bare = Make(1, 11, 10);
  delete bare->GetAspect(kGdAspectTypeArmorClass);
  CGdBuilding* building = House(10, 12);
  for (CGdEntityPositioned* victim : {static_cast<CGdEntityPositioned*>(bare),
                                      static_cast<CGdEntityPositioned*>(building)}) {
    const float before = Health(*victim);
    attacker->GetJobManager().PushJobChain(
        std::make_unique<CBlowChain>(attacker, victim->GetTarget(), MeleeBlow(1000, 4, 4)));
    // Measured at the blow: figures heal over time.
    RunTo(Now() + 5);
    EXPECT_EQ(Health(*victim), before - 4.0f);
    RunTo(Now() + 5);
  }
}

TEST_F(GdJobMeleeTest, TheDamageDrawClampsItsSpanAndDrawsOnce) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float minimum, maximum;
    uint16_t bound;
  } cases[] = {{2, 9.9f, 7}, {5, 1, 0}, {0, 1.0e6f, 65535}, {0, nan, 0}, {0, inf, 0}, {3, 3.5f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maximum);
    CGtAttack attack;
    attack.Damage = {{kGdDamageFire, c.minimum, c.maximum}};
    CGtRandom expected = sim.Random();
    const float amount = static_cast<float>(expected.Next(c.bound)) + c.minimum;
    const SGdDamageList list = SGdDamageList::FromAttack(attack, 0.0f);
    ASSERT_EQ(list.damage.size(), 1u);
    EXPECT_EQ(list.damage[0].amount, amount);
    EXPECT_EQ(sim.Random().GetWord1(), expected.GetWord1());
    EXPECT_EQ(sim.Random().GetWord2(), expected.GetWord2());
  }
}

TEST_F(GdJobMeleeTest, LevelsOfAttackerAndVictimGiveTheResistChance) {
  CGdFigure* a = Make(1, 10, 10);
  CGdFigure* b = Make(2, 12, 10);
  EXPECT_EQ(GdGetLevelResistChance(nullptr, b), 0);
  EXPECT_EQ(GdGetLevelResistChance(a, nullptr), 0);
  // Equal levels: at most 1.0 times the first.
  EXPECT_EQ(GdGetLevelResistChance(a, b), 10);
  EXPECT_EQ(GdGetMeleeHitChance(a, b), 100u);
}

TEST_F(GdJobMeleeTest, HalfTheHitChanceMissesOnHalfTheDraws) {
  // The first seed whose first draw of 0..100 is each value.
  std::vector<int64_t> seedOf(101, -1);
  for (uint32_t seed = 0, found = 0; found < 101; ++seed) {
    const uint16_t d = CGtRandom(seed).Next(100);
    if (seedOf[d] < 0) {
      seedOf[d] = seed;
      ++found;
    }
  }
  for (uint32_t spell : {gdtest::kSpellHalfHitChance, gdtest::kSpellHalfHitChanceToo}) {
    SCOPED_TRACE(spell);
    CGdFigure* attacker = Make(2, 10, 10);
    CGdFigure* victim = Make(1, 11, 10);
    GdTestSpawn<CTestProbeSpell>(attacker->GetId(), uint8_t{2}, spell, 1.0f, victim->GetTarget());
    EXPECT_EQ(GdGetMeleeHitChance(attacker, victim), 50u);
    uint32_t misses = 0;
    for (uint16_t draw = 0; draw <= 100; ++draw) {
      attacker->GetJobManager().PushJobChain(
          std::make_unique<CBlowChain>(attacker, victim->GetTarget(), MeleeBlow(1000, 4, 4)));
      RunTo(Now() + 4);
      static_cast<CGdAspectAttributesBase*>(victim->GetAspect(kGdAspectTypeHealth))->SetCurrent(40.0f);
      const float before = Health(*victim);
      // The hit draw is the blow step's first.
      sim.Random().Reseed(static_cast<uint32_t>(seedOf[draw]));
      RunTo(Now() + 1);
      if (Health(*victim) == before) ++misses;
      EXPECT_EQ(Health(*victim) == before, draw > 50) << draw;
      RunTo(Now() + 5);
    }
    EXPECT_EQ(misses, 50u);
    victim->SetPosition({300, 0, 300});
    attacker->SetPosition({320, 0, 300});
  }
}

TEST_F(GdJobMeleeTest, ProcChanceZeroProcsOnADrawOfZero) {
  uint32_t seeds[2] = {0, 0};
  for (uint16_t draw : {0, 1}) {
    while (CGtRandom(seeds[draw]).Next(100) != draw) ++seeds[draw];
  }
  CGtAttack attack = MeleeBlow(1000, 4, 4);
  attack.ProcSpell = gdtest::kSpellPenetrate;  // a marker that stays on the victim
  attack.ProcSpellPowerFactor = 1.0f;
  attack.ProcChance = 0;
  for (uint16_t draw : {1, 0}) {
    CGdFigure* attacker = Make(2, 10, 10 + 20.0f * draw);
    CGdFigure* victim = Make(1, 11, 10 + 20.0f * draw);
    attacker->GetJobManager().PushJobChain(std::make_unique<CBlowChain>(attacker, victim->GetTarget(), attack));
    RunTo(Now() + 4);
    sim.Random().Reseed(seeds[draw]);
    RunTo(Now() + 1);
    EXPECT_EQ(victim->HasSpell(gdtest::kSpellPenetrate), draw == 0) << draw;
    RunTo(Now() + 5);
  }
}

TEST_F(GdJobMeleeTest, TheChainWalksToAFigureStrikesAndTellsTheCombat) {
  CGdFigure* attacker = Make(2, 10, 10);
  CGdFigure* victim = Make(1, 16, 10);
  attacker->GetJobManager().PushJobChain(std::make_unique<CToldMelee>(attacker, victim->GetTarget(), results));
  EXPECT_EQ(GdTestTakeFollowerKinds(), (std::vector<uint8_t>{kGdPathFollowerGotoRangeMelee}));
  const float before = Health(*victim);
  for (int i = 0; i < 40 && results.empty(); ++i) sim.Step();
  EXPECT_EQ(results, (std::vector<uint32_t>{kGdJobResultDone}));
  EXPECT_EQ(Health(*victim), before - 3.0f);
  // The blow's switch-off of the combat is undone.
  EXPECT_TRUE(attacker->GetAspectCombat()->IsOn());
}

TEST_F(GdJobMeleeTest, FlyersUseTheFlyingFollowersForFiguresAndBuildings) {
  CGdFigure* bird = Make(2, 10, 30, gdtest::kUnitBird);
  ASSERT_TRUE(bird->IsFlying());
  CGdBuilding* building = House(40, 30);
  bird->GetJobManager().PushJobChain(std::make_unique<CToldMelee>(bird, building->GetTarget(), results));
  for (int i = 0; i < 200 && results.empty(); ++i) sim.Step();
  // The coarse walk to within 5 m of the place, then straight onto it.
  EXPECT_EQ(GdTestTakeFollowerKinds(),
            (std::vector<uint8_t>{kGdPathFollowerFlytoRangeOther, kGdPathFollowerFlyto}));
  EXPECT_EQ(results, (std::vector<uint32_t>{kGdJobResultDone}));

  CGdFigure* prey = Make(1, 20, 10, gdtest::kUnitBird);
  CGdFigure* hunter = Make(2, 10, 10, gdtest::kUnitBird);
  hunter->GetJobManager().PushJobChain(std::make_unique<CToldMelee>(hunter, prey->GetTarget(), results));
  EXPECT_EQ(GdTestTakeFollowerKinds(), (std::vector<uint8_t>{kGdPathFollowerFlytoRangeMelee}));
}

TEST_F(GdJobMeleeTest, NearAPlaceTheAttackerWalksStraightOntoItAndOnItStrikesAtOnce) {
  CGdBuilding* building = House(20, 10);
  // The western place is 3 m off; the wolf (size class 2) takes its point 0.3 m south.
  CGdFigure* near = Make(2, 14, 10);
  near->GetJobManager().PushJobChain(std::make_unique<CToldMelee>(near, building->GetTarget(), results));
  EXPECT_EQ(GdTestTakeFollowerKinds(), (std::vector<uint8_t>{kGdPathFollowerGoto}));
  EXPECT_EQ(Place(*building, 1).entity, near->GetId());
  EXPECT_EQ(Place(*building, 1).incomingEnemy, 1);
  for (int i = 0; i < 40 && results.empty(); ++i) sim.Step();
  EXPECT_EQ(results, (std::vector<uint32_t>{kGdJobResultDone}));
  // The place is given back with the chain's end.
  EXPECT_EQ(Place(*building, 1).entity, 0u);
  EXPECT_EQ(Place(*building, 1).incomingEnemy, 0);

  // Standing on it: the blow starts with the chain.
  results.clear();
  near->SetPosition(Place(*building, 1).GetTransform(near->GetRadiusClass()).translation);
  near->GetJobManager().PushJobChain(std::make_unique<CToldMelee>(near, building->GetTarget(), results));
  ASSERT_NE(Job(near), nullptr);
  EXPECT_EQ(Job(near)->GetType(), kGdJobHitTargetMelee);
}

TEST_F(GdJobMeleeTest, APlaceTakenByAnotherIsExchangedForAFreeOneOrEndsTheChain) {
  const struct {
    uint32_t taken;  // places held by others: bit 0 east, bit 1 west
    int8_t place;    // the attacker's place afterwards, -1 when the chain ended
  } cases[] = {{0x2, 0}, {0x3, -1}};
  float z = 10.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.taken);
    results.clear();
    CGdBuilding* building = House(20, z);
    for (uint8_t i = 0; i < 2; ++i) {
      if (!(c.taken & (1u << i))) continue;
      const CGeoVector3 point = Place(*building, i).GetTransform(2).translation;
      CGdFigure* holder = Make(2, point.x, point.z);
      ASSERT_TRUE(building->GetPositionList().Occupy(i, *holder));
    }
    // Within 5 m of the western place, which it picks whoever holds it.
    CGdFigure* attacker = Make(2, 14, z);
    attacker->GetJobManager().PushJobChain(std::make_unique<CToldMelee>(attacker, building->GetTarget(), results));
    if (c.place < 0) {
      EXPECT_EQ(results, (std::vector<uint32_t>{kGdJobResultDone}));
    } else {
      const auto* chain = static_cast<const CGdJobChainAttackMelee*>(attacker->GetJobManager().GetCurrentJobChain());
      ASSERT_NE(chain, nullptr);
      EXPECT_EQ(chain->GetBuildingPlace(), c.place);
      EXPECT_EQ(Place(*building, static_cast<uint8_t>(c.place)).entity, attacker->GetId());
      EXPECT_EQ(Place(*building, static_cast<uint8_t>(c.place)).incomingEnemy, 1);
    }
    // The place it first picked keeps no count of it.
    EXPECT_EQ(Place(*building, 1).incomingEnemy, 0);
    z += 20.0f;
  }
}

TEST_F(GdJobMeleeTest, OtherTargetsAndInterruptionsEndTheChain) {
  CGdFigure* attacker = Make(2, 10, 10);
  // A target that is neither figure nor building: the chain fails at once
  // instead of waiting without a job.
  auto* thing = sim.Spawn<CTestPositioned>(kGdCategoryObject, CGeoBox(-1, 0, -1, 1, 2, 1), CGeoVector3{12, 0, 10});
  thing->SetTeam(1);
  attacker->GetJobManager().PushJobChain(std::make_unique<CToldMelee>(attacker, thing->GetTarget(), results));
  EXPECT_EQ(results, (std::vector<uint32_t>{kGdJobResultFailed}));

  // An interrupted attack is not continued: its walk ends early, and the
  // resume finishes it with 1.
  results.clear();
  CGdFigure* victim = Make(1, 16, 10);
  attacker->GetJobManager().PushJobChain(std::make_unique<CToldMelee>(attacker, victim->GetTarget(), results));
  auto* chain = attacker->GetJobManager().GetCurrentJobChain();
  chain->Interrupt();
  EXPECT_EQ(results, (std::vector<uint32_t>{kGdJobResultEndedEarly}));
  chain->Resume();
  EXPECT_EQ(results, (std::vector<uint32_t>{kGdJobResultEndedEarly, kGdJobResultDone}));
}

TEST_F(GdJobMeleeTest, ChainRecordsOfBothVersionsAndAPlaceBeyondTheBuildings) {
  CGdBuilding* building = House(30, 10);
  // Near the western place: the chain holds it at once.
  CGdFigure* attacker = Make(2, 24, 10);
  attacker->GetJobManager().PushJobChain(std::make_unique<CToldMelee>(attacker, building->GetTarget(), results));
  auto* chain = static_cast<CGdJobChainAttackMelee*>(attacker->GetJobManager().GetCurrentJobChain());
  ASSERT_EQ(chain->GetBuildingPlace(), 1);
  ASSERT_EQ(Place(*building, 1).incomingEnemy, 1);
  ASSERT_EQ(Place(*building, 1).entity, attacker->GetId());
  CBaseMemoryStreamOutput out;
  chain->Save(out, kGdModeSavegame, nullptr);
  const std::string record(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  // The place index is the byte before the three flags.
  const size_t place = record.size() - 13;
  ASSERT_EQ(record[place], 1);
  // The chain type byte first is the factory's.
  ASSERT_EQ(record[0], static_cast<char>(kGdJobChainAttackMelee));
  auto load = [&](const std::string& bytes) {
    CBaseMemoryStreamInput in(bytes.data() + 1, static_cast<uint32_t>(bytes.size() - 1), false);
    return std::make_unique<CGdJobChainAttackMelee>(attacker, in, kGdModeSavegame, nullptr);
  };
  // A stored place past the building's list is none: letting the loaded
  // chain go leaves the attacker's place and its count alone (the loaded
  // chains below give place 1 back).
  std::string beyond = record;
  beyond[place] = 7;
  load(beyond).reset();
  EXPECT_EQ(Place(*building, 1).incomingEnemy, 1);
  EXPECT_EQ(Place(*building, 1).entity, attacker->GetId());

  EXPECT_EQ(load(record)->GetUseForceGoto(), 0u);
  EXPECT_EQ(Place(*building, 1).entity, 0u);

  // Version 1 has no UseForceGoto; the version byte follows the chain's
  // own record, 1 + 20 + attack + 1 + 12 bytes before the end.
  CBaseMemoryStreamOutput attack;
  chain->GetCombatAttack().Save(attack);
  std::string v1 = record.substr(0, record.size() - 4);
  v1[record.size() - 13 - attack.GetSize() - 21] = 1;
  EXPECT_EQ(load(v1)->GetUseForceGoto(), 0u);
}

TEST_F(GdJobMeleeTest, AFarReachingTargetIsStruckFromSixMetres) {
  const struct {
    uint32_t unit;
    float nearest, farthest;  // centre to centre
  } cases[] = {{gdtest::kUnitWolf, 0.0f, 3.1f}, {gdtest::kUnitFarReach, 6.0f, 6.5f}};
  float z = 10.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    results.clear();
    CGdFigure* attacker = Make(2, 10, z);
    CGdFigure* victim = Make(1, 25, z, c.unit);
    attacker->GetJobManager().PushJobChain(std::make_unique<CToldMelee>(attacker, victim->GetTarget(), results));
    for (int i = 0; i < 80 && results.empty(); ++i) sim.Step();
    EXPECT_EQ(results, (std::vector<uint32_t>{kGdJobResultDone}));
    const CGeoVector3& a = attacker->GetWorldPosition();
    const CGeoVector3& v = victim->GetWorldPosition();
    const float d = std::hypot(a.x - v.x, a.z - v.z);
    EXPECT_GE(d, c.nearest);
    EXPECT_LE(d, c.farthest + 0.01f);
    z += 30.0f;
  }
}

}  // namespace
