/*
 * Checks a message's wire form, its compression and the refusal of malformed bytes. Messages are
 * built from a memory stream, written as header and payload, compressed with zlib and read back;
 * hand-built byte strings stand for received data. An oversized payload is treated differently in
 * each direction: building a message from it gives an empty one, while reading one from a stream
 * throws.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "net/NetMsg.h"
#include "content/TestBytes.h"

#include <zlib.h>

namespace {

CNetMsg MakeMsg(uint16_t kind, uint8_t channel, const std::string& payload) {
  CBaseMemoryStreamInput in(payload.data(), uint32_t(payload.size()), false);
  return CNetMsg(kind, channel, 0, in);
}

}  // namespace

TEST(NetMsgTest, WireFormIsHeaderThenPayload) {
  const CNetMsg msg = MakeMsg(701, kNetChannelLogic, "ab");
  CBaseMemoryStreamOutput out;
  msg.Write(out);
  // Kind, channel, value and payload size take 2 + 1 + 4 + 4 = 11 bytes, so this message is 13
  // bytes long. The empty message below must be the header alone.
  const std::string expected = CTestBytes().U16(701).U8(0).U32(0).U32(2).Raw("ab").Bytes();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize()), expected);

  const CNetMsg empty = MakeMsg(711, kNetChannelChat, "");
  CBaseMemoryStreamOutput emptyOut;
  empty.Write(emptyOut);
  EXPECT_EQ(emptyOut.GetSize(), CNetMsg::kHeaderSize);
}

TEST(NetMsgTest, CompressedRoundTripKeepsEveryField) {
  std::string payload(CNetMsg::kMaxPayload, '\0');
  // The i / 251 term shifts the pattern as it goes, so the payload is not one 256-byte run
  // repeated and misplaced blocks would show.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = char(i * 7 + i / 251);
  for (const std::string& p : {std::string(), std::string("x"), payload}) {
    SCOPED_TRACE(p.size());
    CBaseMemoryStreamInput in(p.data(), uint32_t(p.size()), false);
    const CNetMsg msg(709, kNetChannelPregame, 0x12345678, in);
    std::vector<uint8_t> wire;
    ASSERT_TRUE(NetMsgCompress(msg, wire));
    // The bytes zlib's one-call compression gives, every time.
    CBaseMemoryStreamOutput plain(0);
    msg.Write(plain);
    // compressBound gives the worst-case size; compress then sets length to the bytes really used,
    // and the buffer is cut to that before comparing.
    std::vector<uint8_t> expected(compressBound(plain.GetSize()));
    uLongf length = expected.size();
    ASSERT_EQ(compress(expected.data(), &length, plain.GetData(), plain.GetSize()), Z_OK);
    expected.resize(length);
    EXPECT_EQ(wire, expected);
    std::vector<uint8_t> again;
    ASSERT_TRUE(NetMsgCompress(msg, again));
    EXPECT_EQ(again, wire);
    const CNetMsg back = NetMsgDecompress(wire.data(), uint32_t(wire.size()));
    EXPECT_EQ(back.GetKind(), 709);
    EXPECT_EQ(back.GetChannel(), kNetChannelPregame);
    EXPECT_EQ(back.GetValue(), 0x12345678u);
    ASSERT_EQ(back.GetSize(), p.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.GetData()), back.GetSize()), p);
  }
}

TEST(NetMsgTest, OversizedPayloadBecomesEmpty) {
  const std::string big(CNetMsg::kMaxPayload + 1, 'z');
  EXPECT_EQ(MakeMsg(700, 0, big).GetSize(), 0u);
}

TEST(NetMsgTest, ReadRefusesOversizedAndShortMessages) {
  // Only the header is there, with a size one over the limit. The expected text shows that the
  // size is refused before any payload is read; otherwise the missing bytes would be the error.
  const std::string oversized = CTestBytes().U16(700).U8(0).U32(0).U32(CNetMsg::kMaxPayload + 1).Bytes();
  CBaseMemoryStreamInput in(oversized.data(), uint32_t(oversized.size()), false);
  try {
    CNetMsg msg(in);
    FAIL() << "read an oversized message";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "CNetMsg::CNetMsg: Size msg (in stream): 262145, allowed: 262144");
  }

  // The header promises 5 bytes and only 3 follow, so the stream itself runs out.
  const std::string shortMsg = CTestBytes().U16(700).U8(0).U32(0).U32(5).Raw("abc").Bytes();
  CBaseMemoryStreamInput shortIn(shortMsg.data(), uint32_t(shortMsg.size()), false);
  EXPECT_THROW(CNetMsg{shortIn}, CBaseStreamException);
}

TEST(NetMsgTest, ReceivePathRefusesWhatIsNotExactlyOneMessage) {
  const std::string garbage = "not zlib at all";
  EXPECT_THROW(NetMsgDecompress(reinterpret_cast<const uint8_t*>(garbage.data()), uint32_t(garbage.size())),
               std::runtime_error);
  // A valid stream with a byte after the message.
  const std::string plain = CTestBytes().U16(700).U8(0).U32(0).U32(1).Raw("ab").Bytes();
  std::vector<uint8_t> packed(plain.size() * 2 + 16);
  uLongf length = packed.size();
  ASSERT_EQ(compress(packed.data(), &length, reinterpret_cast<const Bytef*>(plain.data()), plain.size()), Z_OK);
  EXPECT_THROW(NetMsgDecompress(packed.data(), uint32_t(length)), std::runtime_error);
}
