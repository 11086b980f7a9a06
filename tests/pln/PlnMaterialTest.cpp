/*
 * Draws the plant and grass materials on a recording device and checks the vertex format that
 * Render returns, the render state it leaves and the pixel program it binds. The fixture opens a
 * frame and a colour scene on one view, so a test can call Render directly and then read the
 * shared state object. Its params and data go into the draws, and tests change them between calls
 * to pick opacity, fade, shadow map or wind. A returned format of 0 means the material drew
 * nothing.
 */
#include "pln/PlnMaterials.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/TempFolder.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspSceneContext.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "pln/PlnGrassMaterial.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestImages.h"
#include "support/DspTestRecordDisplay.h"

namespace {

// One colour view over the recorder at a pixel model, a folder with a bark
// and a composite texture.
struct SPlnDrawFixture {
  CTestRecordDisplay display;
  CDspView* view = nullptr;
  CDspRenderStateDX9* state = nullptr;
  CTestTempFolder folder;
  SDspDrawParams params;
  SVisSceneContext scene;
  CPlnMaterialDynamicData data;

  explicit SPlnDrawFixture(uint32_t pixelModel = 0x200) {
    // The model has to be in place before the restart and the device creation, which is why it is
    // a constructor argument and a test needs a new fixture for another model.
    display.Recorder().SetShaderVersions(pixelModel, pixelModel);
    display.RestartDisplay();
    EXPECT_TRUE(display.CreateDevice(800, 600));
    bool reset = false;
    display.Main().BeginFrame(reset);
    view = display.Main().CreateView("main", nullptr, 0);
    view->BeginScene(kDspPassColor);
    state = CDspRenderStateDX9::Get();
    folder.WriteFile("bark.dds", TestWriteDds(STestDdsSpec{}));
    folder.WriteFile("composite.dds", TestWriteDds(STestDdsSpec{}));
    CDspBaseTextures::Get()->SetSearchPath(folder.Path() + "/", 1);
    params.opacity = 1.0f;
    // params points at this fixture's own scene, so the fixture must stay where it was built.
    params.scene = &scene;
  }
  // Closes what the constructor opened in reverse order, scene before frame, while the display
  // member is still alive.
  ~SPlnDrawFixture() {
    view->EndScene();
    display.Main().EndFrame();
  }
  // The pixel program bound: its family and class defines.
  std::string PixelClass() const {
    const auto& p = display.Device()->GetState().pixelProgram;
    if (!p) return "";
    std::string name = p->family;
    for (const std::string& d : p->defines) {
      // rfind with position 0 is a prefix test: defines starting with MB_MODEL or REG_ are left
      // out, so a result reads like Plants PLN_PS PLN_LEAF SHADOW whatever the model.
      if (d.rfind("MB_MODEL", 0) != 0 && d.rfind("REG_", 0) != 0) name += " " + d;
    }
    return name;
  }
  void Shadows(int32_t filter) {
    SDspSettings s = display.Main().GetEnabledSettings();
    s.features |= 0xC;
    s.shadowFilterMode = filter;
    display.Main().ApplySettings(s);
  }
};

}  // namespace

TEST(PlnMaterial, BlankBranchTexturesDrawInNeitherPass) {
  SPlnDrawFixture f;
  for (const char* name : {"blank", "blankbark", "bark"}) {
    SCOPED_TRACE(name);
    CPlnBranchMaterial m(name);
    const bool textured = std::string(name) == "bark";
    EXPECT_EQ(m.GetTexture() != nullptr, textured);
    EXPECT_EQ(m.Render(f.view, &f.params, &f.data, 0), textured ? 0xE3801u : 0u);
    EXPECT_EQ(m.RenderToShadowmap(f.view, &f.params, &f.data), textured ? 0xE3801u : 0u);
    EXPECT_EQ(m.priorities[0], 1024u);
  }
}

TEST(PlnMaterial, OpacityBlendsByFactorAndWritesDepthFromOneHalf) {
  SPlnDrawFixture f;
  // Declared before the frond and leaf materials, which take a raw pointer to it, so it is
  // destroyed after them.
  std::unique_ptr<CDspTexture> composite = PlnLoadTexture("composite", 0x501);
  ASSERT_NE(composite, nullptr);
  CPlnBranchMaterial branch("bark");
  CPlnFrondMaterial frond(composite.get());
  CPlnLeafMaterial leaf(composite.get());
  CDspMaterial* materials[3] = {&branch, &frond, &leaf};
  const uint32_t formats[3] = {0xE3801, 0xE0801, 0x61801};
  const uint32_t culls[3] = {0x703, 0x701, 0x701};
  const struct {
    float opacity;
    bool depthWrite;
  } cases[] = {{0.4f, false}, {0.5f, true}, {1.0f, true}};
  for (int i = 0; i < 3; ++i) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << i << " " << c.opacity);
      f.params.opacity = c.opacity;
      EXPECT_EQ(materials[i]->Render(f.view, &f.params, &f.data, 0), formats[i]);
      EXPECT_EQ(f.state->depthWrite != 0, c.depthWrite);
      EXPECT_EQ(f.state->depthComparison, kDspCompareLessEqual);
      // Below full opacity the blend factor holds the opacity itself, compared exactly: 0.4 must
      // arrive unchanged.
      if (c.opacity < 1.0f) {
        EXPECT_EQ(f.state->blendFactorColor[0], c.opacity);
        EXPECT_EQ(f.state->blendFactorColor[3], c.opacity);
      }
      EXPECT_EQ(f.state->cull, culls[i]);
      EXPECT_EQ(f.state->srgbWrite, 0x802u);
    }
  }
}

TEST(PlnMaterial, ShadowFilterOneSamplesBranchesTwelveTimesFrondsAndLeavesOnce) {
  SPlnDrawFixture f;
  std::unique_ptr<CDspTexture> composite = PlnLoadTexture("composite", 0x501);
  CPlnBranchMaterial branch("bark");
  CPlnFrondMaterial frond(composite.get());
  CPlnLeafMaterial leaf(composite.get());
  CDspStdTexture shadowMap(64, 64, 21, 1);
  f.params.shadowMap = &shadowMap;
  const struct {
    int32_t filter;
    const char* branch;
    const char* other;
  } cases[] = {{0, "SHADOW", "SHADOW"}, {1, "SHADOW IRREGULAR=12", "SHADOW"}, {2, "SHADOW IRREGULAR=12", "SHADOW IRREGULAR=12"}};
  // Filter 0 gives the plain shadow define to all three, 1 gives the twelve-sample define to the
  // branch alone, and 2 gives it to all of them. The map counts too: clearing it at the end brings
  // back the program without a shadow define, though the filter is still 2.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    f.Shadows(c.filter);
    branch.Render(f.view, &f.params, &f.data, 0);
    EXPECT_EQ(f.PixelClass(), std::string("Plants PLN_PS PLN_BRANCH ") + c.branch);
    frond.Render(f.view, &f.params, &f.data, 0);
    EXPECT_EQ(f.PixelClass(), std::string("Plants PLN_PS PLN_FROND ") + c.other);
    leaf.Render(f.view, &f.params, &f.data, 0);
    EXPECT_EQ(f.PixelClass(), std::string("Plants PLN_PS PLN_LEAF ") + c.other);
  }
  // Without a shadow map the main program.
  f.params.shadowMap = nullptr;
  branch.Render(f.view, &f.params, &f.data, 0);
  EXPECT_EQ(f.PixelClass(), "Plants PLN_PS PLN_BRANCH");
}

TEST(PlnMaterial, BelowPixelModelTwoFrondsAndLeavesUseTheFixedAlphaTest) {
  SPlnDrawFixture f(0x104);
  std::unique_ptr<CDspTexture> composite = PlnLoadTexture("composite", 0x501);
  CPlnLeafMaterial leaf(composite.get());
  f.data.SetFade(0.6f);
  EXPECT_EQ(leaf.Render(f.view, &f.params, &f.data, 0), 0x61801u);
  EXPECT_EQ(f.state->alphaComparison, 0x409u);
  EXPECT_FLOAT_EQ(f.state->alphaReference, 0.6f);
}

TEST(PlnMaterial, LeafDrawsUploadTheWindTheLeafAnglesAndTheBillboardTable) {
  SPlnDrawFixture f;
  CPlnLeafMaterial leaf(nullptr);
  float table[4 * 50];
  for (int i = 0; i < 4 * 50; ++i) table[i] = static_cast<float>(i);
  // 50 entries: the material keeps 48.
  leaf.SetBillboardTable(table, 4 * 50);
  EXPECT_EQ(leaf.GetBillboardCount(), 48u);
  // 64 floats are four 4 x 4 matrices, or 16 registers of four. Starting at 1000 and 2000 keeps
  // the first value of each block unlike the other values of this test.
  float wind[64], angles[64];
  for (int i = 0; i < 64; ++i) {
    wind[i] = 1000.0f + static_cast<float>(i);
    angles[i] = 2000.0f + static_cast<float>(i);
  }
  f.data.windMatrices = wind;
  f.data.leafAngleMatrices = angles;
  ASSERT_EQ(leaf.Render(f.view, &f.params, &f.data, 0), 0x61801u);
  // Find each block by its first value: four rows a matrix, in order.
  auto find = [&](float first) {
    for (uint32_t r = 0; r < kDspConstantRegisters; ++r) {
      if (f.state->vertexConstants[r][0] == first) return static_cast<int>(r);
    }
    return -1;
  };
  // The table's first value is 0, which other registers may hold too, so the search looks for 4,
  // the start of the second entry, and steps back one register. The last kept register, b + 47,
  // then ends in 47 x 4 + 3 = 191.
  const int w = find(1000.0f), a = find(2000.0f), b = find(4.0f) - 1;
  // A block not found gives a negative index, which must stop the test before it is used.
  ASSERT_GE(w, 0);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_EQ(f.state->vertexConstants[w + 15][3], 1063.0f);
  EXPECT_EQ(f.state->vertexConstants[a + 15][3], 2063.0f);
  EXPECT_EQ(f.state->vertexConstants[b + 47][3], 191.0f);
}

TEST(PlnGrassMaterial, ProgramsFollowTheShadowSettingsAndModelOneDrawsNothing) {
  const struct {
    uint32_t model;
    int32_t filter;  // -1: shadows off
    bool shadowMap;
    const char* pixel;  // null: nothing drawn
  } cases[] = {
      {0x200, -1, true, "Grass GRASS_PS"},          {0x200, 0, false, "Grass GRASS_PS"},
      {0x200, 0, true, "Grass GRASS_PS SHADOW"},    {0x200, 1, true, "Grass GRASS_PS SHADOW"},
      {0x200, 2, true, "Grass GRASS_PS HISHADOW"},  {0x104, -1, false, nullptr},
  };
  // Shadow programs need both the settings and a map: shadows off with a map, or filter 0 without
  // one, give the plain program. Filters 0 and 1 share SHADOW, and 2 takes HISHADOW.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.model << " " << c.filter << " " << c.shadowMap);
    SPlnDrawFixture f(c.model);
    CDspStdTexture shadowMap(64, 64, 21, 1);
    if (c.filter >= 0) {
      f.Shadows(c.filter);
    } else {
      SDspSettings off = f.display.Main().GetEnabledSettings();
      off.features &= ~0xCu;
      f.display.Main().ApplySettings(off);
    }
    f.params.shadowMap = c.shadowMap ? &shadowMap : nullptr;
    // A default terrain is enough for drawing; the material is handed its address, so it is
    // declared first and outlives the material.
    SPlnGrassTerrain terrain;
    CPlnGrassMaterial m("bark");
    EXPECT_NE(m.GetTexture(), nullptr);
    EXPECT_EQ(m.priorities[0], 2048u);
    EXPECT_EQ(m.RenderToShadowmap(f.view, &f.params, nullptr), 0u);
    // Without the terrain's maps nothing is drawn.
    EXPECT_EQ(m.Render(f.view, &f.params, nullptr, 0), 0u);
    m.SetTerrain(&terrain);
    EXPECT_EQ(m.Render(f.view, &f.params, nullptr, 0), c.pixel ? 0x8018005u : 0u);
    if (!c.pixel) continue;
    EXPECT_EQ(f.PixelClass(), c.pixel);
    EXPECT_EQ(f.state->depthComparison, 0x406u);
    EXPECT_NE(f.state->depthWrite, 0u);
    EXPECT_EQ(f.state->cull, 0x703u);
    EXPECT_EQ(f.state->alphaComparison, kDspCompareOff);
    EXPECT_EQ(f.state->srgbWrite, 0x802u);
  }
}
