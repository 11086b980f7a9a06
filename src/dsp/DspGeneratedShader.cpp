/*
 * Chooses, creates and binds the shader variant that suits a draw and the device, then uploads the
 * constants it reads. Vertex activation turns the draw parameters into a feature key, maps the key
 * to a slot, and lets ActivateSlot create the shader on first use. The slot's register map becomes
 * the current one and tells the bone and lighting uploads where to write. Pixel programs use the
 * same path with a single slot and key 0.
 */
#include "dsp/DspGeneratedShader.h"

#include <algorithm>
#include <cmath>

#include "base/DbgLogger.h"
#include "dsp/DspDrawParams.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "dsp/dx9/DspShadersDX9.h"

namespace {

struct SFeatureName {
  uint32_t mask;
  const char* name;
};
// The light masks nest (0x04, 0x0C, 0x1C, 0x3C), so the widest must come first: GetFeatureNames
// clears the bits it has matched, which stops x8 from being listed as x4, x2 and x1 too.
constexpr SFeatureName kDspShaderFeatureNames[] = {
    {kDspFeatureSkinned, "skinned"},           {kDspFeatureDirectional, "directional_light"},
    {kDspFeaturePointX8, "point_light_x8"},    {kDspFeaturePointX4, "point_light_x4"},
    {kDspFeaturePointX2, "point_light_x2"},    {kDspFeaturePointX1, "point_light_x1"},
    {kDspFeatureShadowmap, "shadowmap"},
};

constexpr uint32_t kLightCodes[4] = {kDspFeaturePointX1, kDspFeaturePointX2, kDspFeaturePointX4,
                                     kDspFeaturePointX8};

// Keys 0-127 to their slot: skinned, then directional, then shadow map (only
// with directional), each with the five light codes.
struct SFeatureKeySlots {
  // Two skinning states, three directional and shadow combinations and five light codes give 30
  // slots; other keys stay -1. Key 0x07 (skinned, directional, one light) lands at 15 + 5 + 1 =
  // 21, and key 0 at slot 0, which ActivatePlain relies on.
  int32_t slots[CDspGeneratedVertexShader::kKeyCount];
  SFeatureKeySlots() {
    std::fill(std::begin(slots), std::end(slots), -1);
    int32_t next = 0;
    for (uint32_t skinned : {0u, 1u}) {
      for (uint32_t directional : {0u, 2u}) {
        for (uint32_t shadow : {0u, 0x40u}) {
          if (shadow && !directional) continue;
          for (uint32_t light : {0u, 0x04u, 0x0Cu, 0x1Cu, 0x3Cu}) slots[skinned | directional | shadow | light] = next++;
        }
      }
    }
  }
};

const SFeatureKeySlots& KeySlots() {
  static const SFeatureKeySlots table;
  return table;
}

uint16_t DeviceModel(uint32_t stage) {
  const CDspBaseMainDX9* main = CDspBaseMainDX9::Get();
  // Model 0 makes SelectVariant reject each variant that needs a higher model.
  if (!main) return 0;
  switch (stage) {
    case CDspGeneratedShader::kVertex: return main->GetVertexShaderVersion();
    case CDspGeneratedShader::kPixel: return main->GetPixelShaderVersion();
    default: return main->GetTextureShaderVersion();
  }
}

void Write(int32_t reg, const float v[4]) {
  CDspRenderStateDX9* state = CDspRenderStateDX9::Get();
  if (state && reg >= 0) state->SetVertexConstants(static_cast<uint32_t>(reg), v, 1);
}

// A lighting block of two registers. Class parameters start above the view's
// world transform (c0-c2): a class without the entry answers -1 or 0, and
// its block (the second register above all) would land on that transform.
void WritePair(int32_t reg, const float first[4], const float second[4]) {
  if (reg <= 0) return;
  Write(reg, first);
  Write(reg + 1, second);
}

}  // namespace

void ScaleVector4(float destination[4], float factor, const float source[4]) {
  for (int i = 0; i < 4; ++i) destination[i] = source[i] * factor;
}

// At least one slot is allocated even for a count of 0, because HasProgram reads slot 0 without
// checking.
CDspGeneratedShader::CDspGeneratedShader(const char* name, uint32_t stage, uint32_t variantCount, uint32_t slotCount,
                                         uint32_t featureMask)
    : m_name(name),
      m_slots(new SSlot[slotCount ? slotCount : 1]),
      m_variantCount(variantCount),
      m_stage(stage),
      m_slotCount(slotCount),
      m_featureMask(featureMask) {}

CDspGeneratedShader::~CDspGeneratedShader() {
  CDspGeneratedShader::ReleaseVariants();
  delete[] m_slots;
}

void CDspGeneratedShader::ReleaseVariants() {
  CDspShadersDX9* shaders = CDspShadersDX9::Get();
  for (uint32_t i = 0; i < m_slotCount; ++i) {
    if (m_slots[i].handle == -1) continue;
    if (shaders) shaders->ReleaseShader(m_slots[i].handle);
    // The handle is cleared even if the shader manager is already gone. The map and the selected
    // mark remain, and the next activation creates the shader again.
    m_slots[i].handle = -1;
  }
}

bool CDspGeneratedShader::SelectVariant(uint32_t key, SDspShaderVariant& variant,
                                        const SDspShaderRegisterMap*& map) const {
  const uint32_t device = DeviceModel(m_stage);
  if (m_variantCount == 0) return false;
  int32_t best = -1;
  uint32_t bestModel = 0;
  for (uint32_t i = 0; i < m_variantCount; ++i) {
    GetVariant(i, variant);
    const uint32_t model = variant.model & 0xFFFF;
    // Keeps the highest model the device can run: with variants 0x101, 0x104 and 0x200, a 0x104
    // device gets 0x104. On equal models the later variant wins.
    if (variant.featureKey != key || model > device || model < bestModel) continue;
    best = static_cast<int32_t>(i);
    bestModel = model;
  }
  if (best < 0) return false;
  // The loop leaves the last variant examined in `variant`, so the chosen one is fetched again.
  GetVariant(static_cast<uint32_t>(best), variant);
  map = GetVariantData(static_cast<uint32_t>(best));
  return true;
}

bool CDspGeneratedShader::HasProgram() {
  if (m_currentMap || m_slots[0].selected) return true;
  for (uint32_t i = 1; i < m_slotCount; ++i) {
    if (m_slots[i].selected) return true;
  }
  // Logged once per object, since this can be asked for every draw.
  if (!m_missingLogged) {
    m_missingLogged = true;
    CDbgLogger::Instance()->Log(kLogError, "DSP", std::string(m_name) + ": no program for this device; not drawn.");
  }
  return false;
}

bool CDspGeneratedShader::ActivateSlot(uint32_t slot, uint32_t key) {
  SSlot& s = m_slots[slot];
  CDspShadersDX9* shaders = CDspShadersDX9::Get();
  if (s.handle == -1) {
    SDspShaderVariant variant;
    const SDspShaderRegisterMap* map = s.map;
    // Failing here leaves m_currentMap on the previously activated program.
    if (!SelectVariant(key, variant, map)) return false;
    s.map = map;
    s.selected = true;
    if (shaders && variant.program) {
      if (m_stage == kPixel) {
        shaders->CreatePixelShader(s.handle, *variant.program);
      } else {
        shaders->CreateVertexShader(s.handle, *variant.program);
      }
    }
  }
  // The map is set even when no shader could be created, so register lookups work without a shader
  // manager.
  m_currentMap = s.map;
  if (shaders && s.handle != -1) {
    if (m_stage == kPixel) {
      shaders->BindPixelShader(s.handle);
    } else {
      shaders->BindVertexShader(s.handle);
    }
  }
  return true;
}

CDspGeneratedPixelShader::CDspGeneratedPixelShader(const char* name, uint32_t variantCount)
    : CDspGeneratedShader(name, kPixel, variantCount, 1, 0) {}

bool CDspGeneratedPixelShader::Activate() { return ActivateSlot(0, 0); }

CDspGeneratedVertexShader::CDspGeneratedVertexShader(const char* name, uint32_t variantCount, uint32_t featureMask)
    : CDspGeneratedShader(name, kVertex, variantCount, kSlotCount, featureMask) {
  // Builds the slot table now instead of during the first draw.
  KeySlots();
}

int32_t CDspGeneratedVertexShader::GetFeatureKeySlot(uint32_t key) {
  return key < kKeyCount ? KeySlots().slots[key] : -1;
}

bool CDspGeneratedVertexShader::IsValidFeatureKey(uint32_t key) { return GetFeatureKeySlot(key) != -1; }

void CDspGeneratedVertexShader::GetFeatureNames(uint32_t mask, std::string& out) {
  out.clear();
  for (const SFeatureName& f : kDspShaderFeatureNames) {
    if ((mask & f.mask) != f.mask) continue;
    out += f.name;
    out += ' ';
    mask &= ~f.mask;
  }
}

bool CDspGeneratedVertexShader::ActivatePlain() {
  if (!ActivateSlot(0, 0)) return false;
  m_currentKey = 0;
  return true;
}

uint32_t CDspGeneratedVertexShader::Activate(const SDspDrawParams& params, uint32_t maxLights) {
  uint32_t key = 0;
  uint32_t result = 0;
  if ((m_featureMask & kDspFeatureSkinned) && params.skinned) {
    key |= kDspFeatureSkinned;
    // Set before a variant is looked for, so a skinned draw reports it even if activation fails.
    result = 0x0C;
  }
  if (m_featureMask & kDspFeatureDirectional) key |= kDspFeatureDirectional;
  const uint32_t n = std::min({maxLights, params.pointLightCount, SDspDrawParams::kMaxPointLights});
  if (n > 0) {
    // Rounds up to the next light code, then steps down to one the class supports. Three lights
    // ask for x4; if the class stops at x2, two are drawn and the third is dropped.
    int32_t i = n == 1 ? 0 : n == 2 ? 1 : n <= 4 ? 2 : 3;
    while (i >= 0 && (m_featureMask & kLightCodes[i]) != kLightCodes[i]) --i;
    if (i >= 0) key |= kLightCodes[i];
  }
  const int32_t slot = GetFeatureKeySlot(key);
  if (slot < 0) return result;
  // Key and map change together. After a failure both still describe the earlier program, and the
  // uploads below follow that one.
  if (ActivateSlot(static_cast<uint32_t>(slot), key)) m_currentKey = key;
  if (!m_currentMap) return result;
  if (m_currentKey & kDspFeatureSkinned) UploadBonePalette(params);
  // The x1 bit is part of each light code, so this test covers all four.
  if (m_currentKey & (kDspFeatureDirectional | kDspFeaturePointX1)) UploadLighting(params, m_currentKey);
  return result;
}

void CDspGeneratedVertexShader::UploadBonePalette(const SDspDrawParams& params) const {
  const int32_t reg = GetBonePaletteRegister();
  if (reg >= 0) params.UploadBones(static_cast<uint32_t>(reg));
}

void CDspGeneratedVertexShader::UploadLighting(const SDspDrawParams& params, uint32_t key) const {
  const CDspBaseMainDX9* main = CDspBaseMainDX9::Get();
  // Model-1.x pixel programs cannot convert: their lighting runs on square roots.
  const bool root = !main || main->GetPixelShaderVersion() < 0x200;
  auto s = [root](float v) { return root ? std::sqrt(std::max(v, 0.0f)) : v; };
  // Three floats each: direction, light colour, ambient from above, ambient from below.
  const float* dir = params.directional;
  const float* light = dir + 3;
  const float* above = dir + 6;
  const float* below = dir + 9;
  float v[4] = {0, 0, 0, 0}, w[4] = {0, 0, 0, 0};
  // Stores the midpoint and half the difference, so their sum restores the upper ambient and their
  // difference the lower: 0.8 and 0.2 become 0.5 and 0.3.
  for (int c = 0; c < 3; ++c) v[c] = (s(above[c]) + s(below[c])) * 0.5f;
  for (int c = 0; c < 3; ++c) w[c] = (s(above[c]) - s(below[c])) * 0.5f;
  WritePair(GetAmbientRegister(), v, w);
  if (key & kDspFeatureDirectional) {
    for (int c = 0; c < 3; ++c) v[c] = dir[c];
    for (int c = 0; c < 3; ++c) {
      // Roots do not add like linear light, so the increment over the upper ambient is sent. Light
      // 0.48 over ambient 0.16 gives 0.8 - 0.4 = 0.4; added to the ambient's 0.4 that is 0.8, the
      // root of 0.64.
      w[c] = root ? std::sqrt(std::max(light[c] + above[c], 0.0f)) - std::sqrt(std::max(above[c], 0.0f)) : light[c];
    }
    WritePair(GetDirectionalLightRegister(), v, w);
  }
  if ((key & kDspFeaturePointX1) && GetPointLightRegister() > 0) {
    const uint32_t lights = (key & 0x3C) == kDspFeaturePointX8   ? 8
                            : (key & 0x3C) == kDspFeaturePointX4 ? 4
                            : (key & 0x3C) == kDspFeaturePointX2 ? 2
                                                                 : 1;
    const float b = params.scales[0], m = params.scales[1];
    // The first light's exponent applies to all lights. With b = 0.5, m = 1 and exponent 2 the
    // factor is 0.25, or 0.5 when the flag is set.
    const float f = params.flag ? b * m : std::pow(b, params.pointLights[0].exponent) * m;
    int32_t reg = GetPointLightRegister();
    // The program's light count is used, not the draw's: three lights under x4 also upload the
    // fourth record, which is black after Reset.
    for (uint32_t k = 0; k < lights; ++k, reg += 2) {
      const SDspPointLightRecord& p = params.pointLights[k];
      const float position[4] = {p.position[0], p.position[1], p.position[2], p.inverseRangeSquared};
      for (int c = 0; c < 3; ++c) v[c] = s(f * p.color[c]);
      WritePair(reg, position, v);
    }
  }
}
