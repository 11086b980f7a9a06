// The spell commands: the refusal bits of a cast (spell memory, caster state,
// faction type and range, silence), the hand-over of the cast chain.

#include <gtest/gtest.h>

#include <vector>

#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/command/GdCommands.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/job/GdJobManager.h"
#include "gd/spell/GdSpellLaunch.h"
#include "support/GdSimHarness.h"
#include "support/GdTestGameData.h"
#include "support/GdTestSpells.h"

namespace {

class GdCommandsSpellTest : public ::testing::Test {
 protected:
  GdCommandsSpellTest() { GdTestSpellTeams(sim.Teams()); }
  CGdFigure* CmdFigure(uint32_t unit, float x, float z, uint8_t team) {
    CGdFigure* f = GdTestSpellFigure(unit, 0, {x, z}, team);
    if (CGdAspectCombat* combat = f->GetAspectCombat()) combat->SwitchOn(false);
    return f;
  }
  uint16_t Check(CGdFigure* caster, uint32_t spell, const CGdTarget& target, uint32_t rangeTest) {
    std::vector<CGdCommands::SItemFound> items;
    return CGdCommands::CheckCmdCastSpell(caster->GetId(), spell, target, rangeTest, items);
  }

  CTestGameData data;
  CGdSimHarness sim{{.hills = 0.0f}};
};

TEST_F(GdCommandsSpellTest, RefusalBits) {
  CGdFigure* plain = CmdFigure(gdtest::kUnitPlain, 10, 30, kGdTestWest);
  plain->DeleteAspect(kGdAspectTypeSpellMemory);
  GdKillFigureByDamage(*plain);
  EXPECT_EQ(Check(plain, gdtest::kSpellSimpleDamage, plain->GetTarget(), 0), 0x00C0);
  std::vector<CGdCommands::SItemFound> items;
  EXPECT_EQ(CGdCommands::CheckCmdCastSpell(999999, gdtest::kSpellSimpleDamage, CGdTarget(), 0, items), 0x0080);

  CGdFigure* caster = CmdFigure(gdtest::kUnitWarrior, 10, 34, kGdTestWest);
  CGdFigure* friendFar = CmdFigure(gdtest::kUnitWarrior, 40, 34, kGdTestWest);
  CGdFigure* enemy = CmdFigure(gdtest::kUnitWarrior, 14, 34, kGdTestEast);
  // A hostile spell on a friend: the faction bit alone, whatever the range.
  EXPECT_EQ(Check(caster, gdtest::kSpellSimpleDamage, friendFar->GetTarget(), 1), 0x0001);
  // The spell has no range: with the test every distance is out of it,
  // without it never.
  EXPECT_EQ(Check(caster, gdtest::kSpellSimpleDamage, enemy->GetTarget(), 1), 0x0010);
  EXPECT_EQ(Check(caster, gdtest::kSpellSimpleDamage, enemy->GetTarget(), 0), 0);
  EXPECT_EQ(Check(caster, gdtest::kSpellSimpleDamage, CGdTarget::AtPoint({20, 34}), 1), 0x0010);
}

TEST_F(GdCommandsSpellTest, SilenceBlocksCastsUntilItEnds) {
  CGdFigure* caster = CmdFigure(gdtest::kUnitWarrior, 10, 34, kGdTestWest);
  CGdFigure* enemy = CmdFigure(gdtest::kUnitWarrior, 14, 34, kGdTestEast);
  ASSERT_NE(GdCreateSpellSilenceEffect(enemy->GetId(), kGdTestEast, 1.0f, caster->GetTarget(), 5), nullptr);
  EXPECT_EQ(Check(caster, gdtest::kSpellSimpleDamage, enemy->GetTarget(), 0), 0x0020);
  CGdCommands::DoCmdCastSpell(0, caster->GetId(), gdtest::kSpellSimpleDamage, enemy->GetTarget(), 0);
  sim.Step();
  EXPECT_NE(caster->GetJobManager().GetCurrentJobChain()->GetType(), kGdJobChainCastSpell);
  for (int i = 0; i < 6; ++i) sim.Step();
  EXPECT_EQ(Check(caster, gdtest::kSpellSimpleDamage, enemy->GetTarget(), 0), 0);
  CGdCommands::DoCmdCastSpell(0, caster->GetId(), gdtest::kSpellSimpleDamage, enemy->GetTarget(), 0);
  sim.Step();
  EXPECT_EQ(caster->GetJobManager().GetCurrentJobChain()->GetType(), kGdJobChainCastSpell);
}

}  // namespace
