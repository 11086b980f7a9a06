// The ranged attack chain: a target in range is shot at once, the aim and
// recovery follow and the combat comes back; records. (Fliers flying into
// range: tests/path.)

#include "gd/job/GdJobChainAttackRanged.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/entity/GdFigure.h"
#include "gd/job/GdJobManager.h"
#include "gd/spell/GdProjectile.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "content/GdTestSpells.h"

namespace {

// Pushes ranged attack chains onto a figure's job manager and checks the jobs they run, the arrow
// they create and the record they save. The fixture keeps one attack description, and Attack()
// passes it to each new chain; its figures have combat switched off, so the pushed chain is the
// only attack in play. The tests then step the simulation and read the current job, the current
// chain and the projectile registry. The last test does without the fixture and leaves the
// shooter's combat on, since there the attack has to start by itself.
class GdJobChainAttackRangedTest : public ::testing::Test {
 protected:
  GdJobChainAttackRangedTest() {
    GdTestSpellTeams(sim.Teams());
    attack.WeaponType = 3;
    attack.FightDuration = 1500;
    // Covers the 10 units between the figures, which stand at x 10 and x 20.
    attack.Range[1] = 15.0f;
    attack.Damage.push_back({kGdDamageWeapon, 1.0f, 1.0f});
  }
  CGdFigure* Figure(uint32_t unit, float x, float z, uint8_t team) {
    CGdFigure* f = GdTestSpellFigure(unit, 0, {x, z}, team);
    if (CGdAspectCombat* combat = f->GetAspectCombat()) combat->SwitchOn(false);
    return f;
  }
  // The job manager owns the chain, so the returned pointer holds only while that chain is
  // current. It is null when another chain is current after the push.
  CGdJobChainAttackRanged* Attack(CGdFigure* shooter, CGdFigure* target) {
    shooter->GetJobManager().PushJobChain(
        std::make_unique<CGdJobChainAttackRanged>(shooter, target->GetTarget(), attack, false));
    return dynamic_cast<CGdJobChainAttackRanged*>(shooter->GetJobManager().GetCurrentJobChain());
  }

  CTestGameData data;
  CGdSimHarness sim{{.hills = 0.0f}};
  CGtAttack attack;
};

TEST_F(GdJobChainAttackRangedTest, ATargetInRangeIsShotWithoutWalking) {
  CGdFigure* shooter = Figure(gdtest::kUnitWarrior, 10, 30, kGdTestWest);
  CGdFigure* target = Figure(gdtest::kUnitWarrior, 20, 30, kGdTestEast);
  CGdJobChainAttackRanged* chain = Attack(shooter, target);
  ASSERT_NE(chain, nullptr);
  ASSERT_NE(chain->GetCurrentJob(), nullptr);
  EXPECT_EQ(chain->GetCurrentJob()->GetType(), kGdJobHitTargetRanged1);
  // The two loops make 10 + 5 = 15 steps, which at 100 ms a step is the FightDuration of 1500.
  for (int i = 0; i < 10; ++i) sim.Step();
  EXPECT_EQ(chain->GetCurrentJob()->GetType(), kGdJobHitTargetRanged2);
  const auto* arrows = sim.Registry().FindCategory(kGdCategoryProjectile);
  EXPECT_TRUE(arrows && arrows->size() == 1);
  for (int i = 0; i < 5; ++i) sim.Step();
  // Asked through the manager, because the chain pointer may be gone once the attack has ended.
  EXPECT_NE(shooter->GetJobManager().GetCurrentJobChain()->GetType(), kGdJobChainAttackRanged);
}

TEST_F(GdJobChainAttackRangedTest, RecordsOfBothVersions) {
  CGdFigure* shooter = Figure(gdtest::kUnitWarrior, 10, 30, kGdTestWest);
  CGdFigure* target = Figure(gdtest::kUnitWarrior, 20, 30, kGdTestEast);
  CGdJobChainAttackRanged* chain = Attack(shooter, target);
  CBaseMemoryStreamOutput out;
  chain->Save(out, kGdModeSavegame, nullptr);
  std::vector<uint8_t> bytes(out.GetData(), out.GetData() + out.GetSize());
  auto load = [&](const std::vector<uint8_t>& b) {
    CBaseMemoryStreamInput in(b.data(), static_cast<uint32_t>(b.size()), false);
    // The record opens with a type byte that the constructor does not read itself.
    StreamRead<uint8_t>(in);
    auto loaded = std::make_unique<CGdJobChainAttackRanged>(shooter, in, kGdModeSavegame, nullptr);
    EXPECT_TRUE(in.IsEof());
    return loaded;
  };
  {
    auto loaded = load(bytes);
    CBaseMemoryStreamOutput again;
    loaded->Save(again, kGdModeSavegame, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(again.GetData(), again.GetData() + again.GetSize()), bytes);
  }
  // Version 1 has no UseForceGoto; version 3 is refused. The version byte
  // stands before target (20), attack and the 9 bytes of flags.
  CBaseMemoryStreamOutput attackBytes;
  // Saved on its own to measure its length, which the offset below needs.
  attack.Save(attackBytes);
  const size_t versionAt = bytes.size() - 4 - 1 - 4 - attackBytes.GetSize() - 20 - 1;
  // Guards the edits below: a changed record layout stops the test here instead of altering some
  // other byte.
  ASSERT_EQ(bytes[versionAt], 2);
  std::vector<uint8_t> v1(bytes.begin(), bytes.end() - 4);
  v1[versionAt] = 1;
  load(v1);
  bytes[versionAt] = 3;
  EXPECT_THROW(load(bytes), std::runtime_error);
}

}  // namespace

// A unit that fights from afar and sees an enemy shoots on its own; its
// arrow leaves the point its unit record gives, turned with the unit and
// scaled with it.
TEST(GdJobChainAttackRangedFromCombatTest, AUnitsArrowLeavesTheLaunchPointOfItsRecord) {
  CTestGameData data;
  CGdSimHarness sim{{.hills = 0.0f}};
  GdTestSpellTeams(sim.Teams());
  CGdFigure* spitter = GdTestSpellFigure(gdtest::kUnitSpitter, 0, {10, 30}, kGdTestWest);
  CGdFigure* target = GdTestSpellFigure(gdtest::kUnitWarrior, 0, {18, 30}, kGdTestEast);
  if (CGdAspectCombat* combat = target->GetAspectCombat()) combat->SwitchOn(false);
  ASSERT_FLOAT_EQ(spitter->GetScaling(), 2.0f);
  const CGdProjectileBase* arrow = nullptr;
  // Stops at the first step that shows an arrow, so the spitter's transform is read before later
  // steps can move or turn it.
  for (int i = 0; i < 200 && !arrow; ++i) {
    sim.Step();
    const auto* all = sim.Registry().FindCategory(kGdCategoryProjectile);
    if (all && !all->empty()) arrow = dynamic_cast<const CGdProjectileBase*>(all->begin()->second);
  }
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->GetSource(), spitter->GetId());
  const CGeoVector3 expected = spitter->GetTransform().TransformPoint({0.5f * 2.0f, 1.5f * 2.0f, -0.25f * 2.0f});
  const CGeoVector3& start = arrow->GetStartPosition();
  EXPECT_NEAR(start.x, expected.x, 1e-4f);
  EXPECT_NEAR(start.y, expected.y, 1e-4f);
  EXPECT_NEAR(start.z, expected.z, 1e-4f);
  // The scaled height is 1.5 x 2 = 3; an unscaled 1.5 would fail here.
  EXPECT_GT(start.y, spitter->GetWorldPosition().y + 2.9f);
}
