#pragma once
// A terrain for the terrain display's tests: a height field of random
// smoothed hills from a seed, and a texture-index map of patches of a few
// textures (or one texture everywhere) that a test can paint cell by cell.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "trn/TrnData.h"

class CGeoVector3;
class CTestTempFolder;
class CTrnHeightField;
struct STrnShadowViewer;

class CTestTerrain {
 public:
  // Sides are powers of two. `amplitude` 0 leaves the field flat at 0; every
  // cell uses texture `texture` until painted.
  CTestTerrain(uint32_t width, uint32_t height, uint32_t seed = 1, float amplitude = 20.0f, uint8_t texture = 0);
  ~CTestTerrain();
  CTestTerrain(const CTestTerrain&) = delete;
  CTestTerrain& operator=(const CTestTerrain&) = delete;

  CTrnHeightField& Heights() { return *m_heights; }
  STrnTextureIndexMap Map() const { return {m_indices.data(), m_width, m_height}; }
  uint32_t Width() const { return m_width; }
  uint32_t Height() const { return m_height; }

  void Paint(uint32_t x, uint32_t y, uint8_t texture) { m_indices[size_t(y) * m_width + x] = texture; }
  // Random blocks of 4 x 4 cells, each one of `textures` texture indices
  // (first, first + 1, ...), from the terrain's seed.
  void PaintPatches(uint8_t first, uint32_t textures);
  // Sets one vertex height and brings the height field's maxima up to date.
  void SetHeight(uint32_t x, uint32_t y, float height);

 private:
  uint32_t m_width;
  uint32_t m_height;
  uint32_t m_seed;
  std::unique_ptr<CTrnHeightField> m_heights;
  std::vector<uint8_t> m_indices;
};

// Four terrain textures of 16 x 16 texels in a temporary data root, in 4 x 4
// blocks (exact under DXT1) alternating between two colours block by block:
//   "trn_grass" TGA under "base": red and black, mean colour (0.7071, 0, 0)
//   "trn_rock"  TGA under "addon1": green, and a blue "trn_rock" under "mod"
//   "trn_sand"  DXT1 DDS under "base": blue and white, (0.7071, 0.7071, 1)
//   "trn_snow"  DXT1 DDS under "mod": yellow, (1, 1, 0)
// The means are root mean squares, so two colours do not average to half.
class CTestTerrainTextures {
 public:
  static constexpr const char* kNames[4] = {"trn_grass", "trn_rock", "trn_sand", "trn_snow"};
  static constexpr float kMeans[4][3] = {
      {0.70710678f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.70710678f, 0.70710678f, 1.0f}, {1.0f, 1.0f, 0.0f}};

  CTestTerrainTextures();
  ~CTestTerrainTextures();
  CTestTerrainTextures(const CTestTerrainTextures&) = delete;
  CTestTerrainTextures& operator=(const CTestTerrainTextures&) = delete;

  // The data folder holding the roots, with a trailing separator.
  std::string DataFolder() const;

 private:
  std::unique_ptr<CTestTempFolder> m_folder;
};

// A viewer at `eye` looking along `direction` (scales 1 and 1.3333, depth
// from `nearDepth` to `farDepth`), as the shadow camera and the depth range
// take it.
STrnShadowViewer TestShadowViewer(const CGeoVector3& eye, const CGeoVector3& direction, float nearDepth = 1.0f,
                                  float farDepth = 1000.0f);
