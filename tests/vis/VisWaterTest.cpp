// The water view (lakes flooded over the world's water cells, meshed in
// blocks) and the ocean view (the sea's grid, its depths, fades and
// triangles), and the visual main's ocean and water looks.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <vector>

#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwRenderList.h"
#include "vis/VisTestCameraView.h"
#include "gd/GdMain.h"
#include "gd/world/GdWater.h"
#include "gd/world/GdWorld.h"
#include "geo/TrnHeightField.h"
#include "mtl/MtlTestFixture.h"
#include "mtl/MtlWaterParameters.h"
#include "platform/display/DspRecordDevice.h"
#include "content/MtlWaterParametersWriter.h"
#include "support/DspTestRecordDisplay.h"
#include "support/TrnTestTerrain.h"
#include "support/VisTestWorld.h"
#include "trn/TrnData.h"
#include "trn/TrnDisplayAdapter.h"
#include "trn/TrnMain.h"
#include "trn/TrnSunShadowMap.h"
#include "vis/camera/VisIsoCameraController.h"
#include "vis/render/VisRenderGameOps.h"
#include "vis/render/VisRenderState.h"
#include "vis/render/VisWaterShadow.h"
#include "vis/main/VisMain.h"
#include "vis/object/VisWater.h"
#include "vis/scene/VisScene.h"
#include "vis/view/VisOcean.h"

namespace {

// A quiet 32-cell game whose ground stands at 10 m; waters are made below
// it (so they flood nothing themselves) and their cells flagged by hand.
class CVisWaterTest : public testing::Test {
 protected:
  CVisWaterTest() {
    CTrnHeightField& field = World().EditHeightField();
    for (uint32_t r = 0; r < field.GetRows(); ++r)
      for (uint32_t c = 0; c < field.GetColumns(); ++c) field.Sample(c, r) = 10.0f;
    field.UpdateMaxima();
  }
  ~CVisWaterTest() override { CMtlWaterParameters::Destroy(); }
  CGdWorld& World() { return *game.Game().GetSession().GetGdMain()->GetWorld(); }
  // A water whose seed is the cell (x, z).
  CGdWater* Water(uint32_t x, uint32_t z, uint32_t version = CGdWater::kVersion, float level = 5.0f) {
    SGdWaterDescription d;
    d.WaterLevel = level;
    d.Kind = 1;
    d.WaveParameterSet = "Lake";
    waters.push_back(std::make_unique<CGdWater>(
        CGeoVector3((float(x) + 0.5f) * CGdWorld::kCellMetres, 0.0f, (float(z) + 0.5f) * CGdWorld::kCellMetres), d,
        version));
    return waters.back().get();
  }
  void Flag(uint32_t x, uint32_t z) { World().SetWorldFlags({float(x), float(z)}, kGdWorldFlagWater); }
  // The cell in the world's water map under the water's id.
  void Own(uint32_t x, uint32_t z, const CGdWater& water) { World().GetWaterMap().SetId(x, z, water.GetWaterId()); }

  CTestVisWorld game{3, 32, true};
  std::vector<std::unique_ptr<CGdWater>> waters;
};

}  // namespace

TEST_F(CVisWaterTest, AnEnclosedCellIsTwoTrianglesWithDiagonalsAlternatingByParity) {
  CGdWater* water = Water(10, 10);
  Flag(10, 10);
  CVisWater one(nullptr, &World(), water, true);
  ASSERT_TRUE(one.HasGeometry());
  ASSERT_EQ(one.GetBlocks().size(), 1u);
  const CVisWater::SBlock& block = one.GetBlocks()[0];
  // A modern water takes the cell's four corners.
  EXPECT_EQ(block.vertexCount, 4u);
  ASSERT_EQ(block.indices.size(), 6u);
  // Cell (10, 10): x + z even, corners 00 = 0, 10 = 1, 01 = 2, 11 = 3.
  EXPECT_EQ(block.indices, (std::vector<uint16_t>{0, 2, 3, 0, 3, 1}));
  EXPECT_EQ(block.vertices[0].depth, 5.0f);
  EXPECT_FLOAT_EQ(one.GetBox().min.x, 14.0f);
  EXPECT_FLOAT_EQ(one.GetBox().max.y, 5.1f);

  // The neighbour (11, 10) has odd parity: (00, 01, 10), (01, 11, 10).
  Flag(11, 10);
  CVisWater two(nullptr, &World(), water, true);
  const CVisWater::SBlock& pair = two.GetBlocks()[0];
  EXPECT_EQ(pair.vertexCount, 6u);
  ASSERT_EQ(pair.indices.size(), 12u);
  // Vertices row by row: (10,10) 0, (11,10) 1, (12,10) 2, (10,11) 3, (11,11) 4, (12,11) 5.
  EXPECT_EQ(std::vector<uint16_t>(pair.indices.begin() + 6, pair.indices.end()),
            (std::vector<uint16_t>{1, 4, 2, 4, 5, 2}));

  // A legacy water rings its two cells with a cell of vertices.
  CVisWater legacy(nullptr, &World(), Water(10, 10, 2), true);
  EXPECT_EQ(legacy.GetBlocks()[0].vertexCount, 4u * 3u);
}

TEST_F(CVisWaterTest, ASeedOffTheWaterGivesNothingAndTheLastColumnsAreMeshed) {
  Flag(10, 10);
  CVisWater dry(nullptr, &World(), Water(12, 12), false);
  EXPECT_FALSE(dry.HasGeometry());
  EXPECT_TRUE(dry.GetBlocks().empty());

  // Water in the grid's last column lies in a block of its own (the blocks
  // cover the grid, 16 cells each).
  EXPECT_EQ(CVisWater::BlockCount(32), 2u);
  EXPECT_EQ(CVisWater::BlockCount(100), 7u);
  Flag(31, 20);
  Flag(30, 20);
  CVisWater edge(nullptr, &World(), Water(31, 20), false);
  ASSERT_EQ(edge.GetBlocks().size(), 1u);
  EXPECT_EQ(edge.GetBlocks()[0].x, 16u);
  EXPECT_EQ(edge.GetBlocks()[0].width, 16u);
  EXPECT_EQ(edge.GetBlocks()[0].indices.size(), 12u);
}

TEST_F(CVisWaterTest, OfTwoLakesInViewTheNearerPlaneReflectsAndEachCoversOnlyItsCells) {
  SVisSceneSettings settings;
  const float bounds[6] = {-100, -100, -100, 1124, 60000, 1124};
  std::copy(bounds, bounds + 6, settings.bounds);
  CVisScene scene(settings);
  Flag(4, 20);
  Flag(20, 20);
  CGdWater* nearWater = Water(4, 20);
  CGdWater* farWater = Water(20, 20, CGdWater::kVersion, 3.0f);
  Own(4, 20, *nearWater);
  Own(20, 20, *farWater);
  CVisWater nearLake(&scene, &World(), nearWater, false);
  CVisWater farLake(&scene, &World(), farWater, false);
  // Looking along +x from over the near lake.
  CVisTestCameraView view;
  CGeoMatrix33 r;
  r.SetRow(0, {0, 0, -1});
  r.SetRow(1, {0, 1, 0});
  r.SetRow(2, {1, 0, 0});
  view.SetPerspectiveCamera(CGeoTransform(r, {0.0f, 8.0f, 28.7f}), 1.0f, -1.0f);
  CDrwRenderList list(&view);
  scene.Render(list, 1, {});
  // Both lakes, two passes each.
  EXPECT_EQ(list.GetStatistics().items, 4u);
  EXPECT_EQ(list.GetReflectionPlane()[3], -5.0f);
  // The decals' look-up: each lake owns its own cells only.
  const CGeoBox atNear(CGeoVector3(6.0f, -1000.0f, 28.5f), CGeoVector3(7.0f, 1000.0f, 29.0f));
  EXPECT_TRUE(nearLake.CoversBox(atNear));
  EXPECT_FALSE(farLake.CoversBox(atNear));
  std::vector<CDrwNode*> found;
  scene.CollectInBox(atNear, 1u << kDrwIndexWater, found);
  EXPECT_EQ(found.size(), 1u);
}

TEST(VisOcean, TheGridIsFineOverTheMapAndCoarseToTheHorizon) {
  CVisOcean ocean(256, 256, 1.4f, 5.0f);
  ASSERT_EQ(ocean.GetColumns(), 97u);
  std::vector<int32_t> xs;
  for (uint32_t j = 0; j < ocean.GetColumns(); ++j) xs.push_back(ocean.GetVertices()[j].x);
  std::vector<int32_t> expected = {-656, -144};
  for (int32_t x = -128; x <= -32; x += 16) expected.push_back(x);
  for (int32_t x = -28; x <= 288; x += 4) expected.push_back(x);
  for (int32_t x = 304; x <= 400; x += 16) expected.push_back(x);
  expected.push_back(912);
  EXPECT_EQ(xs, expected);
  EXPECT_TRUE(ocean.IsRebuildNeeded());
  // A vertex 201.6 m beyond the border (x = 400 on the middle row):
  // A = (560 - 179.2) / 179.2.
  ocean.Render(nullptr, SDspDrawParams(), true);
  EXPECT_FALSE(ocean.IsRebuildNeeded());
  const uint32_t middleRow = 8 + 40;  // z = 128
  ASSERT_EQ(ocean.GetVertices()[middleRow * 97].z, 128);
  const SVisWaterVertex& far = ocean.GetVertices()[middleRow * 97 + 95];
  ASSERT_EQ(far.x, 400);
  const float a = (400 * 1.4f - 179.2f) / 179.2f;
  EXPECT_NEAR(far.scale, std::exp(-2.0f * (a - 1.0f)), 1e-6f);
  // 129 times deeper from the border on; beyond the map the open sea counts
  // 10 m deep even where the edge's ground lies only 5 m under the level.
  EXPECT_FLOAT_EQ(far.depth, -10.0f * 129.0f);
  EXPECT_EQ(ocean.GetVertices()[middleRow * 97 + 48].scale, 1.0f);
  // The same level rebuilds nothing; a new one moves the plane.
  ocean.SetWaterLevel(5.0f);
  EXPECT_FALSE(ocean.IsRebuildNeeded());
  ocean.SetWaterLevel(2.0f);
  EXPECT_TRUE(ocean.IsRebuildNeeded());
  EXPECT_EQ(ocean.GetWaterPlane()[3], -2.0f);
  EXPECT_EQ(ocean.GetWaterHeight(), 2.0f);
}

TEST_F(CVisWaterTest, TheOceanLeavesDryQuadsOutInsideTheMapAndKeepsAllOutside) {
  CVisOcean ocean(32, 32, 1.4f, 5.0f, &World());
  ocean.Render(nullptr, SDspDrawParams(), false);
  // 41 x 41 vertices, 40 x 40 quads, 8 x 8 inside the map, all dry.
  const size_t outside = 40 * 40 - 8 * 8;
  EXPECT_EQ(ocean.GetIndices().size(), outside * 6);
  EXPECT_FALSE(ocean.IsBlockWet(2, 2));
  // Beyond a dry edge the sea is deep, not clear water over nothing.
  EXPECT_FLOAT_EQ(ocean.GetVertices()[0].depth, -10.0f * 129.0f);
  // Over the dry middle no sea is seen (no reflection for it); at the edge the band is.
  CVisTestCameraView view;
  CGeoMatrix33 down;
  down.SetRow(0, {1, 0, 0});
  down.SetRow(1, {0, 0, 1});
  down.SetRow(2, {0, -1, 0});
  view.SetPerspectiveCamera(CGeoTransform(down, {22.4f, 15.0f, 22.4f}), 1.0f, -1.0f);
  EXPECT_FALSE(ocean.IsInView(view.GetCamera()));
  view.SetPerspectiveCamera(CGeoTransform(down, {1.0f, 15.0f, 22.4f}), 1.0f, -1.0f);
  EXPECT_TRUE(ocean.IsInView(view.GetCamera()));
  // One vertex below the level wets its quad.
  World().EditHeightField().Sample(9, 9) = 0.0f;
  ocean.SetWaterLevel(5.5f);
  ocean.Render(nullptr, SDspDrawParams(), false);
  EXPECT_EQ(ocean.GetIndices().size(), (outside + 1) * 6);
  EXPECT_TRUE(ocean.IsBlockWet(2, 2));
  EXPECT_FALSE(ocean.IsBlockWet(1, 2));
  view.SetPerspectiveCamera(CGeoTransform(down, {22.4f, 15.0f, 22.4f}), 1.0f, -1.0f);
  EXPECT_TRUE(ocean.IsInView(view.GetCamera()));
  // The wet block out of the picture: no sea seen.
  view.SetPerspectiveCamera(CGeoTransform(down, {33.0f, 15.0f, 33.0f}), 1.0f, -1.0f);
  EXPECT_FALSE(ocean.IsInView(view.GetCamera()));
  // Open sea lends the level; dry ground and a lake's cell do not.
  EXPECT_TRUE(ocean.CoversBox(CGeoBox(CGeoVector3(-20, 0, 5), CGeoVector3(-19, 1, 6))));
  EXPECT_FALSE(ocean.CoversBox(CGeoBox(CGeoVector3(20, 0, 20), CGeoVector3(21, 1, 21))));
}

// A view looking down at a slant, as the game's cameras do, reaches to
// infinity: the sea is in it only where its rays meet the sea's level beyond
// the border, or when it sees the horizon.
TEST_F(CVisWaterTest, TheSeaIsInViewWhereTheSlantedViewMeetsItsLevel) {
  CVisOcean ocean(32, 32, 1.4f, 5.0f, &World());
  ocean.Render(nullptr, SDspDrawParams(), false);
  const auto looking = [&ocean](float pitchDegrees, const CGeoVector3& eye) {
    const float a = pitchDegrees * 3.14159265f / 180.0f;
    CGeoMatrix33 axes;
    axes.SetRow(0, {1, 0, 0});
    axes.SetRow(1, {0, std::cos(a), std::sin(a)});
    axes.SetRow(2, {0, -std::sin(a), std::cos(a)});
    CVisTestCameraView view;
    view.SetPerspectiveCamera(CGeoTransform(axes, eye), 1.0f, -1.0f);
    return ocean.IsInView(view.GetCamera());
  };
  struct SCase {
    float pitch;
    CGeoVector3 eye;
    bool seen;
  };
  const SCase cases[] = {
      {80.0f, {22.4f, 15.0f, 10.0f}, false},  // the whole view meets the level inside the map
      {80.0f, {22.4f, 15.0f, 36.0f}, true},   // its far edge beyond the border
      {20.0f, {22.4f, 15.0f, 10.0f}, true},   // the horizon in view
      {-60.0f, {22.4f, 15.0f, 10.0f}, false},  // only sky in view
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " at z " << c.eye.z);
    EXPECT_EQ(looking(c.pitch, c.eye), c.seen);
  }
}

TEST_F(CVisWaterTest, TheOceanDrawsTwiceAndAThirdTimeBiasedInTheWireframeModes) {
  SMtlFixture f;
  CVisMain& vis = game.CreateVisMain();
  CVisOcean* ocean = vis.GetOcean();
  ASSERT_NE(ocean, nullptr);
  EXPECT_EQ(vis.GetWaterLevel(), CVisOcean::kDefaultLevel);
  auto draws = [&] {
    const size_t before = f.display.Device()->GetDraws().size();
    ocean->Render(f.view, f.params, true);
    return f.display.Device()->GetDraws().size() - before;
  };
  EXPECT_EQ(draws(), 2u);
  vis.CycleTerrainDisplayMode();
  EXPECT_EQ(draws(), 3u);
  const SDspRecordDraw& third = f.display.Device()->GetDraws().back();
  EXPECT_EQ(third.GetRenderState(D3DRS_FILLMODE).value_or(0), 2u);
  EXPECT_EQ(third.GetRenderState(195).value_or(0), std::bit_cast<uint32_t>(CVisOcean::kExtraPassBias));
  vis.CycleTerrainDisplayMode();
  EXPECT_EQ(draws(), 3u);
  vis.CycleTerrainDisplayMode();
  EXPECT_EQ(draws(), 2u);
  EXPECT_FALSE(ocean->GetExtraPass());
  game.DestroyVisMain();
}

TEST_F(CVisWaterTest, TheVisualMainReadsTheWaterLooksAndKeepsThemWhenTheFileBreaks) {
  game.Folder().WriteFile("base/data/waterParameters.xml",
                          TestWriteWaterParameters(TestStandardWaterSets("base/gfx/lava.dds")));
  game.CreateVisMain();
  EXPECT_NE(CMtlWaterParameters::Instance()->GetLavaParameters("Lava1").diffuseTexture, "");
  game.DestroyVisMain();
  game.Folder().WriteFile("base/data/waterParameters.xml", "<WaveParameters><Ocean1 ");
  CVisMain& vis = game.CreateVisMain();
  // The sets read before stay; the game goes on.
  EXPECT_NE(CMtlWaterParameters::Instance()->GetLavaParameters("Lava1").diffuseTexture, "");
  EXPECT_EQ(vis.GetOcean()->GetWaveSetName(), "Ocean1");
  // The water twins the visual main makes take its water-detail switch (on).
  EXPECT_TRUE(vis.GetWaterDetail());
  Flag(10, 10);
  std::unique_ptr<CDrwNode> twin(VisCreateWaterTwin(vis, *Water(10, 10)));
  ASSERT_NE(dynamic_cast<CVisWater*>(twin.get()), nullptr);
  EXPECT_TRUE(static_cast<CVisWater*>(twin.get())->GetDetail());
}

TEST(VisWaterShadow, TheWaterGridReadsTheTerrainsSunShadowAfterASweep) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(640, 480));
  CTestVisWorld world;
  CVisMain& vis = world.CreateVisMain();
  CVisRenderState* render = vis.GetRenderState();
  ASSERT_NE(render, nullptr);
  CTestTerrain terrain(128, 128, 3, 12.0f);
  CTrnMain trn(TrnDisplayFactoryFor(display.Main()), &display.Main());
  trn.Build(terrain.Heights(), terrain.Map());
  render->SetTerrainMain(&trn);
  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  CVisIsoCameraController camera(view, "test_iso", {64, 0, 64});
  const SVisSceneContext& context = vis.GetScene()->GetContext();
  // 128 x 128 corners at 4096 a frame: the fourth frame ends the sweep.
  for (int frame = 0; frame < 4; ++frame) {
    EXPECT_EQ(context.terrainShadowMap, nullptr) << frame;
    bool reset = false;
    ASSERT_TRUE(display.Main().BeginFrame(reset));
    vis.PrepareFrame(&camera);
    vis.Render(&camera);
    display.Main().EndFrame();
  }
  const CVisWaterShadow& shadow = render->GetOps()->GetWaterShadow();
  ASSERT_NE(context.terrainShadowMap, nullptr);
  EXPECT_EQ(context.terrainShadowMap, shadow.GetTexture());
  EXPECT_EQ(context.terrainShadowRecord[0][0], 1.0f / 128.0f);
  EXPECT_EQ(context.terrainShadowRecord[1][1], 0.5f / 128.0f);
  // A corner's byte is the terrain's light there.
  const CTrnHeightField& heights = trn.GetData()->GetHeightField();
  for (const auto& [x, z] : {std::pair{0u, 0u}, {40u, 77u}, {127u, 127u}}) {
    const CGeoVector3 corner(float(x) * heights.GetCellSizeX(), heights.GetSample(x, z),
                             float(z) * heights.GetCellSizeY());
    const float light = trn.GetSunShadowMap()->GetLight(corner);
    EXPECT_NEAR(shadow.GetLight()[z * 128 + x], light * 255.0f, 0.51f) << x << ", " << z;
  }
  render->SetTerrainMain(nullptr);
  view->Release();
}
