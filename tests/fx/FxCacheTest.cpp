/*
 * Checks that the effect cache parses a file once per key and that copies live on without their
 * cached prototype. The fixture writes a small effect file whose sound volume tells which state of
 * the file was read, and Get asks the cache for the prototype. The cache is one shared instance,
 * so TearDown destroys it to keep entries from leaking into the next test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "fx/FxCache.h"
#include "fx/FxNodeMaster.h"
#include "content/FxTestFiles.h"
#include "content/TempFolder.h"

namespace {

class FxCacheTest : public ::testing::Test {
 protected:
  void TearDown() override { CFxCache::Destroy(); }

  CFxNodeMaster* Get(const std::string& file, CFxNodeMasterHelper* mapper = nullptr, bool rebuild = false) {
    return CFxCache::Instance()->Get(file, nullptr, nullptr, nullptr, nullptr, nullptr, mapper, rebuild);
  }
  void WriteVolume(const char* volume) {
    CTestFxEffectFile fx;
    fx.Static("SoundVolume", volume);
    folder.WriteFile("gfx/effects/Effect_Dummy.xml", fx.Xml());
  }

  CTestTempFolder folder;
};

TEST_F(FxCacheTest, OneParsePerCaseFoldedKey) {
  WriteVolume("0.5");
  // The names below are relative, so they resolve only while the temporary folder is the working
  // folder.
  CTestWorkingFolder here(folder.Path());
  CFxNodeMaster* first = Get("gfx\\effects\\Effect_Dummy.xml");
  EXPECT_EQ(first->GetSoundVolume(), 0.5f);
  WriteVolume("0.25");
  EXPECT_EQ(Get("GFX\\EFFECTS\\EFFECT_DUMMY.XML"), first);
  EXPECT_EQ(first->GetSoundVolume(), 0.5f);  // not read again
  // Letter case is folded in the key but slashes are not, so this spelling becomes a second entry,
  // parsed from the file as it now stands.
  CFxNodeMaster* slashes = Get("gfx/effects/Effect_Dummy.xml");
  EXPECT_NE(slashes, first);
  EXPECT_EQ(slashes->GetSoundVolume(), 0.25f);
  EXPECT_EQ(CFxCache::Instance()->GetCount(), 2u);
}

TEST_F(FxCacheTest, RebuildReadsAgainAndCopiesOutliveTheirPrototype) {
  WriteVolume("0.5");
  const std::string file = folder / "gfx/effects/Effect_Dummy.xml";
  CDrwNode source(nullptr, nullptr);
  auto* mapper = new CFxNodeMasterHelper;
  std::unique_ptr<CFxNodeMaster> copy(CFxCache::Instance()->CreateInstance(
      file, nullptr, nullptr, &source, nullptr, nullptr, nullptr, mapper, nullptr, false));
  EXPECT_EQ(copy->GetOwnContext().sourceNode, &source);
  EXPECT_EQ(copy->OwnsSlotMapper(), 1);
  // The mapper has one owner, the copy. If the prototype claimed it as well, both would delete it.
  EXPECT_EQ(Get(file, mapper)->OwnsSlotMapper(), 0);

  WriteVolume("0.25");
  EXPECT_EQ(Get(file, nullptr, true)->GetSoundVolume(), 0.25f);
  CFxCache::Instance()->Clear();
  EXPECT_EQ(CFxCache::Instance()->GetCount(), 0u);
  EXPECT_EQ(copy->GetSoundVolume(), 0.5f);  // still valid
}

}  // namespace
