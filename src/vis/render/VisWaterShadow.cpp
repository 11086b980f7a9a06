/*
 * Resamples the terrain's sun light at the corners of the height field, a part per call, and
 * offers the result as a texture through the scene context. Update drops its results when the
 * terrain or map size changes, starts a sweep when the sun map has another complete computation,
 * and fills m_pending step by step. At the end of a sweep that buffer becomes m_light and Upload
 * copies it to the texture, which stays in use while the next sweep runs.
 */
#include "vis/render/VisWaterShadow.h"

#include <algorithm>

#include "dsp/DspSceneContext.h"
#include "dsp/DspTexture.h"
#include "geo/TrnHeightField.h"
#include "platform/display/DspPixelFormat.h"
#include "trn/TrnData.h"
#include "trn/TrnMain.h"
#include "trn/TrnSunShadowMap.h"

namespace {
constexpr uint32_t kLinearFilters = 0x603, kClampAddress = 0x502;
}  // namespace

CVisWaterShadow::CVisWaterShadow() = default;
CVisWaterShadow::~CVisWaterShadow() = default;

void CVisWaterShadow::Update(CTrnMain* terrain, SVisSceneContext& context) {
  const CTrnSunShadowMap* sun = terrain ? terrain->GetSunShadowMap() : nullptr;
  const CTrnData* data = terrain ? terrain->GetData() : nullptr;
  if (!sun || !data) {
    context.terrainShadowMap = nullptr;
    return;
  }
  const CTrnHeightField& heights = data->GetHeightField();
  if (terrain != m_terrain || heights.GetColumns() != m_width || heights.GetRows() != m_height) {
    m_terrain = terrain;
    m_width = heights.GetColumns();
    m_height = heights.GetRows();
    // ~0u stands for nothing sampled yet. A count of 0 while the sun map is busy wraps to the same
    // value, so no sweep starts then.
    m_source = ~0u;
    m_ready = m_sweeping = false;
    m_texture.reset();
    context.terrainShadowMap = nullptr;
  }
  // A computation completes when the next one begins: the complete slot
  // then holds it.
  const uint32_t complete = sun->GetComputations() - (sun->IsBusy() ? 1u : 0u);
  // A computation that completes in mid-sweep does not restart it; m_source still differs
  // afterwards, so a later Update starts the next sweep.
  if (complete != m_source && !m_sweeping) {
    m_source = complete;
    m_sweeping = true;
    m_next = 0;
    m_pending.assign(size_t(m_width) * m_height, 255);
  }
  if (m_sweeping) {
    const size_t total = m_pending.size();
    // A map of 256 by 256 corners has 65536 texels and takes 16 calls.
    const size_t end = std::min(total, size_t(m_next) + kTexelsPerFrame);
    const float cx = heights.GetCellSizeX(), cz = heights.GetCellSizeY();
    for (size_t k = m_next; k < end; ++k) {
      const uint32_t x = uint32_t(k % m_width), z = uint32_t(k / m_width);
      const CGeoVector3 corner(float(x) * cx, heights.GetSample(x, z), float(z) * cz);
      // Light 0.5 gives 127.5 + 0.5 and is stored as 128.
      m_pending[k] = uint8_t(std::clamp(sun->GetLight(corner), 0.0f, 1.0f) * 255.0f + 0.5f);
    }
    m_next = uint32_t(end);
    if (end == total) {
      m_sweeping = false;
      m_light.swap(m_pending);
      Upload();
      m_ready = true;
    }
  }
  if (!m_ready || !m_texture) return;
  // Grid (x, z) to the texel of that corner.
  context.terrainShadowMap = m_texture.get();
  // With width 4, corner 0 lands at 0 * 0.25 + 0.125, the centre of the first texel, and corner 3
  // at 0.875.
  context.terrainShadowRecord[0][0] = 1.0f / float(m_width);
  context.terrainShadowRecord[0][1] = 1.0f / float(m_height);
  context.terrainShadowRecord[1][0] = 0.5f / float(m_width);
  context.terrainShadowRecord[1][1] = 0.5f / float(m_height);
}

void CVisWaterShadow::Upload() {
  if (!m_texture) {
    m_texture = std::make_unique<CDspDynamicTexture>(kDspTexture2D, kDspPfA8L8, 0u, m_width, m_height, 1u);
    // Linear between the corners, clamped at the map's edge.
    if (CDspBaseTextures* manager = CDspBaseTextures::Get(); manager && m_texture->IsValid()) {
      manager->SetUseOwnSamplerStates(m_texture->GetHandle(), true);
      manager->SetSamplerState(m_texture->GetHandle(), kDspSamplerFilters, kLinearFilters);
      manager->SetSamplerState(m_texture->GetHandle(), kDspSamplerAddress, kClampAddress);
    }
  }
  SDspLockedRect locked;
  if (!m_texture->IsValid() || !m_texture->Lock(locked)) {
    m_texture.reset();
    return;
  }
  for (uint32_t z = 0; z < m_height; ++z) {
    // Rows lie pitch bytes apart, which can be more than the 2 * m_width bytes written.
    uint8_t* row = locked.data + size_t(z) * locked.pitch;
    for (uint32_t x = 0; x < m_width; ++x) row[2 * x] = row[2 * x + 1] = m_light[size_t(z) * m_width + x];
  }
  m_texture->Unlock();
}
