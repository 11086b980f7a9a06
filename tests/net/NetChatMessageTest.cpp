// The chat line record of messages 710 and 711: its bytes, and payloads that
// do not read whole dropped with one line naming the sender, never thrown.
#include <gtest/gtest.h>

#include <string>

#include "base/BaseMemoryStream.h"
#include "net/NetChatMessage.h"
#include "net/NetDropLog.h"
#include "support/NetTestKit.h"

using namespace std::string_literals;

namespace {

std::string Bytes(const SChatMessage& line) {
  CBaseMemoryStreamOutput out;
  line.Write(out);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

std::string U32(uint32_t v) {
  return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

class NetChatMessageTest : public CNetTest {};

}  // namespace

TEST_F(NetChatMessageTest, HiIsTwoCodeUnitsAndTheToAllFlag) {
  const std::string hi = Bytes(SChatMessage(u"Hi", 1));
  EXPECT_EQ(hi, std::string("\x02\x00\x00\x00\x48\x00\x69\x00\x01\x00\x00\x00", 12));
  // A unit beyond one byte, and the team flag.
  EXPECT_EQ(Bytes(SChatMessage(u"\u00e9\u20ac", 0)), std::string("\x02\x00\x00\x00\xe9\x00\xac\x20\x00\x00\x00\x00", 12));
  SChatMessage back;
  CNetDropLog log;
  ASSERT_TRUE(NetReadChatLine(3, u"Bob", CNetMsg(kNetMsgPregameChat, kNetChannelChat, 0, NetView(hi)), 255, back, log));
  EXPECT_EQ(back.GetText(), u"Hi");
  EXPECT_EQ(back.ToAll, 1u);
  EXPECT_TRUE(NetLines().empty());
}

// A line is shown as text: control and direction characters a peer put in
// are dropped, so that nothing reorders or breaks the lines around it.
TEST_F(NetChatMessageTest, ControlAndDirectionCharactersAreDropped) {
  const struct {
    std::u16string sent;
    std::u16string shown;
  } cases[] = {
      {u"abc\u202Edef", u"abcdef"},
      {u"\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069\u200E\u200F\u061Cok", u"ok"},
      {u"H\u200Bo\u200Cs\u200Dt\u2060:\uFEFF", u"Host:"},  // invisible spaces and joiners
      {u"a\tb\nc\u0007\u007F\u0085d", u"abcd"},
      {u"\u00e9\u05d0\u0627 \u20ac", u"\u00e9\u05d0\u0627 \u20ac"},  // letters of any direction stay
  };
  for (const auto& c : cases) {
    const std::string bytes = Bytes(SChatMessage(c.sent, 1));
    SChatMessage back;
    CNetDropLog log;
    ASSERT_TRUE(NetReadChatLine(3, u"Bob", CNetMsg(kNetMsgChat, kNetChannelChat, 0, NetView(bytes)), 255, back, log));
    EXPECT_EQ(back.GetText(), c.shown);
  }
}

TEST_F(NetChatMessageTest, APayloadThatDoesNotReadWholeIsDroppedWithALineNamingTheSender) {
  struct Case {
    const char* name;
    std::string payload;
    bool read;
    const char* why;
  };
  const std::string hi = "H\0i\0"s;
  const std::string four = "abcd";  // two code units
  const Case cases[] = {
      {"count 3, two code units and a flag", U32(3) + hi + U32(1), false, "the text is longer than the payload"},
      {"count 2, text, no flag", U32(2) + hi, false, "the text is longer than the payload"},
      {"count 2, bytes after the flag", U32(2) + hi + U32(1) + "x", false, "bytes after the to-all flag"},
      {"count above the edit's maximum", U32(5) + four + four + "ab" + U32(1), false,
       "the text is longer than a chat line may be"},
      {"count 0x7FFFFFFF", U32(0x7FFFFFFF) + hi + U32(1), false, "the text is longer than the payload"},
      {"count 0xFFFFFFFF", U32(0xFFFFFFFF) + U32(1), false, "the text is longer than the payload"},
      {"nothing", "", false, "shorter than a chat line"},
      {"the edit's maximum", U32(4) + four + four + U32(0), true, nullptr},
      {"an empty line", U32(0) + U32(1), true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDbgLogger::Instance()->ClearHistory();
    SChatMessage line(u"kept", 7);
    CNetDropLog log;
    const CNetMsg msg(kNetMsgChat, kNetChannelChat, 0, NetView(c.payload));
    EXPECT_EQ(NetReadChatLine(3, u"Bob", msg, 4, line, log), c.read);
    if (c.read) {
      EXPECT_TRUE(NetLines().empty());
      continue;
    }
    EXPECT_EQ(NetLines(), std::vector<std::string>{"[INFO][NET]: Chat line 710 of player 3 \"Bob\" dropped (" +
                                                   std::to_string(c.payload.size()) + " bytes): " + c.why});
    EXPECT_EQ(line.GetText(), u"kept");  // nothing half read
    EXPECT_EQ(line.ToAll, 7u);
  }
}
