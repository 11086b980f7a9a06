#pragma once
// A textured surface lit by two lights projected on spherical harmonics
// bands 0 and 1 (the sun and the sky from above) against per-pixel
// coefficients of a parameter map, blended toward the fog colour. Impostors
// use it; mesh files store it as 's4'.

#include <algorithm>
#include <memory>
#include <string>

#include "dsp/DspMaterial.h"
#include "dsp/DspStdMaterialHandlers.h"

class CDspGeneratedPixelShader;
class CDspGeneratedVertexShader;

class CMtlSH4 final : public CDspMaterial {
 public:
  CMtlSH4(const std::string& colorMap, const std::string& parameterMap);
  explicit CMtlSH4(CBaseStreamInput& stream);
  ~CMtlSH4() override;
  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint16_t GetTypeId() const override { return kDspMtlSH4; }
  void DescribeParameters(CDspMaterialDesc& description) override;

  // The two lighting vectors of an impostor: the first is the lit weight the
  // shader reads, the second is kept beside it.
  void SetFirstCoefficients(const float c[4]) { std::copy(c, c + 4, litWeight); }
  void SetSecondCoefficients(const float c[4]) { std::copy(c, c + 4, secondCoefficients); }

  CDspTexture* colorMap = nullptr;
  CDspTexture* parameterMap = nullptr;
  float litWeight[4] = {1, 1, 1, 1};
  float secondCoefficients[4] = {0, 0, 0, 0};
};

class CMtlSH4Handler final : public CDspHandlerSingleton<CMtlSH4Handler> {
 public:
  ~CMtlSH4Handler() override;
  uint32_t Render(CDspView* view, const CMtlSH4& material, const SDspDrawParams& params);

 private:
  friend class CDspHandlerSingleton<CMtlSH4Handler>;
  CMtlSH4Handler();
  std::unique_ptr<CDspGeneratedVertexShader> m_vs;
  std::unique_ptr<CDspGeneratedPixelShader> m_ps;
};
