#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/BaseTimer.h"
#include "base/GeoVector3.h"
#include "dsp/drw/DrwNode.h"
#include "fx/FxCache.h"
#include "fx/FxNodeMaster.h"
#include "content/FxTestFiles.h"
#include "content/TempFolder.h"
#include "vis/effect/VisFxNodeBase.h"
#include "vis/effect/VisPositionedFXNode.h"

namespace {

// The frame timer on fixed quarter-second frames, as the visual world runs
// it; effects expire through their nodes, not by themselves.
class VisPositionedFXNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CBaseTimer::Instance()->SetFixedStep(0.25f);
    // The timer averages three frames: let it settle on the step.
    for (int i = 0; i < 4; ++i) CBaseTimer::Instance()->Update();
    CFxNodeMaster::s_deleteExpired = 0;
    CTestFxEffectFile timeless;
    timeless.Element("Effect", {{"embedded", "1"}}).End();
    folder.WriteFile("timeless.xml", timeless.Xml());
    folder.WriteFile("impact.xml", CTestFxEffectFile(TestFxAttributes{{"length", "1.5"}}).Xml());
  }
  void TearDown() override {
    CFxCache::Destroy();
    CFxNodeMaster::s_deleteExpired = 1;
    CBaseTimer::Instance()->ClearFixedStep();
  }
  // One visual frame of a root node: false once it deleted itself.
  bool Frame(CDrwNode* node) {
    CBaseTimer::Instance()->Update();
    return node->UpdateTree(nullptr, ++frame);
  }

  CTestTempFolder folder;
  uint64_t frame = 0;
};

TEST(VisFxSize, AFifteenthOfTheDiagonalBelowOne) {
  // A cube of side s has the diagonal s x root 3.
  EXPECT_EQ(VisFxSizeOfBox(CGeoBox(0, 0, 0, 30, 0, 0)), 0.99999f);
  EXPECT_NEAR(VisFxSizeOfBox(CGeoBox(0, 0, 0, 7.5f, 0, 0)), 0.5f, 1e-6f);
  EXPECT_EQ(VisFxSizeOfBox(CGeoBox()), 0.0f);
}

TEST_F(VisPositionedFXNodeTest, APulseRisesToOneAndFallsBackBeforeTheNodeGoes) {
  auto* node = new CVisPositionedFXNode(nullptr, folder / "timeless.xml", CGeoBox(-5, -5, -5, 5, 5, 5),
                                        {3.0f, 0.0f, 4.0f}, 2.0f, 1);
  CFxNodeMaster* effect = node->GetEffect();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->GetParent(), node);
  EXPECT_EQ(node->GetWorldTransform().translation, CGeoVector3(3.0f, 0.0f, 4.0f));
  EXPECT_FALSE(node->GetFlags() & kDrwNodeRayTestable);
  EXPECT_NEAR(effect->GetOwnContext().size, VisFxSizeOfBox(CGeoBox(-5, -5, -5, 5, 5, 5)), 1e-6f);
  EXPECT_EQ(effect->GetOwnContext().power, 0.0f);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(Frame(node));
  EXPECT_NEAR(effect->GetOwnContext().power, 1.0f, 1e-4f);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(Frame(node));
  EXPECT_NEAR(effect->GetOwnContext().power, 0.0f, 1e-4f);
  EXPECT_FALSE(Frame(node));
}

TEST_F(VisPositionedFXNodeTest, WithoutDurationOrLengthTheNodeGoesOnItsFirstUpdate) {
  auto* node = new CVisPositionedFXNode(nullptr, folder / "timeless.xml", CGeoBox(), {}, 0.0f, 0);
  EXPECT_EQ(node->GetEffect()->GetOwnContext().startTime, 0.0f);
  EXPECT_EQ(node->GetEnd(), 0.0);
  EXPECT_FALSE(Frame(node));
}

TEST_F(VisPositionedFXNodeTest, AnImpactLivesForItsEffectsLength) {
  auto* impact = new CVisImpactFXNode(nullptr, folder / "impact.xml", CGeoBox(-1, -1, -1, 1, 1, 1), {1, 2, 3});
  EXPECT_EQ(impact->GetBounds().box[0], CGeoBox(0, 1, 2, 2, 3, 4));
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(Frame(impact)) << i;  // 1.5 s
  EXPECT_FALSE(Frame(impact));
  // Without a length it goes on its first update.
  auto* brief = new CVisImpactFXNode(nullptr, folder / "timeless.xml", CGeoBox(), {});
  EXPECT_FALSE(Frame(brief));
}

}  // namespace
