// Figures fighting a real building: they find its places by themselves,
// strike it down, hear of its end and give the places back; the building
// dies and goes as buildings do, and walks toward it end however it goes.
// Ranged attackers measure from its ranged place and may shoot at it
// whatever their size, and an attack under way keeps its ties to the
// building across a savegame.

#include "gd/job/GdJobChainAttackMelee.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityPositionList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJobManager.h"
#include "content/GdSimHarness.h"
#include "support/GdTestCombat.h"
#include "support/GdTestEconomy.h"
#include "content/GdTestGameData.h"
#include "support/GdTestJobs.h"
#include "content/TempFolder.h"

namespace {

// What a building tells of its fight: who struck it from where, its death
// and its end, by step.
class CSiegeWatch : public CGdBuildingListener {
 public:
  struct SBlow {
    uint32_t attacker;
    CGeoVector3 from;
  };
  void OnBuildingDamaged(CGdBuilding* /*building*/, uint32_t attackerId, uint32_t /*kind*/,
                         const SGdDamageList& /*damage*/, uint32_t /*flag*/) override {
    const auto* attacker = dynamic_cast<const CGdEntityPositioned*>(
        GetGdIdAdministration()->GetEntity(attackerId));
    blows.push_back({attackerId, attacker ? attacker->GetWorldPosition() : CGeoVector3()});
  }
  void OnBuildingDying(CGdBuilding* /*building*/, uint32_t steps) override {
    dying.push_back({GdCurrentStep(), steps});
  }
  void OnBuildingDestroyed(CGdBuilding* /*building*/) override { destroyedAt.push_back(GdCurrentStep()); }

  std::vector<SBlow> blows;
  std::vector<std::pair<uint32_t, uint32_t>> dying;  // step, steps until removal
  std::vector<uint32_t> destroyedAt;
};

class GdJobMeleeBuildingTest : public ::testing::Test {
 protected:
  GdJobMeleeBuildingTest() {
    plugins.Edit([](SGdPlugins& p) {
      GdTestRegisterJobKit(p);
      GdTestRegisterStraightFollowers(p);
    });
    for (uint8_t side : {2, 3}) {
      sim.Teams().SetRelation(1, side, kGdRelationHostile);
      sim.Teams().SetRelation(side, 1, kGdRelationHostile);
    }
    sim.Teams().SetRelation(2, 3, kGdRelationAllied);
    sim.Teams().SetRelation(3, 2, kGdRelationAllied);
  }
  // A wolf (size class 2) unless given; it fights on its own unless locked.
  static CGdFigure* Make(uint8_t team, float x, float z, uint32_t unit = gdtest::kUnitWolf, bool locked = false) {
    return GdTestCreateFighter(team, x, z, unit, 0, locked);
  }
  // The modelled house of team 1: work places 3 m east (index 0) and west
  // (index 1), a ranged place 8 m north.
  static CGdBuilding* House(float x, float z) { return GdTestCreateHouse(x, z, 1); }
  static const CGdJobChainAttackMelee* MeleeAt(const CGdFigure& f, const CGdEntity& target) {
    const auto* chain = dynamic_cast<const CGdJobChainAttackMelee*>(f.GetJobManager().GetCurrentJobChain());
    return chain && chain->GetTarget().ref == target.GetRef() ? chain : nullptr;
  }
  uint32_t Now() { return sim.Scheduler().GetCurrentStep(); }

  // Outlives the buildings of the game, which tell it of their end.
  CSiegeWatch watch;
  CTestGameData data;
  CTestHouseModel model;
  CGdSimHarness sim{{.hills = 0.0f}};
  CTestPluginScope plugins;
};

TEST_F(GdJobMeleeBuildingTest, TwoSidesStrikeABuildingDownFromItsPlacesAndHearOfItsEnd) {
  CGdBuilding* house = House(30, 30);
  house->AddListener(&watch, "siege");
  const SGdEntityRef ref = house->GetRef();
  CGdFigure* west = Make(2, 21, 30);
  CGdFigure* east = Make(3, 39, 30);
  for (int i = 0; i < 600 && watch.dying.empty(); ++i) sim.Step();
  ASSERT_EQ(watch.dying.size(), 1u);
  EXPECT_EQ(watch.dying[0].second, CGdBuilding::kDyingSteps);
  const uint32_t died = watch.dying[0].first;
  EXPECT_FALSE(house->IsAlive());

  // Each side struck from the place nearest to it, standing on the point
  // for its size class.
  const CGdEntityPositionList& places = house->GetPositionList();
  std::set<uint32_t> attackers;
  for (const CSiegeWatch::SBlow& b : watch.blows) {
    SCOPED_TRACE(b.attacker);
    attackers.insert(b.attacker);
    ASSERT_TRUE(b.attacker == west->GetId() || b.attacker == east->GetId());
    const uint8_t index = b.attacker == west->GetId() ? 1 : 0;
    const CGeoVector3 point = places.GetPosition(index).GetTransform(2).translation;
    EXPECT_LT(std::hypot(b.from.x - point.x, b.from.z - point.z), 0.3f);
  }
  EXPECT_EQ(attackers, (std::set<uint32_t>{west->GetId(), east->GetId()}));

  // The attackers hear of the death: their chains end within a blow and
  // give their places and counts back while the ruin stands.
  for (int i = 0; i < 12; ++i) sim.Step();
  EXPECT_EQ(MeleeAt(*west, *house), nullptr);
  EXPECT_EQ(MeleeAt(*east, *house), nullptr);
  for (const CGdEntityPositionList::SPosition& p : places.GetPositions()) {
    EXPECT_EQ(p.entity, 0u);
    EXPECT_EQ(p.incomingEnemy, 0);
  }

  // It goes 20 steps after its death.
  while (Now() < died + CGdBuilding::kDyingSteps + 1) sim.Step();
  EXPECT_EQ(watch.destroyedAt, (std::vector<uint32_t>{died + CGdBuilding::kDyingSteps}));
  EXPECT_EQ(GetGdIdAdministration()->GetEntityByRef(ref), nullptr);
}

TEST_F(GdJobMeleeBuildingTest, RangedAttackersMeasureFromTheRangedPlaceOfTheirSizeClass) {
  CGdBuilding* house = House(30, 30);
  // The ranged place lies 8 m north; range 0 to 4 m. Only size class 1 has
  // a point in a ranged place: others measure from the building itself.
  const struct {
    uint32_t unit;
    float z;
    bool inRange;
  } cases[] = {{gdtest::kUnitBird, 41, true}, {gdtest::kUnitBird, 19, false}, {gdtest::kUnitWolf, 41, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.z);
    CGdFigure* f = Make(2, 30, c.z, c.unit, true);
    const float d = std::fabs(c.z - 30.0f);
    const float factor = f->GetAspectCombat()->GetDistanceFactor(*house, 0.0f, 4.0f, false, 1);
    EXPECT_FLOAT_EQ(factor, c.inRange ? 1.0f / d : 0.01f / (d * d));
    f->SetPosition({200, 0, 200});
  }
}

TEST_F(GdJobMeleeBuildingTest, AttacksWalkingToABuildingEndWhenItDiesOrGoes) {
  const struct {
    const char* name;
    void (*end)(CGdBuilding*);
  } cases[] = {{"killed", [](CGdBuilding* b) { b->Kill(false); }},
               {"demolished at once", [](CGdBuilding* b) { b->Kill(true); }},
               {"deleted", [](CGdBuilding* b) { delete b; }}};
  float z = 20.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CGdBuilding* house = House(40, z);
    const SGdEntityRef ref = house->GetRef();
    CGdFigure* wolf = Make(2, 10, z, gdtest::kUnitWolf, true);
    wolf->GetJobManager().PushJobChain(std::make_unique<CGdJobChainAttackMelee>(
        wolf, house->GetTarget(), wolf->GetAttackManager().GetAttacks()[0], false));
    sim.Step();
    ASSERT_NE(MeleeAt(*wolf, *house), nullptr);
    c.end(house);
    const CGdJobChain* chain = wolf->GetJobManager().GetCurrentJobChain();
    EXPECT_TRUE(!chain || chain->GetType() != kGdJobChainAttackMelee);
    if (auto* ruin = dynamic_cast<CGdBuilding*>(GetGdIdAdministration()->GetEntityByRef(ref))) {
      EXPECT_TRUE(ruin->GetBuildingListeners().IsEmpty());
      EXPECT_EQ(ruin->GetPositionList().GetPosition(1).incomingEnemy, 0);
    }
    z += 20.0f;
  }
}

TEST_F(GdJobMeleeBuildingTest, AShooterOfAnySizeMayAttackABuildingWithARangedPlace) {
  CGdBuilding* house = House(30, 30);
  // No model: no places at all.
  CGdBuilding* bare =
      CGdBuilding::Create(CGeoVector3{30, 0, 60}, 0.0f, gdtest::kNpcBuilding, true, 1, 0, true, 1);
  ASSERT_EQ(bare->GetPositionListRanged().GetCount(), 0u);
  // A beast (size class 2) with its ranged attack only.
  CGdFigure* beast = Make(2, 30, 45, gdtest::kUnitBeast, true);
  CGtAttack shot;
  ASSERT_TRUE(beast->GetAttackManager().GetFirstRangedAttack(shot));
  beast->GetAttackManager().SetAttacks({shot});
  EXPECT_TRUE(beast->GetAspectCombat()->CanAttackTarget(house->GetTarget()));
  EXPECT_FALSE(beast->GetAspectCombat()->CanAttackTarget(bare->GetTarget()));
}

TEST_F(GdJobMeleeBuildingTest, AnAttackUnderWayKeepsItsTiesToTheBuildingAcrossASavegame) {
  CGdBuilding* house = House(30, 30);
  CGdFigure* wolf = Make(2, 10, 30, gdtest::kUnitWolf, true);
  wolf->GetJobManager().PushJobChain(
      std::make_unique<CGdJobChainAttackMelee>(wolf, house->GetTarget(), wolf->GetAttackManager().GetAttacks()[0],
                                               false));
  sim.Step();
  ASSERT_NE(MeleeAt(*wolf, *house), nullptr);
  ASSERT_EQ(house->GetBuildingListeners().GetCount(), 1u);
  const SGdEntityRef houseRef = house->GetRef();
  const SGdEntityRef wolfRef = wolf->GetRef();

  CTestTempFolder temp{true};
  {
    CCnkFileOutput out(temp / "siege.sav", 0, 1, false);
    CGdListenerLoadSaveSave save;
    sim.Registry().Save(out, kGdModeSavegame, &save);
    save.AllEntitiesSaved(out);
    ASSERT_TRUE(out.Close());
  }
  CGdSimHarness loaded(CGdSimHarness::RegistryOnly());
  CCnkFileInput in(temp / "siege.sav");
  CGdListenerLoadSaveLoad load(in);
  loaded.Registry().Load(in, kGdModeSavegame, &load, nullptr);
  load.AllEntitiesLoaded();
  auto* house2 = dynamic_cast<CGdBuilding*>(loaded.Registry().GetEntityByRef(houseRef));
  auto* wolf2 = dynamic_cast<CGdFigure*>(loaded.Registry().GetEntityByRef(wolfRef));
  ASSERT_NE(house2, nullptr);
  ASSERT_NE(wolf2, nullptr);
  const CGdJobChainAttackMelee* chain = MeleeAt(*wolf2, *house2);
  ASSERT_NE(chain, nullptr);
  // The loaded chain listens to the loaded building, once, and hears of its
  // death: its walk ends, and so does the chain, giving its place's count back.
  ASSERT_EQ(house2->GetBuildingListeners().GetCount(), 1u);
  const uint8_t index = chain->GetBuildingPlace();
  ASSERT_NE(index, CGdEntityPositionList::kNone);
  EXPECT_EQ(house2->GetPositionList().GetPosition(index).incomingEnemy, 1);
  house2->Kill(false);
  EXPECT_EQ(MeleeAt(*wolf2, *house2), nullptr);
  EXPECT_EQ(house2->GetPositionList().GetPosition(index).incomingEnemy, 0);
  EXPECT_TRUE(house2->GetBuildingListeners().IsEmpty());
}

}  // namespace
