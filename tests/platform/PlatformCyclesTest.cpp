#include <gtest/gtest.h>

#include "platform/PlatformCycles.h"
#include "support/TestCycleCounter.h"

TEST(PlatformCycles, AnInstalledCounterIsReadUntilItIsRemoved) {
  const uint64_t before = plat::ReadCycles();
  EXPECT_GE(plat::ReadCycles(), before);
  {
    CTestCycleCounter counter(1000);
    EXPECT_EQ(plat::ReadCycles(), 0u);
    EXPECT_EQ(plat::ReadCycles(), 1000u);
    {
      CTestCycleCounter inner(7);
      EXPECT_EQ(plat::ReadCycles(), 0u);
    }
    // The outer counter is back in place where it stood.
    EXPECT_EQ(plat::ReadCycles(), 2000u);
  }
  // The time-stamp counter again: far past the test counter's values.
  EXPECT_GE(plat::ReadCycles(), before);
}
