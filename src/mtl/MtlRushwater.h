#pragma once
// Scrolling, foaming water on meshes of mesh files ('rw'): two layers of a
// rush map bend the normal and carry a foam mask; the surface reflects the
// environment and refracts the scene behind it, and the lit water map shows
// where the foam is strong.

#include <memory>

#include "dsp/DspMaterial.h"
#include "dsp/DspStdMaterialHandlers.h"

class CDspGeneratedPixelShader;
class CDspGeneratedVertexShader;

class CMtlRushwater final : public CDspMaterial {
 public:
  static constexpr uint32_t kPriority = 6144;

  explicit CMtlRushwater(CBaseStreamInput& stream);
  ~CMtlRushwater() override;
  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint16_t GetTypeId() const override { return kDspMtlRushwater; }
  void DescribeParameters(CDspMaterialDesc& description) override;
  // ((1 - c) d, c d, 0, 0) with a = n - 1, d = a / (a + 0.02), c = a / (a + 5).
  static void FresnelFactors(float index, float out[4]);

  CDspTexture* rushMap = nullptr;
  CDspTexture* waterMap = nullptr;
  float tint[3] = {1, 0, 1};
  float refractionIndex = 1.5f;
  float bumpStrength = 1.0f;
  float reflectionThreshold = 0.66f;
  float transparencyThreshold = 0.33f;
  float speed1 = -0.1f;
  float speed2 = -0.141f;
};

class CMtlRushwaterHandler final : public CDspHandlerSingleton<CMtlRushwaterHandler> {
 public:
  ~CMtlRushwaterHandler() override;
  uint32_t Render(CDspView* view, const CMtlRushwater& material, const SDspDrawParams& params);

 private:
  friend class CDspHandlerSingleton<CMtlRushwaterHandler>;
  CMtlRushwaterHandler();
  std::unique_ptr<CDspGeneratedVertexShader> m_vs;
  std::unique_ptr<CDspGeneratedPixelShader> m_ps;
};
