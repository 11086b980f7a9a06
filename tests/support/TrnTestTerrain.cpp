#include "support/TrnTestTerrain.h"

#include "base/FastRandom.h"
#include "trn/geo/TrnHeightField.h"

CTestTerrain::CTestTerrain(uint32_t width, uint32_t height, uint32_t seed, float amplitude, uint8_t texture)
    : m_width(width), m_height(height), m_seed(seed | 1u),
      m_heights(std::make_unique<CTrnHeightField>(width, height)), m_indices(size_t(width) * height, texture) {
  // One metre cells, as the world's grids.
  m_heights->SetExtent(float(width), float(height));
  if (amplitude != 0.0f) m_heights->Generate(amplitude, 0.5f, 2, 1.0f, int32_t(m_seed));
}

CTestTerrain::~CTestTerrain() = default;

void CTestTerrain::PaintPatches(uint8_t first, uint32_t textures) {
  CFastRandom random(m_seed);
  for (uint32_t by = 0; by < m_height; by += 4) {
    for (uint32_t bx = 0; bx < m_width; bx += 4) {
      const uint8_t texture = uint8_t(first + random.NextInt(0, int32_t(textures) - 1));
      for (uint32_t y = by; y < by + 4 && y < m_height; ++y) {
        for (uint32_t x = bx; x < bx + 4 && x < m_width; ++x) Paint(x, y, texture);
      }
    }
  }
}

void CTestTerrain::SetHeight(uint32_t x, uint32_t y, float height) {
  m_heights->Sample(x, y) = height;
  m_heights->UpdateLevels(int32_t(x), int32_t(y), int32_t(x), int32_t(y));
}
