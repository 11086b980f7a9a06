// The chat server's line protocol: what the parser takes and refuses, the
// writer's refusals of text that would end a line or add a parameter, and the
// stream reader's cut at LF with over-long lines dropped whole.
#include <gtest/gtest.h>

#include "mtm/MtMIrcLine.h"

namespace {

// Checks the three steps between a byte stream and a parsed line: the reader cuts the stream into
// lines without their ends, the parser turns such a line into prefix, command and parameters, and
// the writer turns these back into text with CR LF. Most tests run a table of cases and compare
// whole results. Refusals are compared by their exact error text, so rewording a message means
// changing the tables too.
TEST(MtMIrcLineTest, ParsesPrefixCommandAndParameters) {
  struct Case {
    std::string line;
    SMtMIrcLine expected;
  };
  const std::string fourteen = "1 2 3 4 5 6 7 8 9 10 11 12 13 14";
  std::vector<std::string> fifteen = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "last word"};
  const Case cases[] = {
      {"PING :irc.local", {"", "PING", {"irc.local"}}},
      {":irc.local 001 m0000000a :Welcome home", {"irc.local", "001", {"m0000000a", "Welcome home"}}},
      {":m1!~u@127.0.0.1 PRIVMSG #mb2-00 :[Admin] hi", {"m1!~u@127.0.0.1", "PRIVMSG", {"#mb2-00", "[Admin] hi"}}},
      {"privmsg  #c   x", {"", "PRIVMSG", {"#c", "x"}}},  // runs of blanks, lower-case command
      {"TOPIC #c :", {"", "TOPIC", {"#c", ""}}},             // an empty trailing parameter
      {"MODE #c +l 4 ", {"", "MODE", {"#c", "+l", "4"}}},     // a blank at the end
      {"QUIT", {"", "QUIT", {}}},
      {"PRIVMSG #c ::-)", {"", "PRIVMSG", {"#c", ":-)"}}},
      {"X " + fourteen + " :last word", {"", "X", fifteen}},
      {"X " + std::string(508, 'a'), {"", "X", {std::string(508, 'a')}}},  // 510 bytes and CR LF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SMtMIrcLine parsed;
    std::string error;
    ASSERT_TRUE(MtMParseIrcLine(c.line, parsed, error)) << error;
    EXPECT_EQ(parsed, c.expected);
  }
}

TEST(MtMIrcLineTest, RefusesMalformedLinesWhole) {
  struct Case {
    std::string line;
    std::string error;
  };
  // A numeric command needs exactly three digits, so both 12 and 0012 fail. The explicit length 15
  // keeps the NUL and the b after it; without it the string would end at the NUL and be a valid
  // line. The limit of 15 parameters includes the one after the colon. In the last case 2 + 509
  // bytes and CR LF make 513.
  const Case cases[] = {
      {"", "no command"},
      {"   ", "no command"},
      {":irc.local", "empty prefix or no command"},
      {": PING", "empty prefix or no command"},
      {":irc.local  ", "no command"},
      {"12 x", "malformed command"},
      {"0012 x", "malformed command"},
      {"PR1VMSG x", "malformed command"},
      {":a\xff PRIV-MSG x", "malformed command"},
      {std::string("PRIVMSG #c :a\0b", 15), "NUL, CR or LF inside the line"},
      {"PRIVMSG #c :a\rb", "NUL, CR or LF inside the line"},
      {"X 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", "more than 15 parameters"},
      {"X 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 :16", "more than 15 parameters"},
      {"X " + std::string(509, 'a'), "line longer than 512 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SMtMIrcLine parsed;
    std::string error;
    EXPECT_FALSE(MtMParseIrcLine(c.line, parsed, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(MtMIrcLineTest, WritesLinesThatReadBackAndRefusesInjectedOnes) {
  // The last parameter may be empty, hold a blank or start with a colon, and the writer has to
  // mark it so that it reads back the same: ":-)" must go out as "::-)".
  const SMtMIrcLine good[] = {
      {"", "NICK", {"m0000000a"}},
      {"", "PRIVMSG", {"#mb2-0123456789abcdef", "hi <b> there"}},
      {"", "TOPIC", {"#c", ""}},
      {"", "PRIVMSG", {"#c", ":-)"}},
      {"irc.local", "433", {"*", "m1", "Nickname already in use"}},
      {"", "X", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15 16"}},
  };
  for (const SMtMIrcLine& line : good) {
    SCOPED_TRACE(line.Command);
    std::string text, error;
    ASSERT_TRUE(MtMWriteIrcLine(line, text, error)) << error;
    // For a shorter text size() - 2 would wrap round to a huge position and substr would throw.
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    SMtMIrcLine back;
    // The line end is cut off first because the parser refuses CR and LF inside a line.
    ASSERT_TRUE(MtMParseIrcLine(std::string_view(text).substr(0, text.size() - 2), back, error)) << error;
    EXPECT_EQ(back, line);
  }
  std::string text, error;
  ASSERT_TRUE(MtMWriteIrcLine({"", "PRIVMSG", {"#c", "hi there"}}, text, error));
  EXPECT_EQ(text, "PRIVMSG #c :hi there\r\n");

  struct Bad {
    SMtMIrcLine line;
    std::string error;
  };
  // A blank is refused only before the last parameter, where "#c x" would read back as two. In the
  // last case "PRIVMSG #c " takes 11 bytes, so 500 letters and CR LF come to at least 513.
  const Bad bad[] = {
      {{"", "PRIVMSG", {"#c", "hi\r\nQUIT :bye"}}, "NUL, CR or LF in a parameter"},
      {{"", "PRIVMSG", {"#c", std::string("a\0b", 3)}}, "NUL, CR or LF in a parameter"},
      {{"", "JOIN", {"#c x", "key"}}, "a parameter before the last is empty, holds a blank or starts with ':'"},
      {{"", "JOIN", {"", "key"}}, "a parameter before the last is empty, holds a blank or starts with ':'"},
      {{"", "JOIN", {":c", "key"}}, "a parameter before the last is empty, holds a blank or starts with ':'"},
      {{"", "PRIV MSG", {}}, "malformed command"},
      {{"", "", {}}, "malformed command"},
      {{"a b", "PING", {}}, "malformed prefix"},
      {{"", "X", std::vector<std::string>(16, "p")}, "more than 15 parameters"},
      {{"", "PRIVMSG", {"#c", std::string(500, 'a')}}, "line longer than 512 bytes"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.error);
    // Filled beforehand to show that a refused line leaves the caller's text as it was, with no
    // half-written command in it.
    std::string out = "kept";
    EXPECT_FALSE(MtMWriteIrcLine(b.line, out, error));
    EXPECT_EQ(error, b.error);
    EXPECT_EQ(out, "kept") << "nothing appended";
  }
}

// The nick ends at the first '!' or '@'; a server's name has neither and comes back whole.
TEST(MtMIrcLineTest, PrefixNick) {
  EXPECT_EQ(MtMIrcPrefixNick("m1!~u@127.0.0.1"), "m1");
  EXPECT_EQ(MtMIrcPrefixNick("m1@host"), "m1");
  EXPECT_EQ(MtMIrcPrefixNick("irc.local"), "irc.local");
}

TEST(MtMIrcLineTest, TheReaderCutsAtLineEndsAndDropsOverLongLinesWhole) {
  CMtMIrcLineReader reader;
  std::vector<std::string> lines;
  auto drain = [&] {
    std::string line;
    while (reader.Next(line)) lines.push_back(line);
  };
  // Split anywhere, CR LF or a bare LF, an empty line kept for the parser.
  reader.Feed("PING :a\r");
  // A CR alone ends nothing: the line stays in the reader until the LF arrives.
  drain();
  EXPECT_TRUE(lines.empty());
  // The LF completes the first line, and "PI" waits for the rest of its word in the next call. The
  // "X" at the end has no LF yet and stays behind.
  reader.Feed("\nPI");
  reader.Feed("NG :b\n\r\nX");
  drain();
  EXPECT_EQ(lines, (std::vector<std::string>{"PING :a", "PING :b", ""}));
  EXPECT_EQ(reader.TakeDroppedCount(), 0u);

  // 510 bytes and CR LF pass; 511 and CR LF, 511 and a bare LF, or 600 in
  // pieces, are dropped whole and the line after each still arrives.
  lines.clear();
  reader.Feed("\r\n");  // ends the "X" above
  reader.Feed(std::string(510, 'a') + "\r\n");
  // The limit applies to the text without its end: 511 bytes and a bare LF make only 512, yet the
  // line is dropped.
  reader.Feed(std::string(511, 'b') + "\r\n" + std::string(511, 'd') + "\nAFTER 1\r\n");
  // The sixth piece takes the line past 510 bytes, but its end comes only with the next Feed.
  // Until then the reader has to keep skipping, and it counts the line once.
  for (int i = 0; i < 6; ++i) {
    reader.Feed(std::string(100, 'c'));
    drain();
  }
  reader.Feed("\r\nAFTER 2\r\n");
  drain();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "X");
  EXPECT_EQ(lines[1], std::string(510, 'a'));
  EXPECT_EQ(lines[2], "AFTER 1");
  EXPECT_EQ(lines[3], "AFTER 2");
  // One each for the b, d and c lines. Taking the count sets it back to 0, as the second call
  // shows.
  EXPECT_EQ(reader.TakeDroppedCount(), 3u);
  EXPECT_EQ(reader.TakeDroppedCount(), 0u);
}

}  // namespace
