#include <gtest/gtest.h>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "log/LogCommands.h"
#include "content/TestBytes.h"

namespace {
std::vector<uint8_t> Bytes(const CBaseMemoryStreamOutput& out) {
  return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
}
}  // namespace

TEST(LogCommands, GotoWithTwoWayPointsThenKillIs47BytesInFieldOrder) {
  CBaseMemoryStreamOutput out;
  LogCmdWriteFrame(out, SLogCmdGroupGoto{7, 0, {{1.0f, 2.0f}, {3.0f, 4.0f}}, 1, 1, 0});
  LogCmdWriteFrame(out, SLogCmdGroupKill{7, 0});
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
  EXPECT_EQ(Bytes(skip), (std::vector<uint8_t>{0xD2, 0x0F, 0, 0}));

  CBaseMemoryStreamOutput travel;
  LogCmdWrite(travel, SLogCmdWorldMapTravel{0x01020304, "abc", ""});
  EXPECT_EQ(Bytes(travel), (std::vector<uint8_t>{4, 3, 2, 1, 3, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0, 0}));

  CBaseMemoryStreamOutput answer;
  LogCmdWrite(answer, SLogCmdDialogAnswer{1, "", 0xFFFFFFFF});
  EXPECT_EQ(Bytes(answer), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));

  CBaseMemoryStreamOutput tutorial;
  LogCmdWriteFrame(tutorial, SLogCmdTutorialAnswer{0x01020304, "5:2", 1});
  EXPECT_EQ(Bytes(tutorial), (std::vector<uint8_t>{0xE6, 0x0F, 0, 0, 4, 3, 2, 1, 3, 0, 0, 0, '5', ':', '2', 1, 0, 0, 0}));
}

// Every record reads back what was written, from exactly its own bytes, and
// a stream one byte short throws.
TEST(LogCommands, AllAssignedIdsRoundTrip) {
  uint32_t assigned = 0;
  for (uint32_t id = 4000; id <= 4071; ++id) assigned += LogCmdIsAssigned(id) ? 1 : 0;
  EXPECT_EQ(assigned, 67u);

  uint32_t count = 0;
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
    EXPECT_EQ(StreamRead<uint32_t>(in), T::kId);
    const T back = LogCmdRead<T>(in);
    EXPECT_TRUE(in.IsEof());
    CBaseMemoryStreamOutput again;
    LogCmdWriteFrame(again, back);
    EXPECT_EQ(Bytes(again), Bytes(out));
    CBaseMemoryStreamInput skip(out.GetData() + 4, out.GetSize() - 4, false);
    EXPECT_TRUE(LogCmdSkip(T::kId, skip));
    EXPECT_TRUE(skip.IsEof());
    if (out.GetSize() > 4) {
      CBaseMemoryStreamInput shortIn(out.GetData() + 4, out.GetSize() - 5, false);
      EXPECT_THROW(LogCmdRead<T>(shortIn), CBaseStreamException);
    }
  };
#define LOG_TEST_RECORD(Name) check(SLogCmd##Name{});
  LOG_CMD_ALL(LOG_TEST_RECORD)
#undef LOG_TEST_RECORD
  EXPECT_EQ(count, 67u);
  CBaseMemoryStreamInput none(nullptr, 0, false);
  EXPECT_FALSE(LogCmdSkip(4020, none));
}

TEST(LogCommands, ListCountsBeyondTheBytesLeftAreRefusedBeforeAllocating) {
  const std::vector<uint8_t> bytes = {1, 0, 0, 0, 0, 0, 0xFF, 0xFF, 1, 2, 3, 4};
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  EXPECT_THROW(LogCmdRead<SLogCmdGroupAddEntities>(in), CBaseStreamException);
}
