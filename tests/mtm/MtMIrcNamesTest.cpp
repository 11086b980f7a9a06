// Names of users and channels on the chat server, and texts cut to its limits
// at character boundaries.
#include <gtest/gtest.h>

#include "mtm/MtMIrcNames.h"

namespace {

TEST(MtMIrcNamesTest, UserNicksAndChannelNamesReadBackAndOthersAreRefused) {
  for (const uint64_t id : {uint64_t(0), uint64_t(1), uint64_t(0x123456789A), kMtMUserIdMask}) {
    // The trace names the id that failed, since the same four checks run for every id in the list.
    SCOPED_TRACE(id);
    const std::string nick = MtMFormatUserNick(id);
    EXPECT_EQ(nick.size(), 9u);
    // Starting from all ones, a value above the mask, shows a parser that returns true without
    // writing its result.
    uint64_t back = ~uint64_t(0);
    ASSERT_TRUE(MtMParseUserNick(nick, back));
    EXPECT_EQ(back, id);
  }
  EXPECT_EQ(MtMFormatUserNick(0), "m00000000");
  // A nick is "m" and eight digits of five bits, 0-9 then a-v, so it holds 40 bits. The mask fills
  // each digit with 31, which is "v".
  EXPECT_EQ(MtMFormatUserNick(kMtMUserIdMask), "mvvvvvvvv");
  uint64_t id = 0;
  ASSERT_TRUE(MtMParseUserNick("MVVVVVVVV", id));
  EXPECT_EQ(id, kMtMUserIdMask);
  // Refused are texts too short, one digit short or long, with another first letter, or with a
  // character outside the digits: "w" would be 32.
  for (const char* other : {"", "m", "m0000000", "m000000000", "n00000000", "m0000000w", "m0000000-", "Bob"}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(MtMParseUserNick(other, id));
  }

  EXPECT_EQ(MtMFormatChannelName(0x0123456789ABCDEFull), "#mb2-0123456789abcdef");
  for (const uint64_t c : {uint64_t(0), uint64_t(0x0123456789ABCDEF), ~uint64_t(0)}) {
    ASSERT_TRUE(MtMParseChannelName(MtMFormatChannelName(c), id));
    EXPECT_EQ(id, c);
  }
  // Hex digits and the prefix are read in either case, though names are written in lower case.
  ASSERT_TRUE(MtMParseChannelName("#MB2-FFFFFFFFFFFFFFFF", id));
  EXPECT_EQ(id, ~uint64_t(0));
  // The sixteen digits are exact: fifteen, seventeen or a "g" are refused, and so is another
  // prefix.
  for (const char* other : {"#mb2-", "#mb2-0123456789abcde", "#mb2-0123456789abcdef0", "#mb2-0123456789abcdeg",
                            "#mb3-0123456789abcdef", "&mb2-0123456789abcdef", "#chat"}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(MtMParseChannelName(other, id));
  }
}

TEST(MtMIrcNamesTest, TextsAreCutAtCharacterBoundaries) {
  // "aé€𝄞": 1, 2, 3 and 4 bytes.
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E";
  struct Case {
    size_t max;
    size_t kept;
  };
  // The boundaries lie at 0, 1, 3, 6 and 10. A limit of 5 falls inside the three-byte character at
  // 3 to 5, so the cut goes back to 3.
  const Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 3}, {6, 6}, {7, 6}, {9, 6}, {10, 10}, {11, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    EXPECT_EQ(MtMCutUtf8(text, c.max).size(), c.kept);
  }
  // Stray continuation bytes are characters of their own.
  EXPECT_EQ(MtMCutUtf8("a\x80\x80\x80\x80", 3), "a\x80\x80");
  // With a limit of 1 the cut would part a lead byte from its continuation, so nothing is kept.
  EXPECT_EQ(MtMCutUtf8("\xE2\x82", 1), "");

  // Pieces are filled as far as whole characters allow: the first stops at 3 bytes because the
  // next character would make it 6.
  EXPECT_EQ(MtMSplitUtf8(text, 4), (std::vector<std::string>{"a\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9D\x84\x9E"}));
  EXPECT_EQ(MtMSplitUtf8(text, 2), (std::vector<std::string>{"a", "\xC3\xA9", "\xE2\x82", "\xAC", "\xF0\x9D", "\x84\x9E"}))
      << "a character longer than the limit is cut where the limit falls";
  EXPECT_TRUE(MtMSplitUtf8("", 360).empty());
  const std::vector<std::string> long_ = MtMSplitUtf8(std::string(700, 'x'), 360);
  ASSERT_EQ(long_.size(), 2u);
  EXPECT_EQ(long_[0].size(), 360u);
  EXPECT_EQ(long_[1].size(), 340u);
}

}  // namespace
