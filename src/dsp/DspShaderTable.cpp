/*
 * Turns a class definition into one program description and one register map per variant, so that
 * shaders and handlers can address parameters by entry number instead of register. Construction
 * fixes both lists; afterwards a setter asks the shader for the entry's register and passes the
 * value to the shared render state. Without a render state, or with a negative register, the
 * setters do nothing.
 */
#include "dsp/DspShaderTable.h"

#include "dsp/DspTexture.h"
#include "dsp/dx9/DspRenderStateDX9.h"

void DspSetVertexEntry(const CDspGeneratedShader& s, uint32_t entry, const float* v, uint32_t count) {
  const int32_t reg = s.Register(entry);
  CDspRenderStateDX9* state = CDspRenderStateDX9::Get();
  if (reg >= 0 && state) state->SetVertexConstants(static_cast<uint32_t>(reg), v, count);
}

void DspSetPixelEntry(const CDspGeneratedShader& s, uint32_t entry, const float* v, uint32_t count) {
  const int32_t reg = s.Register(entry);
  CDspRenderStateDX9* state = CDspRenderStateDX9::Get();
  if (reg >= 0 && state) state->SetPixelConstants(static_cast<uint32_t>(reg), v, count);
}

void DspSetSamplerEntry(const CDspGeneratedShader& s, uint32_t entry, const CDspTexture* texture) {
  const int32_t stage = s.Register(entry);
  CDspRenderStateDX9* state = CDspRenderStateDX9::Get();
  if (stage >= 0 && state) state->SetTexture(static_cast<uint32_t>(stage), texture ? texture->GetHandle() : -1);
}

std::vector<SDspVariantDef> DspLitVariants() {
  std::vector<SDspVariantDef> v;
  for (uint32_t key : {0x02u, 0x03u, 0x06u, 0x07u, 0x0Eu, 0x0Fu, 0x1Eu, 0x1Fu, 0x3Eu, 0x3Fu}) {
    // Clearing the bits 0x30 turns a four- or eight-light key into the two-light one: 0x1F and
    // 0x3F both give 0x0F.
    const uint32_t reused = (key & 0x30) ? (key & ~0x30u) : key;
    v.push_back({key, kDspModel11, reused});
    v.push_back({key, kDspModel20, key});
  }
  return v;
}

uint32_t DspLightCount(uint32_t key) {
  // The light bits fill up from below, so only these four patterns count: 0x3E masks to 0x3C and
  // gives 8, while a gap such as 0x08 gives 0.
  switch (key & 0x3C) {
    case 0x3C: return 8;
    case 0x1C: return 4;
    case 0x0C: return 2;
    case 0x04: return 1;
    default: return 0;
  }
}

// def is kept by reference and must outlive the table. GetVariant hands out pointers into
// m_programs, so that vector must not grow once the constructor is done.
CDspShaderTableData::CDspShaderTableData(const SDspShaderClassDef& def) : m_def(def) {
  m_programs.reserve(def.variants.size());
  for (const SDspVariantDef& v : def.variants) {
    std::vector<int32_t> map = def.map ? def.map(v.key, v.model) : std::vector<int32_t>{};
    SDspProgramDesc p{def.family.name, def.stage, {}, def.family.source};
    for (const char* d : def.extraDefines) p.defines.emplace_back(d);
    p.defines.push_back("MB_MODEL=" +
                        std::to_string(v.model == kDspModel20 ? 20 : v.model == kDspModel14 ? 14 : 11));
    if (v.programKey & 0x01) p.defines.emplace_back("SKINNED");
    if (v.programKey & 0x02) p.defines.emplace_back("DIRECTIONAL");
    if (DspLightCount(v.programKey)) p.defines.push_back("POINT_LIGHTS=" + std::to_string(DspLightCount(v.programKey)));
    for (size_t i = 0; i < map.size() && i < def.entryNames.size(); ++i) {
      if (def.entryNames[i][0] && map[i] >= 0) {
        p.defines.push_back(std::string(def.entryNames[i]) + "=" + std::to_string(map[i]));
      }
    }
    // The model-1.1 light count is what the reused program loops over.
    if (!map.empty() && def.slots[4] > 0) map[def.slots[4] - 1] = static_cast<int32_t>(DspLightCount(v.programKey));
    m_programs.push_back(std::move(p));
    m_maps.push_back(std::move(map));
  }
}

void CDspShaderTableData::GetVariant(uint32_t i, SDspShaderVariant& out) const {
  out = {m_def.variants[i].key, m_def.variants[i].model, &m_programs[i]};
}

CDspTablePixelShader::CDspTablePixelShader(const SDspShaderClassDef& def)
    : CDspGeneratedPixelShader(def.name, 0), m_data(def) {
  // Set in the body because the base is constructed before m_data, whose count is needed here.
  m_variantCount = m_data.Count();
}

CDspTableVertexShader::CDspTableVertexShader(const SDspShaderClassDef& def)
    : CDspGeneratedVertexShader(def.name, 0, def.mask), m_data(def) {
  m_variantCount = m_data.Count();
}

int32_t CDspTableVertexShader::Slot(int i) const {
  const int entry = m_data.Def().slots[i];
  return entry > 0 ? Register(static_cast<uint32_t>(entry - 1)) : 0;
}
