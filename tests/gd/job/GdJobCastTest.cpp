// The timed cast jobs: their lengths from the spell or the job data, the war
// cry's moment, and their records.

#include "gd/job/GdJobCast.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/entity/GdFigure.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "support/GdTestJobs.h"
#include "content/GdTestSpells.h"

namespace {

class GdJobCastTest : public ::testing::Test {
 protected:
  GdJobCastTest() {
    caster = GdTestSpellFigure(gdtest::kUnitWarrior, 0, {10, 10});
    if (CGdAspectCombat* combat = caster->GetAspectCombat()) combat->SwitchOn(false);
  }
  CGdJobCastTimed* Run(uint32_t type, uint32_t spell) {
    caster->GetJobManager().PushJobChain(std::make_unique<CTestCastChain>(caster, type, spell));
    return static_cast<CGdJobCastTimed*>(caster->GetJobManager().GetCurrentJobChain()->GetCurrentJob());
  }

  CTestGameData data;
  CGdSimHarness sim{{.world = false}};
  CGdFigure* caster = nullptr;
};

TEST_F(GdJobCastTest, Lengths) {
  const uint32_t now = sim.Scheduler().GetCurrentStep();
  const struct {
    uint32_t type, spell, steps;
  } cases[] = {{kGdJobCast, gdtest::kSpellSlowCast, 12},
               {kGdJobInstantCast, gdtest::kSpellSlowCast, 1},
               {kGdJobWarCry, gdtest::kSpellWarCry, 10},
               // No job data for the release: one step rather than never.
               {kGdJobCastResolve, gdtest::kSpellSlowCast, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    CGdJobCastTimed* job = Run(c.type, c.spell);
    EXPECT_EQ(job->GetEndStep(), now + c.steps);
  }
  // 10 x 0.7 in single precision truncates to 6.
  EXPECT_EQ(Run(kGdJobWarCry, gdtest::kSpellWarCry)->GetCryStep(), now + 6);
}

TEST_F(GdJobCastTest, RecordsAndOtherVersions) {
  CGdJobCastTimed* job = Run(kGdJobCast, gdtest::kSpellSlowCast);
  CBaseMemoryStreamOutput out;
  job->Save(out, kGdModeSavegame, nullptr);
  std::vector<uint8_t> bytes(out.GetData(), out.GetData() + out.GetSize());
  CGdJobChain* chain = caster->GetJobManager().GetCurrentJobChain();
  auto load = [&](const std::vector<uint8_t>& b) {
    CBaseMemoryStreamInput in(b.data(), static_cast<uint32_t>(b.size()), false);
    StreamRead<uint8_t>(in);  // the job type the factory reads
    return std::make_unique<CGdJobCastTimed>(chain, kGdJobCast, in, kGdModeSavegame, nullptr);
  };
  {
    auto loaded = load(bytes);
    EXPECT_EQ(loaded->GetSpell(), gdtest::kSpellSlowCast);
    EXPECT_EQ(loaded->GetEndStep(), job->GetEndStep());
  }
  // The version stands before target (20), spell and two steps.
  bytes[bytes.size() - 33] = 2;
  try {
    load(bytes);
    FAIL() << "version 2 loaded";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "CGdJobCast::CGdJobCast: savefile: wrong version!");
  }
}

}  // namespace
