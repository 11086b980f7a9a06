#pragma once
// The diffuse-specular materials of mesh files: a diffuse and a specular map
// lit by sky-and-ground ambient light and its reflection, the sun (with
// optional shadow mapping) and up to eight point lights. Four members:
// plain ("dp"), ambient occlusion in the specular map's alpha ("da"),
// ambient occlusion in the vertex colour ("dv"), and a mask colour (the
// owner's player colour, per instance through the dynamic data) where the
// specular map's alpha is low ("d&").

#include <cstdint>

#include "dsp/DspMaterial.h"

class CBaseStreamInput;
class CDspTexture;

// What the handlers read of a diffuse-specular material.
struct SMtlDiffSpecFields {
  CDspTexture* diffuse = nullptr;  // owned by the material
  CDspTexture* specular = nullptr;
  float specularPower = 16.0f;  // offered to the editor; the programs use 16
  uint32_t alphaTest = 0;
  float translucency = 0.0f;
  float maskColor[3] = {1.0f, 0.0f, 1.0f};  // the masked-colour member's default
};

// The shared stream reading and ownership of the four members.
class CMtlDiffuseSpecularBase : public CDspMaterial {
 public:
  ~CMtlDiffuseSpecularBase() override;
  const SMtlDiffSpecFields& GetFields() const { return m_fields; }

 protected:
  // Reads the record; `markKnown`: also set the sampler states of a texture
  // that was loaded before.
  CMtlDiffuseSpecularBase(CBaseStreamInput& stream, bool markKnown);
  SMtlDiffSpecFields m_fields;
};

class CMtlDiffuseSpecular final : public CMtlDiffuseSpecularBase {
 public:
  explicit CMtlDiffuseSpecular(CBaseStreamInput& stream);
  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint16_t GetTypeId() const override { return kDspMtlDiffuseSpecular; }
  void DescribeParameters(CDspMaterialDesc& description) override;
};

class CMtlDiffuseSpecularAmbientOcclusion final : public CMtlDiffuseSpecularBase {
 public:
  explicit CMtlDiffuseSpecularAmbientOcclusion(CBaseStreamInput& stream);
  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint16_t GetTypeId() const override { return kDspMtlDiffuseSpecularAmbientOcclusion; }
  void DescribeParameters(CDspMaterialDesc& description) override;
};

class CMtlDiffuseSpecularAmbientOcclusionPerVertex final : public CMtlDiffuseSpecularBase {
 public:
  explicit CMtlDiffuseSpecularAmbientOcclusionPerVertex(CBaseStreamInput& stream);
  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint16_t GetTypeId() const override { return kDspMtlDiffuseSpecularAmbientOcclusionPerVertex; }
  void DescribeParameters(CDspMaterialDesc& description) override;
};

class CMtlDiffuseSpecularMaskedColor final : public CMtlDiffuseSpecularBase {
 public:
  explicit CMtlDiffuseSpecularMaskedColor(CBaseStreamInput& stream);
  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint16_t GetTypeId() const override { return kDspMtlDiffuseSpecularMaskedColor; }
  void DescribeParameters(CDspMaterialDesc& description) override;
};

// The masked-colour member's per-instance data: the mask colour in value
// slot 0.
class CMtlDiffuseSpecularMaskedColorRuntimeData final : public CDspMaterialDynamicData {
 public:
  explicit CMtlDiffuseSpecularMaskedColorRuntimeData(const float rgba[4]);
  // The mask of a player colour 0x..RRGGBB: each channel / 255, and the glow
  // of the team colour table as the alpha.
  static void PlayerMaskColor(uint32_t rgb, float emissive, float (&out)[4]);
  void SetMaskColor(const float rgba[4]);
};

// The editor descriptions of the four type codes; false for another code.
bool MtlDescribeDiffSpecMaterial(CDspMaterialDesc& description, uint16_t code);
