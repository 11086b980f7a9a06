/*
 * Checks an aspect that carries nothing but a name through its record, checksum and dump. A
 * building holds the aspect under test, and loaded copies go onto a second entity, so a copy
 * cannot be mistaken for the original. Maps and savegames store the same body and differ only in
 * the base block before it.
 */
#include "gd/aspect/GdAspectPlayerKit.h"

#include <gtest/gtest.h>

#include <string>

#include "base/BaseChecksum32.h"
#include "content/GdSimHarness.h"
#include "support/GdTestAspectRecord.h"
#include "content/TestBytes.h"
#include "support/TestTextOutput.h"

namespace {

class GdAspectPlayerKitTest : public ::testing::Test {
 protected:
  CGdSimHarness sim{{.world = false}};
  CTestEntity* member = sim.Spawn<CTestEntity>(kGdCategoryBuilding);
  CTestEntity* other = sim.Spawn<CTestEntity>(kGdCategoryFigure);
};

TEST_F(GdAspectPlayerKitTest, TheNameIsStoredAfterTheBaseRecordInBothModes) {
  // Lives on the stack and so ends with the test body, while its entity, held by the fixture,
  // still exists.
  CGdAspectPlayerKit kit(member, "pk_kit1");
  for (uint32_t mode : {kGdModeMap, kGdModeSavegame}) {
    SCOPED_TRACE(mode);
    CTestBytes expected;
    expected.U16(kGdAspectTypePlayerKit);
    if (mode == kGdModeSavegame) expected.U8(1).U8(1).U16(0);
    // Version 1, the length 7 of "pk_kit1", then its characters. The record is 14 bytes long in a
    // map and 18 in a savegame.
    expected.U8(1).U32(7).Raw("pk_kit1");
    const std::string saved = GdTestSaveAspect(kit, mode);
    EXPECT_EQ(saved, expected.Bytes());

    // The bytes after the record must stay unread, which the read count below confirms.
    const SGdTestLoadedAspect loaded = GdTestLoadAspect(other, saved + "tail", mode);
    auto* copy = dynamic_cast<CGdAspectPlayerKit*>(loaded.aspect);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(loaded.read, saved.size());
    EXPECT_EQ(copy->GetName(), "pk_kit1");
    EXPECT_EQ(other->GetAspect(kGdAspectTypePlayerKit), copy);
    // Clears the entity for the second mode, so that each load starts without a kit aspect.
    delete copy;
  }
}

TEST_F(GdAspectPlayerKitTest, ARecordOfAnotherVersionIsRefused) {
  // Its body is unknown: reading on would misread the rest of the entity.
  const std::string body = CTestBytes().U8(2).U32(7).Raw("pk_kit1").Bytes();
  EXPECT_EQ(GdTestAspectLoadError(other, CTestBytes().U16(13).Bytes() + body, kGdModeMap),
            "CGdAspectPlayerKit::CGdAspectPlayerKit: map, unhandled version! (Version: 2 / Current: 1)");
  // The same body follows the four-byte base block here. The message tells "save" from "map", so
  // each mode has its own check.
  EXPECT_EQ(GdTestAspectLoadError(other, CTestBytes().U16(13).U8(1).U8(1).U16(0).Bytes() + body, kGdModeSavegame),
            "CGdAspectPlayerKit::CGdAspectPlayerKit: save, unhandled version! (Version: 2 / Current: 1)");
  EXPECT_FALSE(other->HasAspect(kGdAspectTypePlayerKit));
}

TEST_F(GdAspectPlayerKitTest, ChecksumAndDumpFollowTheName) {
  CGdAspectPlayerKit kit(member, "pk_kit1");
  // The checksum and the dump below must use the new name, not the one given at construction.
  kit.SetName("pk_kit2");
  EXPECT_EQ(kit.GetName(), "pk_kit2");
  const std::string head =
      CTestBytes().U16(kGdAspectTypePlayerKit).U32(kGdCategoryBuilding).U32(0).U32(member->GetId()).Bytes();
  const std::string all = head + CTestBytes().U32(7).Raw("pk_kit2").Bytes();
  CBaseChecksum32 crc;
  kit.WriteCrc(crc);
  EXPECT_EQ(crc.GetValue(), CBaseChecksum32::Compute(all.data(), static_cast<uint32_t>(all.size())));

  CTestTextOutput dump;
  kit.Dump(dump);
  // Crc in the dump is taken over head alone, so a new name leaves that line unchanged and shows
  // up only under PlayerKit.
  EXPECT_EQ(dump.Text(), "# AspectPlayerKit #\n# CGdAspect #\nCrc: " +
                             std::to_string(CBaseChecksum32::Compute(head.data(), static_cast<uint32_t>(head.size()))) +
                             "\nType: 13\nOwner (Type, Category, SubCategory): " + std::to_string(member->GetId()) +
                             ", 2, 0\n# \\CGdAspect #\nPlayerKit: pk_kit2\n# \\AspectPlayerKit #\n");
}

}  // namespace
