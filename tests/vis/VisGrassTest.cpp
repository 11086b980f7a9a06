// The grass view: a layer's words from the world's record, the fade
// distances of debug mode, which layers a kind change and a terrain edit
// build again, and the terrain maps handed to the grass draws.

#include "vis/view/VisGrass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "base/Config.h"
#include "gd/GdMain.h"
#include "gd/world/GdGrass.h"
#include "gd/world/GdWorld.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "support/DspTestRecordDisplay.h"
#include "support/VisTestWorld.h"
#include "trn/TrnDisplay.h"
#include "trn/TrnDisplayAdapter.h"
#include "vis/view/VisTerrain.h"

namespace {

// A 128-cell map with a display over the recording device and grass of
// full density everywhere.
class CVisGrassTest : public testing::Test {
 protected:
  CVisGrassTest() {
    // A constructor cannot use the ASSERT macros, since they return a value, so a failed device is
    // only reported here and the test body still runs.
    EXPECT_TRUE(display.CreateDevice(800, 600));
    for (uint32_t i = 0; i < CGdGrass::kLayerCount; ++i) {
      CGdByteGrid& grid = World().GetGrass().GetDensityGrid(i);
      // The width is widened before the multiplication, so the end pointer is computed in size_t.
      std::fill(grid.GetData(), grid.GetData() + size_t(grid.GetWidth()) * grid.GetHeight(), uint8_t{100});
    }
  }
  // The configuration is shared by the whole program. Without this the debugmode key set in one
  // test would still be there for the next.
  ~CVisGrassTest() override { CConfig::Destroy(); }
  CGdWorld& World() { return *world.Game().GetSession().GetGdMain()->GetWorld(); }
  static CGeoTransform Camera(float x, float z) {
    CGeoTransform t;
    t.translation = CGeoVector3(x, 20.0f, z);
    return t;
  }
  // Counts sector builds, not passes: building a layer's whole window once adds side * side.
  static uint64_t Builds(const CVisGrass& grass, uint32_t i) { return grass.GetLayer(i).GetBuildCount(); }

  CTestVisWorld world{3, 128};
  CTestRecordDisplay display;
};

}  // namespace

TEST_F(CVisGrassTest, ALayerTakesItsRecordInOrderAndTheFadeDistancesOfTheMode) {
  SGdGrassLayer l;
  // The blade count is a whole number and stands apart. Each other field holds its own position
  // among the float words, so a swapped pair shows at once. 6 and 7 are left out because the fade
  // distances do not come from the record.
  l.LayerValue = 17;
  l.Width = 1.0f;
  l.HeightScale = 2.0f;
  l.HeightVariance = 3.0f;
  l.WindWobbelRadius = 4.0f;
  l.WindWobbelSpeed = 5.0f;
  l.WindLuminanceModulator = 8.0f;
  l.ColorVariance = 9.0f;
  l.LuminanceFactorMin = 10.0f;
  l.LuminanceFactorMax = 11.0f;
  l.BladeColorRed = 12.0f;
  l.BladeColorGreen = 13.0f;
  l.BladeColorBlue = 14.0f;
  l.BladeColorWeightUpper = 15.0f;
  l.BladeColorWeightLower = 16.0f;
  const SPlnGrassParameters p = CVisGrass::LayerParameters(l, false);
  EXPECT_EQ(p.bladeCount, 17u);
  const float words[] = {p.bladeWidth, p.bladeHeight, p.sizeSpread, p.swayAmplitude, p.swayRate,
                         p.fadeNear,   p.fadeFar,     p.lightFactor, p.tintShare,   p.brightnessLow,
                         p.brightnessHigh, p.color[0], p.color[1],  p.color[2],    p.topAlpha,
                         p.footAlpha};
  // Position and value agree except at words 6 and 7, where the normal mode puts its fade
  // distances of 95 and 120.
  const float expected[] = {1, 2, 3, 4, 5, 95, 120, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  for (size_t w = 0; w < std::size(words); ++w) EXPECT_EQ(words[w], expected[w]) << "word " << w + 1;
  const SPlnGrassParameters debug = CVisGrass::LayerParameters(l, true);
  EXPECT_EQ(debug.fadeNear, 800.0f);
  EXPECT_EQ(debug.fadeFar, 900.0f);

  // Debug mode needs both the switch file and the key.
  CConfig::Instance()->SetInt("VisMain", "debugmode", 1);
  EXPECT_FALSE(CVisGrass::DebugDistances()) << "no switch file: the grass ends at 120 m";
  // An empty file is enough, as its presence is what counts.
  world.Folder().WriteFile("dbg.dat", "");
  EXPECT_TRUE(CVisGrass::DebugDistances());
  CConfig::Instance()->SetInt("VisMain", "debugmode", 0);
  EXPECT_FALSE(CVisGrass::DebugDistances());
}

TEST_F(CVisGrassTest, AKindChangeRebuildsThatLayerAndATerrainEditAllThree) {
  CVisTerrain view(&World(), nullptr, true);
  CVisGrass* grass = view.GetGrass();
  ASSERT_NE(grass, nullptr);
  EXPECT_TRUE(grass->IsEnabled());
  for (uint32_t i = 0; i < CVisGrass::kLayers; ++i) {
    EXPECT_EQ(grass->GetLayer(i).GetParameters(),
              CVisGrass::LayerParameters(World().GetGrass().GetLayer(i), false));
  }
  // The first camera position builds the window of every layer once. All later counts are
  // multiples of that number.
  grass->UpdateCamera(Camera(60.0f, 60.0f));
  const uint32_t side = grass->GetLayer(0).GetSide();
  // The layers share one window size, so layer 0's side serves for all three. A side of 5, for
  // example, would mean 25 builds per layer.
  const uint64_t window = uint64_t(side) * side;
  for (uint32_t i = 0; i < CVisGrass::kLayers; ++i) ASSERT_EQ(Builds(*grass, i), window);

  // Layer 1 gets another blade count: only it builds again, with the new
  // template.
  SGdGrassLayer layer = World().GetGrass().GetLayer(1);
  layer.LayerValue = 12;
  // This changes only the world's record. The view takes it up in ApplyLayerSettings, which has to
  // be called afterwards.
  World().GetGrass().SetLayer(1, layer);
  grass->ApplyLayerSettings();
  EXPECT_EQ(Builds(*grass, 0), window);
  EXPECT_EQ(Builds(*grass, 1), 2 * window);
  EXPECT_EQ(Builds(*grass, 2), window);
  // The middle sector of the window is looked at. At full density it holds the layer's whole blade
  // count, 12 after the change, while layer 0 still has its 40.
  EXPECT_EQ(grass->GetLayer(1).GetSector(side / 2, side / 2).GetBladeCount(), 12u);
  EXPECT_EQ(grass->GetLayer(0).GetSector(side / 2, side / 2).GetBladeCount(), 40u);
  // Other words alone change no blades.
  layer.Width = 3.0f;
  World().GetGrass().SetLayer(1, layer);
  grass->ApplyLayerSettings();
  EXPECT_EQ(Builds(*grass, 1), 2 * window);
  EXPECT_EQ(grass->GetLayer(1).GetParameters().bladeWidth, 3.0f);

  // A height edit in one corner refreshes every layer.
  view.OnRegionChanged(&World(), 2, 2, 4, 4, 0);
  EXPECT_EQ(Builds(*grass, 0), 2 * window);
  EXPECT_EQ(Builds(*grass, 1), 3 * window);
  EXPECT_EQ(Builds(*grass, 2), 2 * window);

  view.SetGrassFlag(false);
  EXPECT_EQ(view.GetGrass(), grass) << "hidden, not deleted";
  EXPECT_FALSE(grass->IsEnabled());
}

TEST_F(CVisGrassTest, TheDrawsReadTheTerrainDisplaysMapsAtTheBladesCells) {
  CVisTerrain view(&World(), nullptr, true);
  CVisGrass* grass = view.GetGrass();
  ASSERT_NE(grass, nullptr);
  EXPECT_EQ(grass->GetLayer(0).GetMaterial().GetTerrain(), nullptr) << "not drawn before the first frame";
  grass->UpdateTerrainMaps();
  const SPlnGrassTerrain& maps = grass->GetTerrainMaps();
  // Each layer's material points at the one record the grass owns, not at a copy, so a later
  // update of the maps reaches all three layers.
  for (uint32_t i = 0; i < CVisGrass::kLayers; ++i) EXPECT_EQ(grass->GetLayer(i).GetMaterial().GetTerrain(), &maps);
  const CTrnDisplay& d = view.GetDisplayAdapter()->Display();
  EXPECT_EQ(maps.normalMap, d.GetNormalMap());
  EXPECT_EQ(maps.lightMap, d.GetLightMap());
  EXPECT_EQ(maps.sunShadow, d.GetSunShadowTexture());
  EXPECT_EQ(maps.sunShadowBlend, d.sunShadowBlend);
  // The four floats of the current sun shadow must stand in row 2 of the rows handed to the draws.
  EXPECT_TRUE(std::equal(d.sunShadowCurrent, d.sunShadowCurrent + 4, maps.sunShadowRows[2]));
  // Cell (x, z) of the 128-cell map: normal-map texel x / 128, the light map
  // half a texel further.
  const float cell = World().GetHeightField().GetCellSizeX();
  // World positions of cell 10 in x and cell 64 in z. One cell size serves both axes.
  const float x = 10.0f * cell, z = 64.0f * cell;
  // The first two words of a transform are the scales for x and z, the last two the offsets. Cell
  // 10 must land at 10 / 128 = 0.078125 and cell 64 at 0.5.
  EXPECT_NEAR(x * maps.normalMapTransform[0] + maps.normalMapTransform[2], 10.0f / 128.0f, 1e-6f);
  EXPECT_NEAR(z * maps.normalMapTransform[1] + maps.normalMapTransform[3], 0.5f, 1e-6f);
  // Half a texel is 0.5 / 128, about 0.0039, far above the tolerance, so using the normal map's
  // transform for the light map would fail here.
  EXPECT_NEAR(x * maps.lightMapTransform[0] + maps.lightMapTransform[2], 10.5f / 128.0f, 1e-6f);
}
