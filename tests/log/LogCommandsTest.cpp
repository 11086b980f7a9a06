/*
 * Pins down the stored form of the command records. A frame is a 32-bit id followed by the
 * record's fields with no padding, while LogCmdWrite stores the fields alone. The first tests
 * compare frames with bytes written out by hand; the round trip then fills, writes, reads,
 * rewrites and skips each record type in the LOG_CMD_ALL list through its Fields(). The last test
 * feeds a list count that the stream cannot satisfy.
 */
#include <gtest/gtest.h>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "log/LogCommands.h"
#include "content/TestBytes.h"

namespace {
// Copies the bytes, so the result can outlive the stream; the frame helper below returns it after
// its own stream is gone.
std::vector<uint8_t> Bytes(const CBaseMemoryStreamOutput& out) {
  return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
}
}  // namespace

TEST(LogCommands, GotoWithTwoWayPointsThenKillIs47BytesInFieldOrder) {
  CBaseMemoryStreamOutput out;
  LogCmdWriteFrame(out, SLogCmdGroupGoto{7, 0, {{1.0f, 2.0f}, {3.0f, 4.0f}}, 1, 1, 0});
  LogCmdWriteFrame(out, SLogCmdGroupKill{7, 0});
  // The first frame takes 4 + 4 + 2 for id, player and group, 2 for the point count, 16 for two
  // points and 1 + 4 + 4 for the rest, 37 in all. The second takes 4 + 4 + 2 = 10. Nothing
  // separates them.
  ASSERT_EQ(out.GetSize(), 47u);
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  EXPECT_EQ(StreamRead<uint32_t>(in), 4005u);
  EXPECT_EQ(StreamRead<uint32_t>(in), 7u);
  EXPECT_EQ(StreamRead<uint16_t>(in), 0u);
  EXPECT_EQ(StreamRead<uint16_t>(in), 2u);
  for (float f : {1.0f, 2.0f, 3.0f, 4.0f}) EXPECT_EQ(StreamRead<float>(in), f);
  EXPECT_EQ(StreamRead<uint8_t>(in), 1u);
  EXPECT_EQ(StreamRead<uint32_t>(in), 1u);
  EXPECT_EQ(StreamRead<uint32_t>(in), 0u);
  EXPECT_EQ(StreamRead<uint32_t>(in), 4019u);
  EXPECT_EQ(StreamRead<uint32_t>(in), 7u);
  EXPECT_EQ(StreamRead<uint16_t>(in), 0u);
  EXPECT_TRUE(in.IsEof());
}

TEST(LogCommands, EmptyRecordsAndStrings) {
  CBaseMemoryStreamOutput skip;
  LogCmdWriteFrame(skip, SLogCmdSkipCutscene{});
  // A record without fields is its id alone: 0x0FD2 is 4050, low byte first.
  EXPECT_EQ(Bytes(skip), (std::vector<uint8_t>{0xD2, 0x0F, 0, 0}));

  CBaseMemoryStreamOutput travel;
  // Written without an id. A string is a 32-bit length and then its characters, with no
  // terminator, so "abc" takes seven bytes and the empty string four zero bytes.
  LogCmdWrite(travel, SLogCmdWorldMapTravel{0x01020304, "abc", ""});
  EXPECT_EQ(Bytes(travel), (std::vector<uint8_t>{4, 3, 2, 1, 3, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0, 0}));

  CBaseMemoryStreamOutput answer;
  LogCmdWrite(answer, SLogCmdDialogAnswer{1, "", 0xFFFFFFFF});
  EXPECT_EQ(Bytes(answer), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));

  CBaseMemoryStreamOutput tutorial;
  LogCmdWriteFrame(tutorial, SLogCmdTutorialAnswer{0x01020304, "5:2", 1});
  EXPECT_EQ(Bytes(tutorial), (std::vector<uint8_t>{0xE6, 0x0F, 0, 0, 4, 3, 2, 1, 3, 0, 0, 0, '5', ':', '2', 1, 0, 0, 0}));
}

// The records of the item, skill and spell dialogs, byte for byte: the id,
// the player 0x04030201, then each field at its own width, little-endian.
TEST(LogCommands, ItemDialogRecordsKeepTheirFieldWidths) {
  // Four different bytes, so a swapped byte order shows; stored low byte first they read 1, 2, 3,
  // 4.
  constexpr uint32_t p = 0x04030201;
  const auto frame = [](const auto& record) {
    CBaseMemoryStreamOutput out;
    LogCmdWriteFrame(out, record);
    return Bytes(out);
  };
  struct SCase {
    uint32_t id;
    std::vector<uint8_t> written;
    std::vector<uint8_t> fields;  // after the player
  };
  // In the first case 2 takes one byte, 0x07C6 becomes C6 07, 0x0203 becomes 03 02 and the final 1
  // takes four bytes. A field stored at another width would shift the bytes after it.
  const SCase cases[] = {
      {4025, frame(SLogCmdContainerSlotAction{p, 2, 0x07C6, 0x0203, 1}), {2, 0xC6, 0x07, 3, 2, 1, 0, 0, 0}},
      {4027, frame(SLogCmdLearnSkill{p, 3, 0x0A0B0C0D}), {3, 0x0D, 0x0C, 0x0B, 0x0A}},
      {4029, frame(SLogCmdLootClose{p, 0x11223344}), {0x44, 0x33, 0x22, 0x11}},
      {4030, frame(SLogCmdLootTake{p, 0x11223344, 0x0403, 1}), {0x44, 0x33, 0x22, 0x11, 3, 4, 1, 0, 0, 0}},
      {4031, frame(SLogCmdReturnCursorItem{p}), {}},
      {4032, frame(SLogCmdSpellSlotSelect{p, 19, 0x0102}), {19, 2, 1}},
      {4040, frame(SLogCmdSetHeroFlagA{p, 5, 1}), {5, 1, 0, 0, 0}},
      {4049, frame(SLogCmdInventoryClose{p}), {}},
      {4054, frame(SLogCmdMerchantSell{p, 0x11223344, 1, 0, 0x0107}), {0x44, 0x33, 0x22, 0x11, 1, 0, 0, 7, 1}},
      {4057, frame(SLogCmdMerchantBuy{p, 0x11223344, 0x00DC, 1, 1}), {0x44, 0x33, 0x22, 0x11, 0xDC, 0, 1, 0, 1, 0, 0, 0}},
      {4058, frame(SLogCmdMerchantEndTrade{p, 0x11223344}), {0x44, 0x33, 0x22, 0x11}},
      {4060, frame(SLogCmdSetCombatMode{p, 4, 2, 1}), {4, 2, 1, 0, 0, 0}},
      {4061, frame(SLogCmdSortInventory{p}), {}},
      {4063, frame(SLogCmdSetHeroAutoSpellMemory{p, 2, 1}), {2, 1, 0, 0, 0}},
      {4065, frame(SLogCmdMoveEquipment{p, 1, 0xFFFF, 2, 0x0529}), {1, 0xFF, 0xFF, 2, 0x29, 5}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.id);
    // The ids fit in 16 bits, so the upper two bytes are written as zeros: 4025 is 0x0FB9 and
    // gives B9 0F 00 00. The player's four bytes follow.
    std::vector<uint8_t> expected = {uint8_t(c.id), uint8_t(c.id >> 8), 0, 0, 1, 2, 3, 4};
    expected.insert(expected.end(), c.fields.begin(), c.fields.end());
    EXPECT_EQ(c.written, expected);
  }
}

// Every record reads back what was written, from exactly its own bytes, and
// a stream one byte short throws.
TEST(LogCommands, AllAssignedIdsRoundTrip) {
  uint32_t assigned = 0;
  // The range holds 72 ids and 67 are assigned, which leaves five gaps; 4020, tried at the end of
  // this test, is one of them.
  for (uint32_t id = 4000; id <= 4071; ++id) assigned += LogCmdIsAssigned(id) ? 1 : 0;
  EXPECT_EQ(assigned, 67u);

  uint32_t count = 0;
  // Instantiated once for each record type. The record is taken by value, so filling its fields
  // changes only this copy.
  auto check = [&](auto record) {
    using T = decltype(record);
    SCOPED_TRACE(T::kId);
    ++count;
    // Fill every field with something that is not its default.
    uint32_t n = T::kId;
    std::apply(
        [&](auto&... f) {
          auto fill = [&](auto& v) {
            using V = std::decay_t<decltype(v)>;
            // Raised before each field, so neighbouring fields get different values and two fields
            // read in the wrong order would show.
            ++n;
            if constexpr (std::is_same_v<V, std::string>) {
              v = "s" + std::to_string(n);
            } else if constexpr (std::is_same_v<V, SLogIdList>) {
              v = {n, n + 1, n + 2};
            } else if constexpr (std::is_same_v<V, SLogPointList>) {
              v = {{1.5f, 2.5f}, {float(n), 0.25f}};
            } else if constexpr (std::is_same_v<V, CGdTarget>) {
              v.ref.category = 1;
              v.ref.subCategory = 2;
              v.ref.id = n;
              v.x = 0.5f;
              v.y = 9.0f;
            } else if constexpr (std::is_same_v<V, CResUnitID>) {
              v = CResUnitID(n, 2);
            } else if constexpr (std::is_same_v<V, CGeoVector3>) {
              v.x = 1.0f;
              v.y = 2.0f;
              v.z = float(n);
            } else {
              // Narrow fields keep the low bits: 4020 in a uint8_t becomes 180.
              v = static_cast<V>(n);
            }
          };
          (void)fill;
          (fill(f), ...);
        },
        record.Fields());
    CBaseMemoryStreamOutput out;
    LogCmdWriteFrame(out, record);
    CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
    // The id has to be consumed first, because LogCmdRead expects the stream to stand at the first
    // field.
    EXPECT_EQ(StreamRead<uint32_t>(in), T::kId);
    const T back = LogCmdRead<T>(in);
    EXPECT_TRUE(in.IsEof());
    CBaseMemoryStreamOutput again;
    LogCmdWriteFrame(again, back);
    // Compares the written forms, so the record types need no equality operator of their own.
    EXPECT_EQ(Bytes(again), Bytes(out));
    // LogCmdSkip also starts behind the id and must move past exactly the bytes that reading
    // consumes.
    CBaseMemoryStreamInput skip(out.GetData() + 4, out.GetSize() - 4, false);
    EXPECT_TRUE(LogCmdSkip(T::kId, skip));
    EXPECT_TRUE(skip.IsEof());
    // A record without fields is four bytes long; there is nothing to cut off, and size minus five
    // would fall below zero.
    if (out.GetSize() > 4) {
      CBaseMemoryStreamInput shortIn(out.GetData() + 4, out.GetSize() - 5, false);
      EXPECT_THROW(LogCmdRead<T>(shortIn), CBaseStreamException);
    }
  };
// Expands to one check per entry of the list. The resulting count must match the number of
// assigned ids found above, so the list and LogCmdIsAssigned have to change together.
#define LOG_TEST_RECORD(Name) check(SLogCmd##Name{});
  LOG_CMD_ALL(LOG_TEST_RECORD)
#undef LOG_TEST_RECORD
  EXPECT_EQ(count, 67u);
  // An unassigned id is answered with false instead of an exception, even on an empty stream.
  CBaseMemoryStreamInput none(nullptr, 0, false);
  EXPECT_FALSE(LogCmdSkip(4020, none));
}

TEST(LogCommands, ListCountsBeyondTheBytesLeftAreRefusedBeforeAllocating) {
  // The bytes FF FF are a count of 65535, with only four bytes left behind them.
  const std::vector<uint8_t> bytes = {1, 0, 0, 0, 0, 0, 0xFF, 0xFF, 1, 2, 3, 4};
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  EXPECT_THROW(LogCmdRead<SLogCmdGroupAddEntities>(in), CBaseStreamException);
}
