/*
 * Builds repeatable terrain fixtures: a height field and texture indices from one seed, small
 * texture files under several data roots, and a viewer with a matching camera. The same seed and
 * the same calls give the same patches, so tests can compare results between runs.
 */
#include "support/TrnTestTerrain.h"

#include "base/FastRandom.h"
#include "geo/TrnHeightField.h"
#include "support/DspTestImages.h"
#include "content/TempFolder.h"
#include "support/TestProjection.h"
#include "trn/TrnShadowMap.h"

// The lowest bit of the seed is forced on, so it is never 0, and seeds 2 and 3 give the same
// terrain.
CTestTerrain::CTestTerrain(uint32_t width, uint32_t height, uint32_t seed, float amplitude, uint8_t texture)
    : m_width(width), m_height(height), m_seed(seed | 1u),
      m_heights(std::make_unique<CTrnHeightField>(width, height)), m_indices(size_t(width) * height, texture) {
  // One metre cells, as the world's grids.
  m_heights->SetExtent(float(width), float(height));
  if (amplitude != 0.0f) m_heights->Generate(amplitude, 0.5f, 2, 1.0f, int32_t(m_seed));
}

CTestTerrain::~CTestTerrain() = default;

void CTestTerrain::PaintPatches(uint8_t first, uint32_t textures) {
  // A fresh generator per call: repeating a call with the same arguments paints the same pattern.
  CFastRandom random(m_seed);
  for (uint32_t by = 0; by < m_height; by += 4) {
    for (uint32_t bx = 0; bx < m_width; bx += 4) {
      // Drawn once per block, outside the cell loops, so all its cells share one index. The index
      // is cut to 8 bits, so first + textures - 1 should stay within 255.
      const uint8_t texture = uint8_t(first + random.NextInt(0, int32_t(textures) - 1));
      for (uint32_t y = by; y < by + 4 && y < m_height; ++y) {
        for (uint32_t x = bx; x < bx + 4 && x < m_width; ++x) Paint(x, y, texture);
      }
    }
  }
}

void CTestTerrain::SetHeight(uint32_t x, uint32_t y, float height) {
  m_heights->Sample(x, y) = height;
  // The levels derived from the heights are refreshed for this one vertex; without it they would
  // still describe the old height.
  m_heights->UpdateLevels(int32_t(x), int32_t(y), int32_t(x), int32_t(y));
}

namespace {

// Two colours alternating by 4 x 4 block, in A8R8G8B8.
TestPixelFn Blocks(uint32_t a, uint32_t b) {
  // Texel (5, 2) gives 1 + 0, odd, so colour b; (5, 6) gives 1 + 1, even, so colour a. Passing one
  // colour twice makes a solid image.
  return [a, b](uint32_t, uint32_t, uint32_t x, uint32_t y, uint32_t) { return ((x / 4 + y / 4) % 2) ? b : a; };
}

}  // namespace

CTestTerrainTextures::CTestTerrainTextures() : m_folder(std::make_unique<CTestTempFolder>()) {
  auto tga = [](TestPixelFn pixels) {
    STestTgaSpec spec;
    spec.width = spec.height = 16;
    spec.pixels = std::move(pixels);
    return TestWriteTga(spec);
  };
  // The 4 x 4 pattern lines up with DXT1's own blocks, so each compressed block holds a single
  // colour.
  auto dxt1 = [](TestPixelFn pixels) {
    STestDdsSpec spec;
    spec.format = D3DFMT_DXT1;
    spec.width = spec.height = 16;
    spec.pixels = std::move(pixels);
    return TestWriteDds(spec);
  };
  m_folder->WriteFile("base/gfx/terrain/trn_grass.tga", tga(Blocks(0xFFFF0000u, 0xFF000000u)));
  // The same name is written under two roots in different colours, so the colour loaded tells
  // which root was used.
  m_folder->WriteFile("addon1/gfx/terrain/trn_rock.tga", tga(Blocks(0xFF00FF00u, 0xFF00FF00u)));
  m_folder->WriteFile("mod/gfx/terrain/trn_rock.tga", tga(Blocks(0xFF0000FFu, 0xFF0000FFu)));
  m_folder->WriteFile("base/gfx/terrain/trn_sand.dds", dxt1(Blocks(0xFF0000FFu, 0xFFFFFFFFu)));
  m_folder->WriteFile("mod/gfx/terrain/trn_snow.dds", dxt1(Blocks(0xFFFFFF00u, 0xFFFFFF00u)));
}

CTestTerrainTextures::~CTestTerrainTextures() = default;

std::string CTestTerrainTextures::DataFolder() const { return m_folder->Path() + "/"; }

STrnShadowViewer TestShadowViewer(const CGeoVector3& eye, const CGeoVector3& direction, float nearDepth,
                                  float farDepth) {
  STrnShadowViewer v;
  v.transform = CGeoTransform(MatrixLookAt(direction, {0.0f, 1.0f, 0.0f}), eye);
  v.sx = 1.0f;
  v.sy = 1.3333f;
  // Row vectors are multiplied from the left, so the world-to-view inverse comes before the
  // projection. The scales are those stored in the viewer, which keeps the two in agreement.
  v.camera =
      CGeoCamera(MatrixFrom4x3(v.transform.InverseRigid()) * TestProjection(v.sx, v.sy, nearDepth, farDepth));
  return v;
}
