#pragma once
// The material of dynamic terrain decals: the decal texture projected by two
// planes onto the shared grid that the vertex shader lifts onto the terrain
// from the node's heights, coloured by the decal's colour and alpha and one
// of the display's blend codes.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/DspMaterial.h"

class CDspTexture;
class CTrnHeightField;

// The pixel shaders of the decal, by shading mode and blend code.
enum ETrnDecalPixelShader : int32_t {
  kTrnDecalPsNone = -1,
  kTrnDecalPsPlain = 0,        // (T x C) x M + A
  kTrnDecalPsPremultiply = 1,  // the result's rgb times its alpha
  kTrnDecalPsPremultiplyFirst = 2,
  kTrnDecalPsPremultiplyAll = 3,
  kTrnDecalPsInversePremultiply = 4,
  kTrnDecalPsSingleAlpha = 5,
  kTrnDecalPsSingleBlue = 6,
};

class CTrnDecalDynamicMaterial final : public CDspMaterial {
 public:
  static constexpr uint16_t kTypeId = 0xFF03;
  static constexpr uint32_t kPriority = 3328;
  static constexpr uint32_t kTextureFlags = 0x40000000;
  static constexpr uint32_t kVertexFormat = 0x4000000;

  // Draws an existing texture it does not own.
  CTrnDecalDynamicMaterial(CTrnHeightField* heightField, CDspTexture* texture);
  // Loads and owns the named texture, read through a transparent border
  // outside 0..1.
  CTrnDecalDynamicMaterial(CTrnHeightField* heightField, const std::string& textureFile);
  // The settings of `source` with a texture of its own; no heights yet.
  CTrnDecalDynamicMaterial(const CTrnDecalDynamicMaterial& source, const std::string& textureFile);
  ~CTrnDecalDynamicMaterial() override;
  // A decal texture as the file constructor loads it (a transparent border
  // outside 0..1); null when it cannot be loaded.
  static std::unique_ptr<CDspTexture> LoadDecalTexture(const std::string& textureFile);

  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  // Decals cast no shadows.
  uint32_t RenderToShadowmap(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data) override;
  uint16_t GetTypeId() const override { return kTypeId; }

  // Old codes (below 768) move up by 769; the premultiplied 779 and 772
  // become 780 and 771 with shading mode 1. Clears the normalise flag.
  int32_t NormaliseBlendCode();
  // The pixel shader of the current shading mode and blend code; none for
  // the combinations without one.
  ETrnDecalPixelShader SelectPixelShader() const;

  CTrnHeightField* heightField;
  CDspTexture* decalTexture;
  float uPlane[4] = {0, 0, 0, 0};
  float vPlane[4] = {0, 0, 0, 0};
  float blockOrigin[4] = {0, 0, 0, 0};
  float colour[3] = {1, 1, 1};
  int32_t blendCode = 780;
  int32_t shadingMode = 1;
  float alpha = 1.0f;
  float blendParameter = 0.0f;
  const float* heights = nullptr;
  bool ownsTexture = false;
  bool normaliseBlendCode = false;
  // The pixel shader the last draw chose (its class in the handler).
  ETrnDecalPixelShader lastPixelShader = kTrnDecalPsNone;

 private:
  void LoadTexture(const std::string& textureFile);
};
