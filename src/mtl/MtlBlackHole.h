#pragma once
// A translucent, animated vortex ('bh'): an inner environment cube seen
// through the surface, displaced by two layers of the lava's noise volume and
// faded by the noise, the vertex alpha and the opacity, darkening what lies
// behind it.

#include <memory>

#include "dsp/DspMaterial.h"
#include "dsp/DspStdMaterialHandlers.h"

class CDspGeneratedPixelShader;
class CDspGeneratedVertexShader;

class CMtlBlackHole final : public CDspMaterial {
 public:
  explicit CMtlBlackHole(CBaseStreamInput& stream);
  ~CMtlBlackHole() override;
  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint16_t GetTypeId() const override { return kDspMtlBlackHole; }
  void DescribeParameters(CDspMaterialDesc& description) override;

  CDspTexture* innerEnvironment = nullptr;
  // A record that is not of parameter version 1, or is short, keeps these.
  float noiseSize = 1.0f;
  float noiseSpeed = 0.0f;
  float noiseTurbulence = 0.0f;
  float noiseHardness = 0.0f;
  float warpMass = 0.0f;
};

class CMtlBlackHoleHandler final : public CDspHandlerSingleton<CMtlBlackHoleHandler> {
 public:
  ~CMtlBlackHoleHandler() override;
  uint32_t Render(CDspView* view, const CMtlBlackHole& material, const SDspDrawParams& params);

 private:
  friend class CDspHandlerSingleton<CMtlBlackHoleHandler>;
  CMtlBlackHoleHandler();
  std::unique_ptr<CDspGeneratedVertexShader> m_vs;
  std::unique_ptr<CDspGeneratedPixelShader> m_ps;
};
