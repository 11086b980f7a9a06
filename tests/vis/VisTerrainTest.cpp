// The terrain view: the texture search below the data roots, a missing
// slot's substitute, and what it passes on to the terrain main it owns.

#include "vis/view/VisTerrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/Config.h"
#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "dsp/drw/DrwLightSource.h"
#include "gd/GdMain.h"
#include "gd/world/GdWorld.h"
#include "geo/GeoCamera.h"
#include "geo/TrnHeightField.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "support/DspTestImages.h"
#include "support/DspTestRecordDisplay.h"
#include "support/TestProjection.h"
#include "support/VisTestWorld.h"
#include "trn/TrnData.h"
#include "trn/TrnDisplay.h"
#include "trn/TrnDisplayAdapter.h"
#include "trn/TrnLodCache.h"
#include "trn/TrnMain.h"
#include "trn/TrnTextureSet.h"
#include "vis/scene/VisScene.h"

namespace {

// A 128-cell map (one terrain sector) with a display main over the
// recording device, so the terrain main builds its real display.
class CVisTerrainTest : public testing::Test {
 protected:
  CVisTerrainTest() { EXPECT_TRUE(display.CreateDevice(800, 600)); }
  ~CVisTerrainTest() override { CConfig::Destroy(); }
  CGdWorld& World() { return *world.Game().GetSession().GetGdMain()->GetWorld(); }
  void Name(uint32_t slot, const std::string& name) {
    SGdTerrainTexture t = World().GetTerrainTexture(slot);
    t.Name = name;
    World().SetTerrainTexture(slot, t);
  }
  // A 4 x 4 TGA of one grey level.
  void WriteGrey(const std::string& path, uint32_t level) {
    STestTgaSpec spec;
    spec.pixels = [level](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
      return 0xFF000000u | level << 16 | level << 8 | level;
    };
    world.Folder().WriteFile(path, TestWriteTga(spec));
  }
  static float Red(CVisTerrain& view, uint32_t slot) {
    return view.GetTerrainMain()->GetTextureSet().GetMeanColor(slot)[0];
  }

  CTestVisWorld world{3, 128};
  CTestRecordDisplay display;
};

}  // namespace

TEST_F(CVisTerrainTest, TheSearchTriesEveryRootAndExtensionInOrder) {
  world.Folder().WriteFile("addon2/gfx/terrain/rock01.dds", "x");
  std::vector<std::string> tried;
  EXPECT_EQ(VisFindTerrainTexture("rock01", &tried), "addon2/gfx/terrain/rock01.dds");
  EXPECT_EQ(tried, (std::vector<std::string>{
                       "base/gfx/terrain/rock01.tga", "base/gfx/terrain/rock01.dds", "base/gfx/terrain/rock01.jpg",
                       "addon1/gfx/terrain/rock01.tga", "addon1/gfx/terrain/rock01.dds",
                       "addon1/gfx/terrain/rock01.jpg", "addon2/gfx/terrain/rock01.tga",
                       "addon2/gfx/terrain/rock01.dds"}));
  tried.clear();
  EXPECT_EQ(VisFindTerrainTexture("base/gfx/custom/stone", &tried), "");
  EXPECT_EQ(tried, (std::vector<std::string>{"base/gfx/custom/stone.tga", "base/gfx/custom/stone.dds",
                                             "base/gfx/custom/stone.jpg"}));
}

TEST_F(CVisTerrainTest, TheTerrainMainLoadsEachSlotAndAMissingSlotShowsTheSlotBeforeIt) {
  // Slot s is grey 4 s + 8, so each slot's mean colour tells its file.
  for (uint32_t slot = 0; slot < CVisTerrain::kSlots; ++slot) {
    const std::string name = "t" + std::to_string(slot);
    Name(slot, name);
    if (slot != 0 && slot != 5) WriteGrey("base/gfx/terrain/" + name + ".tga", 4 * slot + 8);
  }
  CVisTerrain view(&World(), nullptr, false);
  ASSERT_NE(view.GetTerrainMain(), nullptr);
  ASSERT_NE(view.GetDisplayAdapter(), nullptr);
  EXPECT_EQ(view.GetSlotTexture(0), "base/gfx/terrain/t1.tga");
  EXPECT_EQ(view.GetSlotTexture(5), "base/gfx/terrain/t4.tga");
  EXPECT_EQ(view.GetSlotTexture(6), "base/gfx/terrain/t6.tga");
  EXPECT_NEAR(Red(view, 0), 12.0f / 255.0f, 1e-4f);
  EXPECT_NEAR(Red(view, 5), 24.0f / 255.0f, 1e-4f);
  EXPECT_NEAR(Red(view, 6), 32.0f / 255.0f, 1e-4f);
  // One box per missing slot; the world keeps its own entries (the visual
  // side writes no game state).
  EXPECT_EQ(display.Boxes().size(), 2u);
  EXPECT_EQ(World().GetTerrainTexture(5).Name, "t5");
  // Built from the world: one sector over the 128 cells, drawn to 800 m.
  CTrnData* data = view.GetTerrainMain()->GetData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetWidth(), 128u);
  EXPECT_EQ(data->GetSectors().size(), 1u);
  EXPECT_EQ(view.GetTerrainMain()->GetDrawDistance(), 800.0f);
  EXPECT_NE(view.GetTerrainMain()->GetTextureSet().GetTransitionTexture(0), nullptr);
  // A texture that appears later is found when its slot changes.
  WriteGrey("addon1/gfx/terrain/t5.tga", 100);
  view.OnTextureChanged(&World(), 5);
  EXPECT_EQ(view.GetSlotTexture(5), "addon1/gfx/terrain/t5.tga");
  EXPECT_NEAR(Red(view, 5), 100.0f / 255.0f, 1e-4f);
  EXPECT_EQ(display.Boxes().size(), 2u);
}

TEST_F(CVisTerrainTest, EditsAndSettingsReachTheTerrainMainAtOnce) {
  CVisTerrain view(&World(), nullptr, false);
  CTrnMain& terrain = *view.GetTerrainMain();
  CTrnDisplay& trn = view.GetDisplayAdapter()->Display();
  CConfig::Instance()->SetFloat("VisTerrain", "OptionNearSectorDistance2", 100.0f);
  EXPECT_EQ(trn.GetNearDistance(), 100.0f);
  EXPECT_EQ(view.GetNearSectorDistance(), 100.0f);

  // Heights: the sector's box follows only once the view passes the edit on.
  const float before = terrain.GetData()->GetSectors()[0]->GetBox().max.y;
  CTrnHeightField& field = World().EditHeightField();
  field.GetSamples()[6 * 128 + 6] = before + 40.0f;
  field.UpdateMaxima();
  EXPECT_EQ(terrain.GetData()->GetSectors()[0]->GetBox().max.y, before);
  view.OnRegionChanged(&World(), 4, 5, 8, 9, 0);
  EXPECT_GE(terrain.GetData()->GetSectors()[0]->GetBox().max.y, before + 40.0f);

  // Types: the far patches are re-baked over the rectangle grown by a cell.
  CTrnLodCache& cache = *trn.GetLodCache();
  cache.RefreshDirty();
  view.OnRegionChanged(&World(), 4, 5, 8, 9, 1);
  ASSERT_TRUE(cache.IsDirty());
  const STrnCellRect dirty = cache.GetDirtyRect();
  EXPECT_EQ(dirty.x0, 3);
  EXPECT_EQ(dirty.y0, 4);
  EXPECT_EQ(dirty.x1, 9);
  EXPECT_EQ(dirty.y1, 10);

  view.SetDisplayMode(2);
  view.SetAnisotropy(8);
  view.SetTransition(true);
  EXPECT_EQ(terrain.DrawSettings().passMode, 2u);
  EXPECT_EQ(terrain.DrawSettings().anisotropy, 8u);
  EXPECT_EQ(terrain.DrawSettings().showTransitions, 1u);
}

TEST(VisTerrainHeadless, WithoutADisplayMainTheTerrainIsBuiltButNotDrawn) {
  CTestVisWorld world(3, 128);
  CVisTerrain view(world.Game().GetSession().GetGdMain()->GetWorld(), nullptr, false);
  ASSERT_NE(view.GetTerrainMain(), nullptr);
  EXPECT_EQ(view.GetTerrainMain()->GetDisplay(), nullptr);
  EXPECT_EQ(view.GetDisplayAdapter(), nullptr);
  EXPECT_EQ(view.GetTerrainMain()->GetData()->GetSectors().size(), 1u);
  CConfig::Destroy();
}

// The light map takes the scene's point lights the camera sees (list 1), at
// most 390 of them, each at its box centre with its range, colour,
// intensity and exponent; nodes of other lists are not lights.
TEST(VisTerrainLights, TheLightMapTakesThePointLightsTheCameraSees) {
  SVisSceneSettings settings;
  const float bounds[6] = {-100, -100, -100, 1124, 60000, 1124};
  std::copy(bounds, bounds + 6, settings.bounds);
  CVisScene scene(settings);
  const CGeoTransform eye(MatrixLookAt({0.0f, -0.5f, 1.0f}, {0.0f, 1.0f, 0.0f}), CGeoVector3(500, 80, 100));
  const CGeoCamera camera(MatrixFrom4x3(eye.InverseRigid()) * TestProjection(1.0f, 1.0f, 0.5f, 5000.0f));
  std::vector<std::unique_ptr<CDrwNode>> nodes;
  auto light = [&](float x, float z) {
    SDspPointLight record;
    record.position[0] = x;
    record.position[1] = 3.0f;
    record.position[2] = z;
    record.range = 12.0f;
    record.color[1] = 0.5f;
    record.intensity = 2.0f;
    nodes.push_back(std::make_unique<CDrwLightSourcePoint>(record, &scene, nullptr));
  };
  light(500, 300);   // ahead
  light(500, -300);  // behind the eye
  CDrwNode other(nullptr, nullptr);
  scene.AddIndexItem(&other, 0, CGeoBox(495, 0, 295, 505, 10, 305));
  std::vector<STrnPointLight> lights;
  VisCollectTerrainLights(scene, camera, lights);
  ASSERT_EQ(lights.size(), 1u);
  EXPECT_EQ(lights[0].centre, CGeoVector3(500, 3, 300));
  EXPECT_EQ(lights[0].range, 12.0f);
  EXPECT_EQ(lights[0].color[1], 0.5f);
  EXPECT_EQ(lights[0].intensity, 2.0f);
  EXPECT_EQ(lights[0].exponent, CDrwLightSourcePoint::kTag);
  for (int k = 0; k < 400; ++k) light(300.0f + float(k % 20) * 20.0f, 400.0f + float(k / 20) * 20.0f);
  VisCollectTerrainLights(scene, camera, lights);
  EXPECT_EQ(lights.size(), 390u);
  scene.RemoveIndexItem(&other, 0);
}
