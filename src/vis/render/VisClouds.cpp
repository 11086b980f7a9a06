#include "vis/render/VisClouds.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>
#include <vector>

#include "base/DbgLogger.h"
#include "dsp/DspTexture.h"
#include "trn/CldMaterial.h"

namespace {

// A channel of a packed colour: truncated, kept inside the byte.
uint32_t CloudChannel(float value) {
  const float v = std::clamp(value * 255.0f, 0.0f, 255.0f);
  return static_cast<uint32_t>(v);
}

uint32_t CloudArgb(float a, float r, float g, float b) {
  return CloudChannel(a) << 24 | CloudChannel(r) << 16 | CloudChannel(g) << 8 | CloudChannel(b);
}

}  // namespace

CVisClouds::CVisClouds() = default;

CVisClouds::~CVisClouds() = default;

void CVisClouds::SetCentre(float x, float y, float z) {
  m_centre[0] = x;
  m_centre[1] = y;
  m_centre[2] = z;
}

CCldMaterial* CVisClouds::GetSlotMaterial(uint32_t slot) const {
  return slot < kSlots ? m_slots[slot].material.get() : nullptr;
}

int32_t CVisClouds::GetTextureSlot(const std::string& name) {
  if (auto it = m_names.find(name); it != m_names.end()) return static_cast<int32_t>(it->second);
  uint32_t slot = 0;
  while (slot < kSlots && m_slots[slot].uses != 0) ++slot;
  if (slot == kSlots) return -1;
  SSlot& s = m_slots[slot];
  s.uses = 1;
  s.material = std::make_unique<CCldMaterial>();
  s.material->densityMap = std::make_unique<CDspStdTexture>(name, 1.0f, 0u);
  const int32_t handle = s.material->densityMap->GetHandle();
  if (CDspBaseTextures* textures = CDspBaseTextures::Get(); textures && handle >= 0) {
    textures->SetUseOwnSamplerStates(handle, true);
    textures->SetSamplerState(handle, kDspSamplerFilters, 1539);
    textures->SetSamplerState(handle, kDspSamplerAddress, 1282);
  }
  m_names.emplace(name, slot);
  return static_cast<int32_t>(slot);
}

void CVisClouds::Draw() {
  m_batches.Clear();
  std::vector<std::pair<float, size_t>> order;
  for (uint32_t l = 0; l < kLayers; ++l) {
    const std::vector<SDspCloud>& clouds = m_layers[l].GetClouds();
    order.clear();
    for (size_t i = 0; i < clouds.size(); ++i) {
      if (clouds[i].state != SDspCloud::kFree) order.emplace_back(clouds[i].displayHeight, i);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : order) AddCloud(l, clouds[entry.second]);
  }
}

void CVisClouds::AddCloud(uint32_t layer, const SDspCloud& cloud) {
  const int32_t slot = cloud.texture;
  CCldMaterial* material = slot >= 0 ? GetSlotMaterial(static_cast<uint32_t>(slot)) : nullptr;
  if (!material) {
    // A layer's texture beyond the sixteen slots: its clouds stay unseen.
    if (!m_badSlotLogged) {
      m_badSlotLogged = true;
      CDbgLogger::Instance()->LogFormatted(kLogWarn, "VIS", "Clouds: texture slot %d holds no texture", slot);
    }
    return;
  }
  const float s = std::sin(cloud.rotation) * 0.707f, c = std::cos(cloud.rotation) * 0.707f;
  const float r = cloud.displaySize, x = cloud.x, z = cloud.z;
  const float corners[4][2] = {{x + (s - c) * r, z + (-s - c) * r},
                               {x + (c + s) * r, z + (s - c) * r},
                               {x + (c - s) * r, z + (c + s) * r},
                               {x + (-s - c) * r, z + (c - s) * r}};
  const float uv[4][2] = {{cloud.uvMin[0], cloud.uvMin[1]},
                          {cloud.uvMax[0], cloud.uvMin[1]},
                          {cloud.uvMax[0], cloud.uvMax[1]},
                          {cloud.uvMin[0], cloud.uvMax[1]}};
  const CDspCloudLayer& from = m_layers[layer];
  // The region's word holds its density as a float.
  const float shading = std::bit_cast<float>(cloud.word) * cloud.brightness;
  const uint32_t first = CloudArgb(cloud.opacity, cloud.color[0] * 0.25f, cloud.color[1] * 0.25f,
                                   cloud.color[2] * 0.25f);
  const uint32_t second = CloudArgb(1.0f, cloud.extinction[0], cloud.extinction[1], cloud.extinction[2]);
  SVisCloudVertex quad[4];
  for (int i = 0; i < 4; ++i) {
    const float cx = corners[i][0], cz = corners[i][1];
    const float height = cloud.displayHeight - (cx * cx + cz * cz) * CDspCloudLayer::kCurvature;
    quad[i] = SVisCloudVertex{{cx, height, cz}, from.GetBlend(), shading, 0.0f, first, second,
                              {uv[i][0], uv[i][1]}, {0u, 0u}};
  }
  const SVisCloudVertex vertices[6] = {quad[0], quad[1], quad[2], quad[3], quad[0], quad[2]};
  const auto key = static_cast<int32_t>(4 * layer + 4 - cloud.region);
  m_batches.AddVertices(key, material, kVertexFormat, sizeof(SVisCloudVertex), 6, vertices, kBatchKind);
}
