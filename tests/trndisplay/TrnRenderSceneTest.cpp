#include "trn/TrnRenderScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dsp/DspMesh.h"
#include "dsp/drw/DrwRenderList.h"
#include "geo/TrnHeightField.h"
#include "support/DspTestDrwScene.h"
#include "support/DspTestNodeTree.h"
#include "support/TrnTestDisplay.h"
#include "support/TrnTestTerrain.h"
#include "trn/TrnMain.h"
#include "trn/TrnSunShadowMap.h"

namespace {

constexpr uint32_t kFeatureLighting = 0x1;
constexpr uint32_t kFeatureFogOfWar = 0x10;

// A flat 128 x 128 terrain with a wall 40 m high along x = 64, the sun low
// in the -x direction, so that the ground behind the wall (x > 64) lies in
// its shadow; a render list over it with one view.
struct STerrainListFixture : CTestDrwFrame {
  std::vector<std::string> journal;
  CTestTerrain terrain{128, 128, 1, 0.0f};
  CTrnMain main{[this](CTrnTextureSet&, CTrnData&) { return std::make_unique<CTestTrnDisplay>(journal); }};
  CTestTrnScene scene{&main};
  std::vector<STestDrwDraw> draws;
  CDspMesh mesh;
  CTestDrwMaterial material{"m", {1024}, &draws};
  std::vector<std::unique_ptr<CTestDrwDrawNode>> nodes;
  std::unique_ptr<CDrwRenderList> list;

  STerrainListFixture() {
    for (uint32_t y = 0; y < 128; ++y) terrain.SetHeight(64, y, 40.0f);
    main.Build(terrain.Heights(), terrain.Map());
    const float atmosphere[12] = {0.1f, 0.2f, 0.3f, 0.0f, 1.0f, 2.0f, 3.0f, 0.0f, 9, 9, 9, 9};
    main.SetAtmosphere(atmosphere);
    main.ResetSunShadow({-1.0f, 0.25f, 0.0f});
    list = std::make_unique<CDrwRenderList>(view);
  }
  ~STerrainListFixture() {
    list.reset();
    nodes.clear();
  }
  CTestDrwDrawNode& Node(const CGeoVector3& at) {
    nodes.push_back(std::make_unique<CTestDrwDrawNode>(&scene, nullptr, CGeoBox(-1, 0, -1, 1, 2, 1)));
    nodes.back()->SetLocalTransform(TestDrwAt(at));
    nodes.back()->draws.push_back({&mesh, &material});
    return *nodes.back();
  }
  void Prepare(uint32_t pass) {
    list->Begin(&scene, pass);
    uint64_t frame = 10;
    for (auto& n : nodes) {
      n->UpdateTree(view, ++frame);
      n->UpdateWorldTransform();
      list->AddNode(n.get());
    }
    list->Finish(1000.0f);
  }
};

}  // namespace

TEST(TrnRenderScene, SunFactorFollowsTheMiddleAgainstTheShadowHeight) {
  const CGeoBox box(0, 0, 0, 1, 4, 1);  // h = 4: the middle 2 above the ground
  struct SCase {
    float shadowHeight;
    float factor;
  };
  const SCase cases[] = {
      {12.0f, 0.25f},    // s = 0
      {11.0f, 1.0f},     // a quarter of the height above
      {10.0f, 1.0f},     // further above
      {13.0f, 0.0f},     // a quarter below
      {12.5f, 0.0625f},  // half-way to it: f = 0.25
      {11.5f, 0.5625f},  // f = 0.75
  };
  for (const SCase& c : cases) {
    EXPECT_FLOAT_EQ(CTrnRenderScene::SunFactor(box, 10.0f, c.shadowHeight), c.factor) << c.shadowHeight;
  }
  // A flat box is lit or not, never a NaN.
  EXPECT_EQ(CTrnRenderScene::SunFactor(CGeoBox(0, 5, 0, 1, 5, 1), 5.0f, 4.0f), 1.0f);
  EXPECT_EQ(CTrnRenderScene::SunFactor(CGeoBox(0, 5, 0, 1, 5, 1), 5.0f, 6.0f), 0.0f);
  EXPECT_EQ(CTrnRenderScene::SunFactor(box, 10.0f, NAN), 1.0f);
}

TEST(TrnRenderScene, FogOfWarComesFromTheCoverageMap) {
  STerrainListFixture f;
  f.SetFeatures(kFeatureFogOfWar);
  CTrnCoverageMap& coverage = f.main.GetCoverageMap();
  coverage.Cell(10, 40) = {20, 1, 20, 20};
  coverage.Cell(20, 40) = {20, 1, 20, 20};
  coverage.Cell(30, 40) = {200, 1, 200, 200};
  f.Node({10.5f, 0, 40.5f});                                // visibility 20, may not hide: 80
  f.Node({20.5f, 0, 40.5f}).AddFlags(kDrwNodeFogMayHide);  // visibility 20, may hide: dropped
  f.Node({30.5f, 0, 40.5f});
  for (uint32_t pass : {1u, 2u, 64u}) {  // in every pass
    f.Prepare(pass);
    const auto& entries = f.list->GetEntries();
    ASSERT_EQ(entries.GetCount(), 3u);
    EXPECT_EQ(entries[0].visibility, 80u);
    EXPECT_NE(entries[0].node, nullptr);
    EXPECT_EQ(entries[1].node, nullptr);
    EXPECT_EQ(entries[2].visibility, 200u);
  }
}

TEST(TrnRenderScene, LitEntriesGetSunFactorGroundBounceAndAtmosphereButNotInShadowOrDepthPasses) {
  STerrainListFixture f;
  f.SetFeatures(kFeatureLighting);
  f.Node({32.5f, 0, 60.5f});  // in the open, sun side of the wall
  f.Node({70.5f, 0, 60.5f});  // behind the wall
  f.Prepare(1);
  const float* lights = f.scene.lights;
  const SDspDrawParams& open = f.list->GetDrawParams(0);
  const SDspDrawParams& shaded = f.list->GetDrawParams(1);
  EXPECT_FLOAT_EQ(open.directional[3], lights[3]);  // f = 1
  EXPECT_FLOAT_EQ(shaded.directional[3], 0.0f);     // f = 0
  EXPECT_FLOAT_EQ(shaded.directional[6], 0.0f);

  // Bounce: (colour 1 + colour 2) x sun elevation x light x 0.8 x ground^2;
  // index 0 has no texture yet and reads magenta (1, 0, 1).
  const float light = f.main.GetSunShadowMap()->GetLight({32.5f, 1.0f, 60.5f});
  EXPECT_GT(light, 0.9f);
  const float k = lights[1] * light * 0.8f;
  EXPECT_NEAR(open.directional[9], (lights[3] + lights[6]) * k, 1e-5f);
  EXPECT_EQ(open.directional[10], 0.0f);
  EXPECT_NEAR(open.directional[11], (lights[5] + lights[8]) * k, 1e-5f);
  const float expectedExtra[2][4] = {{0.1f, 0.2f, 0.3f, 0.0f}, {1.0f, 2.0f, 3.0f, 0.0f}};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(open.extra[i / 4][i % 4], expectedExtra[i / 4][i % 4]);

  // The no-terrain-colour switch keeps the third colour as the block had it.
  f.list->SetTerrainShadowSwitch(true);
  f.Prepare(1);
  EXPECT_FLOAT_EQ(f.list->GetDrawParams(0).directional[9], lights[9]);

  for (uint32_t pass : {2u, 64u}) {
    f.list->SetTerrainShadowSwitch(false);
    f.Prepare(pass);
    // Only the opacity: no light block, bounce or atmosphere.
    const SDspDrawParams& p = f.list->GetDrawParams(0);
    EXPECT_EQ(p.directional[3], 0.0f) << "pass " << pass;
    EXPECT_EQ(p.directional[9], 0.0f) << "pass " << pass;
    EXPECT_EQ(p.extra[0][0], 0.0f) << "pass " << pass;
  }
}
