// A channel's record as key/value texts and as the topic that carries them:
// the numbers' layout, the text limits, the escapes, and hostile topics or
// numbers refused so that their channel stays unlisted.
#include <gtest/gtest.h>

#include "mtm/MtMDefines.h"

namespace {

// A game record with values at the edges of their types: 255, 65535 and 4294967295 show
// truncation, and -1 shows a lost sign. The largest of the 32 values is 31 * 2047 = 63457, which
// still fits 16 bits.
SMtMChannel GameChannel() {
  SMtMChannel c;
  c.Title = "Bob's game";
  c.MaxUsers = 4;
  c.NumUsers = 1;
  c.ExtraA = -1;
  c.Type = kMtMChannelTypeGame;
  for (size_t i = 0; i < c.Game.Values.size(); ++i) c.Game.Values[i] = static_cast<uint16_t>(i * 2047);
  c.Game.ByteA = 255;
  c.Game.BuildKind = 1;
  c.Game.Version = 0x01020304;
  c.Game.MapName = "Two Rivers";
  c.Game.MapCrc = 4294967295u;
  c.Game.GameDataCrc = 7;
  c.Game.TeamSetupIndex = 2;
  c.Game.GameMode = 65535;
  c.Game.ByteC = 3;
  c.Game.Content = 2;
  c.Game.HostAddresses = "192.168.1.20 203.0.113.7";
  return c;
}

// Compares the fields that travel in the texts. Id and Owner are left out because no key carries
// them. A field added to the record must be added here too, or its loss in a round trip goes
// unnoticed.
bool SameChannel(const SMtMChannel& a, const SMtMChannel& b) {
  const SMtMGameDescription& g = a.Game;
  const SMtMGameDescription& h = b.Game;
  return a.Title == b.Title && a.MaxUsers == b.MaxUsers && a.NumUsers == b.NumUsers && a.ExtraA == b.ExtraA &&
         a.Type == b.Type && a.Closed == b.Closed && g.Values == h.Values && g.ByteA == h.ByteA &&
         g.BuildKind == h.BuildKind && g.Version == h.Version && g.MapName == h.MapName && g.MapCrc == h.MapCrc &&
         g.GameDataCrc == h.GameDataCrc && g.TeamSetupIndex == h.TeamSetupIndex && g.GameMode == h.GameMode &&
         g.ByteC == h.ByteC && g.Content == h.Content && g.HostAddresses == h.HostAddresses;
}

TEST(MtMLobbyDataTest, NumbersAndKeysAsWritten) {
  MtMLobbyData zero;
  SMtMGameDescription().Encode(zero);
  std::string zeros = "0";
  // 41 zeros with 40 spaces between them make the 81 characters checked below: 32 values and nine
  // further numbers.
  for (int i = 1; i < 41; ++i) zeros += " 0";
  ASSERT_EQ(zeros.size(), 81u);
  EXPECT_EQ(zero["mb2integers"], zeros);

  SMtMChannel chat;
  chat.Type = kMtMChannelTypeChat;
  chat.Title = "Mythbinder Chat";
  // A chat channel writes no game keys, so this name must not show up in the exact comparison
  // below.
  chat.Game.MapName = "never written";
  MtMLobbyData chatData;
  chat.Encode(chatData);
  EXPECT_EQ(chatData, (MtMLobbyData{{"channelintegers", "0 0 0 1 0"}, {"title", "Mythbinder Chat"}}));

  MtMLobbyData game;
  GameChannel().Encode(game);
  // The order is MaxUsers, NumUsers, ExtraA, Type, Closed. ExtraA is written with its sign.
  EXPECT_EQ(game["channelintegers"], "4 1 -1 0 0");
  const std::string& numbers = game["mb2integers"];
  // The nine numbers after the 32 values, from ByteA to Content; Version 0x01020304 is 16909060 in
  // decimal. If the pattern is missing, find gives npos and substr throws, which fails the test.
  EXPECT_EQ(numbers.substr(numbers.find(" 255 1 ")), " 255 1 16909060 4294967295 7 2 65535 3 2");
  EXPECT_EQ(game.size(), 5u);
}

TEST(MtMLobbyDataTest, ATopicCarriesTheRecordByteForByte) {
  SMtMChannel game = GameChannel();
  // "%" and ";" have a meaning in the topic and \x01 is a control byte, so these three are
  // escaped; spaces, "<", ">" and "&" pass as they are.
  game.Title = "50% off; <b>&\x01";
  MtMLobbyData data;
  game.Encode(data);
  const std::string topic = MtMEncodeTopic(data);
  // The whole text is compared, because other players' programs read it: the keys stand in
  // ascending order, ";" separates the pairs and the escapes use upper-case hex digits.
  EXPECT_EQ(topic,
            "mb2 channelintegers=4 1 -1 0 0;mapname=Two Rivers;mb2integers=0 2047 4094 6141 8188 10235 12282 14329 "
            "16376 18423 20470 22517 24564 26611 28658 30705 32752 34799 36846 38893 40940 42987 45034 47081 49128 "
            "51175 53222 55269 57316 59363 61410 63457 255 1 16909060 4294967295 7 2 65535 3 2;natresolvedip=192.168.1.20 "
            "203.0.113.7;title=50%25 off%3B <b>&%01");
  EXPECT_LE(topic.size(), kMtMMaxTopicBytes);
  MtMLobbyData back;
  std::string error;
  ASSERT_TRUE(MtMDecodeTopic(topic, back, error)) << error;
  EXPECT_EQ(back, data);
  SMtMChannel read;
  ASSERT_TRUE(read.Decode(back));
  // Compared with the source record and not just with the map, so a field that Encode and Decode
  // place differently is found.
  EXPECT_TRUE(SameChannel(read, game));
  EXPECT_EQ(read.Game.SplitHostAddresses(), (std::vector<std::string>{"192.168.1.20", "203.0.113.7"}));

  // Every byte value survives in a value; keys are read in lower case.
  std::string all;
  // The counter is an int because an unsigned char would wrap before 256. Bytes from 128 up have
  // to pass unescaped: "mb2 title=" and 255 bytes make 265, and escaping those 128 would add 256
  // more, far over the 380-byte limit.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  ASSERT_TRUE(MtMDecodeTopic(MtMEncodeTopic({{"title", all}}), back, error)) << error;
  EXPECT_EQ(back["title"], all);
  ASSERT_TRUE(MtMDecodeTopic("mb2 TiTle=a=b;x=%3b%3B", back, error)) << error;
  // The first "=" ends the key, and later ones belong to the value. Escapes are read with hex
  // digits of either case.
  EXPECT_EQ(back, (MtMLobbyData{{"title", "a=b"}, {"x", ";;"}}));
  // A key with "=" (only a hostile topic has one) reads back as itself.
  ASSERT_TRUE(MtMDecodeTopic("mb2 a%3Db=c", back, error)) << error;
  // The "=" has to stay escaped in a key: written plainly, "a=b=c" would read back as key "a" with
  // value "b=c".
  EXPECT_EQ(MtMEncodeTopic(back), "mb2 a%3Db=c");
}

TEST(MtMLobbyDataTest, TextsAreCutAndAbsentKeysLeaveTheirFields) {
  SMtMChannel c;
  c.Title = "kept";
  c.MaxUsers = 8;
  // Two of the five numbers set MaxUsers and NumUsers and leave the rest alone. Type therefore
  // keeps its default, under which the game keys are still read.
  ASSERT_TRUE(c.Decode({{"channelintegers", "4 1"},
                        {"mapname", std::string(200, 'm')},
                        {"natresolvedip", std::string(300, '1')}}));
  EXPECT_EQ(c.Title, "kept");
  EXPECT_EQ(c.MaxUsers, 4u);
  EXPECT_EQ(c.NumUsers, 1u);
  // A longer text is cut, not refused: 127 bytes of a map name and 255 bytes of addresses are
  // kept.
  EXPECT_EQ(c.Game.MapName, std::string(127, 'm'));
  EXPECT_EQ(c.Game.HostAddresses, std::string(255, '1'));
  // The explicit length of 5 keeps the zero byte in the string; without it the literal would
  // already end at "ab". Decode ends the name at that byte.
  ASSERT_TRUE(c.Decode({{"mapname", std::string("ab\0cd", 5)}}));
  EXPECT_EQ(c.Game.MapName, "ab");
  EXPECT_EQ(c.MaxUsers, 4u);
  // An unknown type reads no game keys.
  ASSERT_TRUE(c.Decode({{"channelintegers", "4 1 0 7 0"}, {"mapname", "x"}}));
  // The unknown type is stored and Decode still succeeds, so a caller has to check Type itself
  // before it relies on the game fields.
  EXPECT_EQ(c.Type, 7u);
  EXPECT_EQ(c.Game.MapName, "ab");
}

TEST(MtMLobbyDataTest, HostileTopicsAndNumbersAreRefused) {
  struct TopicCase {
    std::string topic;
    std::string error;
  };
  // The long topic has 12 + 380 = 392 bytes and also ends in a piece without "=". Its expected
  // error shows that the length is checked before the pairs. "TITLE" repeats "title" because keys
  // are compared in lower case.
  const TopicCase topics[] = {
      {"Welcome to the chat", "not a game topic"},
      {"mb2 title=a;" + std::string(380, 'x'), "topic longer than 380 bytes"},
      {"mb2 title=%zz", "malformed pair"},
      {"mb2 title=%4", "malformed pair"},
      {"mb2 title=a%", "malformed pair"},
      {"mb2 title", "malformed pair"},
      {"mb2 a=1;;b=2", "malformed pair"},
      {"mb2 =1", "empty or repeated key"},
      {"mb2 title=a;title=b", "empty or repeated key"},
      {"mb2 title=a;TITLE=b", "empty or repeated key"},
  };
  for (const TopicCase& c : topics) {
    SCOPED_TRACE(c.topic);
    // The stale entry proves that a refused topic empties the map, so no caller goes on with the
    // data of an earlier one.
    MtMLobbyData out{{"stale", "1"}};
    std::string error;
    EXPECT_FALSE(MtMDecodeTopic(c.topic, out, error));
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(out.empty());
  }

  // The number lists are strict: one space between numbers, none around them, plain decimal
  // digits, a minus sign just for ExtraA. 4294967296 is one over the 32-bit range and -2147483649
  // one under it, while the 21 digits would overflow even 64 bits.
  const MtMLobbyData numbers[] = {
      {{"channelintegers", "4 1 0 0 123456789012345678901"}},
      {{"channelintegers", "4 1 0 0 4294967296"}},
      {{"channelintegers", "-4 1 0 0 0"}},
      {{"channelintegers", "4 1 -2147483649 0 0"}},
      {{"channelintegers", "4  1 0 0 0"}},
      {{"channelintegers", " 4 1 0 0 0"}},
      {{"channelintegers", "4 1 0 0 0 "}},
      {{"channelintegers", "4 1 0 0 0 0"}},
      {{"channelintegers", "4 1 0x1 0 0"}},
      {{"channelintegers", "4 +1 0 0 0"}},
      {{"mb2integers", "1 2 3 x"}},
      {{"mb2integers", "-1"}},
  };
  // One number more than the 41 fields.
  MtMLobbyData fortyTwo{{"mb2integers", "0"}};
  // One zero and 41 more make 42 numbers. Too few numbers are accepted, too many are refused.
  for (int i = 0; i < 41; ++i) fortyTwo["mb2integers"] += " 0";
  SMtMChannel tooMany;
  EXPECT_FALSE(tooMany.Decode(fortyTwo));
  for (const MtMLobbyData& data : numbers) {
    // Each of these maps holds a single key, so its first value tells the cases apart.
    SCOPED_TRACE(data.begin()->second);
    SMtMChannel c;
    EXPECT_FALSE(c.Decode(data));
  }
  SMtMChannel edge;
  ASSERT_TRUE(edge.Decode({{"channelintegers", "4294967295 0 -2147483648 0 4294967295"}}));
  EXPECT_EQ(edge.MaxUsers, 4294967295u);
  EXPECT_EQ(edge.ExtraA, INT32_MIN);
  ASSERT_TRUE(edge.Decode({{"channelintegers", "1 0 4294967295 0 0"}}));
  // ExtraA accepts -2147483648 up to 4294967295; values from 2147483648 up wrap to negative ones,
  // here to -1.
  EXPECT_EQ(edge.ExtraA, -1) << "an unsigned writer's -1 reads the same";
}

}  // namespace
