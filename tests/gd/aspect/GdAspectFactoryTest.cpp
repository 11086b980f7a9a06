/*
 * Tests how a type number read from a stream becomes an aspect, and what the aspect base class
 * itself saves, restores, checksums and dumps. The fixture puts test creators into the plugin
 * table before each test, so CreateFromStream reaches a CTestAspect whose value and stream
 * position can be checked. The result depends on type and mode: an aspect is built, a record is
 * consumed without an object, only the type number is read, or an exception is thrown. The later
 * tests leave the factory out and drive stored test aspects on a spawned owner.
 */
#include "gd/aspect/GdAspectFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "gd/entity/GdEntity.h"
#include "support/ChunkWriter.h"
#include "content/GdSimHarness.h"
#include "content/GdTestPlugins.h"
#include "support/GdTestStoredEntity.h"
#include "support/TestTextOutput.h"

namespace {

// Reads a u32 after its type.
class CTestAspect : public CGdAspect {
 public:
  // The base constructor runs first and takes its own block from the stream in savegame mode, so
  // the value is read from whatever follows that block.
  CTestAspect(CGdEntity* owner, uint16_t type, CBaseStreamInputSeekable& in, uint32_t mode,
              CGdListenerLoadSaveLoad* load)
      : CGdAspect(owner, type, in, mode, load), value(StreamRead<uint32_t>(in)) {}
  int Trigger(uint32_t) override { return 1; }
  uint32_t value;
};

// A creator is a plain function pointer and is not told which type it was called for, so the type
// is baked in as a template argument, one function per table slot.
template <uint16_t Type>
CGdAspect* CreateTestAspect(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                            CGdListenerLoadSaveLoad* load) {
  return new CTestAspect(owner, Type, in, mode, load);
}

// Expands to one creator per index, so slot t holds CreateTestAspect<t>. The size_t index must fit
// in uint16_t, or the template argument does not compile.
template <size_t... I>
constexpr CGdAspectFactory::Table TestCreators(std::index_sequence<I...>) {
  return {&CreateTestAspect<I>...};
}

class GdAspectFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    constexpr auto creators = TestCreators(std::make_index_sequence<kGdAspectTypeCount>());
    for (uint16_t t = 0; t < kGdAspectTypeCount; ++t) {
      // Types the factory does not count as built get no creator here.
      if (CGdAspectFactory::IsBuiltType(t)) plugins.RegisterAspect(t, creators[t]);
    }
  }
  CTestPluginScope plugins;
  CGdSimHarness sim{{.world = false}};
};

// The length is given because the literal holds zero bytes; without it the string would stop after
// two bytes.
const std::string kSavedBase("\1\1\0\0", 4);

// kTypeOnly and kCollision both yield a null aspect and differ in how far the stream moves: past
// the type number alone, or past the whole collision record.
enum EOutcome { kBuilt, kTypeOnly, kCollision, kRefused };

TEST_F(GdAspectFactoryTest, EachTypeIsBuiltSkippedOrRefusedByTheKindOfFile) {
  const std::string value = CTestChunkWriter::U32(0xA5A5A5A5);
  // The saved collision record: u8, u8, u16 n = 2, 2 x {u32, u8}.
  const std::string collision = std::string("\1\2", 2) + CTestChunkWriter::U16(2) + std::string(10, '\x7');
  for (uint32_t mode : {kGdModeMap, kGdModeSavegame}) {
    for (uint32_t type = 0; type <= 30; ++type) {
      EOutcome expected;
      if (type == 12 || type > 27) {
        expected = kRefused;
      } else if (mode == kGdModeMap) {
        expected = CGdAspectFactory::IsMapType(type) ? kBuilt : kTypeOnly;
      } else {
        expected = type == 11 ? kCollision : kBuilt;
      }
      SCOPED_TRACE("type " + std::to_string(type) + " mode " + std::to_string(mode));
      // Saved aspects begin with the base block: version 1, no pending triggers.
      const std::string base = mode == kGdModeSavegame && expected != kCollision ? kSavedBase : "";
      // The trailing "tail" is never meant to be consumed; it leaves bytes behind the record, so
      // reading too far shows up in Tell() instead of hitting the end of the stream.
      const std::string record = CTestChunkWriter::U16(static_cast<uint16_t>(type)) + base +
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
          // One operand is a std::string, so this compares the characters and not the pointers.
          EXPECT_EQ(e.what(), text);
        }
        continue;
      }
      std::unique_ptr<CGdAspect> aspect(CGdAspectFactory::CreateFromStream(nullptr, in, mode, nullptr));
      switch (expected) {
        case kBuilt: {
          // The cast succeeds only if the object came from a creator registered in SetUp.
          auto* a = dynamic_cast<CTestAspect*>(aspect.get());
          ASSERT_NE(a, nullptr);
          EXPECT_EQ(a->GetAspectType(), type);
          EXPECT_EQ(a->value, 0xA5A5A5A5u);
          EXPECT_EQ(a->GetTriggerKind(), kGdTriggerKindAspect);
          // Two bytes of type and four of value make 6 in a map; the four-byte base block makes it
          // 10 in a savegame.
          EXPECT_EQ(in.Tell(), 6u + base.size());
          break;
        }
        case kTypeOnly:
          EXPECT_EQ(aspect, nullptr);
          EXPECT_EQ(in.Tell(), 2u);
          break;
        // Only kCollision gets here, since refused types have already left through continue. The
        // record is 2 + 1 + 1 + 2 + 2 * 5 = 16 bytes, all consumed although no aspect results.
        default:
          EXPECT_EQ(aspect, nullptr);
          EXPECT_EQ(in.Tell(), 16u);
      }
    }
  }
}

TEST_F(GdAspectFactoryTest, AKnownTypeWithoutItsClassEndsTheLoad) {
  // Empties a slot that SetUp filled. The load must throw here, because a null result already
  // means that a type was skipped on purpose.
  plugins.Edit([](SGdPlugins& p) { p.aspects[kGdAspectTypeHealth] = nullptr; });
  const std::string record = CTestChunkWriter::U16(kGdAspectTypeHealth) + CTestChunkWriter::U32(1);
  CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
  EXPECT_THROW(CGdAspectFactory::CreateFromStream(nullptr, in, kGdModeSavegame, nullptr), std::runtime_error);
}

TEST_F(GdAspectFactoryTest, ACollisionRecordWithTooManyEntriesIsRefusedBeforeReading) {
  // 0xFFFF entries of five bytes would need 327675 bytes, while only 10 follow the count.
  const std::string record = CTestChunkWriter::U16(kGdAspectTypeCollision) + std::string("\1\2", 2) +
                             CTestChunkWriter::U16(0xFFFF) + std::string(10, '\0');
  CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
  EXPECT_THROW(CGdAspectFactory::CreateFromStream(nullptr, in, kGdModeSavegame, nullptr), CBaseStreamException);
}

// The common head of every aspect: record, checksum and dump.
TEST_F(GdAspectFactoryTest, TheBaseWritesTheCommonHeadOfRecordChecksumAndDump) {
  auto* owner = sim.Spawn<CTestStoredEntity>(kGdCategoryFigure, 0u, 0u);
  auto* health = new CTestStoredAspect(owner, kGdAspectTypeHealth, 7);
  const uint32_t id = owner->GetId();
  // Gives the aspect one pending trigger, so the saved base block has something to restore.
  sim.Scheduler().Schedule(health, 3, 5);

  CBaseMemoryStreamOutput map;
  health->Save(map, kGdModeMap, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(map.GetData()), map.GetSize()), CTestChunkWriter::U16(8))
      << "maps keep no health: the type alone";

  CBaseMemoryStreamOutput saved;
  health->Save(saved, kGdModeSavegame, nullptr);
  const std::string record(reinterpret_cast<const char*>(saved.GetData()), saved.GetSize());
  ASSERT_GE(record.size(), 7u);
  EXPECT_EQ(record.substr(0, 3), CTestChunkWriter::U16(8) + "\1");
  // Read back after its type: the pending trigger comes back with it.
  delete health;
  // The constructor expects the type number to have been read already, so the stream starts two
  // bytes in.
  CBaseMemoryStreamInput in(record.data() + 2, static_cast<uint32_t>(record.size() - 2), false);
  auto* restored = new CTestStoredAspect(owner, kGdAspectTypeHealth, in, kGdModeSavegame, nullptr);
  EXPECT_EQ(restored->GetValue(), 7u);
  EXPECT_EQ(owner->GetAspect(kGdAspectTypeHealth), restored);
  EXPECT_EQ(sim.Scheduler().GetObjectTriggers(restored).size(), 1u);

  CBaseChecksum32 crc;
  // The qualified call bypasses any override, so only the part written by the base goes into the
  // checksum.
  restored->CGdAspect::WriteCrc(crc);
  const std::string head = CTestChunkWriter::U16(8) + CTestChunkWriter::U32(kGdCategoryFigure) +
                           CTestChunkWriter::U32(0) + CTestChunkWriter::U32(id);
  EXPECT_EQ(crc.GetValue(), CBaseChecksum32::Compute(head.data(), static_cast<uint32_t>(head.size()), 0));
  CTestTextOutput dump;
  restored->CGdAspect::Dump(dump);
  EXPECT_EQ(dump.Text(), "# CGdAspect #\nCrc: " + std::to_string(crc.GetValue()) + "\nType: 8\n" +
                             "Owner (Type, Category, SubCategory): " + std::to_string(id) + ", 1, 0\n" +
                             "# \\CGdAspect #\n");
}

TEST_F(GdAspectFactoryTest, ASavedBaseBlockOfAnotherVersionIsRefusedAndLeavesNoTrace) {
  auto* owner = sim.Spawn<CTestStoredEntity>(kGdCategoryFigure, 0u, 0u);
  const std::string record = std::string("\2\1\0\0", 4) + CTestChunkWriter::U32(1);
  CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
  try {
    // When a constructor throws, the destructor of that class does not run, so a registration made
    // before the version check would leave the owner with a dangling pointer.
    new CTestStoredAspect(owner, kGdAspectTypeLoot, in, kGdModeSavegame, nullptr);
    ADD_FAILURE() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "CGdAspect::CGdAspect: save, unhandled version! (Version: 2 / Current: 1\n");
  }
  EXPECT_TRUE(owner->GetAspects().empty());
}

}  // namespace
