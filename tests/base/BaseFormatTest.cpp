#include <gtest/gtest.h>

#include <string>

#include "base/BaseFormat.h"

TEST(BaseFormat, PositionalDirectivesInWideAndNarrowTexts) {
  struct SCase {
    const char* pattern;
    std::string expected;
  };
  // Values: a wide suffix, 2, 2 and a build number, as the main menu's version label has them.
  const SCase cases[] = {
      {"Mythbinder2%1%%2%.%|3$02| Build #%4%", "Mythbinder2 2.02 Build #85918"},
      {"%4%-%1$02d-%|3$03|", "85918-  -002"},  // a text value ignores the zero fill
      {"%2$02d:%3$02d", "02:02"},
      {"%2$-4d|", "2   |"},
      {"%2$x %4$X %4$o", "2 14F9E 247636"},
      {"%2$.2f", "2.00"},
      {"100%% of %2%", "100% of 2"},
      {"%d %d %s", "  2 2"},  // in turn: the text, then the numbers
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.pattern);
    const std::string pattern = c.pattern;
    EXPECT_EQ(FormatPositional(pattern, {u" ", 2, 2u, 85918}), c.expected);
    const std::u16string wide(pattern.begin(), pattern.end());
    const std::u16string expected(c.expected.begin(), c.expected.end());
    EXPECT_EQ(FormatPositional(wide, {u" ", 2, 2u, 85918}), expected);
  }
}

TEST(BaseFormat, MissingValuesPrintNothingAndExtraOnesAreDropped) {
  EXPECT_EQ(FormatPositional(u"%1% (%2%)", {u"Gorm"}), u"Gorm ()");
  EXPECT_EQ(FormatPositional(u"%1%", {u"a", u"b", 3}), u"a");
  EXPECT_EQ(FormatPositional(u"%3$02d|%0%", {1}), u"|");  // there is no value 0
  EXPECT_EQ(FormatPositional(std::string("%1% and %1%"), {std::string("x")}), "x and x");
}

TEST(BaseFormat, MalformedDirectivesStandAsWrittenAndHugeWidthsAreCapped) {
  EXPECT_EQ(FormatPositional(u"50% more", {1}), u"50% more");
  EXPECT_EQ(FormatPositional(u"end %", {1}), u"end %");
  EXPECT_EQ(FormatPositional(u"%|1$02", {1}), u"%|1$02");
  EXPECT_EQ(FormatPositional(u"%1$999999999d", {1}).size(), 255u);
  EXPECT_EQ(FormatPositional(u"%1$.1s", {u"\u00e9t\u00e9"}), u"\u00e9");  // cut by characters, not bytes
  EXPECT_EQ(FormatPositional("%1%", {u"\u00e9"}), "\xc3\xa9");            // wide values become UTF-8
  EXPECT_EQ(FormatPositional("%1$g %2%", {0.5, -7}), "0.5 -7");
}
