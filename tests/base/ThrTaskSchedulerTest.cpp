// Thread tests: also run under ThreadSanitizer by tools/tsan.sh (its default
// pattern matches these suite names).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "base/BaseSystemInfo.h"
#include "base/ThrTaskScheduler.h"

namespace {

// Records where and in which order its steps ran; sums a small array.
class CSumTask : public CThrTask {
 public:
  // The log has no lock, and Execute may append to it on the worker. Pass one only when tasks run
  // on the calling thread, as with no workers.
  explicit CSumTask(std::vector<std::string>* log = nullptr, std::string name = "") : m_log(log), m_name(name) {}

  std::vector<int> input = {1, 2, 3, 4, 5};
  int sum = 0;
  int finished = 0;
  bool started = false;
  // Atomic because tests read it while the worker may still write it. The plain fields sum and
  // executeThread are read only after Finish has returned.
  std::atomic<bool> executed{false};
  uint64_t executeThread = 0;

 protected:
  void OnStart() override {
    started = true;
    if (m_log) m_log->push_back("start " + m_name);
  }
  void Execute() override {
    executeThread = plat::CurrentThreadId();
    sum = 0;
    for (int v : input) sum += v;
    if (m_log) m_log->push_back("execute " + m_name);
    executed = true;
  }
  void OnFinish() override {
    ++finished;
    if (m_log) m_log->push_back("finish " + m_name);
  }

 private:
  std::vector<std::string>* m_log;
  std::string m_name;
};

class ThrTaskTest : public ::testing::Test {
 protected:
  // The scheduler is a singleton, so it is destroyed after each test to keep one test's worker
  // count out of the next.
  void TearDown() override { CThrTaskScheduler::Destroy(); }
  CThrTaskScheduler* Scheduler(int32_t workers) {
    CThrTaskScheduler::Instance()->SetThreadCount(workers);
    return CThrTaskScheduler::Instance();
  }
};

}  // namespace

TEST_F(ThrTaskTest, WithoutWorkerTasksRunInsideFinishInQueueOrder) {
  Scheduler(0);
  std::vector<std::string> log;
  CSumTask a(&log, "a"), b(&log, "b");
  a.Start();
  b.Start();
  EXPECT_FALSE(b.executed) << "nothing runs before Finish";
  // Finishing b first runs a, which was queued earlier, but leaves a's OnFinish to a's own Finish.
  // That is why "finish a" is not in the log yet.
  b.Finish();
  EXPECT_EQ(log, (std::vector<std::string>{"start a", "start b", "execute a", "execute b", "finish b"}));
  EXPECT_EQ(b.executeThread, plat::CurrentThreadId());
  a.Finish();  // already executed: only its completion is left
  EXPECT_EQ(log.back(), "finish a");
  EXPECT_EQ(a.sum, 15);
}

TEST_F(ThrTaskTest, FinishingTwiceOrNeverStartedCompletesOnce) {
  for (int workers : {0, 1}) {
    Scheduler(workers);
    CSumTask task;
    task.Finish();
    EXPECT_EQ(task.finished, 0) << "a task never started is idle";
    task.Start();
    // The first call runs OnFinish and makes the task idle again, so the second one finds nothing
    // to complete.
    task.Finish();
    task.Finish();
    EXPECT_EQ(task.finished, 1) << workers;
    EXPECT_TRUE(task.started);
  }
}

TEST_F(ThrTaskTest, WorkerExecutesOffTheMainThread) {
  CThrTaskScheduler* s = Scheduler(4);
  EXPECT_EQ(s->GetThreadCount(), 1) << "there is room for one worker only";
  std::vector<CSumTask> tasks(8);
  for (size_t i = 0; i < tasks.size(); ++i) {
    // The input is filled before Start, since the worker may read it from then on. Task 7 sums a
    // hundred sevens to 700.
    tasks[i].input.assign(100, static_cast<int>(i));
    tasks[i].Start();
  }
  for (size_t i = 0; i < tasks.size(); ++i) {
    tasks[i].Finish();
    EXPECT_EQ(tasks[i].sum, static_cast<int>(100 * i));
    EXPECT_NE(tasks[i].executeThread, plat::CurrentThreadId());
  }
}

TEST_F(ThrTaskTest, StoppingTheWorkerFinishesWhatWasQueued) {
  Scheduler(1);
  CSumTask before, after;
  before.Start();
  // Dropping to no workers waits until the worker has emptied its queue, so the task has run
  // although Finish was not called on it.
  Scheduler(0);
  EXPECT_TRUE(before.executed) << "the quit entry comes after the task";
  after.Start();
  EXPECT_FALSE(after.executed);
  after.Finish();
  EXPECT_TRUE(after.executed);
  Scheduler(1);
  CSumTask last;
  last.Start();
  // Destroy drains the queue in the same way. It comes while the task is still in scope, as the
  // queue refers to it.
  CThrTaskScheduler::Destroy();
  EXPECT_TRUE(last.executed);
  // Completion is separate from execution, so it can still be collected after the scheduler that
  // ran the task is gone.
  before.Finish();
  EXPECT_EQ(before.finished, 1);
}

TEST(ThrTaskScheduler, AutomaticWorkerCount) {
  EXPECT_EQ(CThrTaskScheduler::AutomaticThreadCount(1, false), 0);
  EXPECT_EQ(CThrTaskScheduler::AutomaticThreadCount(2, false), 1);
  EXPECT_EQ(CThrTaskScheduler::AutomaticThreadCount(16, false), 1);
  EXPECT_EQ(CThrTaskScheduler::AutomaticThreadCount(16, true), 0);
  EXPECT_GE(CBaseSystemInfo::Instance()->GetProcessorCount(), 1u);
  EXPECT_GT(CBaseSystemInfo::Instance()->GetMemoryStatus(), 0u);
}

TEST(ThrEvent, WakesAWaitingThreadAndStaysSet) {
  CThrEvent event;
  EXPECT_FALSE(event.Wait(0));
  std::atomic<bool> woke{false};
  // Either order of Set and Wait passes: the event stays set, so a thread that begins to wait late
  // returns at once. The result is read only after Join.
  plat::CPlatThread waiter([&] { woke = event.Wait(CThrEvent::kInfinite); });
  event.Set();
  waiter.Join();
  EXPECT_TRUE(woke);
  EXPECT_TRUE(event.Wait(0)) << "stays set until reset";
  event.Reset();
  EXPECT_FALSE(event.Wait(1));
}
