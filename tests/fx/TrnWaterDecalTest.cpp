/*
 * Checks the decal that lies on water: where it gets its level, wave set and grid step, when it
 * draws, and how an effect drives it. A small test scene plays the map, with lakes that answer a
 * box query and an ocean as the fallback. The decal looks for water while its bounding box is
 * updated, and the step it settles on changes the box of the next lookup, so the tests update
 * several times after each move. The water parameters are shared state and are destroyed before
 * and after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/GeoBox.h"
#include "base/GeoTransform.h"
#include "dsp/DspDrawParams.h"
#include "dsp/drw/DrwRenderScene.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "fx/FxNodeMaster.h"
#include "fx/FxNodeWaterDecal.h"
#include "geo/TrnHeightField.h"
#include "mtl/MtlWaterParameters.h"
#include "support/DspTestDrwScene.h"
#include "content/FxTestFiles.h"
#include "content/TempFolder.h"
#include "trn/TrnWaterDecal.h"

namespace {

// A water body over an area of the map (it covers what its area meets).
class CTestWaterBody final : public CDrwNode, public CMtlWaterParametersProvider {
 public:
  CTestWaterBody(const CGeoBox& area, float level, std::string set)
      : CDrwNode(nullptr, nullptr), m_area(area), m_level(level), m_set(std::move(set)) {}
  bool CoversBox(const CGeoBox& box) const override { return m_area.Overlaps(box); }
  float GetWaterHeight() const override { return m_level; }
  const std::string& GetWaveSetName() const override { return m_set; }
  const CGeoBox& Area() const { return m_area; }

 private:
  CGeoBox m_area;
  float m_level;
  std::string m_set;
};

class CTestWaterScene final : public IDrwRenderScene {
 public:
  void CollectInBox(const CGeoBox& box, uint32_t mask, std::vector<CDrwNode*>& out) const override {
    // A mask without the water bit gets nothing. Results are appended and out is not cleared. The
    // ocean is left out here, so GetDefaultWater is the one way to reach it.
    if (!(mask & (1u << kDrwIndexWater))) return;
    for (CTestWaterBody* b : lakes) {
      if (b->Area().Overlaps(box)) out.push_back(b);
    }
  }
  CDrwNode* GetDefaultWater() const override { return ocean; }
  // Not owned: the bodies are locals of the test that adds them.
  std::vector<CTestWaterBody*> lakes;
  CTestWaterBody* ocean = nullptr;
};

class TrnWaterDecalTest : public ::testing::Test {
 protected:
  TrnWaterDecalTest() {
    for (uint32_t r = 0; r < 64; ++r) {
      // Flat ground at 2 gives the same dry level everywhere, 2 + 0.25.
      for (uint32_t c = 0; c < 64; ++c) terrain.Sample(c, r) = 2.0f;
    }
    CMtlWaterParameters::Destroy();
  }
  ~TrnWaterDecalTest() override { CMtlWaterParameters::Destroy(); }
  std::unique_ptr<CTrnWaterDecalNode> Decal(float x, float z) {
    auto decal = std::make_unique<CTrnWaterDecalNode>(&terrain, "splash.dds", 2.0f, &scene, nullptr);
    decal->SetLocalTransform(CGeoTransform(CGeoMatrix33(), {x, 0.0f, z}));
    for (int i = 0; i < 3; ++i) decal->UpdateBoundingBox();
    return decal;
  }

  CTestDrwFrame frame;
  CTrnHeightField terrain{64, 64};
  CTestWaterScene scene;
};

}  // namespace

TEST_F(TrnWaterDecalTest, TheWaterUnderTheDecalGivesItsLevelWavesAndCellStep) {
  // Over no water: a quarter above the ground, the "default" waves.
  auto dry = Decal(10.5f, 10.5f);
  const CTrnWaterDecalMaterial& m = dry->GetWaterMaterial();
  EXPECT_FLOAT_EQ(m.waterLevel, 2.25f);
  EXPECT_TRUE(m.waveSetName.empty());
  EXPECT_EQ(m.waves.amplitudes[0], 0.25f);
  EXPECT_EQ(dry->GetCellStep(), 1);
  EXPECT_EQ(m.GetTypeId(), 0x7764);
  EXPECT_EQ(m.priorities[0], 5120u);

  // A lake under it.
  CTestWaterBody lake(CGeoBox(0, -10, 0, 20, 10, 20), 1.5f, "Lake");
  scene.lakes.push_back(&lake);
  auto wet = Decal(10.5f, 10.5f);
  EXPECT_EQ(wet->GetWaterMaterial().waterLevel, 1.5f);
  EXPECT_EQ(wet->GetWaterMaterial().waveSetName, "Lake");
  EXPECT_EQ(wet->GetCellStep(), 1);
  // The ground at 2 is higher than the lake, yet the box ends at 1.6: its top follows the water
  // level, 1.5 + 0.1.
  EXPECT_FLOAT_EQ(wet->GetBounds().box[0].max.y, 1.6f);

  // Moved onto the ocean: four cells per grid cell.
  CTestWaterBody ocean(CGeoBox(-1000, -10, -1000, 1000, 10, 1000), 0.5f, "Ocean1");
  scene.ocean = &ocean;
  // 40.5 is outside the lake's 0 to 20, so the box query finds nothing and the default water is
  // used.
  wet->SetLocalTransform(CGeoTransform(CGeoMatrix33(), {40.5f, 0.0f, 40.5f}));
  for (int i = 0; i < 3; ++i) wet->UpdateBoundingBox();
  EXPECT_EQ(wet->GetCellStep(), 4);
  EXPECT_EQ(wet->GetWaterMaterial().waveSetName, "Ocean1");
  EXPECT_EQ(wet->GetWaterMaterial().waterLevel, 0.5f);
  EXPECT_FLOAT_EQ(wet->GetWaterMaterial().uvScale[0], 4.0f);
}

TEST_F(TrnWaterDecalTest, AStepThatWouldFlipBackIsKeptUntilTheBlockMoves) {
  // At one cell per grid cell the box misses the lake and finds the ocean;
  // at four it would meet the lake and want one again.
  CTestWaterBody lake(CGeoBox(14, -10, 14, 16, 10, 16), 1.5f, "Lake");
  CTestWaterBody ocean(CGeoBox(-1000, -10, -1000, 1000, 10, 1000), 0.5f, "Ocean1");
  scene.lakes.push_back(&lake);
  scene.ocean = &ocean;
  auto decal = Decal(10.5f, 10.5f);
  EXPECT_EQ(decal->GetCellStep(), 4);
  // Five is an odd number, so a step that alternated with each update would end on 1 here and be
  // noticed.
  for (int i = 0; i < 5; ++i) decal->UpdateBoundingBox();
  EXPECT_EQ(decal->GetCellStep(), 4);
}

TEST_F(TrnWaterDecalTest, NoOpacityDrawsNothingAndAFiveShaderHandler) {
  auto decal = Decal(10.5f, 10.5f);
  SDspDrawParams params;
  params.opacity = 0.0f;
  CTrnWaterDecalMaterial& m = decal->GetWaterMaterial();
  EXPECT_EQ(m.Render(frame.view, &params, nullptr, 0), 0u);
  EXPECT_EQ(m.RenderToShadowmap(frame.view, &params, nullptr), 0u);
  params.opacity = 1.0f;
  // The same call with full opacity shows that opacity alone stopped the draw. It also has to run
  // before the constants below are read, since Render is what writes them.
  EXPECT_EQ(m.Render(frame.view, &params, nullptr, 0), 0x4000000u);
  EXPECT_EQ(CTrnWaterDecalMaterialHandler::Instance()->GetName(), "TrnDecalDynamicWater");
  // Time register: (t, (sum of amplitudes)^2, layer, level) of the unlit
  // model-2.0 variant after the ambient and sun pairs and the shadow rows.
  EXPECT_FLOAT_EQ(CDspRenderStateDX9::Get()->vertexConstants[22][1], 0.45f * 0.45f);
  EXPECT_FLOAT_EQ(CDspRenderStateDX9::Get()->vertexConstants[22][3], 2.25f);
}

TEST_F(TrnWaterDecalTest, AnEffectLoadsItsWaterDecalAndDrivesIt) {
  CTestTempFolder folder;
  CTestFxEffectFile fx;
  fx.Element("WaterDecal", {{"resource", "splash.dds"}}).Track("Size", {{0, 3}}).Track("Shadow Mode", {{0, 0}}).End();
  folder.WriteFile("splash.xml", fx.Xml());
  CFxNodeMaster effect(folder / "splash.xml", &terrain, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(effect.GetChildren().GetCount(), 1u);
  auto* loaded = dynamic_cast<CFxNodeWaterDecal*>(effect.GetChildren()[0]);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetSize(), 3.0f);
  loaded->ApplyFloat(5, 0.5f);
  loaded->ApplyFloat(7, 2.0f);
  EXPECT_EQ(loaded->GetWaterMaterial().alpha, 0.5f);
  EXPECT_EQ(loaded->GetWaterMaterial().textureLayer, 2.0f);
  // "Shadow Mode": bit 1 casts into the shadow-map pass, bit 2 receives the
  // shadow map; the decal stays drawn in every mode.
  const struct {
    float mode;
    bool casts, receives;
  } modes[] = {{0, false, false}, {3, true, true}, {4, true, true}, {1, true, false}, {2, false, true}, {0, false, false}};
  // Each mode starts from the flags the one before left behind: 1 after 4 shows that receiving is
  // switched off again, and 2 after 1 does so for casting. Mode 4 contains neither bit 1 nor bit 2
  // and still has to act like 3.
  for (const auto& m : modes) {
    SCOPED_TRACE(m.mode);
    loaded->ApplyFloat(62, m.mode);
    EXPECT_TRUE(loaded->GetFlags() & kDrwNodeDrawable);
    EXPECT_EQ((loaded->GetPassMask() & kDrwPassShadowMap) != 0, m.casts);
    EXPECT_EQ((loaded->GetFlags() & kDrwNodeShadowMap) != 0, m.receives);
  }
  std::unique_ptr<CDrwNode> copy(loaded->Clone(nullptr));
  auto* copied = dynamic_cast<CFxNodeWaterDecal*>(copy.get());
  ASSERT_NE(copied, nullptr);
  // The copy borrows the texture, so it must not use it after the original is gone. Here copy is
  // declared after effect and is therefore destroyed first.
  EXPECT_EQ(copied->GetWaterMaterial().decalTexture, loaded->GetWaterMaterial().decalTexture);
  EXPECT_FALSE(copied->GetWaterMaterial().ownsTexture);
}
