#pragma once
// The terrain display behind the terrain main object's display interface:
// what the main object's calls mean for `CTrnDisplay`, and what the visual
// layer hands it besides (the frame's lighting, the depth row of the depth
// view, the point lights of the light map) until the visual world records
// carry them.

#include <memory>
#include <vector>

#include "trn/TrnDisplay.h"
#include "trn/TrnMainDisplay.h"

class CDspBaseMain;
class CTrnTextureSet;

class CTrnDisplayAdapter final : public ITrnMainDisplay {
 public:
  CTrnDisplayAdapter(CDspBaseMain& main, CTrnTextureSet& textures, CTrnData& data);
  ~CTrnDisplayAdapter() override;

  void SetCellSize(float x, float z) override { m_display->SetCellSize(x, z); }
  void SetMapSize(float width, float height) override { m_display->SetMapSize(width, height); }
  void SetTextureCount(uint32_t index, uint32_t cells) override { m_display->SetTextureCount(index, cells); }
  void SortCombinations() override { m_display->SortCombinations(); }
  const CTrnCombinationTable& GetCombinations() const override { return m_display->GetCombinations(); }
  // Normals and occlusion, and the LOD images over the rectangle.
  void UpdateRegion(const STrnCellRect& rect) override;
  void SetNearSectorDistance(float distance) override { m_display->SetNearDistance(distance); }
  // Fog extinction, fog polynomial and the third colour, four floats each.
  void SetAtmosphere(const float (&terms)[kAtmosphereFloats]) override;
  const float* GetAtmosphere() const override { return m_atmosphere; }

  void Prepare(const std::vector<CTrnSector*>& sectors, float drawDistance) override {
    m_display->Prepare(sectors, drawDistance);
  }
  void SetWireframe(bool on) override { m_display->wireframe = on ? 1 : 0; }
  void DrawColor(CDspView& view, CDspTexture* target, const STrnDrawSettings& settings) override;
  void DrawDepth(CDspView& view, CDspTexture* target, const STrnDrawSettings& settings) override;
  const uint32_t* GetStatistics() const override;
  void SetCoverageFade(float fraction) override { m_display->coverageFade = fraction; }
  void DrawLightMap(const SVisSceneContext* context, const SVisWorldRecord* visualWorld) override;

  CTrnShadowMap* GetShadowMap() override { return m_display->GetShadowMap(); }
  CTrnLodCache* GetLodCache() override { return m_display->GetLodCache(); }
  ITrnCoverageTexture* GetCoverageTexture() override { return m_display.get(); }
  ITrnSunShadowTarget* GetSunShadowTarget() override { return m_display.get(); }

  // What the visual layer sets before the passes.
  void SetFrameLighting(const STrnFrameLighting& lighting) { m_lighting = lighting; }
  const STrnFrameLighting& GetFrameLighting() const { return m_lighting; }
  void SetDepthRow(const float (&row)[4]) { std::copy(row, row + 4, m_depthRow); }
  void SetPointLights(std::vector<STrnPointLight> lights, const STrnLightEnvironment& environment,
                      const CTrnCoverageMap* coverage);
  const STrnLightEnvironment& GetLightEnvironment() const { return m_environment; }

  CTrnDisplay& Display() const { return *m_display; }
  const CTrnDisplay* GetTerrainDisplay() const override { return m_display.get(); }

 private:
  class CTextures;
  std::unique_ptr<CTextures> m_textures;
  CTrnData& m_data;
  std::unique_ptr<CTrnDisplay> m_display;
  float m_atmosphere[kAtmosphereFloats] = {};
  STrnFrameLighting m_lighting;
  float m_depthRow[4] = {0.0f, 0.0f, 1.0f, 0.0f};
  std::vector<STrnPointLight> m_lights;
  STrnLightEnvironment m_environment;
  const CTrnCoverageMap* m_coverage = nullptr;
  mutable uint32_t m_statistics[kStatistics] = {};
};

// The factory the terrain main object builds its display with.
TrnDisplayFactory TrnDisplayFactoryFor(CDspBaseMain& main);
