#pragma once
// Rushing water with the look of the map's water ('r2'): the shared colour
// and wave sets, the same waves and ripples, plus two scrolling layers of a
// foam map, a per-vertex water depth and per-vertex foam and visibility.
// Pass 0 multiplies the scene by what the water lets through, pass 1 adds
// the reflected, scattered and foam light.

#include <memory>

#include "dsp/DspMaterial.h"
#include "dsp/DspStdMaterialHandlers.h"
#include "mtl/MtlWaterParameters.h"

class CMtlRushwater2 final : public CDspMaterial, public CMtlWaterParametersListener {
 public:
  static constexpr uint32_t kResult = 0x6E02C813;

  explicit CMtlRushwater2(CBaseStreamInput& stream);
  CMtlRushwater2();
  ~CMtlRushwater2() override;
  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint32_t RenderToShadowmap(CDspView*, const SDspDrawParams*, CDspMaterialDynamicData*) override { return 0; }
  uint16_t GetTypeId() const override { return kDspMtlRushwater2; }
  void DescribeParameters(CDspMaterialDesc& description) override;
  void OnWaterParametersChanged() override;

  CDspTexture* rushMap = nullptr;
  SMtlWaterColorConstants colorConstants{};
  SMtlWaterWaveConstants waveConstants{};
  float speed1 = -0.2f;
  float speed2 = -0.141f;

 private:
  void SetUp();
};

class CMtlRushwater2Handler final : public CDspHandlerSingleton<CMtlRushwater2Handler> {
 public:
  ~CMtlRushwater2Handler() override;
  uint32_t Render(CDspView* view, const CMtlRushwater2& material, const SDspDrawParams& params, uint32_t passIndex);

 private:
  friend class CDspHandlerSingleton<CMtlRushwater2Handler>;
  CMtlRushwater2Handler();
  std::unique_ptr<CDspGeneratedShader> m_programs[9];
};
