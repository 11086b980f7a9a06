// Projectiles: the straight and the lobbed flight, the rock's direct and
// splash damage, the fire ball's share, the arrow's armour after
// penetration, and a record version that ends the load.

#include "gd/spell/GdProjectile.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityFactory.h"
#include "gd/entity/GdFigure.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameRecords.h"
#include "content/GdTestGameData.h"
#include "content/GdTestSpells.h"
#include "content/TempFolder.h"
#include "res/ResMeshCache.h"
#include "support/GdTestEconomy.h"

namespace {

// Launches projectiles from one warrior at (10, 30) on a map with hills 0, steps the simulation
// until they land, then reads positions, health or saved bytes. The fixture spawns the shooter
// once its teams are set up. Enemies come from Figure with their own combat switched off, so a
// loss of health can be put down to the projectile alone. Landing takes a projectile out of the
// registry, so tests keep its id and look that up instead of touching the pointer afterwards.
// Tests that need another source or an arrow call the launch functions directly.
class GdProjectileTest : public ::testing::Test {
 protected:
  GdProjectileTest() {
    GdTestSpellTeams(sim.Teams());
    shooter = Figure(10, 30, kGdTestWest);
    shooter->SetLevel(30);
  }
  CGdFigure* Figure(float x, float z, uint8_t team = kGdTestEast) {
    CGdFigure* f = GdTestSpellFigure(gdtest::kUnitWarrior, 0, {x, z}, team);
    f->GetAspectHealth()->SwitchOffRegen(false);
    // Hits here come from the projectiles alone.
    if (CGdAspectCombat* combat = f->GetAspectCombat()) combat->SwitchOn(false);
    return f;
  }
  static float Health(CGdFigure* f) { return f->GetAspectHealth()->GetCurrent(); }
  // Sets the current value, not the base. The cast is unchecked, so the figure must carry the
  // armour aspect.
  static void SetArmour(CGdFigure* f, float value) {
    static_cast<CGdAspectAttributesBase*>(f->GetAspect(kGdAspectTypeArmorClass))->SetCurrent(value);
  }
  // The shooter is the source of each launch made here, and the team is passed separately, so it
  // has to match the one the constructor gave the shooter.
  CGdEntity* Launch(uint32_t kind, const CGdTarget& target, uint32_t spell) {
    return GdLaunchSpellProjectile(kind, shooter->GetId(), kGdTestWest, target, 20.0f, spell, 1.0f, 0, 0);
  }
  // Steps until the projectile is gone (at most 100); the steps taken.
  uint32_t UntilArrived(uint32_t id) {
    uint32_t steps = 0;
    // The lookup goes by id because the entity may be gone after any step. The limit lets a
    // projectile that never lands end the loop instead of hanging the run.
    while (sim.Registry().GetEntity(id) && steps < 100) {
      sim.Step();
      ++steps;
    }
    return steps;
  }

  // Declared before the harness, so the game data exists when the simulation is built and outlives
  // it on teardown.
  CTestGameData data;
  CGdSimHarness sim{{.hills = 0.0f}};
  CGdFigure* shooter = nullptr;
};

TEST_F(GdProjectileTest, StraightFlightLandsOnItsEndPoint) {
  auto* p = static_cast<CGdProjectileBase*>(
      Launch(kGdProjectileElemental, CGdTarget::AtPoint({19, 30}), gdtest::kSpellTowerArrow));
  // Taken while the projectile is still in flight, as the pointer can't be relied on after the
  // landing step.
  const uint32_t id = p->GetId();
  sim.Step();
  // One step covers 2 m, from x 10 to 12. Three more bring it to 18, short of the end point at 19.
  EXPECT_FLOAT_EQ(p->GetWorldPosition().x, 12.0f);
  for (int i = 0; i < 3; ++i) sim.Step();
  EXPECT_FLOAT_EQ(p->GetWorldPosition().x, 18.0f);
  sim.Step();  // 1 m left: it lands and goes
  EXPECT_EQ(sim.Registry().GetEntity(id), nullptr);
}

TEST_F(GdProjectileTest, LobbedRiseFollowsTheDistance) {
  // Both rises fit the parabola 4 * H * t * (1 - t) at 2 m a step. For 25 m, six steps give t = 12
  // / 25 = 0.48 and, with H = 2.5, a rise of 2.496. For 150 m, 37 steps give t = 74 / 150 and
  // 9.99822 with H = 10, not 15, so the peak doesn't keep growing as a tenth of the distance.
  const struct {
    float distance;
    uint32_t steps;
    float rise;
  } cases[] = {{25.0f, 6, 2.496f}, {150.0f, 37, 9.99822f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    CGtAttack attack;
    auto* arrow = static_cast<CGdProjectileBase*>(
        GdLaunchArrow(1, shooter->GetId(), kGdTestWest, CGdTarget::AtPoint({10 + c.distance, 30}), attack));
    const uint32_t id = arrow->GetId();
    // A fixed number of steps stops the arrow just before the middle of its flight, where it is
    // close to its peak.
    for (uint32_t i = 0; i < c.steps; ++i) sim.Step();
    EXPECT_NEAR(arrow->GetWorldPosition().y, c.rise, 1e-3f);
    UntilArrived(id);
  }
}

TEST_F(GdProjectileTest, RockAtAPointHitsTheNearestThreeTimes) {
  CGdFigure* nearest = Figure(20.5f, 30);
  CGdFigure* second = Figure(22, 30);
  // At 1 m from the impact the friend is closer than the second enemy at 2 m, so only its team can
  // keep it out of the splash.
  CGdFigure* friendOfShooter = Figure(20, 31, kGdTestWest);
  UntilArrived(Launch(kGdProjectileRockBulletLarge, CGdTarget::AtPoint({20, 30}), gdtest::kSpellRock)->GetId());
  // Armour 2: 3 x (10 - 2) and 4 - 2.
  EXPECT_EQ(Health(nearest), 30.0f - 24.0f);
  // The splash reaches the second enemy once. The nearest one's loss of 24 is the three direct
  // hits alone, with no splash added.
  EXPECT_EQ(Health(second), 30.0f - 2.0f);
  EXPECT_EQ(Health(friendOfShooter), 30.0f);
}

TEST_F(GdProjectileTest, FireBallSharesItsTotal) {
  // With ten enemies four lose 10 each, and with three all of them lose 5, so the share depends on
  // how many are there and at most four receive one.
  const struct {
    int enemies;
    float each;
  } cases[] = {{10, 10.0f}, {3, 5.0f}};
  float x = 20.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.enemies);
    std::vector<CGdFigure*> enemies;
    for (int i = 0; i < c.enemies; ++i) enemies.push_back(Figure(x + 0.5f * static_cast<float>(i), 40));
    // Aimed at the first: the direct hit is known before the query.
    UntilArrived(Launch(kGdProjectileFireBall, enemies[0]->GetTarget(), gdtest::kSpellFireBall)->GetId());
    int hurt = 0;
    // Counts the enemies that lost exactly the share, so the test doesn't depend on which four of
    // the ten are picked.
    for (CGdFigure* e : enemies) {
      if (Health(e) == 30.0f - c.each) ++hurt;
    }
    EXPECT_EQ(hurt, std::min(c.enemies, 4));
    // Moves the next group 20 m along. The first group, spread from x 20 to 24.5, is still
    // standing and must not be counted in the second blast.
    x += 20.0f;
  }
}

TEST_F(GdProjectileTest, ArrowArmourAfterPenetration) {
  CGdFigure* target = Figure(20, 30);
  SetArmour(target, 10.0f);
  CGtAttack attack;
  attack.Damage.push_back({kGdDamageWeapon, 5.0f, 5.0f});
  UntilArrived(GdLaunchArrow(1, shooter->GetId(), kGdTestWest, target->GetTarget(), attack)->GetId());
  // Armour 10 swallows the whole damage of 5, and the surplus doesn't heal or carry over.
  EXPECT_EQ(Health(target), 30.0f);
  // The spell goes on the shooter, not the target. Target, armour and attack stay the same for the
  // second arrow, so the full loss of 5 can only come from penetration.
  GdTestSpawn<CTestProbeSpell>(shooter->GetId(), kGdTestWest, gdtest::kSpellPenetrate, 1.0f, shooter->GetTarget());
  UntilArrived(GdLaunchArrow(1, shooter->GetId(), kGdTestWest, target->GetTarget(), attack)->GetId());
  EXPECT_EQ(Health(target), 25.0f);
}

TEST_F(GdProjectileTest, TowerArrowRecordOfAnotherVersionEndsTheLoad) {
  CGdEntity* p = Launch(kGdProjectileTowerArrow, CGdTarget::AtPoint({40, 30}), gdtest::kSpellTowerArrow);
  CBaseMemoryStreamOutput out;
  p->Save(out, kGdModeSavegame, nullptr);
  std::string bytes(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  // Overwrites the version in the arrow's own part of the record. The offset counts from the end,
  // so a change to what is saved after the version moves it and this number must follow.
  bytes[bytes.size() - 13] = 2;
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  try {
    CGdEntityFactory::CreateFromStream(in, kGdModeSavegame, nullptr, 0);
    // Reached only if the load doesn't throw. It leaves the test with a failure and isn't caught
    // below.
    FAIL() << "version 2 loaded";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "CGdProjectileTowerArrow::CGdProjectileTowerArrow: save, unhandled version! (Version: 2 / Current: 1)");
  }
}

}  // namespace

namespace {
// A building shoots from its model's spawn point where it has one.
TEST_F(GdProjectileTest, ABuildingShootsFromItsSpawnPoint) {
  CTestTempFolder folder{true};
  // Drops meshes cached earlier, so the house's model is read from the temporary folder.
  CResMeshCache::Destroy();
  folder.WriteFile(std::string(gdtest::kModelledHouseModel) + ".drs", GdTestBuildingModel(2, 3, 8, 5.0f));
  // Declared after the folder, so it is destroyed first and the working folder is left before the
  // temporary one goes.
  CTestWorkingFolder cwd(folder.Path());
  CGdBuilding* tower = GdTestCreateHouse(30, 30, kGdTestWest);
  ASSERT_NE(tower, nullptr);
  CGdFigure* target = Figure(40, 30);
  // Launch can't serve here because it names the figure as the shooter. The position is read
  // before any step, so it is still the starting point, 5 m above the tower.
  CGdEntity* arrow = GdLaunchSpellProjectile(kGdProjectileTowerArrow, tower->GetId(), kGdTestWest, target->GetTarget(),
                                             20.0f, gdtest::kSpellTowerArrow, 1.0f, 0, 0);
  ASSERT_NE(arrow, nullptr);
  EXPECT_FLOAT_EQ(static_cast<CGdEntityPositioned*>(arrow)->GetWorldPosition().y,
                  tower->GetWorldPosition().y + 5.0f);
  // Keeps this test's model from being found in the cache by later tests.
  CResMeshCache::Destroy();
}

TEST_F(GdProjectileTest, RecordsRoundTrip) {
  CGtAttack attack;
  attack.Damage.push_back({kGdDamageWeapon, 5.0f, 5.0f});
  CGdFigure* target = Figure(20, 30);
  std::vector<CGdEntity*> flying = {
      GdLaunchArrow(1, shooter->GetId(), kGdTestWest, target->GetTarget(), attack),
      Launch(kGdProjectileTowerArrow, target->GetTarget(), gdtest::kSpellTowerArrow),
      Launch(kGdProjectileFireBall, target->GetTarget(), gdtest::kSpellFireBall),
      Launch(kGdProjectileRockBullet, target->GetTarget(), gdtest::kSpellRock),
      Launch(kGdProjectileIceComet, target->GetTarget(), gdtest::kSpellRock)};
  // One step puts flight progress into the records, while the target 10 m away is still out of
  // reach and the pointers stay usable.
  sim.Step();
  for (CGdEntity* p : flying) {
    SCOPED_TRACE(p->GetRef().subCategory);
    CBaseMemoryStreamOutput out;
    p->Save(out, kGdModeSavegame, nullptr);
    const std::string bytes(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
    // The original makes way before its record is loaded, so the two don't meet in the registry.
    // It returns only after the copy is deleted.
    sim.Registry().UnregisterEntity(p);
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    CGdEntity* loaded = CGdEntityFactory::CreateFromStream(in, kGdModeSavegame, nullptr, 0);
    // The load must use up the record exactly; bytes left over would mean that saving and loading
    // disagree on the layout.
    EXPECT_TRUE(in.IsEof());
    CBaseMemoryStreamOutput again;
    loaded->Save(again, kGdModeSavegame, nullptr);
    // Comparing whole records covers each saved field without naming it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(again.GetData()), again.GetSize()), bytes);
    delete loaded;
    sim.Registry().RegisterEntity(p);
  }
}
}  // namespace

namespace {

// The first seed whose first draw of 0..100 is `draw`.
uint32_t SeedDrawingFirst(uint16_t draw) {
  // Has no upper limit, so a draw above 100 would loop forever.
  for (uint32_t seed = 0;; ++seed) {
    if (CGtRandom(seed).Next(100) == draw) return seed;
  }
}

TEST_F(GdProjectileTest, ProcChanceZeroStillProcsOnADrawOfZero) {
  CGtAttack attack;
  attack.Damage.push_back({kGdDamageWeapon, 1.0f, 1.0f});
  attack.ProcSpell = gdtest::kSpellPenetrate;  // a marker that stays on the victim
  attack.ProcSpellPowerFactor = 1.0f;
  // The draw may equal the chance: 0 against 0 procs, 1 against 0 doesn't.
  attack.ProcChance = 0;
  for (uint16_t draw : {uint16_t{0}, uint16_t{1}}) {
    // The victims stand 4 m apart, at z 30 and 34, so each arrow has a fresh one without the
    // marker.
    CGdFigure* target = Figure(12, 30 + 4.0f * draw);
    CGdEntity* arrow = GdLaunchArrow(1, shooter->GetId(), kGdTestWest, target->GetTarget(), attack);
    const uint32_t id = arrow->GetId();
    // The impact's draw is the step's only one: steer it just before.
    while (sim.Registry().GetEntity(id)) {
      // Repeated before each step, since the loop can't tell beforehand which one brings the
      // impact.
      sim.Random().Reseed(SeedDrawingFirst(draw));
      sim.Step();
    }
    EXPECT_EQ(target->HasSpell(gdtest::kSpellPenetrate), draw == 0) << draw;
  }
}

}  // namespace
