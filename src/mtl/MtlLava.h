#pragma once
// Glowing, churning lava ('lv'): a lit diffuse-specular surface whose maps
// are distorted by a noise volume that also drives an emissive temperature
// between a cold and a hot radiance. One pass on pixel model 2.0, two below
// (the lit surface, then the glow added). The handler owns the 32^3 noise
// volume that the black hole and the water borrow.

#include <memory>

#include "dsp/DspMaterial.h"
#include "dsp/DspStdMaterialHandlers.h"

class CDspGeneratedPixelShader;
class CDspGeneratedVertexShader;
class CDspDynamicTexture;
class CShdTS_Noise;

class CMtlLava final : public CDspMaterial {
 public:
  explicit CMtlLava(CBaseStreamInput& stream);
  ~CMtlLava() override;
  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint16_t GetTypeId() const override { return kDspMtlLava; }
  void DescribeParameters(CDspMaterialDesc& description) override;

  CDspTexture* diffuseMap = nullptr;
  CDspTexture* specularMap = nullptr;
  float coldColor[3] = {1, 0, 1};
  float hotColor[3] = {1, 0, 1};
  float coldRadiance = 0.0f;
  float hotRadiance = 0.0f;
  float noiseSize = 1.0f;
  float noiseSpeed = 0.0f;
  float noiseWarp = 0.2f;
  float noiseHardness = 0.0f;
  float colorPerturb = 0.0f;
  float temperaturePerturb = 0.01f;
  float hdrExponent = 0.25f;
  bool alphaTest = false;
};

// (linear-intensity flag ? B : B^exponent) x M of the draw's light intensity.
float MtlLightIntensity(const SDspDrawParams& params, float exponent);

class CMtlLavaHandler final : public CDspHandlerSingleton<CMtlLavaHandler> {
 public:
  ~CMtlLavaHandler() override;
  // Fills the noise volume again (after the device's resources were rebuilt).
  void CreateResources() override;
  uint32_t Render(CDspView* view, const CMtlLava& material, const SDspDrawParams& params,
                  CDspMaterialDynamicData* data, uint32_t passIndex);
  // The shared noise volume, creating the handler when needed.
  static CDspTexture* GetNoiseTexture();

 private:
  friend class CDspHandlerSingleton<CMtlLavaHandler>;
  CMtlLavaHandler();
  uint32_t RenderSingle(CDspView* view, const CMtlLava& m, const SDspDrawParams& params,
                        CDspMaterialDynamicData* data);
  uint32_t RenderSurface(CDspView* view, const CMtlLava& m, const SDspDrawParams& params,
                         CDspMaterialDynamicData* data);
  uint32_t RenderGlow(CDspView* view, const CMtlLava& m, const SDspDrawParams& params);
  std::unique_ptr<CDspGeneratedVertexShader> m_vs;
  std::unique_ptr<CDspGeneratedPixelShader> m_ps, m_psShadow1x1, m_psShadow2x2, m_psShadowIrregular;
  std::unique_ptr<CDspGeneratedVertexShader> m_vsMC, m_vsNS;
  std::unique_ptr<CDspGeneratedPixelShader> m_psMC, m_psNS;
  std::unique_ptr<CShdTS_Noise> m_noiseProgram;
  std::unique_ptr<CDspDynamicTexture> m_noise;
};
