/*
 * Feeds the visual clock chosen times and simulation steps and checks the time, frame delta and
 * interpolation factor it derives. Update takes the current time, the step number, the time
 * stepping began and the step rate. The clock and the frame timer are singletons, so each test
 * destroys those it made.
 */
#include "vis/base/VisTime.h"

#include <gtest/gtest.h>

#include "base/BaseTimer.h"

namespace {

// A step-mode clock for one test.
struct SStepClock {
  // Creation and destruction are tied to scope, so the clock made in each pass of a loop is gone
  // before the next one is created.
  SStepClock() { clock = CVisTime::CreateInstance(0); }
  ~SStepClock() { CVisTime::DestroyInstance(); }
  CVisTime* clock;
};

}  // namespace

TEST(VisTime, FirstUpdateAfterResetHasNoDeltaButTheTimeAdvances) {
  SStepClock c;
  c.clock->Update(0.25, 2, 0.0, 10.0f);
  EXPECT_FLOAT_EQ(c.clock->GetTime(), 0.25f);
  EXPECT_EQ(c.clock->GetFrameDelta(), 0.0f);
  c.clock->Update(0.28, 2, 0.0, 10.0f);
  EXPECT_NEAR(c.clock->GetFrameDelta(), 0.03f, 1e-6f);
  c.clock->Reset();
  c.clock->Update(0.29, 2, 0.0, 10.0f);
  EXPECT_EQ(c.clock->GetFrameDelta(), 0.0f);
  EXPECT_EQ(c.clock->GetFrameCount(), 1u);
}

TEST(VisTime, StopsAtTheNextStepAndGoesBehindItInACatchUp) {
  struct SCase {
    const char* what;
    double now;
    uint32_t step;
    // factor is time * rate - step: 0.25 * 10 - 2 = 0.5 in the first case. The time is capped at
    // (step + 1) / rate, here 3 / 10 = 0.3, which keeps the factor at 1 or below.
    float time, factor;
  };
  // Rate 10, stepping began at 1.0; each case starts on a fresh clock.
  const SCase cases[] = {
      {"between steps", 1.25, 2, 0.25f, 0.5f},
      {"a pause past step + 1 stops there", 5.0, 2, 0.3f, 1.0f},
      {"a catch-up of many steps leaves the factor negative", 1.05, 4, 0.05f, -3.5f},
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.what);
    SStepClock c;
    c.clock->Update(k.now, k.step, 1.0, 10.0f);
    EXPECT_NEAR(c.clock->GetTime(), k.time, 1e-5f);
    EXPECT_NEAR(c.clock->GetInterpolationFactor(), k.factor, 1e-4f);
    EXPECT_LE(c.clock->GetInterpolationFactor(), 1.0f);
  }
  // The time never goes back.
  SStepClock c;
  c.clock->Update(1.29, 2, 1.0, 10.0f);
  c.clock->Update(1.10, 2, 1.0, 10.0f);
  EXPECT_NEAR(c.clock->GetTime(), 0.29f, 1e-5f);
  EXPECT_EQ(c.clock->GetFrameDelta(), 0.0f);
}

TEST(VisTime, RealTimeModeReadsTheFrameTimerButStillKeepsItsFields) {
  CBaseTimer::Instance()->SetFixedStep(0.05f);
  CBaseTimer::Instance()->Update();
  CBaseTimer::Instance()->Update();
  CVisTime* clock = CVisTime::CreateInstance(1);
  // Step 100 at rate 10 allows times up to 10.1, so 9.0 is stored uncapped and shows once the mode
  // flips.
  clock->Update(9.0, 100, 0.0, 10.0f);
  EXPECT_EQ(clock->GetTime(), CBaseTimer::Instance()->GetTime());
  EXPECT_EQ(clock->GetFrameCount(), 1u);
  clock->FlipMode();
  EXPECT_FLOAT_EQ(clock->GetTime(), 9.0f);
  CVisTime::DestroyInstance();
  CBaseTimer::Destroy();
}

TEST(VisTime, DaySpeedScalesTheShownTimeOfDay) {
  SStepClock c;
  // Without a game the simulation's day time is 0: the offset alone shows.
  c.clock->SetDayTime(0.75f);
  EXPECT_FLOAT_EQ(c.clock->GetDayTime(), 0.75f);
  c.clock->SetDayTimeSpeed(2.0f);
  // 0.75 * 2 = 1.5, and the day wraps at 1, leaving 0.5.
  EXPECT_FLOAT_EQ(c.clock->GetDayTime(), 0.5f);
  c.clock->Reset();
  EXPECT_FLOAT_EQ(c.clock->GetDayTime(), 0.0f);
  EXPECT_FLOAT_EQ(c.clock->GetDayTimeSpeed(), 1.0f);
}
