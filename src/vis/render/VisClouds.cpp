#include "vis/render/VisClouds.h"

#include <algorithm>
#include <bit>

#include <cmath>
#include <utility>
#include <vector>

#include "base/DbgLogger.h"
#include "base/GeoTransform.h"
#include "dsp/DspDrawParams.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "trn/CldMaterial.h"
#include "trn/TrnAtmosphere.h"

namespace {

// A channel of a packed colour: truncated, kept inside the byte.
uint32_t CloudChannel(float value) {
  const float v = std::clamp(value * 255.0f, 0.0f, 255.0f);
  return static_cast<uint32_t>(v);
}

uint32_t CloudArgb(float a, float r, float g, float b) {
  return CloudChannel(a) << 24 | CloudChannel(r) << 16 | CloudChannel(g) << 8 | CloudChannel(b);
}

constexpr uint32_t kWriteRgb = 0x907, kWriteAll = 0x90F;

// The sky's atmosphere as the layers light their clouds: the sun's and
// moon's light through the air, its extinction and radiance map for what
// lies between the eye and a cloud, its fog path, and its display colours.
class CVisSkyCloudModel final : public IDspCloudAtmosphere {
 public:
  explicit CVisSkyCloudModel(const CTrnAtmosphere& sky) : m_sky(sky) {}
  void Light(const float d[3], float height, float out[3]) const override {
    const CGeoVector3 light = m_sky.LightAtDistance({d[0], d[1], d[2]}, height);
    for (int i = 0; i < 3; ++i) out[i] = light[i];
  }
  void Scatter(const float v[3], float sigma[3], float inScatter[3]) const override {
    CGeoVector3 extinction, radiance;
    m_sky.SkyQuery({v[0], v[1], v[2]}, extinction, radiance);
    for (int i = 0; i < 3; ++i) {
      sigma[i] = extinction[i];
      inScatter[i] = radiance[i];
    }
  }
  void DistanceCoefficients(float out[3]) const override {
    out[0] = m_sky.fogCoordinate0;
    out[1] = m_sky.fogCoordinate1;
    out[2] = m_sky.fogCoordinate2;
  }
  // The radiance map holds the sky times the vision scale and the sky
  // modifier (its exposure the samples divide out): brought back to the
  // scale of the light before both go through the colour conversion.
  float Normalisation() const override {
    const float n = m_sky.exposure.visionScale * m_sky.exposure.skyModifier;
    return n > 0.0f ? n : 1.0f;
  }
  void ConvertColor(const float in[3], float out[3]) const override {
    const CGeoVector3 c = m_sky.ToneMap({std::max(in[0], 0.0f), std::max(in[1], 0.0f), std::max(in[2], 0.0f)});
    for (int i = 0; i < 3; ++i) out[i] = c[i];
  }
  void LightFactors(float out[3]) const override { out[0] = out[1] = out[2] = 1.0f; }
  float LightScale() const override { return 1.0f; }
  // Up: the clouds stay lit alike when the sun sets below the horizon.
  void ReferenceDirection(float out[3]) const override {
    out[0] = out[2] = 0.0f;
    out[1] = 1.0f;
  }
  void DefaultColor(float out[3]) const override {
    for (int i = 0; i < 3; ++i) out[i] = m_sky.ambient[i];
  }

 private:
  const CTrnAtmosphere& m_sky;
};

// Without a sky: a plain white light and nothing in the air.
class CVisPlainCloudModel final : public IDspCloudAtmosphere {
 public:
  void Light(const float*, float, float out[3]) const override { out[0] = out[1] = out[2] = 1.0f; }
  void Scatter(const float*, float sigma[3], float inScatter[3]) const override {
    for (int i = 0; i < 3; ++i) sigma[i] = inScatter[i] = 0.0f;
  }
  void DistanceCoefficients(float out[3]) const override { out[0] = out[1] = out[2] = 0.0f; }
  float Normalisation() const override { return 1.0f; }
  void ConvertColor(const float in[3], float out[3]) const override { std::copy(in, in + 3, out); }
  void LightFactors(float out[3]) const override { out[0] = out[1] = out[2] = 1.0f; }
  float LightScale() const override { return 1.0f; }
  void ReferenceDirection(float out[3]) const override {
    out[0] = out[2] = 0.0f;
    out[1] = 1.0f;
  }
  void DefaultColor(float out[3]) const override { out[0] = out[1] = out[2] = 0.0f; }
};

}  // namespace

CVisClouds::CVisClouds(CTrnAtmosphere* sky) : m_sky(sky) {}

CVisClouds::~CVisClouds() = default;

void CVisClouds::SetCentre(float x, float y, float z) {
  m_centre[0] = x;
  m_centre[1] = y;
  m_centre[2] = z;
}

CCldMaterial* CVisClouds::GetSlotMaterial(uint32_t slot) const {
  return slot < kSlots ? m_slots[slot].material.get() : nullptr;
}

uint32_t CVisClouds::FindFreeSlot() const {
  uint32_t slot = 0;
  while (slot < kSlots && m_slots[slot].uses != 0) ++slot;
  return slot;
}

void CVisClouds::BeginConfiguration() {
  for (SSlot& s : m_slots) s.asked = false;
}

void CVisClouds::ReleaseUnusedSlots() {
  bool used[kSlots] = {};
  const auto mark = [&used](int32_t slot) {
    if (slot >= 0 && static_cast<uint32_t>(slot) < kSlots) used[slot] = true;
  };
  for (const CDspCloudLayer& layer : m_layers) {
    for (uint32_t r = 0; r < layer.GetRegionCount(); ++r) mark(layer.GetRegion(r).texture);
    for (const SDspCloud& cloud : layer.GetClouds())
      if (cloud.state != SDspCloud::kFree) mark(cloud.texture);
  }
  for (uint32_t slot = 0; slot < kSlots; ++slot) {
    SSlot& s = m_slots[slot];
    if (s.uses == 0 || s.asked || used[slot]) continue;
    s.uses = 0;
    s.material.reset();
    std::erase_if(m_names, [slot](const auto& entry) { return entry.second == slot; });
  }
}

int32_t CVisClouds::GetTextureSlot(const std::string& name) {
  if (auto it = m_names.find(name); it != m_names.end()) {
    m_slots[it->second].asked = true;
    return static_cast<int32_t>(it->second);
  }
  // Weather after weather asks for new textures over the same layers: once
  // the sixteen slots are full, those that nothing draws with any more make
  // room, or the layer's new clouds would never show.
  uint32_t slot = FindFreeSlot();
  if (slot == kSlots) {
    ReleaseUnusedSlots();
    slot = FindFreeSlot();
  }
  if (slot == kSlots) return -1;
  SSlot& s = m_slots[slot];
  s.uses = 1;
  s.asked = true;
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

SDspCloudComposite CVisClouds::Composite(float seconds, const float camera[3], CFastRandom& random) {
  const float viewer[3] = {camera[0] - m_centre[0], camera[1] - m_centre[1], camera[2] - m_centre[2]};
  if (!m_sky) {
    const float black[3] = {0, 0, 0};
    return DspCompositeCloudLayers(m_layers, kLayers, black, seconds, viewer, CVisPlainCloudModel(), random);
  }
  const float ambient[3] = {m_sky->ambient[0], m_sky->ambient[1], m_sky->ambient[2]};
  const SDspCloudComposite result =
      DspCompositeCloudLayers(m_layers, kLayers, ambient, seconds, viewer, CVisSkyCloudModel(*m_sky), random);
  m_sky->cloudColor = {result.color[0], result.color[1], result.color[2]};
  m_sky->cloudCoverage = result.coverage;
  return result;
}

void CVisClouds::Draw(CDspView* view, const SDspDrawParams& params, float brightness) {
  if (!view) return;
  CDspRenderStateDX9* state = CDspRenderStateDX9::Get();
  const bool glow = view->alphaOutput;
  // The glow mask lives in the alpha: the clouds leave it as it is. Set
  // either way, so that no mask of an earlier draw reaches the clouds.
  if (state) state->SetColorWriteMask(glow ? kWriteRgb : kWriteAll);
  view->SetWorldTransform(CGeoTransform());
  for (SSlot& slot : m_slots)
    if (slot.material) slot.material->brightness = brightness;
  SDspDrawParams clouds = params;
  const float skyToDirect = m_sky ? m_sky->exposure.skyToDirect : 1.0f;
  for (int i = 3; i < 6; ++i) clouds.directional[i] = std::sqrt(std::max(clouds.directional[i] * skyToDirect, 0.0f));
  m_batches.Render(view, &clouds, false);

  if (glow && state) state->SetColorWriteMask(kWriteAll);
}

void CVisClouds::Prepare() {
  m_batches.Clear();
  // Kept between frames: no allocation once the layers have their clouds.
  std::vector<std::pair<float, size_t>>& order = m_order;
  for (uint32_t l = 0; l < kLayers; ++l) {
    const std::vector<SDspCloud>& clouds = m_layers[l].GetClouds();
    order.clear();
    for (size_t i = 0; i < clouds.size(); ++i) {
      if (clouds[i].state != SDspCloud::kFree) order.emplace_back(clouds[i].displayHeight, i);
    }
    // Equal heights keep their order (the index breaks the tie).
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
      return a.first < b.first || (!(b.first < a.first) && a.second < b.second);
    });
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
    quad[i] = SVisCloudVertex{{m_centre[0] + cx, m_centre[1] + height, m_centre[2] + cz}, from.GetBlend(), shading, 0.0f, first, second,
                              {uv[i][0], uv[i][1]}, {0u, 0u}};
  }
  const SVisCloudVertex vertices[6] = {quad[0], quad[1], quad[2], quad[3], quad[0], quad[2]};
  const auto key = static_cast<int32_t>(4 * layer + 4 - cloud.region);
  m_batches.AddVertices(key, material, kVertexFormat, sizeof(SVisCloudVertex), 6, vertices, kBatchKind);
}
