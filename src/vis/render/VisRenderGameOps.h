#pragma once
// The render operations of a running game: the display main's views and
// clears, the visual scene's lists, the terrain main, the atmosphere's dome
// and the environment targets. A part that is missing (no terrain yet, no
// sky, no target) leaves its operations out.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vis/render/VisDebugDraw.h"
#include "vis/render/VisRenderOps.h"
#include "vis/render/VisWaterShadow.h"

class CDrwNode;
class CDspBaseMain;
class CDspTexture;
class CPlnWind;
class CTrnAtmosphere;
class CTrnMain;
class CVisClouds;
class CVisEnvironmentMaps;
class CVisScene;
struct SDspDrawParams;

class CVisRenderGameOps final : public IVisRenderOps {
 public:
  CVisRenderGameOps(CVisScene& scene, CVisEnvironmentMaps* maps, CDspBaseMain* display);
  ~CVisRenderGameOps() override;
  CVisRenderGameOps(const CVisRenderGameOps&) = delete;
  CVisRenderGameOps& operator=(const CVisRenderGameOps&) = delete;

  void SetTerrain(CTrnMain* terrain) {
    m_terrain = terrain;
    m_sunShadowReset = false;
  }
  // The sun shadow is computed anew at the next light (a new sun).
  void ResetSunShadow() { m_sunShadowReset = false; }
  void SetSky(CTrnAtmosphere* sky) { m_sky = sky; }
  // The sky's clouds (null: none drawn).
  void SetClouds(CVisClouds* clouds) { m_clouds = clouds; }
  // The wind whose leaf cards face each view that draws (null: none).
  void SetWind(CPlnWind* wind) { m_wind = wind; }
  // Draws the visual main's impostors with the frame's draw parameters
  // (none: nothing drawn).
  void SetImpostorDraw(std::function<void(CDspView*, const SDspDrawParams&)> draw) { m_drawImpostors = std::move(draw); }
  CTrnMain* GetTerrain() const { return m_terrain; }
  const CVisWaterShadow& GetWaterShadow() const { return m_waterShadow; }
  // The depth and normal targets (screen-sized, made at the first depth
  // pass; null before and without a display).
  CDspTexture* GetDepthTarget(EVisDepthTarget target) const { return m_depthTargets[size_t(target)].get(); }
  // The depth and normal targets made so far, made anew at a new
  // back-buffer size; the environment maps and the post effects get the new
  // ones.
  void ResizeDepthTargets(uint32_t width, uint32_t height);
  // The texture last handed to the post effects under a parameter name
  // ("g_depthtex", "g_DepthAll", "g_depthtex1", "g_normaltex"), or null.
  CDspTexture* GetEffectTexture(const std::string& parameter) const;
  // Debug geometry of the background step, and the debug overlay's drawing
  // into the main view (none: nothing drawn).
  CVisDebugDrawList& GetDebugDrawList() { return m_debugDraws; }
  void SetDebugOverlay(std::function<void(CDspView&)> draw) { m_debugOverlay = std::move(draw); }

  bool BeginScene(CDspView* view, uint32_t pass) override;
  void EndScene(CDspView* view) override;
  void Clear(const float rgb[3], float alpha, bool depth) override;
  void ClearDepth() override;
  void Collect(EVisList list, CDrwRenderList& into, uint32_t pass, const SVisCullParams& cull) override;
  void RenderRange(EVisList list, CDrwRenderList& from, uint32_t mask, uint32_t first, uint32_t end) override;
  void RenderRangeNear(EVisList list, CDrwRenderList& from, uint32_t mask, uint32_t first, uint32_t end,
                       float distance) override;
  void RenderRangeBehind(EVisList list, CDrwRenderList& from, uint32_t mask, uint32_t first, uint32_t end,
                         float distance, uint32_t occluderMask, uint32_t occluderFirst, uint32_t occluderEnd) override;
  bool HasKeys(CDrwRenderList& list, uint32_t first, uint32_t end) override;
  void SetLight(const float light[12]) override;
  void SetDepthSetup(const CDspView& main, float scale, float bias) override;
  void SetTerrainFarDistance(float distance) override;
  float PrepareTerrain(const CDspView& view, const float light[12], float maxDistance) override;
  void HandShadowMap(CDrwRenderList& list) override;
  void RenderTerrainShadowMap(CDrwRenderList& list) override;
  void CollectTerrainSectors(const CGeoCamera& camera) override;
  void CollectReflectedSectors(const CGeoCamera& camera) override;
  void DrawTerrain(CDspView* view) override;
  void DrawTerrainDepth(CDspView* view) override;
  void DrawSky(CDspView* view) override;
  void DrawSkyGradient(CDspView* view) override;
  void DrawClouds(CDspView* view) override;
  bool CopySkyFace(uint32_t face) override;
  void DrawDebugList(CDspView* view) override;
  bool HasDebugDraws() const override { return m_debugDraws.GetCount() != 0; }
  // The scene's default water (the ocean view) with the frame's light.
  void DrawOcean(CDspView* view, bool reflects) override;
  // Every impostor with the frame's light and the scene's context.
  void DrawImpostors(CDspView* view) override;
  void CopyColorForRefraction() override;
  // The texts and damage digits the frame's overlays queued.
  void DrawInterfaceBatch(CDspView* view) override;
  void DrawFrustum(CDspView*, const CGeoCamera&) override {}
  void DrawDebugOverlay(CDspView* view) override;
  void WindDirection(const CGeoVector3& direction) override;
  void SetDepthTarget(CDspView* view, EVisDepthTarget target) override;
  void PublishDepthTexture(const char* parameter, EVisDepthTarget target) override;
  void MeasureLuminance() override;

 private:
  CVisScene& m_scene;
  CVisEnvironmentMaps* m_maps;
  CDspBaseMain* m_display;
  CTrnMain* m_terrain = nullptr;
  CTrnAtmosphere* m_sky = nullptr;
  CVisClouds* m_clouds = nullptr;
  CPlnWind* m_wind = nullptr;
  std::function<void(CDspView*, const SDspDrawParams&)> m_drawImpostors;
  CDrwRenderList* m_mainList = nullptr;  // the colour pass's list of the frame
  std::vector<CDrwNode*> m_casters;      // the shadow pass's nodes of the frame
  float m_light[12] = {};
  bool m_sunShadowReset = false;
  // The terrain's visible sectors are the reflection's (the mirrored camera
  // collected last); the far distance the main camera's are collected with.
  bool m_reflectedSectors = false;
  float m_farDistance = 3000.0f;
  std::unique_ptr<CDspTexture> m_depthTargets[2];
  std::map<std::string, CDspTexture*> m_effectTextures;
  CVisDebugDrawList m_debugDraws;
  CVisWaterShadow m_waterShadow;
  // Draw parameters of the frame's scene-wide draws: its light, the scene's
  // context and the terrain's atmosphere terms (the fog).
  void FrameDrawParams(SDspDrawParams& params) const;
  std::function<void(CDspView&)> m_debugOverlay;
};
