#pragma once
// The material of static terrain decals: one or two decal textures projected
// by two planes onto the decal's own terrain mesh, lit like the terrain (its
// light map, sun shadow, the dynamic shadow map, sun with a specular term and
// ambient light).

#include <cstdint>

#include "dsp/DspMaterial.h"

class CDspTexture;
class CTrnDisplay;

// The pixel program a static decal draw chose.
enum ETrnStaticDecalPixelShader : int32_t {
  kTrnStaticDecalPsNone = -1,
  kTrnStaticDecalPsPlain = 0,
  kTrnStaticDecalPsShadow1x1 = 1,
  kTrnStaticDecalPsShadowIrregular = 2,
};

class CTrnDecalMaterial final : public CDspMaterial {
 public:
  static constexpr uint16_t kTypeId = 0xFF01;
  static constexpr uint32_t kPriority = 3072;
  static constexpr uint32_t kVertexFormat = 0x2220000;

  // Each texture present reads with its own sampler states: linear filters,
  // clamped addressing. Either texture may be null; so may the display (the
  // decal then draws without the terrain's light).
  CTrnDecalMaterial(const CTrnDisplay* display, CDspTexture* first, CDspTexture* second, const float uPlane[4],
                    const float vPlane[4]);
  CTrnDecalMaterial(const CTrnDecalMaterial& other);

  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  // Decals cast no shadows.
  uint32_t RenderToShadowmap(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data) override;
  uint16_t GetTypeId() const override { return kTypeId; }

  const CTrnDisplay* display;
  CDspTexture* firstTexture;
  CDspTexture* secondTexture;
  float uPlane[4];
  float vPlane[4];
  // The pixel program of the last draw, for the recorder's tests.
  ETrnStaticDecalPixelShader lastPixelShader = kTrnStaticDecalPsNone;
};
