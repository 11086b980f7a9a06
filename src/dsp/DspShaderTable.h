#pragma once
// Program classes of the material handlers made from tables: each class's
// variants (key, model, the key whose program a variant reuses), the register
// map of each variant in the class's entry order, the define that hands each
// entry's register to the program, and the map entries the vertex slots read.
// Used only inside the display core's handler files.

#include <cstdint>
#include <string>
#include <vector>

#include "dsp/DspGeneratedShader.h"
#include "dsp/DspShaderFamily.h"

inline constexpr uint32_t kDspModel11 = 0x101, kDspModel14 = 0x104, kDspModel20 = 0x200;

struct SDspVariantDef {
  uint32_t key;
  uint32_t model;
  uint32_t programKey;  // the key whose program the variant reuses (model 1.1 light counts)
};

struct SDspShaderClassDef {
  const char* name;
  SDspShaderFamily family;
  std::vector<const char*> extraDefines;  // the class within its family's source
  EDspShaderStage stage;
  uint32_t mask;
  std::vector<SDspVariantDef> variants;
  std::vector<int32_t> (*map)(uint32_t key, uint32_t model);
  std::vector<const char*> entryNames;  // empty name: no define
  int slots[5];                         // entries (from 1) of palette, ambient, directional, point lights, count
};

// The programs of a class: the family with its model, feature keys and the
// registers of the variant's map as defines.
class CDspShaderTableData {
 public:
  explicit CDspShaderTableData(const SDspShaderClassDef& def);
  void GetVariant(uint32_t i, SDspShaderVariant& out) const;
  const SDspShaderRegisterMap* GetMap(uint32_t i) const { return m_maps[i].empty() ? nullptr : m_maps[i].data(); }
  uint32_t Count() const { return static_cast<uint32_t>(m_def.variants.size()); }
  const SDspShaderClassDef& Def() const { return m_def; }

 private:
  const SDspShaderClassDef& m_def;
  std::vector<SDspProgramDesc> m_programs;
  std::vector<std::vector<int32_t>> m_maps;
};

class CDspTablePixelShader final : public CDspGeneratedPixelShader {
 public:
  explicit CDspTablePixelShader(const SDspShaderClassDef& def);
  void GetVariant(uint32_t i, SDspShaderVariant& out) const override { m_data.GetVariant(i, out); }
  const SDspShaderRegisterMap* GetVariantData(uint32_t i) const override { return m_data.GetMap(i); }

 private:
  CDspShaderTableData m_data;
};

class CDspTableVertexShader final : public CDspGeneratedVertexShader {
 public:
  explicit CDspTableVertexShader(const SDspShaderClassDef& def);
  void GetVariant(uint32_t i, SDspShaderVariant& out) const override { m_data.GetVariant(i, out); }
  const SDspShaderRegisterMap* GetVariantData(uint32_t i) const override { return m_data.GetMap(i); }
  int32_t GetBonePaletteRegister() const override { return Slot(0); }
  int32_t GetAmbientRegister() const override { return Slot(1); }
  int32_t GetDirectionalLightRegister() const override { return Slot(2); }
  int32_t GetPointLightRegister() const override { return Slot(3); }
  int32_t GetPointLightCount() const override { return Slot(4); }

 private:
  int32_t Slot(int i) const;
  CDspShaderTableData m_data;
};

class CDspTexture;

// A class parameter at its entry's register in the class's current map
// (`count` registers from there); nothing where the map has -1 or none.
void DspSetVertexEntry(const CDspGeneratedShader& s, uint32_t entry, const float* v, uint32_t count = 1);
void DspSetPixelEntry(const CDspGeneratedShader& s, uint32_t entry, const float* v, uint32_t count = 1);
// The texture's handle (-1 without one) at the sampler stage of the entry.
void DspSetSamplerEntry(const CDspGeneratedShader& s, uint32_t entry, const CDspTexture* texture);

// The lit vertex families: ten keys with the sun in models 1.1 and 2.0;
// model 1.1 draws four and eight lights with the two-light program.
std::vector<SDspVariantDef> DspLitVariants();

// Point lights of a feature key (0, 1, 2, 4 or 8).
uint32_t DspLightCount(uint32_t key);
