#include "platform/PlatformFloat.h"

#include <gtest/gtest.h>

#include <cmath>

#if defined(__SSE2__)
TEST(PlatformFloatTest, SimulationModeRoundsToNearestWithEveryExceptionMaskedAndKeepsDenormalControl) {
  const uint32_t saved = plat::GetFloatControl();
  // Round toward zero, divide-by-zero and invalid unmasked, flush-to-zero and
  // denormals-are-zero on.
  const uint32_t odd = (saved & ~0x7F80u) | 0x6000u | 0x8040u | 0x1280u;
  plat::SetFloatControl(odd & ~0x0280u);
  plat::SetSimulationFloatMode();
  const uint32_t mode = plat::GetFloatControl();
  plat::SetFloatControl(saved);
  EXPECT_EQ(mode & 0x6000u, 0u);
  EXPECT_EQ(mode & 0x1F80u, 0x1F80u);
  EXPECT_EQ(mode & 0x8040u, 0x8040u);

  // With the mode set, a division rounds to nearest and 1/0 gives infinity
  // without trapping.
  plat::SetFloatControl(saved | 0x6000u);
  plat::SetSimulationFloatMode();
  volatile float one = 1.0f, three = 3.0f, zero = 0.0f;
  EXPECT_EQ(one / three, 0.333333343f);
  EXPECT_TRUE(std::isinf(one / zero));
  plat::SetFloatControl(saved);
}
#endif
