/*
 * Drives CPathScheduler with fake searches that use up a known number of steps and record the
 * budgets they were offered. A scheduler starts without budget; Step brings 10000, which goes to
 * the machines in batches, those with older stamps first. The expected numbers follow from that
 * split, from the first slice of 50 a new machine gets while budget is left, and from charging
 * only the steps really used. The tests own the machines and the scheduler points to them, so
 * either side may be destroyed first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "path/core/PathScheduler.h"

namespace {

// A machine that needs a given number of steps and records its slices.
class CFakeMachine : public CPathMachineBase {
 public:
  explicit CFakeMachine(uint32_t need) : m_need(need), m_left(need) {}
  void Run() override {
    if (m_finished && !m_restart) {
      m_runStepCount = 0;
      return;
    }
    if (m_restart) {
      m_restart = false;
      m_left = m_need;
    }
    const uint32_t used = std::min(m_budget, m_left);
    // Records the budget offered, not the steps used: a machine needing 700 and offered 1000 logs
    // 1000 but reports 700 in m_runStepCount.
    slices.push_back(m_budget);
    m_runStepCount = used;
    m_stepCount += used;
    m_left -= used;
    m_finished = m_left == 0;
    // Must stay the last action: a listener may delete this machine during the call, so no member
    // may be touched after it.
    if (m_finished) NotifyFinished();
  }
  void RunSteps(uint32_t steps) override {
    m_budget = steps;
    Run();
  }
  void Restart() override {
    // Only sets flags; the steps are refilled by the next Run, and the earlier slices stay
    // recorded.
    m_restart = true;
    m_finished = false;
  }
  bool IsFinished() const override { return m_finished; }
  bool IsSuspended() const override { return !m_finished && !slices.empty(); }
  bool IsPathFound() const override { return m_finished; }

  std::vector<uint32_t> slices;

 private:
  uint32_t m_need;
  uint32_t m_left;
  uint32_t m_budget = 0;
  bool m_finished = false;
  bool m_restart = false;
};

// Held by pointer so that a machine's address stays the same when the vector grows or is returned.
std::vector<std::unique_ptr<CFakeMachine>> MakeMachines(size_t n, uint32_t need) {
  std::vector<std::unique_ptr<CFakeMachine>> out;
  for (size_t i = 0; i < n; ++i) out.push_back(std::make_unique<CFakeMachine>(need));
  return out;
}

TEST(PathScheduler, TenOfOneStepShareTheBudgetAndTheRestGetsWhatIsLeft) {
  CPathScheduler s;
  s.SetCurrentStep(5);
  auto first = MakeMachines(10, 700);
  auto last = MakeMachines(2, 100000);
  for (auto& m : first) s.AddMachine(m.get());
  for (auto& m : last) s.AddMachine(m.get());
  EXPECT_EQ(s.GetActive().size(), 12u);  // no budget before the first step: nothing ran
  s.SetCurrentStep(6);
  // The first ten are offered 10000 / 10 = 1000 each and use 700, so 7000 is charged and 3000 goes
  // on to the second batch.
  s.Step();
  for (auto& m : first) {
    EXPECT_EQ(m->slices, std::vector<uint32_t>{1000});
    EXPECT_TRUE(m->IsFinished());
  }
  for (auto& m : last) EXPECT_EQ(m->slices, std::vector<uint32_t>{1500});  // half of 3000 each
  EXPECT_EQ(s.GetActive().size(), 2u);
  EXPECT_EQ(s.GetFinished().size(), 10u);
  EXPECT_EQ(s.GetRemainingBudget(), 0);
}

TEST(PathScheduler, NewMachinesRunAFirstSliceOnlyWhileBudgetIsLeft) {
  CPathScheduler s;
  s.Step();  // empty queue: only the budget
  EXPECT_EQ(s.GetRemainingBudget(), 10000);
  CFakeMachine quick(30);
  s.AddMachine(&quick);
  EXPECT_EQ(quick.slices, std::vector<uint32_t>{50});
  EXPECT_TRUE(s.GetActive().empty());
  EXPECT_EQ(s.GetFinished().size(), 1u);
  EXPECT_EQ(s.GetRemainingBudget(), 9970);
  CFakeMachine hog(20000);
  s.AddMachine(&hog);
  EXPECT_EQ(s.GetActive().size(), 1u);
  // Hands out what is left without a new budget: 9970 - 50 = 9920.
  s.Distribute();
  EXPECT_EQ(hog.slices, (std::vector<uint32_t>{50, 9920}));
  EXPECT_EQ(s.GetRemainingBudget(), 0);
  // Gives the late machine a newer stamp than hog's; with equal stamps the two would share one
  // batch.
  s.SetCurrentStep(1);
  CFakeMachine late(10);
  s.AddMachine(&late);  // no budget left: waits for the next step
  EXPECT_TRUE(late.slices.empty());
  s.Step();
  EXPECT_EQ(hog.slices.back(), 10000u);  // older, so first; nothing left for the later one
  EXPECT_TRUE(late.slices.empty());
  s.SetCurrentStep(2);
  s.Step();
  EXPECT_EQ(hog.slices.back(), 10000u);  // finishes with 30
  EXPECT_EQ(late.slices, std::vector<uint32_t>{9970});
}

TEST(PathScheduler, MachinesOfALaterStepRunInTheNextBatch) {
  CPathScheduler s;
  CFakeMachine a(100), b(100);
  s.SetCurrentStep(1);
  s.AddMachine(&a);
  s.SetCurrentStep(2);
  s.AddMachine(&b);
  // Different stamps do not share: a is offered all 10000 and uses 100, so b is offered 9900, not
  // half each.
  s.Step();
  EXPECT_EQ(a.slices, std::vector<uint32_t>{10000});
  EXPECT_EQ(b.slices, std::vector<uint32_t>{9900});
}

TEST(PathScheduler, DestroyedMachinesLeaveBothQueues) {
  CPathScheduler s;
  // With budget at hand, done finishes within its first slice and running does not, so each queue
  // holds one machine when they are destroyed.
  s.Step();
  auto running = std::make_unique<CFakeMachine>(100000);
  auto done = std::make_unique<CFakeMachine>(10);
  s.AddMachine(running.get());
  s.AddMachine(done.get());
  ASSERT_EQ(s.GetActive().size(), 1u);
  ASSERT_EQ(s.GetFinished().size(), 1u);
  running.reset();
  done.reset();
  EXPECT_TRUE(s.GetActive().empty());
  EXPECT_TRUE(s.GetFinished().empty());
  s.RemoveMachine(nullptr, true);  // unknown: ignored
}

TEST(PathScheduler, RestartAllQueuesFinishedMachinesAgainWithTheirStamps) {
  CPathScheduler s;
  s.SetCurrentStep(3);
  s.Step();
  CFakeMachine a(10), b(100000);
  s.AddMachine(&a);
  s.AddMachine(&b);
  // The finished a is queued behind b, which was still active.
  s.RestartAll();
  ASSERT_EQ(s.GetActive().size(), 2u);
  EXPECT_EQ(s.GetActive()[0].machine, &b);
  EXPECT_EQ(s.GetActive()[1].machine, &a);
  EXPECT_EQ(s.GetActive()[1].stamp, 3u);
  EXPECT_TRUE(s.GetFinished().empty());
  EXPECT_FALSE(a.IsFinished());
}

TEST(PathScheduler, ADestroyedSchedulerLeavesItsMachines) {
  CFakeMachine m(100000);
  {
    CPathScheduler s;
    s.AddMachine(&m);
    EXPECT_TRUE(m.HasListener(&s));
  }
  // The machine no longer reports to it (the sanitizer would see a report).
  m.RunSteps(10);
  // Adding ran nothing, as no Step had brought budget, so the single slice is the direct call
  // above.
  EXPECT_EQ(m.slices.size(), 1u);
}

// Deletes a machine when it finishes, as an owner polling its search might.
struct SDeleter : CPathMachineBaseListener {
  std::unique_ptr<CFakeMachine> owned;
  // Runs inside the machine's own Run, through NotifyFinished, so the machine is gone before that
  // call returns.
  void OnPathMachineFinished(CPathMachineBase*) override { owned.reset(); }
};

TEST(PathScheduler, AMachineDestroyedWhileReportingIsStillCharged) {
  CPathScheduler s;
  SDeleter d;
  d.owned = std::make_unique<CFakeMachine>(300);
  CFakeMachine other(100000);
  s.AddMachine(d.owned.get());
  s.AddMachine(&other);
  d.owned->AddListener(&d, "test");
  s.Step();
  EXPECT_FALSE(d.owned);
  EXPECT_EQ(other.slices, std::vector<uint32_t>{5000});
  // Each share is 10000 / 2 = 5000. The deleted machine is charged its 300 used steps, which
  // leaves 4700.
  EXPECT_EQ(s.GetRemainingBudget(), 10000 - 300 - 5000);
  EXPECT_EQ(s.GetActive().size(), 1u);
  EXPECT_TRUE(s.GetFinished().empty());
}

}  // namespace
