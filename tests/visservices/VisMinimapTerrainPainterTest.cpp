// The minimap's terrain picture on a small fake terrain: water and blocked
// ground, the mirrored rows, the shading, and a terrain without height field;
// then a running game's terrain with its textures' colours and its slopes.
#include "vis/main/VisMinimapTerrainPainter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "base/Config.h"
#include "gd/GdMain.h"
#include "gd/world/GdWorld.h"
#include "geo/TrnHeightField.h"
#include "log/LogGameStart.h"
#include "support/DspTestImages.h"
#include "support/DspTestRecordDisplay.h"
#include "support/VisTestWorld.h"
#include "vis/view/VisTerrain.h"

namespace {

// A 5 x 5 cell terrain: height z (so the far rows stand high), water below
// height 1, a blocked cell at (0, 0) under the water, grey ground facing up.
class CFakeMinimapTerrain : public IVisMinimapTerrainSource {
 public:
  float GetHeight(float /*x*/, float z) const override { return z; }
  void GetNormal(int32_t /*x*/, int32_t /*z*/, float (&out)[3]) const override {
    out[0] = 0.0f;
    out[1] = 1.0f;
    out[2] = 0.0f;
  }
  void GetColour(float /*x*/, float /*z*/, float (&out)[3]) const override {
    out[0] = 0.5f;
    out[1] = 0.5f;
    out[2] = 0.5f;
  }
  uint8_t GetCellFlags(int32_t x, int32_t z) const override { return x == 0 && z == 0 ? 0x01 : 0x00; }
};

TEST(VisMinimapTerrainPainter, PaintsWaterBlockedGroundAndShadedLandWithTheFarRowOnTop) {
  CFakeMinimapTerrain terrain;
  CVisMinimapTerrainPainter painter(&terrain, 1.0f, 5, 5);
  EXPECT_EQ(painter.SampleColour(0.5f, 0.5f), 0xFF122531u) << "blocked under water";
  EXPECT_EQ(painter.SampleColour(2.0f, 0.5f), 0xFF1D316Eu) << "water";
  painter.SetLightDirection(0.0f, 1.0f, 0.0f);
  EXPECT_EQ(painter.SampleColour(2.0f, 3.0f), 0xFF7F7F7Fu) << "land, lit straight on";
  painter.SetLightDirection(1.0f, 1.0f, 1.0f);
  EXPECT_EQ(painter.SampleColour(2.0f, 3.0f), 0xFF494949u) << "lit at a slant: 0.5 / sqrt(3)";

  // Four by four texels over the 4 x 4 cells; a 6-texel pitch with a border.
  std::vector<uint32_t> texels(6 * 6, 0xDEADBEEF);
  painter.Paint(texels.data(), 6, 6, {1, 1, 5, 5}, 0x00);
  EXPECT_EQ(texels[0], 0xDEADBEEFu) << "outside the rectangle";
  EXPECT_EQ(texels[1 * 6 + 1], 0xFF494949u) << "the top row is the largest z (land)";
  EXPECT_EQ(texels[4 * 6 + 1], 0xFF122531u) << "the bottom row is z near 0 (the blocked cell)";
  EXPECT_EQ(texels[4 * 6 + 2], 0xFF1D316Eu);
}

TEST(VisMinimapTerrainPainter, WithoutAHeightFieldOrALightOnlyTheFillIsPainted) {
  CFakeMinimapTerrain terrain;
  for (uint32_t size : {0u, 5u}) {
    SCOPED_TRACE(size);
    CVisMinimapTerrainPainter painter(&terrain, 1.0f, size, size);
    if (size == 0) painter.SetLightDirection(1.0f, 1.0f, 1.0f);
    std::vector<uint32_t> texels(4 * 4, 0);
    painter.Paint(texels.data(), 4, 4, {0, 0, 4, 4}, 0x20);
    for (uint32_t t : texels) EXPECT_EQ(t, 0x20202020u);
  }
  // A rectangle past the texels paints nothing.
  CVisMinimapTerrainPainter painter(&terrain, 1.0f, 5, 5);
  std::vector<uint32_t> texels(4 * 4, 7);
  painter.Paint(texels.data(), 4, 4, {0, 0, 5, 4}, 0x20);
  for (uint32_t t : texels) EXPECT_EQ(t, 7u);
}

}  // namespace

namespace {

// A running game's terrain through the painter's view of it: a 128-cell map,
// green ground in the west and brown in the east, flat in the south and a
// slope rising to the east in the north, with the terrain view's real
// textures and mean colours over the recording device.
class CVisMinimapWorldTerrainTest : public testing::Test {
 protected:
  CVisMinimapWorldTerrainTest() {
    EXPECT_TRUE(display.CreateDevice(800, 600));
    WriteColour("green", 0xFF30A030u, 0);
    WriteColour("brown", 0xFFA06428u, 1);
    CGdWorld& w = World();
    CGdByteGrid& types = w.GetTypes();
    for (uint32_t z = 0; z < types.GetHeight(); ++z)
      for (uint32_t x = 0; x < types.GetWidth(); ++x) types.Set(x, z, x >= 64 ? 1 : 0);
    CTrnHeightField& field = w.EditHeightField();
    for (uint32_t r = 0; r < field.GetRows(); ++r)
      for (uint32_t c = 0; c < field.GetColumns(); ++c) field.Sample(c, r) = r >= 64 ? 0.5f * float(c) : 0.0f;
    field.UpdateMaxima();
  }
  ~CVisMinimapWorldTerrainTest() override { CConfig::Destroy(); }
  CGdWorld& World() { return *world.Game().GetSession().GetGdMain()->GetWorld(); }
  void WriteColour(const std::string& name, uint32_t argb, uint32_t slot) {
    STestTgaSpec spec;
    spec.pixels = [argb](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return argb; };
    world.Folder().WriteFile("base/gfx/terrain/" + name + ".tga", TestWriteTga(spec));
    SGdTerrainTexture t = World().GetTerrainTexture(slot);
    t.Name = name;
    World().SetTerrainTexture(slot, t);
  }

  CTestVisWorld world{3, 128, true};
  CTestRecordDisplay display;
};

TEST_F(CVisMinimapWorldTerrainTest, TwoTexturesAndASlopeGiveDistinctLitColours) {
  CVisTerrain view(&World(), nullptr, false);
  const CVisMinimapWorldTerrain source(World(), view.GetTerrainMain());
  const CTrnHeightField& field = World().GetHeightField();
  CVisMinimapTerrainPainter painter(&source, -100.0f, field.GetColumns(), field.GetRows());
  painter.SetLightDirection(1.0f, 1.0f, 1.0f);
  std::vector<uint32_t> texels(128 * 128, 0);
  painter.Paint(texels.data(), 128, 128, {0, 0, 128, 128}, 0x00);
  const auto at = [&](uint32_t i, uint32_t j) { return texels[j * 128 + i]; };
  const auto channel = [](uint32_t c, int k) { return int((c >> (16 - 8 * k)) & 0xFF); };

  // Flat ground: the texture's colour at 1 / sqrt(3) (the light's slant).
  const uint32_t flatGreen = at(20, 110);
  const uint32_t flatBrown = at(100, 110);
  const int green[3] = {0x30, 0xA0, 0x30}, brown[3] = {0xA0, 0x64, 0x28};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(channel(flatGreen, k), green[k] * 0.57735f, 1.0f) << k;
    EXPECT_NEAR(channel(flatBrown, k), brown[k] * 0.57735f, 1.0f) << k;
  }
  // The slope in the north (the top rows) takes another share of the light.
  const uint32_t slopeGreen = at(20, 10);
  EXPECT_NE(slopeGreen, flatGreen);
  float n[3];
  source.GetNormal(20, 117, n);
  const float shade = std::fabs(n[0] + n[1] + n[2]) / std::sqrt(3.0f);
  EXPECT_NEAR(channel(slopeGreen, 1), green[1] * shade, 1.0f);
  EXPECT_NE(at(100, 10), flatBrown);
  // The picture is not of one colour: two flat, the slopes' and the
  // light-catching step where the slope begins.
  const std::set<uint32_t> colours(texels.begin(), texels.end());
  EXPECT_GE(colours.size(), 4u);
}

}  // namespace
