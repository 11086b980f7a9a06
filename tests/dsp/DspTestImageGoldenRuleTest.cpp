// The rule a stored golden is compared by (tests/support/DspTestImage.h):
// what another processor's rounding does passes, what a fault does fails,
// and the figures name how far off a picture is.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/DspTestImage.h"

namespace {

// A 200 x 100 grey picture (0.5 %: 100 pixels; 0.1 %: 20) with `count`
// pixels of the first rows made `by` levels lighter in green.
CTestImage Grey(uint32_t count = 0, uint8_t by = 0, uint32_t width = 200) {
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
      {"the same bytes", Grey(), true, "0 pixels differ from the golden image by more than 2 (100 allowed), 0 by "
                                       "more than 8 (20 allowed); the largest difference is 0"},
      {"every pixel off by 2", Grey(20000, 2), true, "the largest difference is 2"},
      {"0.5 % off by up to 8", Grey(100, 8), true, "100 pixels differ from the golden image by more than 2"},
      {"0.1 % off by anything", Grey(20, 155), true, "20 by more than 8 (20 allowed)"},
      {"more than 0.5 % off by 3", Grey(101, 3), false, "101 pixels differ from the golden image by more than 2 "
                                                        "(100 allowed), 0 by more than 8"},
      {"a widget of 21 pixels missing", Grey(21, 155), false, "21 by more than 8 (20 allowed); the largest "
                                                              "difference is 155"},
      {"another size", Grey(0, 0, 199), false, "199 x 100 pixels, the golden 200 x 100"},
  };
  const CTestImage golden = Grey();
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string figures;
    EXPECT_EQ(TestMatchesGoldenRule(c.actual, golden, &figures), c.matches);
    EXPECT_NE(figures.find(c.figures), std::string::npos) << figures;
  }
}
