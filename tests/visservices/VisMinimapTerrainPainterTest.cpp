// The minimap's terrain picture on a small fake terrain: water and blocked
// ground, the mirrored rows, the shading, and a terrain without height field.
#include "vis/main/VisMinimapTerrainPainter.h"

#include <gtest/gtest.h>

#include <vector>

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
