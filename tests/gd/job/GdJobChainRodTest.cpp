// The rod chain and job: a rod zaps a corpse at half its swing, a rod spell
// too short for a swing still gives one step, and records.

#include "gd/job/GdJobChainRod.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/job/GdJobManager.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "content/GdTestSpells.h"

namespace {

// Each test gets a flat world of its own, and the tests change the shared rod attack before
// handing it to a chain or job.
class GdJobChainRodTest : public ::testing::Test {
 protected:
  GdJobChainRodTest() {
    GdTestSpellTeams(sim.Teams());
    rod.WeaponType = 9;
    rod.RodSpell = gdtest::kSpellPenetrate;  // a timed marker: it outlasts the swing
    rod.RodSpellPower = 1.0f;
  }
  // The combat aspect, where the figure has one, is switched off so that the pushed rod chain is
  // what drives the figure.
  CGdFigure* RodFigure(uint32_t unit, float x, float z, uint8_t team) {
    CGdFigure* f = GdTestSpellFigure(unit, 0, {x, z}, team);
    if (CGdAspectCombat* combat = f->GetAspectCombat()) combat->SwitchOn(false);
    return f;
  }
  // Needs a figure that has a current chain, since the result is dereferenced unchecked; after a
  // rod chain ends, another one must stand in its place.
  static uint32_t RodChainType(CGdFigure* f) { return f->GetJobManager().GetCurrentJobChain()->GetType(); }
  // A category may have no list at all, which counts as zero spells.
  static size_t SpellCount(CGdSimHarness& s) {
    const auto* spells = s.Registry().FindCategory(kGdCategorySpell);
    return spells ? spells->size() : 0;
  }

  // Declared before the harness, so it is built first and destroyed last.
  CTestGameData data;
  CGdSimHarness sim{{.hills = 0.0f}};
  CGtAttack rod;
};

TEST_F(GdJobChainRodTest, ARodZapsACorpse) {
  CGdFigure* wizard = RodFigure(gdtest::kUnitWarrior, 10, 30, kGdTestWest);
  CGdFigure* victim = RodFigure(gdtest::kUnitWarrior, 11, 30, kGdTestEast);
  GdKillFigureByDamage(*victim);
  // Death by damage does not make a corpse at once; the loop gives it up to 30 steps.
  for (int i = 0; i < 30 && !victim->IsCorpse(); ++i) sim.Step();
  ASSERT_TRUE(victim->IsCorpse());
  wizard->GetJobManager().PushJobChain(std::make_unique<CGdJobChainRod>(wizard, victim->GetTarget(), rod, false));
  ASSERT_EQ(RodChainType(wizard), kGdJobChainRod);
  // The victim knows of the coming spell as soon as the chain is pushed, while no spell entity
  // exists yet.
  ASSERT_EQ(victim->GetIncomingSpells().size(), 1u);
  EXPECT_EQ(SpellCount(sim), 0u);
  for (int i = 0; i < 50 && RodChainType(wizard) == kGdJobChainRod; ++i) sim.Step();
  EXPECT_NE(RodChainType(wizard), kGdJobChainRod);
  // The marker outlasts the swing, so it can still be counted after the chain has ended; the
  // victim's incoming entry must be gone by then.
  EXPECT_EQ(SpellCount(sim), 1u);
  EXPECT_TRUE(victim->GetIncomingSpells().empty());
}

TEST_F(GdJobChainRodTest, TheZapFallsAtHalfTheSwingAndAtLeastOneStepOn) {
  CGdFigure* wizard = RodFigure(gdtest::kUnitWarrior, 10, 30, kGdTestWest);
  CGdFigure* victim = RodFigure(gdtest::kUnitWarrior, 11, 30, kGdTestEast);
  // Casting time 1200 ms: 12 steps, the zap at 6.
  rod.RodSpell = gdtest::kSpellSlowCast;
  wizard->GetJobManager().PushJobChain(std::make_unique<CGdJobChainRod>(wizard, victim->GetTarget(), rod, false));
  const CGdJob* job = wizard->GetJobManager().GetCurrentJobChain()->GetCurrentJob();
  ASSERT_NE(job, nullptr);
  ASSERT_EQ(job->GetType(), kGdJobRod);
  EXPECT_EQ(job->GetEndStep() - job->GetStartStep(), 12u);
  // No casting time: one step, zap and end together.
  CGdJobChainRod* chain = static_cast<CGdJobChainRod*>(wizard->GetJobManager().GetCurrentJobChain());
  rod.RodSpell = gdtest::kSpellSalvoEffect;
  // Built directly on the running chain but never made its current job, so its length is read
  // without a step being run.
  CGdJobRod quick(chain, victim->GetTarget(), rod);
  EXPECT_EQ(quick.GetEndStep() - quick.GetStartStep(), 1u);
}

TEST_F(GdJobChainRodTest, ABuildingOrPointIsNoRodTarget) {
  CGdFigure* wizard = RodFigure(gdtest::kUnitWarrior, 10, 30, kGdTestWest);
  wizard->GetJobManager().PushJobChain(
      std::make_unique<CGdJobChainRod>(wizard, CGdTarget::AtPoint({12, 30}), rod, false));
  // No step is run in between: the chain must have given way within the push itself.
  EXPECT_NE(RodChainType(wizard), kGdJobChainRod);
}

TEST_F(GdJobChainRodTest, RecordsOfChainAndJob) {
  CGdFigure* wizard = RodFigure(gdtest::kUnitWarrior, 10, 30, kGdTestWest);
  CGdFigure* victim = RodFigure(gdtest::kUnitWarrior, 11, 30, kGdTestEast);
  CGdJobChainRod chain(wizard, victim->GetTarget(), rod, true);
  CBaseMemoryStreamOutput out;
  chain.Save(out, kGdModeSavegame, nullptr);
  std::vector<uint8_t> bytes(out.GetData(), out.GetData() + out.GetSize());
  auto load = [&](const std::vector<uint8_t>& b) {
    CBaseMemoryStreamInput in(b.data(), static_cast<uint32_t>(b.size()), false);
    // The loading constructor expects the type byte to have been read already.
    StreamRead<uint8_t>(in);
    auto loaded = std::make_unique<CGdJobChainRod>(wizard, in, kGdModeSavegame, nullptr);
    // A record must be used up exactly; a leftover byte would shift whatever is read after it.
    EXPECT_TRUE(in.IsEof());
    return loaded;
  };
  {
    CBaseMemoryStreamOutput again;
    load(bytes)->Save(again, kGdModeSavegame, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(again.GetData(), again.GetData() + again.GetSize()), bytes);
  }
  CBaseMemoryStreamOutput attackBytes;
  rod.Save(attackBytes);
  // Counted back from the end, because the attack's record has no fixed length: for an attack of N
  // bytes the version lies N + 29 bytes before the end.
  const size_t versionAt = bytes.size() - 4 - 4 - attackBytes.GetSize() - 20 - 1;
  // Guards the offset: if the layout changes, the test stops here instead of patching some other
  // byte.
  ASSERT_EQ(bytes[versionAt], 2);
  // A version 1 record lacks the last 4 bytes of version 2 and must still load to its end.
  std::vector<uint8_t> v1(bytes.begin(), bytes.end() - 4);
  v1[versionAt] = 1;
  load(v1);
  bytes[versionAt] = 3;
  EXPECT_THROW(load(bytes), std::runtime_error);

  // The job: version 1 only.
  CGdJobRod job(&chain, victim->GetTarget(), rod);
  CBaseMemoryStreamOutput jobOut;
  job.Save(jobOut, kGdModeSavegame, nullptr);
  std::vector<uint8_t> jobBytes(jobOut.GetData(), jobOut.GetData() + jobOut.GetSize());
  // The job keeps 4 more bytes behind its version than the chain does, so the offset is N + 33
  // from the end.
  const size_t jobVersionAt = jobBytes.size() - 4 - 4 - attackBytes.GetSize() - 20 - 4 - 1;
  ASSERT_EQ(jobBytes[jobVersionAt], 1);
  jobBytes[jobVersionAt] = 2;
  CBaseMemoryStreamInput bad(jobBytes.data(), static_cast<uint32_t>(jobBytes.size()), false);
  StreamRead<uint8_t>(bad);
  EXPECT_THROW(CGdJobRod(&chain, bad, kGdModeSavegame, nullptr), std::runtime_error);
}

}  // namespace
