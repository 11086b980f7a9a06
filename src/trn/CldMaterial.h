#pragma once
// The material of cloud sprites, and its handler "CldMaterial": a density
// map lit by the sun and drawn over the sky with a blend that keeps a glow
// view's destination alpha nearly untouched.

#include <cstdint>
#include <memory>

#include "dsp/DspMaterial.h"
#include "dsp/DspStdMaterialHandlers.h"

class CDspGeneratedPixelShader;
class CDspGeneratedShader;
class CDspGeneratedVertexShader;
class CDspTexture;

class CCldMaterial final : public CDspMaterial {
 public:
  // The vertex components the cloud programs accept.
  static constexpr uint32_t kComponents = 0x6E038813;
  // Shares its type code with the reflect-refract material.
  static constexpr uint16_t kTypeId = 0x7272;

  CCldMaterial();
  ~CCldMaterial() override;

  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  uint16_t GetTypeId() const override { return kTypeId; }
  void DescribeParameters(CDspMaterialDesc& description) override;

  // Owned.
  std::unique_ptr<CDspTexture> densityMap;
  // The final colour multiplier, set before every view.
  float brightness = 1.0f;
};

class CCldMaterialHandler final : public CDspHandlerSingleton<CCldMaterialHandler> {
 public:
  uint32_t Render(CDspView* view, const CCldMaterial& material, const SDspDrawParams& params);
  ~CCldMaterialHandler() override;

 private:
  friend class CDspHandlerSingleton<CCldMaterialHandler>;
  CCldMaterialHandler();

  std::unique_ptr<CDspGeneratedVertexShader> m_vs;
  std::unique_ptr<CDspGeneratedPixelShader> m_ps;
};

// The vertex and the pixel class, for tests that compile them all.
void CldCreatePrograms(std::unique_ptr<CDspGeneratedShader> (&out)[2]);
