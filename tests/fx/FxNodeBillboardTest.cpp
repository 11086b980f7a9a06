/*
 * Pins how billboard nodes turn float parameters into texture tiles, blend state and draw
 * priority, how copies share a texture, and what the effect loader changes on the way in. The
 * first tests build a node directly and drive it with ApplyFloat, where a number selects the
 * parameter. The later ones write an effect file to a temporary folder, load it through
 * CFxNodeMaster and look at the resulting child, its tracks or its texture's entry.
 */
#include <gtest/gtest.h>

#include <memory>

#include "dsp/DspStdMaterials.h"
#include "dsp/dx9/DspBaseTexturesDX9.h"
#include "dsp/DspTexture.h"
#include "fx/FxNodeBillboard.h"
#include "fx/FxNodeMaster.h"
#include "fx/FxTrack.h"
#include "content/FxTestFiles.h"
#include "content/TempFolder.h"
#include "support/DspTestDrwScene.h"
#include "support/DspTestImages.h"

namespace {

TEST(FxNodeBillboard, ShapePicksATileOfTheDivisions) {
  CFxNodeBillboard billboard(nullptr, "glow.dds", nullptr, nullptr);
  // Both divisions are exponents of two: 2 gives 4 columns of width 0.25, and 1 gives 2 rows of
  // height 0.5.
  billboard.ApplyFloat(53, 2.0f);
  billboard.ApplyFloat(54, 1.0f);
  struct SCase {
    float shape;
    float u;
    float v;
  };
  // The shape is cut to a whole number and counts tiles row by row. Shape 5 is column 5 % 4 = 1
  // and row 5 / 4 = 1, so the offset is (0.25, 0.5). Shape 9 lands in row 2, which wraps to row 0,
  // and 0.9 becomes tile 0.
  for (const SCase& c : {SCase{5.0f, 0.25f, 0.5f}, SCase{9.0f, 0.25f, 0.0f}, SCase{0.9f, 0.0f, 0.0f}}) {
    SCOPED_TRACE(c.shape);
    billboard.ApplyFloat(24, c.shape);
    EXPECT_EQ(billboard.GetTextureOffset()[0], c.u);
    EXPECT_EQ(billboard.GetTextureOffset()[1], c.v);
    EXPECT_EQ(billboard.GetTextureSize()[0], 0.25f);
    EXPECT_EQ(billboard.GetTextureSize()[1], 0.5f);
  }
}

TEST(FxNodeBillboard, BlendModeAndAlphaTestSetThePriority) {
  CFxNodeBillboard billboard(nullptr, "glow.dds", nullptr, nullptr);
  const auto priority = [&] { return billboard.GetMaterial().priorities[0]; };
  EXPECT_EQ(priority(), 5120u);
  EXPECT_EQ(billboard.GetMaterial().block.blend, 779u);
  billboard.ApplyFloat(8, 770.0f);
  EXPECT_EQ(priority(), 1024u);
  // With blend 770 a nonzero value here raises the priority from 1024 to 2048, and 0 takes it
  // back. With blend 771 the same 0.5 yields 5120 instead, so the priority depends on both
  // parameters together.
  billboard.ApplyFloat(44, 0.5f);
  EXPECT_EQ(priority(), 2048u);
  billboard.ApplyFloat(44, 0.0f);
  EXPECT_EQ(priority(), 1024u);
  // The fraction is dropped, not rounded: 771.9 selects 771.
  billboard.ApplyFloat(8, 771.9f);
  EXPECT_EQ(billboard.GetMaterial().block.blend, 771u);
  billboard.ApplyFloat(44, 0.5f);
  EXPECT_EQ(priority(), 5120u);
  billboard.ApplyFloat(43, 1.0f);
  // The flag is the inverse of the parameter: 1 clears it and 0 sets it.
  EXPECT_EQ(billboard.upLock, 0u);
  billboard.ApplyFloat(43, 0.0f);
  EXPECT_EQ(billboard.upLock, 1u);
}

TEST(FxNodeBillboard, CopiesKeepTheTextureAliveAfterTheirPrototype) {
  auto prototype = std::make_unique<CFxNodeBillboard>(nullptr, "glow.dds", nullptr, nullptr);
  std::unique_ptr<CDrwNode> copy(prototype->Clone(nullptr));
  auto* billboard = dynamic_cast<CFxNodeBillboard*>(copy.get());
  ASSERT_NE(billboard, nullptr);
  EXPECT_EQ(billboard->GetTexture(), prototype->GetTexture());
  EXPECT_EQ(billboard->GetTextureUseCount(), 2);
  prototype.reset();
  // Both nodes count as users of one texture, so deleting the prototype drops the count from 2 to
  // 1 and the texture stays.
  EXPECT_EQ(billboard->GetTextureUseCount(), 1);
  // The material refers to the texture separately from the node, so the two must still name the
  // same object in a copy.
  EXPECT_EQ(static_cast<const CDspTexture*>(billboard->GetMaterial().block.texture),
            static_cast<const CDspTexture*>(billboard->GetTexture()));
}

TEST(FxNodeBillboard, LoaderConvertsOldBlendCodes) {
  CTestTempFolder folder;
  CTestFxEffectFile fx;
  fx.Element("Billboard", {{"resource", "glow.dds"}, {"name", "b"}})
      .Track("BlendMode", {{0.0f, 3.0f}, {1.0f, 779.0f}})
      .Track("Texture Display", {{0.0f, 0.0f}, {1.0f, 0.0f}})
      .Track("Light Range", {{0, 1}});  // not a billboard parameter
  folder.WriteFile("a.xml", fx.Xml());
  CFxNodeMaster effect(folder / "a.xml", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(effect.GetChildren().GetCount(), 1u);
  auto* billboard = dynamic_cast<CFxNodeBillboard*>(effect.GetChildren()[0]);
  ASSERT_NE(billboard, nullptr);
  EXPECT_EQ(billboard->GetName(), "b");
  EXPECT_EQ(billboard->GetResourceName(), folder / "glow.dds");
  const auto blend = billboard->GetTracks(8, false);
  const auto display = billboard->GetTracks(55, false);
  ASSERT_EQ(blend.size(), 1u);
  ASSERT_EQ(display.size(), 1u);
  // The conversion is stored in the track's key itself, so the old code 3 is already 771 before
  // the track is played.
  EXPECT_EQ(static_cast<CFxTrackFloat*>(blend[0])->GetKey(0)->second, 771.0f);
  // Of two display keys that are 0 in the file, the first is turned into 1 and the second keeps
  // its 0.
  EXPECT_EQ(static_cast<CFxTrackFloat*>(display[0])->GetKey(0)->second, 1.0f);
  EXPECT_EQ(static_cast<CFxTrackFloat*>(display[0])->GetKey(1)->second, 0.0f);
  EXPECT_TRUE(billboard->GetTracks(9, false).empty());
}

// The billboard's texture samples with its own clamped, linear states, not
// with those the stage was left with.
TEST(FxNodeBillboard, ItsTextureKeepsItsOwnSamplerStates) {
  // Declared first and therefore destroyed last, after the effect that is loaded while it exists.
  CTestDrwFrame frame;
  CTestTempFolder folder;
  folder.WriteFile("glow.dds", TestWriteDds({}));
  CTestFxEffectFile fx;
  fx.Element("Billboard", {{"resource", "glow.dds"}}).End();
  folder.WriteFile("a.xml", fx.Xml());
  CFxNodeMaster effect(folder / "a.xml", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(effect.GetChildren().GetCount(), 1u);
  auto* billboard = dynamic_cast<CFxNodeBillboard*>(effect.GetChildren()[0]);
  ASSERT_NE(billboard, nullptr);
  const SDspTextureEntry* entry = CDspBaseTexturesDX9::Get()->GetEntry(billboard->GetTexture()->GetHandle());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->useOwnStates, 1);
  EXPECT_EQ(entry->address[0], 0x502u);
  EXPECT_EQ(entry->filter[1], 0x603u);
}

}  // namespace
