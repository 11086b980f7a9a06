#pragma once
// The material of every water surface (lakes, rivers, the ocean): the names
// of its colour, wave and lava sets, the constants derived from them, its
// grid spacing, level and kind. The water handler draws it: the water path
// for kinds 1, 2 and 4, the lava path for kind 3.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/DspMaterial.h"
#include "dsp/DspStdMaterialHandlers.h"
#include "mtl/MtlWaterParameters.h"

class CDspGeneratedPixelShader;
class CDspGeneratedVertexShader;
class CDspDynamicTexture;

class CMtlWater final : public CDspMaterial, public CMtlWaterParametersListener {
 public:
  static constexpr int32_t kKindLava = 3;

  CMtlWater();
  ~CMtlWater() override;
  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint16_t GetTypeId() const override { return kDspMtlWater; }
  void OnWaterParametersChanged() override;
  // Kind and, with it, the pass count and priorities.
  void SetWaterKind(int32_t kind);
  // Set names: 0 colour, 1 wave, 2 lava. Call OnWaterParametersChanged after.
  void SetSetName(uint32_t index, const std::string& name) { strings[index] = name; }

  SMtlWaterColorConstants colorConstants{};
  SMtlWaterWaveConstants waveConstants{};
  SMtlWaterLavaParameters lava;
  bool reflectionAllowed = true;
  float grid[4] = {1.0f, 1.0f, 5.0f, 0.0f};  // spacing x, spacing z, level, 0
  CDspTexture* lavaTexture = nullptr;

 private:
  int32_t m_kind = 1;
};

class CMtlWaterHandler final : public CDspHandlerSingleton<CMtlWaterHandler> {
 public:
  static constexpr uint32_t kRippleSize = 256;
  static constexpr uint32_t kResult = 0x6800013;

  ~CMtlWaterHandler() override;
  // Fills the ripple texture.
  void CreateResources() override;
  uint32_t RenderWater(CDspView* view, const CMtlWater& material, const SDspDrawParams& params,
                       uint32_t passIndex);
  uint32_t RenderLava(CDspView* view, const CMtlWater& material, const SDspDrawParams& params, uint32_t passIndex);
  static CDspTexture* GetRippleTexture();
  // The two bytes (luminance: the u derivative, alpha: the v derivative) of
  // the ripple texel in row i, column j.
  static uint16_t RippleTexel(uint32_t i, uint32_t j);
  // The texel of the two summed derivatives: each x / 300 x 127.5 + 128,
  // truncated, its low 8 bits.
  static uint16_t RippleEncode(double x, double y);

 private:
  friend class CDspHandlerSingleton<CMtlWaterHandler>;
  CMtlWaterHandler();
  std::unique_ptr<CDspGeneratedShader> m_programs[16];
  std::unique_ptr<CDspDynamicTexture> m_ripple;
};
