// The rule a stored golden is compared by (tests/support/DspTestImage.h):
// what another processor's rounding does passes, what a fault does fails,
// and the figures name how far off a picture is.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/DspTestImage.h"

namespace {

// A 100 x 100 grey picture (a thousandth: 10 pixels) with `count` pixels of
// the first rows made `by` levels lighter in green.
CTestImage Grey(uint32_t count = 0, uint8_t by = 0, uint32_t width = 100) {
  CTestImage image(width, 100);
  for (uint32_t y = 0; y < 100; ++y)
    for (uint32_t x = 0; x < width; ++x) image.Set(x, y, {100, 100, 100, 255});
  for (uint32_t i = 0; i < count; ++i) image.Set(i % width, i / width, {100, uint8_t(100 + by), 100, 255});
  return image;
}

}  // namespace

TEST(TestGoldenRule, PassesWhatRoundingMovesAndFailsWhatAFaultMoves) {
  struct SCase {
    const char* what;
    CTestImage actual;
    bool matches;
    const char* figures;
  };
  const SCase cases[] = {
      {"the same bytes", Grey(), true, "0 pixels differ from the golden image by more than 2 (10 allowed), 0 by more "
                                       "than 32 (none allowed); the largest difference is 0"},
      {"every pixel off by 2", Grey(10000, 2), true, "the largest difference is 2"},
      {"a thousandth off by up to 32", Grey(10, 32), true, "10 pixels differ from the golden image by more than 2"},
      {"more than a thousandth off by 3", Grey(11, 3), false, "11 pixels differ from the golden image by more than 2 "
                                                              "(10 allowed), 0 by more than 32"},
      {"one pixel off by 33", Grey(1, 33), false, "1 by more than 32 (none allowed); the largest difference is 33"},
      {"a widget of 4 pixels missing", Grey(4, 155), false, "4 by more than 32"},
      {"another size", Grey(0, 0, 99), false, "99 x 100 pixels, the golden 100 x 100"},
  };
  const CTestImage golden = Grey();
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string figures;
    EXPECT_EQ(TestMatchesGoldenRule(c.actual, golden, &figures), c.matches);
    EXPECT_NE(figures.find(c.figures), std::string::npos) << figures;
  }
}
