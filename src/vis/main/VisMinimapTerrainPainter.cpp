#include "vis/main/VisMinimapTerrainPainter.h"

#include <cmath>

CVisMinimapTerrainPainter::CVisMinimapTerrainPainter(const IVisMinimapTerrainSource* terrain, float waterLevel,
                                                     uint32_t width, uint32_t height)
    : m_terrain(terrain), m_width(width), m_height(height), m_waterLevel(waterLevel) {}

void CVisMinimapTerrainPainter::SetLightDirection(float x, float y, float z) {
  m_light[0] = x;
  m_light[1] = y;
  m_light[2] = z;
}

uint32_t CVisMinimapTerrainPainter::SampleColour(float x, float z) const {
  const int32_t cx = static_cast<int32_t>(x);
  const int32_t cz = static_cast<int32_t>(z);
  const bool flagged = (m_terrain->GetCellFlags(cx, cz) & 0x03u) != 0;
  if (m_waterLevel - m_terrain->GetHeight(x, z) > 0.0f) return flagged ? kBlockedColour : kWaterColour;
  if (flagged) return kBlockedColour;
  float n[3];
  m_terrain->GetNormal(cx, cz, n);
  float c[3];
  m_terrain->GetColour(x, z, c);
  const float length = std::sqrt(m_light[0] * m_light[0] + m_light[1] * m_light[1] + m_light[2] * m_light[2]);
  const float shade = std::fabs((n[0] * m_light[0] + n[1] * m_light[1] + n[2] * m_light[2]) / length);
  uint32_t colour = 0xFF000000u;
  for (int k = 0; k < 3; ++k) {
    const float v = c[k] * shade * 255.0f;
    const uint32_t byte = v <= 0.0f ? 0u : v >= 255.0f ? 255u : static_cast<uint32_t>(v);
    colour |= byte << (16 - 8 * k);
  }
  return colour;
}

void CVisMinimapTerrainPainter::Paint(uint32_t* texels, uint32_t pitch, uint32_t rows, const SRect& rect,
                                      uint8_t fill) const {
  if (!texels || rect.right > pitch || rect.bottom > rows || rect.left >= rect.right || rect.top >= rect.bottom) return;
  const uint32_t fillTexel = fill * 0x01010101u;
  for (uint32_t y = rect.top; y < rect.bottom; ++y) {
    for (uint32_t x = rect.left; x < rect.right; ++x) texels[y * pitch + x] = fillTexel;
  }
  // Without a height field the samples would lie at (0 - 1) cells, far
  // outside the terrain; without a light there is no shading.
  const bool lit = m_light[0] != 0.0f || m_light[1] != 0.0f || m_light[2] != 0.0f;
  if (!m_terrain || m_width == 0 || m_height == 0 || !lit) return;
  const uint32_t n = rect.right - rect.left;
  const uint32_t m = rect.bottom - rect.top;
  const float sx = static_cast<float>(m_width - 1) / static_cast<float>(n);
  const float sz = static_cast<float>(m_height - 1) / static_cast<float>(m);
  for (uint32_t j = 0; j < m; ++j) {
    const float z = sz * (static_cast<float>(m) - (static_cast<float>(j) + 0.5f));
    for (uint32_t i = 0; i < n; ++i) {
      const float x = sx * (static_cast<float>(i) + 0.5f);
      texels[(rect.top + j) * pitch + rect.left + i] = SampleColour(x, z);
    }
  }
}
