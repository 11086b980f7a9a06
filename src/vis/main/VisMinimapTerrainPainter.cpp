/*
 * Paints the terrain into a texture on the CPU and can point a material at the terrain's fog
 * coverage instead. Creation wraps the game world in a source object, lets the painter sample it
 * once per texel of a rectangle into a plain buffer, and copies that buffer into the locked
 * texture. The painter reads terrain only through the source interface, so it knows nothing of the
 * world or the view. Who frees the texture is carried by the material's ownsTexture flag, which
 * creation sets and the fog function reads and clears.
 */
#include "vis/main/VisMinimapTerrainPainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/DspStdMaterials.h"
#include "dsp/DspTexture.h"
#include "platform/display/DspPixelFormat.h"
#include "gd/GdMain.h"
#include "gd/world/GdWorld.h"
#include "geo/TrnHeightField.h"
#include "trn/TrnDisplay.h"
#include "trn/TrnMain.h"
#include "vis/main/VisMain.h"
#include "vis/view/VisTerrain.h"

// The light starts at zero, so Paint only fills its rectangle until SetLightDirection has been
// called.
CVisMinimapTerrainPainter::CVisMinimapTerrainPainter(const IVisMinimapTerrainSource* terrain, float waterLevel,
                                                     uint32_t width, uint32_t height)
    : m_terrain(terrain), m_width(width), m_height(height), m_waterLevel(waterLevel) {}

void CVisMinimapTerrainPainter::SetLightDirection(float x, float y, float z) {
  m_light[0] = x;
  m_light[1] = y;
  m_light[2] = z;
}

// Takes a position in cells. Height and colour are read at the exact position, normal and flags at
// the cell it truncates to: x = 3.7 reads cell 3. Needs a terrain and a non-zero light, which
// Paint checks before it calls this.
uint32_t CVisMinimapTerrainPainter::SampleColour(float x, float z) const {
  const int32_t cx = static_cast<int32_t>(x);
  const int32_t cz = static_cast<int32_t>(z);
  const bool flagged = (m_terrain->GetCellFlags(cx, cz) & 0x03u) != 0;
  // Ground exactly at the water level counts as land, since the depth must be above zero.
  if (m_waterLevel - m_terrain->GetHeight(x, z) > 0.0f) return flagged ? kBlockedColour : kWaterColour;
  if (flagged) return kBlockedColour;
  float n[3];
  m_terrain->GetNormal(cx, cz, n);
  float c[3];
  m_terrain->GetColour(x, z, c);
  const float length = std::sqrt(m_light[0] * m_light[0] + m_light[1] * m_light[1] + m_light[2] * m_light[2]);
  // Dividing by the length lets the light have any length. The absolute value shades a slope
  // facing away like one facing the light. Flat ground with normal (0, 1, 0) under light (1, 1, 1)
  // gets 1 / 1.732 = 0.577, so a channel of 1.0 becomes 147.
  const float shade = std::fabs((n[0] * m_light[0] + n[1] * m_light[1] + n[2] * m_light[2]) / length);
  uint32_t colour = 0xFF000000u;
  for (int k = 0; k < 3; ++k) {
    const float v = c[k] * shade * 255.0f;
    // Clamped before the cast, because converting a float outside the integer's range is
    // undefined.
    const uint32_t byte = v <= 0.0f ? 0u : v >= 255.0f ? 255u : static_cast<uint32_t>(v);
    // Red goes to bits 16-23, green to 8-15 and blue to 0-7; alpha is already full.
    colour |= byte << (16 - 8 * k);
  }
  return colour;
}

void CVisMinimapTerrainPainter::Paint(uint32_t* texels, uint32_t pitch, uint32_t rows, const SRect& rect,
                                      uint8_t fill) const {
  // Right and bottom are exclusive, so they may equal pitch and rows. An empty or reversed
  // rectangle leaves the texels untouched.
  if (!texels || rect.right > pitch || rect.bottom > rows || rect.left >= rect.right || rect.top >= rect.bottom) return;
  // Repeats the byte in all four channels: 0x20 gives 0x20202020.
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
  // Spreads the span between first and last column over the rectangle: 257 columns on 256 texels
  // give a step of 1.0. Sampling at texel centres then runs from 0.5 to 255.5, inside the field.
  const float sx = static_cast<float>(m_width - 1) / static_cast<float>(n);
  const float sz = static_cast<float>(m_height - 1) / static_cast<float>(m);
  for (uint32_t j = 0; j < m; ++j) {
    // Counts z down from the far end. With 4 rows and a step of 2, the top row samples z = 7 and
    // the bottom row z = 1.
    const float z = sz * (static_cast<float>(m) - (static_cast<float>(j) + 0.5f));
    for (uint32_t i = 0; i < n; ++i) {
      const float x = sx * (static_cast<float>(i) + 0.5f);
      texels[(rect.top + j) * pitch + rect.left + i] = SampleColour(x, z);
    }
  }
}

float CVisMinimapWorldTerrain::GetHeight(float x, float z) const { return m_world.GetHeightField().GetHeight(x, z); }

void CVisMinimapWorldTerrain::GetNormal(int32_t x, int32_t z, float (&out)[3]) const {
  const CTrnHeightField& field = m_world.GetHeightField();
  // A cell beyond the edge takes the border's normal: with 64 columns, x = 70 reads column 63.
  const uint32_t column = static_cast<uint32_t>(std::clamp<int32_t>(x, 0, static_cast<int32_t>(field.GetColumns()) - 1));
  const uint32_t row = static_cast<uint32_t>(std::clamp<int32_t>(z, 0, static_cast<int32_t>(field.GetRows()) - 1));
  const CGeoVector3 n = field.GetNormal(column, row);
  out[0] = n.x;
  out[1] = n.y;
  out[2] = n.z;
}

void CVisMinimapWorldTerrain::GetColour(float x, float z, float (&out)[3]) const {
  if (!m_terrain) {
    out[0] = out[1] = out[2] = 1.0f;
    return;
  }
  m_terrain->GetGroundColor(x, z, out);
}

uint8_t CVisMinimapWorldTerrain::GetCellFlags(int32_t x, int32_t z) const { return m_world.GetWorldFlag(x, z); }

std::unique_ptr<CDspTexturedMaterial> VisCreateMinimapTerrainMaterial(const CVisMain& vis, const int32_t (&texels)[4]) {
  const CGdMain* gd = vis.GetGdMain();
  const CGdWorld* world = gd ? gd->GetWorld() : nullptr;
  if (!world) return nullptr;
  constexpr uint32_t kSize = 256;
  auto texture = std::make_unique<CDspDynamicTexture>(kDspTexture2D, kDspPfA8R8G8B8, 0u, kSize, kSize, 1u);
  SDspLockedRect locked;
  if (!texture->IsValid() || !texture->Lock(locked)) return nullptr;
  std::vector<uint32_t> picture(size_t(kSize) * kSize, 0xFFFFFFFFu);
  const CVisTerrain* view = vis.GetTerrainView();
  const CVisMinimapWorldTerrain source(*world, view ? view->GetTerrainMain() : nullptr);
  const CTrnHeightField& field = world->GetHeightField();
  CVisMinimapTerrainPainter painter(&source, vis.GetWaterLevel(), field.GetColumns(), field.GetRows());
  painter.SetLightDirection(1.0f, 1.0f, 1.0f);
  // The incoming corners are inclusive, and the painter's right and bottom are not, hence the + 1
  // below. Clamping first keeps the result within the texture: 300 becomes 255, then 256. Reversed
  // corners make Paint refuse, and the picture stays white.
  const auto clampTexel = [](int32_t v) { return static_cast<uint32_t>(std::clamp<int32_t>(v, 0, kSize - 1)); };
  const CVisMinimapTerrainPainter::SRect rect{clampTexel(texels[0]), clampTexel(texels[1]), clampTexel(texels[2]) + 1,
                                              clampTexel(texels[3]) + 1};
  painter.Paint(picture.data(), kSize, kSize, rect, 0xFF);
  for (uint32_t y = 0; y < kSize; ++y) {
    // Rows are found through the locked pitch, counted in bytes, which may be larger than 4 * 256.
    uint8_t* row = locked.data + size_t(y) * locked.pitch;
    for (uint32_t x = 0; x < kSize; ++x) {
      const uint32_t c = picture[size_t(y) * kSize + x];
      // B, G, R, A in memory.
      row[4 * x + 0] = static_cast<uint8_t>(c);
      row[4 * x + 1] = static_cast<uint8_t>(c >> 8);
      row[4 * x + 2] = static_cast<uint8_t>(c >> 16);
      row[4 * x + 3] = static_cast<uint8_t>(c >> 24);
    }
  }
  texture->Unlock();
  auto material = std::make_unique<CDspTexturedMaterial>(texture.release());
  material->block.ownsTexture = true;
  return material;
}

void VisApplyMinimapFogOfWar(const CVisMain& vis, CDspTexturedMaterial& material) {
  const CVisTerrain* view = vis.GetTerrainView();
  const CTrnMain* terrain = view ? view->GetTerrainMain() : nullptr;
  ITrnMainDisplay* main = terrain ? terrain->GetDisplay() : nullptr;
  const auto* display = main ? dynamic_cast<const CTrnDisplay*>(main->GetCoverageTexture()) : nullptr;
  CDspTexture* fog = display ? display->GetCoverageTexture() : nullptr;
  // Must run before the flag and pointer are overwritten, or the owned texture would leak. The
  // comparison keeps the terrain's own coverage texture from being deleted. On later calls the
  // flag is already clear, so only pointer and factor are refreshed.
  if (material.block.ownsTexture && material.block.texture != fog) delete material.block.texture;
  material.block.ownsTexture = false;
  material.block.texture = fog;
  // A fade of 0.25 gives a factor of 0.75; without a terrain the factor is 1 and the texture null.
  material.block.factor = terrain ? 1.0f - terrain->GetCoverageMap().GetFadeFraction() : 1.0f;
}
