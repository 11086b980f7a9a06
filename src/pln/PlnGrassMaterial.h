#pragma once
// The grass draw ("DrwGrass"): blades lit by the terrain's normal, light and
// sun-shadow maps, with or without the shadow map. The material holds the
// layer's blade texture and its 17 parameter words; the terrain's textures
// and texture-coordinate transforms come from its owner every frame.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/DspStdMaterialHandlers.h"
#include "pln/PlnGrass.h"

class CDspGeneratedPixelShader;
class CDspGeneratedShader;
class CDspGeneratedVertexShader;
class CDspTexture;

// What a grass draw reads of the terrain display.
struct SPlnGrassTerrain {
  CDspTexture* normalMap = nullptr;  // RGB normal, alpha occlusion
  CDspTexture* lightMap = nullptr;
  CDspTexture* sunShadow = nullptr;
  // World x and z to texture coordinates: (scale x, scale z, offset x, offset z).
  float normalMapTransform[4] = {1.0f, 1.0f, 0.0f, 0.0f};
  float lightMapTransform[4] = {1.0f, 1.0f, 0.0f, 0.0f};
  // Rows u and v of the previous sun-shadow transform, then of the current.
  float sunShadowRows[4][4] = {};
  float sunShadowBlend = 1.0f;
};

class CPlnGrassMaterial final : public CDspMaterial {
 public:
  static constexpr uint16_t kTypeId = kDspMtlGrass;
  static constexpr uint32_t kFormat = CPlnGrassSector::SGrassVertex::kFormat;

  // A name that does not load leaves the texture null; blades then draw
  // without one.
  explicit CPlnGrassMaterial(const std::string& textureName);
  ~CPlnGrassMaterial() override;
  uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                  uint32_t passIndex) override;
  // Grass casts no shadow.
  uint32_t RenderToShadowmap(CDspView*, const SDspDrawParams*, CDspMaterialDynamicData*) override { return 0; }
  uint16_t GetTypeId() const override { return kTypeId; }

  // Read at every draw; must outlive the draws (null: grass is not drawn).
  void SetTerrain(const SPlnGrassTerrain* terrain) { m_terrain = terrain; }
  const SPlnGrassTerrain* GetTerrain() const { return m_terrain; }
  SPlnGrassParameters& Parameters() { return m_params; }
  const SPlnGrassParameters& Parameters() const { return m_params; }
  CDspTexture* GetTexture() const { return m_texture.get(); }

 private:
  std::unique_ptr<CDspTexture> m_texture;
  const SPlnGrassTerrain* m_terrain = nullptr;
  SPlnGrassParameters m_params;
};

class CPlnGrassMaterialHandler final : public CDspHandlerSingleton<CPlnGrassMaterialHandler> {
 public:
  static constexpr uint32_t kProgramCount = 5;
  ~CPlnGrassMaterialHandler() override;
  uint32_t Render(CDspView* view, const SDspDrawParams& params, const CPlnGrassMaterial& material);

 private:
  friend class CDspHandlerSingleton<CPlnGrassMaterialHandler>;
  CPlnGrassMaterialHandler();
  std::unique_ptr<CDspGeneratedVertexShader> m_vs, m_vsNoShadow;
  std::unique_ptr<CDspGeneratedPixelShader> m_ps, m_psNoShadow, m_psHiShadow;
};

// The five grass program classes in the handler's order, made fresh for
// tests that compile them all.
void PlnCreateGrassPrograms(std::unique_ptr<CDspGeneratedShader>* out);
