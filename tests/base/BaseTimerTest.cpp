/*
 * Drives the timer with a counter that the tests move by hand, so frame times come out exactly.
 * The reported frame time is the mean of the last three samples, each scaled and then limited to
 * 0.25 s, with two samples of 1 at the start.
 */
#include <gtest/gtest.h>

#include "base/BaseTimer.h"
#include "platform/PlatformClock.h"

namespace {

// A counter at 1,000,000 ticks per second that moves only when told.
class CFakeClock : public plat::IPlatClock {
 public:
  int64_t GetCounter() override { return now; }
  int64_t GetFrequency() override { return 1000000; }
  int64_t now = 5000000000;
};

class BaseTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CBaseTimer::SetClock(&m_clock);
    // The old timer goes after the clock is set, so the next Instance() starts on the fake
    // counter.
    CBaseTimer::Destroy();
  }
  void TearDown() override {
    // The timer and then the clock pointer are dropped here because m_clock dies with the fixture.
    CBaseTimer::Destroy();
    CBaseTimer::SetClock(nullptr);
  }
  // Advances the counter by `seconds` and updates; returns the frame time.
  float Frame(double seconds) {
    m_clock.now += static_cast<int64_t>(seconds * 1000000.0);
    CBaseTimer::Instance()->Update();
    return CBaseTimer::Instance()->GetFrameTime();
  }

  CFakeClock m_clock;
};

}  // namespace

TEST_F(BaseTimerTest, StartUpSamplesThenSteadyFrames) {
  // The samples are 1, 1, 0, then 1, 0, 0.1, then 0, 0.1, 0.1; the fourth frame is the first free
  // of start-up values.
  EXPECT_NEAR(Frame(7.0), 2.0 / 3.0, 1e-6) << "the first update measures nothing";
  EXPECT_NEAR(Frame(0.1), 1.1 / 3.0, 1e-6);
  EXPECT_NEAR(Frame(0.1), 0.2 / 3.0, 1e-6);
  EXPECT_NEAR(Frame(0.1), 0.1, 1e-6);
  EXPECT_NEAR(CBaseTimer::Instance()->GetTime(), 2.0 / 3.0 + 1.1 / 3.0 + 0.2 / 3.0 + 0.1, 1e-5);
}

TEST_F(BaseTimerTest, LongFramesAreClampedBeforeSmoothing) {
  Frame(0);
  for (int i = 0; i < 3; ++i) Frame(0.1);
  // The 3 s count as 0.25, giving a mean of 0.15.
  EXPECT_NEAR(Frame(3.0), (0.1 + 0.1 + 0.25) / 3.0, 1e-6);
  Frame(0.1);
  EXPECT_NEAR(Frame(0.1), (0.25 + 0.1 + 0.1) / 3.0, 1e-6);

  // Scale 2 doubles 0.2 s frames to 0.4, clamped to 0.25.
  CBaseTimer::Instance()->SetTimeScale(2.0f);
  for (int i = 0; i < 3; ++i) Frame(0.2);
  EXPECT_NEAR(CBaseTimer::Instance()->GetFrameTime(), 0.25, 1e-6);
  EXPECT_FLOAT_EQ(CBaseTimer::Instance()->GetTimeScale(), 2.0f);
}

TEST_F(BaseTimerTest, ScaleZeroStopsTheMeasuredClock) {
  CBaseTimer::Instance()->SetTimeScale(0.0f);
  Frame(0);
  for (int i = 0; i < 5; ++i) Frame(0.5);
  EXPECT_EQ(CBaseTimer::Instance()->GetFrameTime(), 0.0f);
  // Only the start-up samples (1 + 1, then 1) ever counted.
  EXPECT_NEAR(CBaseTimer::Instance()->GetTime(), 1.0, 1e-6);
}

TEST_F(BaseTimerTest, FixedStepReplacesTheCounterAndIsClampedToo) {
  CBaseTimer::Instance()->SetFixedStep(1.0f / 30.0f);
  for (double real : {2.0, 0.001, 0.5}) Frame(real);
  EXPECT_FLOAT_EQ(CBaseTimer::Instance()->GetFrameTime(), 0.033333335f);
  CBaseTimer::Instance()->SetFixedStep(1.0f);
  for (int i = 0; i < 3; ++i) Frame(0);
  EXPECT_NEAR(CBaseTimer::Instance()->GetFrameTime(), 0.25, 1e-6);
  CBaseTimer::Instance()->ClearFixedStep();
  // The counter must be followed during fixed steps too: otherwise the first measured frame would
  // span them all and be clamped to 0.25, not 0.05.
  for (int i = 0; i < 3; ++i) Frame(0.05);
  EXPECT_NEAR(CBaseTimer::Instance()->GetFrameTime(), 0.05, 1e-6);
  EXPECT_EQ(CBaseTimer::Instance()->GetCounter(), m_clock.now);
}

TEST(BaseTimer, MonotonicClockMovesForward) {
  plat::IPlatClock& clock = plat::MonotonicClock();
  const int64_t a = clock.GetCounter();
  // Two quick reads may return the same tick, so equality is allowed.
  EXPECT_LE(a, clock.GetCounter());
  EXPECT_EQ(clock.GetFrequency(), 1000000000);
}
