// What a combat aspect perceives and how it weighs what it perceives: the
// sight test with hearing, its shared cache and the longer reach at
// buildings; levels and flying targets in the ranking; and the shadow
// creature that hides from all of it.

#include "gd/aspect/GdAspectCombat.h"

#include <gtest/gtest.h>

#include <vector>

#include "gd/ability/GdAbilityFactory.h"
#include "gd/ability/GdAbilityShadowCreature.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "geo/TrnHeightField.h"
#include "content/GdSimHarness.h"
#include "support/GdTestCombat.h"
#include "support/GdTestEconomy.h"
#include "content/GdTestGameData.h"
#include "support/GdTestJobs.h"

namespace {

class GdCombatSightTest : public ::testing::Test {
 protected:
  GdCombatSightTest() {
    plugins.Edit([](SGdPlugins& p) {
      GdTestRegisterJobKit(p);
      GdTestRegisterStraightFollowers(p);
    });
    sim.Teams().SetRelation(1, 2, kGdRelationHostile);
    sim.Teams().SetRelation(2, 1, kGdRelationHostile);
  }
  static CGdFigure* Make(uint8_t team, float x, float z, uint32_t unit = gdtest::kUnitWolf) {
    return GdTestCreateFighter(team, x, z, unit, 0, true);
  }
  // The modelled house of team 2, complete.
  static CGdBuilding* House(float x, float z) { return GdTestCreateHouse(x, z, 2); }
  // A ridge of terrain 20 m high across the line at x from z - 4 to z + 4.
  void Wall(float x, float z) {
    CTrnHeightField& field = sim.World().EditHeightField();
    const auto column = static_cast<uint32_t>(x * field.GetInvCellSizeX());
    for (auto row = static_cast<uint32_t>((z - 4) * field.GetInvCellSizeY());
         row <= static_cast<uint32_t>((z + 4) * field.GetInvCellSizeY()); ++row) {
      field.Sample(column, row) = 20.0f;
    }
    field.UpdateMaxima();
  }
  CGdAbilityShadowCreature* Shadow(CGdFigure* f) {
    auto* ability = static_cast<CGdAbilityShadowCreature*>(CGdAbilityFactory::Create(f, 101));
    GdStartShadowing(*f);
    return ability;
  }
  void RunTo(uint32_t step) {
    while (sim.Scheduler().GetCurrentStep() < step) sim.Step();
  }
  static bool Sees(CGdFigure* a, CGdFigure* b) {
    return a->GetAspectCombat()->CheckSight(*a, *b, 20.0f, 5.0f, 44, 0);
  }

  CTestGameData data;
  CTestHouseModel model;
  CGdSimHarness sim{{.hills = 0.0f}};
  CTestPluginScope plugins;
};

TEST_F(GdCombatSightTest, HearingGoesThroughWallsAndSightIsSharedForTwentySteps) {
  CGdFigure* a = Make(1, 10, 10);
  CGdFigure* near = Make(2, 14, 10);
  CGdFigure* far = Make(2, 18, 30);
  CGdFigure* farOwner = Make(1, 10, 30);
  Wall(12, 10);
  Wall(14, 30);
  EXPECT_TRUE(Sees(a, near));  // 4 m: heard behind the wall
  EXPECT_FALSE(Sees(farOwner, far));
  EXPECT_TRUE(farOwner->GetAspectCombat()->GetSightCache().empty());

  // A line confirmed at step 0 holds for both sides 20 steps, not 21, even
  // when a wall rises in between.
  CGdFigure* b = Make(1, 10, 50);
  CGdFigure* c = Make(2, 18, 50);
  EXPECT_TRUE(Sees(b, c));
  Wall(14, 50);
  RunTo(20);
  EXPECT_TRUE(Sees(c, b));
  EXPECT_TRUE(Sees(b, c));
  RunTo(21);
  EXPECT_FALSE(Sees(b, c));
  EXPECT_FALSE(Sees(c, b));
}

TEST_F(GdCombatSightTest, ABuildingIsSeenFifteenMetresBeyondTheRange) {
  CGdFigure* a = Make(1, 10, 10);
  CGdBuilding* near = House(44, 10);
  CGdBuilding* far = House(47, 30);
  CGdFigure* figure = Make(2, 44, 50);
  CGdFigure* b = Make(1, 10, 50);
  CGdFigure* c = Make(1, 10, 30);
  EXPECT_TRUE(GdHasLineOfFireToEntity(*a, *near, 20.0f, 44, 0));
  EXPECT_FALSE(GdHasLineOfFireToEntity(*c, *far, 20.0f, 44, 0));
  EXPECT_FALSE(GdHasLineOfFireToEntity(*b, *figure, 20.0f, 44, 0));
  // Range 0: no limit.
  EXPECT_TRUE(GdHasLineOfFireToEntity(*b, *figure, 0.0f, 44, 0));
}

TEST_F(GdCombatSightTest, AKeptAnswerForALineGoesWithEveryChangeOfWhatStandsOnIt) {
  // Each pair asks twice (the second answer may be the kept one), then once
  // more after a change on its line; a pair that saw clearly asks after its
  // shared sight has run out.
  CGdFigure* a = Make(1, 10, 70);
  CGdFigure* b = Make(2, 26, 70);
  CGdBuilding* house = House(18, 70);
  EXPECT_FALSE(Sees(a, b));
  EXPECT_FALSE(Sees(a, b));
  house->SetPosition({50, 0, 70});
  EXPECT_TRUE(Sees(a, b));

  CGdFigure* c = Make(1, 10, 85);
  CGdFigure* d = Make(2, 26, 85);
  CGdBuilding* gate = House(18, 85);
  EXPECT_FALSE(Sees(c, d));
  EXPECT_FALSE(Sees(c, d));
  gate->DeleteAspect(kGdAspectTypeCollision);
  EXPECT_TRUE(Sees(c, d));

  CGdFigure* e = Make(1, 10, 100);
  CGdFigure* f = Make(2, 26, 100);
  EXPECT_TRUE(Sees(e, f));
  House(18, 100);
  RunTo(21);
  EXPECT_FALSE(Sees(e, f));
  EXPECT_FALSE(Sees(f, e));
}

TEST_F(GdCombatSightTest, LevelsWeighTargetsAndMeleeNeverTakesFlyers) {
  CGdFigure* owner = Make(2, 10, 10);
  owner->SetLevel(10);
  CGdAspectCombat* c = owner->GetAspectCombat();
  auto rank = [&](CGdFigure* target) {
    c->Refresh(true);
    SGdCombatRecord r;
    r.Rank = 100.0f;
    c->EvaluateHostileTarget(*target, r, true, false, false);
    const float result = c->GetCombat().Rank;
    c->ClearScanState();
    return result;
  };
  CGdFigure* equal = Make(1, 12, 10);
  equal->SetLevel(10);
  const float base = rank(equal);
  ASSERT_GT(base, 0.0f);
  const struct {
    uint16_t level;
    float factor;
  } cases[] = {{21, 0.1f}, {23, 0.01f}, {18, 0.5f}, {13, 0.8f}, {12, 1.0f}, {5, 0.8f}, {4, 0.8f}, {6, 1.0f}};
  for (const auto& k : cases) {
    equal->SetLevel(k.level);
    EXPECT_FLOAT_EQ(rank(equal), base * k.factor) << k.level;
  }
  CGdFigure* bird = Make(1, 10, 12, gdtest::kUnitBird);
  EXPECT_EQ(rank(bird), 0.0f);
}



TEST_F(GdCombatSightTest, AShadowCreatureHidesWhenNoEnemyIsNearAndLeavesEveryHateList) {
  CGdFigure* hunter = Make(1, 40, 10);
  CGdFigure* lurker = Make(2, 10, 10);
  auto* hate = static_cast<CGdAspectHate*>(hunter->GetAspect(kGdAspectTypeHate));
  hate->AddHate(lurker->GetRef(), 5.0f);
  CGdAbilityShadowCreature* shadow = Shadow(lurker);
  EXPECT_TRUE(shadow->IsOwnerShadowed());
  EXPECT_EQ(hate->GetHate(lurker->GetRef()), 0.0f);
  EXPECT_TRUE(lurker->GetAspectCombat()->HasListener(shadow));

  // A live enemy within 25 m keeps it visible; without the countdown spell
  // in the game data it tries again every step.
  CGdFigure* watched = Make(2, 10, 40);
  Make(1, 30, 40);
  CGdAbilityShadowCreature* seen = Shadow(watched);
  EXPECT_FALSE(seen->IsOwnerShadowed());
  EXPECT_EQ(seen->GetCountdown(), 1u);
  EXPECT_EQ(seen->GetRearmDelay(), 1u);
}

TEST_F(GdCombatSightTest, ShadowCreaturesInSightRecordEachOthersTeams) {
  CGdFigure* first = Make(1, 10, 10);
  CGdFigure* second = Make(2, 18, 10);
  CGdAbilityShadowCreature* a = Shadow(first);
  CGdAbilityShadowCreature* b = Shadow(second);
  RunTo(CGdAbilityShadowCreature::kDetectPeriod);
  EXPECT_EQ(a->GetState(), 1u << 2);
  EXPECT_EQ(b->GetState(), 1u << 1);
  // Teams without a bit change nothing.
  for (uint8_t team : {32, 40, 255}) a->AddDetectingTeam(team);
  EXPECT_EQ(a->GetState(), 1u << 2);
}

TEST_F(GdCombatSightTest, ASpellOfASchoolWeighsLessAgainstThoseItCannotHarm) {
  CGdFigure* caster = Make(2, 10, 10);
  CGdAspectCombat* c = caster->GetAspectCombat();
  auto rank = [&](CGdFigure* target) {
    c->Refresh(true);
    c->SetManualAttack(1, 0);
    SGdCombatRecord r;
    r.Rank = 100.0f;
    c->EvaluateSpell(*target, r, gdtest::kSpellSchool08, 1.0f, 1, true, false, true);
    const float result = c->GetCombat().Rank;
    c->SetManualAttack(0, 0);
    c->ClearScanState();
    return result;
  };
  CGdFigure* plain = Make(1, 12, 10);
  CGdFigure* immune = Make(1, 10, 12);
  CGdAbilityFactory::Create(immune, 83);
  CGdFigure* vulnerable = Make(1, 8, 10);
  CGdAbilityFactory::Create(vulnerable, 78);
  // 100 x 0.25 for a hostile spell, x 0.5 for a school the target is not
  // vulnerable to, and x 0.001 for immunity.
  EXPECT_FLOAT_EQ(rank(plain), 100.0f * 0.25f * 0.5f);
  EXPECT_FLOAT_EQ(rank(immune), 100.0f * 0.25f * 0.5f * 0.001f);
  EXPECT_FLOAT_EQ(rank(vulnerable), 100.0f * 0.25f);
}

}  // namespace
