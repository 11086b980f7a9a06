#pragma once
// A terrain for the terrain display's tests: a height field of random
// smoothed hills from a seed, and a texture-index map of patches of a few
// textures (or one texture everywhere) that a test can paint cell by cell.

#include <cstdint>
#include <memory>
#include <vector>

#include "trn/TrnData.h"

class CTrnHeightField;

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
