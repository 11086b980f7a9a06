// The freeze: its length from the spell (at least one step), a critical hit
// during it, and its records.

#include "gd/job/GdJobChainFreeze.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/job/GdJobManager.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "support/GdTestJobs.h"

namespace {

// Runs freeze chains on a simulated figure and checks when they end, how a stun pushed on top
// delays nothing, and what their saved bytes hold. The fixture gives the figure a combat aspect
// and a basic chain, then steps the simulation to step 3, so expected end steps are 3 plus the
// freeze's length. Chains go in through the job manager and are started by the push itself; StepTo
// then moves time on until the wanted step is reached.
class GdJobChainFreezeTest : public ::testing::Test {
 protected:
  GdJobChainFreezeTest() {
    plugins.Edit(&GdTestRegisterJobKit);
    figure = sim.Spawn<CTestFigure>(CGeoVector3{10, 0, 10});
    combat = new CGdAspectCombat(figure);
    figure->GetJobManager().EnsureChain();
    for (int i = 0; i < 3; ++i) sim.Step();
  }
  CGdJobManager& Jobs() { return figure->GetJobManager(); }
  uint16_t Current() const { return figure->GetJobManager().GetCurrentJobChain()->GetType(); }
  void StepTo(uint32_t step) {
    while (sim.Scheduler().GetCurrentStep() < step) sim.Step();
  }

  CTestGameData data;
  CGdSimHarness sim{CGdSimHarness::RegistryOnly()};
  CTestPluginScope plugins;
  CTestFigure* figure = nullptr;
  CGdAspectCombat* combat = nullptr;
};

TEST_F(GdJobChainFreezeTest, ZeroStepsLastOne) {
  Jobs().PushJobChain(std::make_unique<CGdJobChainFreeze>(figure, 0));
  EXPECT_EQ(Current(), kGdJobChainFreeze);
  EXPECT_EQ(Jobs().GetCurrentJobChain()->GetCurrentJob()->GetType(), kGdJobFreeze);
  // A length of 0 counts as 1, so the end is 3 + 1 = 4; an end at step 3 would already have passed
  // at the start.
  EXPECT_EQ(Jobs().GetCurrentJobChain()->GetCurrentJob()->GetEndStep(), 4u);
  EXPECT_FALSE(combat->IsOn());
  StepTo(4);
  EXPECT_EQ(Current(), kGdJobChainIdle);
  EXPECT_TRUE(combat->IsOn());
}

TEST_F(GdJobChainFreezeTest, ACriticalHitRunsFirstThenTheFreezeGoesOnToItsEnd) {
  Jobs().PushJobChain(std::make_unique<CGdJobChainFreeze>(figure, 30));
  StepTo(5);
  Jobs().PushJobChain(std::make_unique<CGdJobChainCriticalHit>(figure));
  EXPECT_EQ(Current(), kGdJobChainCriticalHit);
  StepTo(5 + gdtest::kStunSteps);
  EXPECT_EQ(Current(), kGdJobChainFreeze);
  // The stun runs from step 5 to 20, and the resumed freeze still ends at 3 + 30 = 33. Its end
  // step is fixed at the start, so the 15 stunned steps are not added.
  EXPECT_EQ(Jobs().GetCurrentJobChain()->GetCurrentJob()->GetEndStep(), 33u);
  StepTo(32);
  EXPECT_EQ(Current(), kGdJobChainFreeze);
  StepTo(33);
  EXPECT_EQ(Current(), kGdJobChainIdle);
}

TEST_F(GdJobChainFreezeTest, RecordsAndOtherVersions) {
  Jobs().PushJobChain(std::make_unique<CGdJobChainFreeze>(figure, 7));
  auto* chain = static_cast<CGdJobChainFreeze*>(Jobs().GetCurrentJobChain());
  CBaseMemoryStreamOutput out;
  chain->Save(out, kGdModeSavegame, nullptr);
  std::vector<uint8_t> bytes(out.GetData(), out.GetData() + out.GetSize());
  auto load = [&](const std::vector<uint8_t>& b) {
    CBaseMemoryStreamInput in(b.data(), static_cast<uint32_t>(b.size()), false);
    StreamRead<uint8_t>(in);  // the chain type the factory reads
    return std::make_unique<CGdJobChainFreeze>(figure, in, kGdModeSavegame, nullptr);
  };
  {
    auto loaded = load(bytes);
    EXPECT_EQ(loaded->GetDuration(), 7u);
    EXPECT_EQ(loaded->GetEndStep(), 10u);
  }
  // The version byte is followed by eight bytes in the record, hence the ninth from the end.
  bytes[bytes.size() - 9] = 2;
  try {
    load(bytes);
    FAIL() << "version 2 loaded";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "CGdJobChainFreeze::CGdJobChainFreeze: savefile: wrong version!");
  }
}

}  // namespace
