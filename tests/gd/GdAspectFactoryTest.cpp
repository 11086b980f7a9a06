/*
 * Feeds the aspect factory hand-made records, a 16-bit type followed by its data, and checks
 * whether each is built, skipped or refused for a map and for a savegame. The fixture first
 * registers test creators that read a single u32, so the value read and the stream position
 * afterwards show how much of a record was used. The later tests take one creator out of the table
 * and give a collision record an impossible entry count, and expect an exception from both.
 */
#include "gd/GdAspectFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "base/BaseMemoryStream.h"
#include "gd/GdEntity.h"
#include "support/ChunkWriter.h"
#include "support/GdTestFactories.h"

namespace {

// Reads a u32 after its type.
class CTestAspect : public CGdAspect {
 public:
  CTestAspect(CGdEntity* owner, uint16_t type, CBaseStreamInputSeekable& in)
      : CGdAspect(owner, type), value(StreamRead<uint32_t>(in)) {}
  int Trigger(uint32_t) override { return 1; }
  uint32_t value;
};

// The creator's signature carries no type, so each type gets an instance of its own that passes
// its number on to the aspect.
template <uint16_t Type>
CGdAspect* CreateTestAspect(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t, CGdListenerLoadSaveLoad*) {
  return new CTestAspect(owner, Type, in);
}

template <size_t... I>
constexpr CGdAspectFactory::Table TestCreators(std::index_sequence<I...>) {
  return {&CreateTestAspect<I>...};
}

class GdAspectFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    constexpr auto creators = TestCreators(std::make_index_sequence<kGdAspectTypeCount>());
    for (uint16_t t = 0; t < kGdAspectTypeCount; ++t) {
      if (CGdAspectFactory::IsBuiltType(t)) CGdAspectFactory::Register(t, creators[t]);
    }
  }
  CTestFactoryScope factories;
};

// kTypeOnly means a null result with just the type read, kCollision a null result with the whole
// record read, and kRefused an exception.
enum EOutcome { kBuilt, kTypeOnly, kCollision, kRefused };

TEST_F(GdAspectFactoryTest, EachTypeIsBuiltSkippedOrRefusedByTheKindOfFile) {
  const std::string value = CTestChunkWriter::U32(0xA5A5A5A5);
  // The saved collision record: u8, u8, u16 n = 2, 2 x {u32, u8}.
  const std::string collision = std::string("\1\2", 2) + CTestChunkWriter::U16(2) + std::string(10, '\x7');
  for (uint32_t mode : {kGdModeMap, kGdModeSavegame}) {
    for (uint32_t type = 0; type <= 30; ++type) {
      EOutcome expected;
      // Tested before the mode because these types are refused in both: the gap at 12, and 28 to
      // 30 past the last type.
      if (type == 12 || type > 27) {
        expected = kRefused;
      } else if (mode == kGdModeMap) {
        expected = CGdAspectFactory::IsMapType(type) ? kBuilt : kTypeOnly;
      } else {
        expected = type == 11 ? kCollision : kBuilt;
      }
      SCOPED_TRACE("type " + std::to_string(type) + " mode " + std::to_string(mode));
      // The extra text keeps the stream from ending with the record, so reading too far would show
      // in Tell().
      const std::string record = CTestChunkWriter::U16(static_cast<uint16_t>(type)) +
                                 (expected == kCollision ? collision : value) + "tail";
      CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
      if (expected == kRefused) {
        const std::string text = std::string("CGdAspectFactory::CreateFromStream: ") +
                                 (mode == kGdModeMap ? "Map" : "SaveGame") + ", unhandled type! (Type: " +
                                 std::to_string(type) + ")\n";
        try {
          CGdAspectFactory::CreateFromStream(nullptr, in, mode, nullptr);
          ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
          EXPECT_EQ(e.what(), text);
        }
        continue;
      }
      std::unique_ptr<CGdAspect> aspect(CGdAspectFactory::CreateFromStream(nullptr, in, mode, nullptr));
      switch (expected) {
        case kBuilt: {
          auto* a = dynamic_cast<CTestAspect*>(aspect.get());
          ASSERT_NE(a, nullptr);
          EXPECT_EQ(a->GetAspectType(), type);
          EXPECT_EQ(a->value, 0xA5A5A5A5u);
          EXPECT_EQ(a->GetTriggerKind(), kGdTriggerKindAspect);
          // Two bytes of type and four of value.
          EXPECT_EQ(in.Tell(), 6u);
          break;
        }
        case kTypeOnly:
          EXPECT_EQ(aspect, nullptr);
          EXPECT_EQ(in.Tell(), 2u);
          break;
        default:
          EXPECT_EQ(aspect, nullptr);
          // Two bytes of type, then 1 + 1 + 2 for the head and 2 x 5 for the entries: 2 + 14 = 16.
          EXPECT_EQ(in.Tell(), 16u);
      }
    }
  }
}

TEST_F(GdAspectFactoryTest, AKnownTypeWithoutItsClassEndsTheLoad) {
  // Changes one entry of a copy, so health is the single type that loses its creator.
  CGdAspectFactory::Table table = CGdAspectFactory::GetTable();
  table[kGdAspectHealth] = nullptr;
  CGdAspectFactory::SetTable(table);
  const std::string record = CTestChunkWriter::U16(kGdAspectHealth) + CTestChunkWriter::U32(1);
  CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
  EXPECT_THROW(CGdAspectFactory::CreateFromStream(nullptr, in, kGdModeSavegame, nullptr), std::runtime_error);
}

TEST_F(GdAspectFactoryTest, ACollisionRecordWithTooManyEntriesIsRefusedBeforeReading) {
  // The count claims 65535 entries of five bytes each, 327675 bytes, while ten bytes follow. The
  // stream's own exception type is expected here, not just a runtime_error.
  const std::string record = CTestChunkWriter::U16(kGdAspectCollision) + std::string("\1\2", 2) +
                             CTestChunkWriter::U16(0xFFFF) + std::string(10, '\0');
  CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
  EXPECT_THROW(CGdAspectFactory::CreateFromStream(nullptr, in, kGdModeSavegame, nullptr), CBaseStreamException);
}

}  // namespace
