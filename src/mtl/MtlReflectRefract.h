#pragma once
// Glass-like and liquid-like surfaces ('rr'): a displaced, tinted image of
// what lies behind, mixed by a Fresnel weight with a lit, highlighted surface
// that reflects the sky and ground ambient, under an optional decal layer.
// Drawn after the translucent geometry (bucket 6).

#include <memory>

#include "dsp/DspMaterial.h"
#include "dsp/DspStdMaterialHandlers.h"

class CDspGeneratedPixelShader;
class CDspGeneratedVertexShader;

class CMtlReflectRefract final : public CDspMaterial {
 public:
  static constexpr uint32_t kPriority = 6144;

  explicit CMtlReflectRefract(CBaseStreamInput& stream);
  ~CMtlReflectRefract() override;
  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint16_t GetTypeId() const override { return kDspMtlReflectRefract; }
  void DescribeParameters(CDspMaterialDesc& description) override;
  // (a (1 - f0), a f0, 0, 0) with a = r / (r + 0.02), f0 = r / (r + 5).
  void FresnelCoefficients(float out[4]) const;

  CDspTexture* tintMap = nullptr;
  CDspTexture* decalMap = nullptr;
  float refraction = 0.0f;    // k: the index of refraction - 1
  float reflectivity = 0.0f;  // r
};

class CMtlReflectRefractHandler final : public CDspHandlerSingleton<CMtlReflectRefractHandler> {
 public:
  ~CMtlReflectRefractHandler() override;
  uint32_t Render(CDspView* view, const CMtlReflectRefract& material, const SDspDrawParams& params);

 private:
  friend class CDspHandlerSingleton<CMtlReflectRefractHandler>;
  CMtlReflectRefractHandler();
  std::unique_ptr<CDspGeneratedVertexShader> m_vs;
  std::unique_ptr<CDspGeneratedPixelShader> m_ps, m_psShadow1x1, m_psShadow2x2, m_psShadowIrregular;
};
