#pragma once
// A fog volume: a closed mesh filled with coloured fog whose opacity grows
// with the thickness of fog in front of the scene behind it. The display
// never enables the feature it needs (bit 10), so in the game a volume loads
// its parameters and map and draws only in the flat pass code 8.

#include <memory>

#include "dsp/DspMaterial.h"
#include "dsp/DspStdMaterialHandlers.h"

class CDspGeneratedPixelShader;
class CDspGeneratedVertexShader;
class CDspMonoColorMaterial;

class CMtlVolumetricFog final : public CDspMaterial {
 public:
  static constexpr uint32_t kPriority = 5376;
  static constexpr uint32_t kFeatureVolumetricFog = 0x400;

  explicit CMtlVolumetricFog(CBaseStreamInput& stream);
  ~CMtlVolumetricFog() override;

  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint32_t RenderToShadowmap(CDspView*, const SDspDrawParams*, CDspMaterialDynamicData*) override { return 0; }
  uint32_t RenderDepth(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data) override;
  // The volume as one flat colour whose opacity follows its size.
  virtual uint32_t RenderFlat(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                              uint32_t passIndex);
  uint16_t GetTypeId() const override { return kDspMtlVolumetricFog; }
  void DescribeParameters(CDspMaterialDesc& description) override;

  CDspTexture* densityMap = nullptr;
  float fogColor[3] = {1, 1, 1};
  float extinction = 1.0f;
  float influence = 0.0f;  // stored, read by no pass
  float scrollSpeed[3] = {0.1f, 0.1f, 0.1f};
  std::unique_ptr<CDspMonoColorMaterial> flat;

 private:
  static bool Enabled();
};

class CMtlVolumetricFogHandler final : public CDspHandlerSingleton<CMtlVolumetricFogHandler> {
 public:
  ~CMtlVolumetricFogHandler() override;
  uint32_t Render(CDspView* view, const CMtlVolumetricFog& material, const SDspDrawParams& params);

 private:
  friend class CDspHandlerSingleton<CMtlVolumetricFogHandler>;
  CMtlVolumetricFogHandler();
  std::unique_ptr<CDspGeneratedVertexShader> m_vs;
  std::unique_ptr<CDspGeneratedPixelShader> m_ps;
};
