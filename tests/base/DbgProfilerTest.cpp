/*
 * Drives the profiler singleton with a clock moved by hand, so each expected tick total is exact.
 * The fixture installs the clock on a destroyed instance, and the tests then open and close nested
 * samples and read the totals back per label.
 */
#include "base/DbgProfiler.h"

#include <gtest/gtest.h>

#include "platform/PlatformClock.h"

namespace {

// A clock the test moves by hand.
class CStepClock : public plat::IPlatClock {
 public:
  int64_t GetCounter() override { return now; }
  int64_t GetFrequency() override { return 1000; }
  int64_t now = 0;
};

class DbgProfilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CDbgProfiler::Destroy();
    CDbgProfiler::SetClock(&m_clock);
  }
  void TearDown() override {
    // The profiler is given a pointer to m_clock, a member of this fixture, so it has to let go of
    // it before the fixture ends.
    CDbgProfiler::Destroy();
    CDbgProfiler::SetClock(nullptr);
  }
  CStepClock m_clock;
};

const char kOuter[] = "Outer";
const char kInner[] = "Inner";

TEST_F(DbgProfilerTest, EndSampleAddsElapsedTicksAndOneCallToThePoppedLabel) {
  CDbgProfiler* p = CDbgProfiler::Instance();
  EXPECT_EQ(p->GetFrequency(), 1000);
  p->BeginSample(kOuter);
  m_clock.now = 5;
  p->BeginSample(kInner);
  m_clock.now = 12;
  p->EndSample();  // Inner: 7
  m_clock.now = 20;
  p->EndSample();  // Outer: 20
  p->BeginSample(kInner);
  m_clock.now = 23;
  p->EndSample();  // Inner: +3
  const auto& e = p->GetEntries();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e.at(kOuter).calls, 1u);
  // Outer's 20 ticks include the 7 spent in Inner: a sample's time is not reduced by the ones
  // nested in it.
  EXPECT_EQ(e.at(kOuter).ticks, 20);
  EXPECT_EQ(e.at(kInner).calls, 2u);
  EXPECT_EQ(e.at(kInner).ticks, 10);
}

TEST_F(DbgProfilerTest, EndSampleWithoutOpenSampleDoesNothing) {
  CDbgProfiler* p = CDbgProfiler::Instance();
  p->EndSample();
  EXPECT_TRUE(p->GetEntries().empty());
  EXPECT_EQ(p->GetOpenSampleCount(), 0u);
}

TEST_F(DbgProfilerTest, ResetDropsEntriesButKeepsOpenSamples) {
  CDbgProfiler* p = CDbgProfiler::Instance();
  p->BeginSample(kOuter);
  p->BeginSample(kInner);
  m_clock.now = 4;
  p->EndSample();
  p->Reset();
  EXPECT_TRUE(p->GetEntries().empty());
  m_clock.now = 10;
  // Outer was opened at 0, so closing it at 10 gives 10 ticks, not the 6 since Reset at 4.
  p->EndSample();
  ASSERT_EQ(p->GetEntries().size(), 1u);
  EXPECT_EQ(p->GetEntries().at(kOuter).ticks, 10);
}

TEST_F(DbgProfilerTest, ScopeSamplesUnderItsLabel) {
  {
    CDbgProfileScope scope(kDbgProfAI);
    m_clock.now = 3;
  }
  EXPECT_EQ(CDbgProfiler::Instance()->GetEntries().at(kDbgProfAI).ticks, 3);
}

}  // namespace
