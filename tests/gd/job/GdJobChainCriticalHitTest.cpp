// The stun of a critical hit: how long it holds the figure, how it lets
// other chains in front and orders behind, and its records.

#include "gd/aspect/GdAspectCombat.h"
#include "gd/job/GdJobChainCriticalHit.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "gd/entity/GdFigureListener.h"
#include "gd/job/GdJobManager.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "support/GdTestJobs.h"
#include "content/TestBytes.h"
#include "support/TestTextOutput.h"

namespace {

// A chain of one timed job of a type; it finishes with what its job ends with.
// Interrupted, it keeps its job running (the base behaviour).
class CTimedChain : public CGdJobChain {
 public:
  CTimedChain(CGdFigure* figure, uint32_t steps, uint32_t jobType = kGdJobFreeze)
      : CGdJobChain(kGdJobChainFreeze, figure), m_steps(steps), m_jobType(jobType) {}
  void Start(CGdJobManager* manager) override {
    CGdJobChain::Start(manager);
    SetCurrentJob(std::make_unique<CTestTimedJob>(this, m_jobType, m_steps, true));
  }
  void OnJobEnded(uint32_t result) override {
    DeleteCurrentJob();
    Finish(result);
  }

 private:
  uint32_t m_steps;
  uint32_t m_jobType;
};

// The figure's current job type each time its listeners hear of a change.
class CJobWatch : public CGdFigureListener {
 public:
  void OnJobChainChanged(CGdFigure* figure) override {
    const CGdJobChain* chain = figure->GetJobManager().GetCurrentJobChain();
    told.push_back(chain && chain->GetCurrentJob() ? chain->GetCurrentJob()->GetType() : 0u);
  }
  std::vector<uint32_t> told;
};

// A stun that tells how it finishes.
class CToldStun : public CGdJobChainCriticalHit {
 public:
  CToldStun(CGdFigure* figure, std::vector<uint32_t>& results) : CGdJobChainCriticalHit(figure), m_results(results) {}
  void Finish(uint32_t result) override {
    m_results.push_back(result);
    CGdJobChainCriticalHit::Finish(result);
  }

 private:
  std::vector<uint32_t>& m_results;
};

class GdJobChainCriticalHitTest : public ::testing::Test {
 protected:
  GdJobChainCriticalHitTest() {
    plugins.Edit(&GdTestRegisterJobKit);
    figure = sim.Spawn<CTestFigure>(CGeoVector3{10, 0, 10});
    combat = new CGdAspectCombat(figure);
    figure->GetJobManager().EnsureChain();
    for (int i = 0; i < 3; ++i) sim.Step();
  }
  CGdJobManager& Jobs() { return figure->GetJobManager(); }
  uint16_t Current() const { return figure->GetJobManager().GetCurrentJobChain()->GetType(); }
  CGdJobChainCriticalHit* Stun() {
    Jobs().PushJobChain(std::make_unique<CToldStun>(figure, results));
    return static_cast<CGdJobChainCriticalHit*>(Jobs().GetCurrentJobChain());
  }
  void StepTo(uint32_t step) {
    while (sim.Scheduler().GetCurrentStep() < step) sim.Step();
  }

  std::vector<uint32_t> results;
  CTestGameData data;
  CGdSimHarness sim{CGdSimHarness::RegistryOnly()};
  CTestPluginScope plugins;
  CTestFigure* figure = nullptr;
  CGdAspectCombat* combat = nullptr;
};

TEST_F(GdJobChainCriticalHitTest, TheStunHoldsTheFigureWithoutCombatUntilItsEnd) {
  CGdJobChainCriticalHit* stun = Stun();
  EXPECT_EQ(stun->GetEndStep(), 3 + gdtest::kStunSteps);
  ASSERT_NE(stun->GetCurrentJob(), nullptr);
  EXPECT_EQ(stun->GetCurrentJob()->GetType(), kGdJobCriticalHit);
  EXPECT_EQ(stun->GetCurrentJob()->GetStartStep(), 3u);
  EXPECT_EQ(stun->GetCurrentJob()->GetEndStep(), 18u);
  EXPECT_FALSE(stun->IsCancelable());
  EXPECT_TRUE(stun->IsInterruptible());
  EXPECT_FALSE(stun->GetCurrentJob()->IsInterruptible());
  EXPECT_FALSE(combat->IsOn());
  StepTo(17);
  EXPECT_EQ(Current(), kGdJobChainCriticalHit);
  StepTo(18);
  EXPECT_EQ(Current(), kGdJobChainIdle);
  EXPECT_TRUE(combat->IsOn());
  EXPECT_EQ(results, (std::vector<uint32_t>{1}));
}

TEST_F(GdJobChainCriticalHitTest, PushedAsideItGoesOnUntilItsEndStepOrFinishesWhenThatPassed) {
  Stun();
  StepTo(5);
  Jobs().PushJobChain(std::make_unique<CTimedChain>(figure, 4));
  // Interrupted, the stun cancels its job and lets the combat on again; it
  // stays behind the pushed chain.
  EXPECT_TRUE(combat->IsOn());
  ASSERT_EQ(Jobs().GetChainCount(), 3u);
  EXPECT_EQ(Jobs().GetChain(1)->GetType(), kGdJobChainCriticalHit);
  EXPECT_EQ(Jobs().GetChain(1)->GetCurrentJob(), nullptr);
  StepTo(9);
  EXPECT_EQ(Current(), kGdJobChainCriticalHit);
  EXPECT_FALSE(combat->IsOn());
  EXPECT_EQ(Jobs().GetCurrentJobChain()->GetCurrentJob()->GetEndStep(), 18u);
  StepTo(18);
  EXPECT_EQ(Current(), kGdJobChainIdle);
  // Interrupted it finished with 4, which the manager let pass.
  EXPECT_EQ(results, (std::vector<uint32_t>{4, 1}));

  // Pushed aside past its end, it finishes as soon as it is resumed.
  Stun();
  StepTo(20);
  Jobs().PushJobChain(std::make_unique<CTimedChain>(figure, 20));
  StepTo(40);
  EXPECT_EQ(Current(), kGdJobChainIdle);
  EXPECT_EQ(Jobs().GetChainCount(), 1u);
  EXPECT_TRUE(combat->IsOn());
}

TEST_F(GdJobChainCriticalHitTest, AnOrderWaitsBehindTheStunAndAForcedOneEndsIt) {
  Stun();
  Jobs().SetNextJobChain(std::make_unique<CTimedChain>(figure, 50), false);
  EXPECT_EQ(Current(), kGdJobChainCriticalHit);
  StepTo(18);
  EXPECT_EQ(Current(), kGdJobChainFreeze);

  EXPECT_EQ(results, (std::vector<uint32_t>{1}));

  Stun();
  Jobs().SetNextJobChain(std::make_unique<CTimedChain>(figure, 50), true);
  EXPECT_EQ(Current(), kGdJobChainFreeze);
  EXPECT_TRUE(combat->IsOn());
  EXPECT_EQ(results, (std::vector<uint32_t>{1, 2}));
}

// When the stun ends the figure's listeners (its visual) hear of the job that
// runs again, once: a job the chain kept through the stun as well as a job
// the chain starts anew.
TEST_F(GdJobChainCriticalHitTest, AfterTheStunTheListenersHearOfTheJobThatRunsAgain) {
  struct SCase {
    const char* name;
    bool keptJob;
    uint32_t jobAfter;
  };
  for (const SCase& c : {SCase{"a new idle job", false, kGdJobIdle}, SCase{"the kept job", true, kGdJobPauseWork}}) {
    SCOPED_TRACE(c.name);
    if (c.keptJob) Jobs().SetNextJobChain(std::make_unique<CTimedChain>(figure, 500, kGdJobPauseWork), false);
    StepTo(sim.Scheduler().GetCurrentStep() + 3);
    CJobWatch watch;
    figure->AddListener(&watch, "watch");
    Stun();
    const uint32_t end = static_cast<CGdJobChainCriticalHit*>(Jobs().GetCurrentJobChain())->GetEndStep();
    StepTo(end);
    ASSERT_NE(Current(), kGdJobChainCriticalHit);
    EXPECT_EQ(watch.told, (std::vector<uint32_t>{kGdJobCriticalHit, c.jobAfter}));
    EXPECT_EQ(Jobs().GetCurrentJobChain()->GetCurrentJob()->GetType(), c.jobAfter);
    figure->RemoveListener(&watch);
  }
}

TEST_F(GdJobChainCriticalHitTest, TheEndStepLiesAtLeastInTheNextStep) {
  EXPECT_EQ(CGdJobChainCriticalHit::ComputeEndStep(100, 1500), 115u);
  EXPECT_EQ(CGdJobChainCriticalHit::ComputeEndStep(100, 99), 101u);
  EXPECT_EQ(CGdJobChainCriticalHit::ComputeEndStep(100, 0), 101u);
  EXPECT_EQ(CGdJobChainCriticalHit::ComputeEndStep(0, 4000000000u), 40000000u);
}

TEST_F(GdJobChainCriticalHitTest, RecordsChecksumsAndDumps) {
  Stun();
  CBaseMemoryStreamOutput out;
  Jobs().Save(out, kGdModeSavegame, nullptr);
  const std::string bytes(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  CTestBytes stun;
  // Chain base (started), the stun job with its trigger at 18, no follower,
  // then the chain's block; then the interrupted idle chain.
  stun.U8(13).U8(1).U16(1).U32(0).U32(0).U16(1).U8(15).U8(1).U8(1).U16(1).U32(18).U8(1).U8(1).U32(3).U32(18);
  stun.U8(0).U8(2).U32(18);
  EXPECT_EQ(bytes.substr(3, stun.Size()), stun.Bytes());

  auto* other = sim.Spawn<CTestFigure>(CGeoVector3{1, 0, 1});
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  other->GetJobManager().Load(in, kGdModeSavegame, nullptr);
  CTestTextOutput text;
  other->GetJobManager().GetCurrentJobChain()->Dump(text);
  EXPECT_EQ(text.Text().find("# CGdJobChainCriticalHit #\nCrc: "), 0u);
  EXPECT_NE(text.Text().find("# CGdJobCriticalHit #\nCrc: "), std::string::npos);
  EXPECT_NE(text.Text().find("\nStartStep: 3\nEndStep: 18\n# \\CGdJobCriticalHit #\n"), std::string::npos);
  EXPECT_NE(text.Text().find("\nEndStep: 18\n# \\CGdJobChainCriticalHit #\n"), std::string::npos);

  // Another version of either block ends the load.
  for (size_t at : {stun.Size() - 5, size_t(24)}) {
    std::string bad = bytes;
    bad[3 + at] = 7;
    CBaseMemoryStreamInput badIn(bad.data(), static_cast<uint32_t>(bad.size()), false);
    auto* third = sim.Spawn<CTestFigure>(CGeoVector3{1, 0, 1});
    EXPECT_THROW(third->GetJobManager().Load(badIn, kGdModeSavegame, nullptr), std::runtime_error) << at;
  }
}

}  // namespace
