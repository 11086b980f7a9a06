#pragma once
// The render operations of a running game: the display main's views and
// clears, the visual scene's lists, the terrain main, the atmosphere's dome
// and the environment targets. A part that is missing (no terrain yet, no
// sky, no target) leaves its operations out.

#include "vis/render/VisRenderOps.h"

class CDspBaseMain;
class CTrnAtmosphere;
class CTrnMain;
class CVisEnvironmentMaps;
class CVisScene;

class CVisRenderGameOps final : public IVisRenderOps {
 public:
  CVisRenderGameOps(CVisScene& scene, CVisEnvironmentMaps* maps, CDspBaseMain* display);

  void SetTerrain(CTrnMain* terrain) {
    m_terrain = terrain;
    m_sunShadowReset = false;
  }
  // The sun shadow is computed anew at the next light (a new sun).
  void ResetSunShadow() { m_sunShadowReset = false; }
  void SetSky(CTrnAtmosphere* sky) { m_sky = sky; }
  CTrnMain* GetTerrain() const { return m_terrain; }

  bool BeginScene(CDspView* view, uint32_t pass) override;
  void EndScene(CDspView* view) override;
  void Clear(const float rgb[3], float alpha, bool depth) override;
  void ClearDepth() override;
  void Collect(EVisList list, CDrwRenderList& into, uint32_t pass, const SVisCullParams& cull) override;
  void RenderRange(EVisList list, CDrwRenderList& from, uint32_t mask, uint32_t first, uint32_t end) override;
  void RenderRangeNear(EVisList list, CDrwRenderList& from, uint32_t mask, uint32_t first, uint32_t end,
                       float distance) override;
  bool HasKeys(CDrwRenderList& list, uint32_t first, uint32_t end) override;
  void SetLight(const float light[12]) override;
  void SetDepthSetup(const CDspView& main, float scale, float bias) override;
  void SetTerrainFarDistance(float distance) override;
  float PrepareTerrain(const CDspView& view, const float light[12], float maxDistance) override;
  void HandShadowMap(CDrwRenderList& list) override;
  void RenderTerrainShadowMap(CDrwRenderList& list) override;
  void CollectTerrainSectors(const CDspCamera& camera) override;
  void CollectReflectedSectors(const CDspCamera& camera) override;
  void DrawTerrain(CDspView* view) override;
  void DrawTerrainDepth(CDspView* view) override;
  void DrawSky(CDspView* view) override;
  void DrawSkyGradient(CDspView* view) override;
  void DrawClouds(CDspView*) override {}
  void DrawDebugList(CDspView*) override {}
  void DrawOcean(CDspView*, bool) override {}
  void CopyColorForRefraction() override {}
  void DrawInterfaceBatch(CDspView*) override {}
  void DrawFrustum(CDspView*, const CDspCamera&) override {}
  void DrawDebugOverlay(CDspView*) override {}
  void WindDirection(const CGeoVector3&) override {}
  void SetDepthTarget(CDspView*, EVisDepthTarget) override {}
  void PublishDepthTexture(const char*, EVisDepthTarget) override {}
  void MeasureLuminance() override;

 private:
  CVisScene& m_scene;
  CVisEnvironmentMaps* m_maps;
  CDspBaseMain* m_display;
  CTrnMain* m_terrain = nullptr;
  CTrnAtmosphere* m_sky = nullptr;
  CDrwRenderList* m_mainList = nullptr;  // the colour pass's list of the frame
  float m_light[12] = {};
  bool m_sunShadowReset = false;
};
