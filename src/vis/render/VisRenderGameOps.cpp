#include "vis/render/VisRenderGameOps.h"

#include <algorithm>

#include "dsp/DspBaseMain.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspSceneContext.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwRenderList.h"
#include "geo/TrnQuadTree.h"
#include "pln/PlnWind.h"
#include "trn/TrnAtmosphere.h"
#include "trn/TrnDisplayAdapter.h"
#include "trn/TrnMain.h"
#include "trn/TrnShadowMap.h"
#include "vis/base/VisDisplaySettings.h"
#include "vis/base/VisWorld.h"
#include "vis/overlay/VisText.h"
#include "vis/render/VisClouds.h"
#include "vis/render/VisEnvironmentMaps.h"
#include "vis/scene/VisScene.h"
#include "vis/view/VisOcean.h"
#include "vis/view/VisTerrain.h"

namespace {

// The terrain's display when it draws through the display main (null headless).
CTrnDisplayAdapter* AdapterOf(CTrnMain* terrain) {
  return terrain ? dynamic_cast<CTrnDisplayAdapter*>(terrain->GetDisplay()) : nullptr;
}

}  // namespace

CVisRenderGameOps::CVisRenderGameOps(CVisScene& scene, CVisEnvironmentMaps* maps, CDspBaseMain* display)
    : m_scene(scene), m_maps(maps), m_display(display) {}

CVisRenderGameOps::~CVisRenderGameOps() = default;

bool CVisRenderGameOps::BeginScene(CDspView* view, uint32_t pass) { return view && view->BeginScene(pass); }

void CVisRenderGameOps::EndScene(CDspView* view) {
  if (view) view->EndScene();
}

void CVisRenderGameOps::Clear(const float rgb[3], float alpha, bool depth) {
  if (!m_display) return;
  m_display->ClearColor(rgb, alpha);
  if (depth) m_display->ClearDepth();
}

void CVisRenderGameOps::ClearDepth() {
  if (m_display) m_display->ClearDepth();
}

void CVisRenderGameOps::Collect(EVisList list, CDrwRenderList& into, uint32_t pass, const SVisCullParams& cull) {
  if (!into.GetView()) return;
  m_scene.Render(into, pass, cull);
  if (list == EVisList::kMain) m_mainList = &into;
}

void CVisRenderGameOps::RenderRange(EVisList, CDrwRenderList& from, uint32_t mask, uint32_t first, uint32_t end) {
  if (from.GetState() == CDrwRenderList::kSorted) from.RenderRange(mask, first, end);
}

void CVisRenderGameOps::RenderRangeNear(EVisList, CDrwRenderList& from, uint32_t mask, uint32_t first, uint32_t end,
                                        float distance) {
  if (from.GetState() == CDrwRenderList::kSorted) from.RenderRangeNear(mask, first, end, distance);
}

void CVisRenderGameOps::RenderRangeBehind(EVisList, CDrwRenderList& from, uint32_t mask, uint32_t first,
                                          uint32_t end, float distance, uint32_t occluderMask,
                                          uint32_t occluderFirst, uint32_t occluderEnd) {
  if (from.GetState() == CDrwRenderList::kSorted) {
    from.RenderRangeNearBehind(mask, first, end, distance, occluderMask, occluderFirst, occluderEnd);
  }
}

bool CVisRenderGameOps::HasKeys(CDrwRenderList& list, uint32_t first, uint32_t end) {
  // The list's used-key mask: one bit per 1024 keys.
  for (uint32_t k = first >> 10; k <= ((end - 1) >> 10) && k < 32; ++k)
    if (list.GetBucketBits() & (1u << k)) return true;
  return false;
}

void CVisRenderGameOps::SetLight(const float light[12]) {
  std::copy(light, light + 12, m_light);
  m_scene.SetDirectionalLights(light);
  if (!m_terrain) return;
  if (CTrnDisplayAdapter* adapter = AdapterOf(m_terrain)) {
    STrnFrameLighting lighting;
    lighting.lightDirection = {light[0], light[1], light[2]};
    std::copy(light + 3, light + 6, lighting.direct);
    std::copy(light + 6, light + 9, lighting.ambient);
    lighting.sky = m_maps ? m_maps->GetEnvironmentCube() : nullptr;
    // The display's lighting and fog switches (the options), so that
    // turning the fog off reaches the ground too.
    if (m_display) {
      const uint32_t features = m_display->GetEnabledSettings().features;
      lighting.lighting = (features & kVisFlagLighting) != 0;
      lighting.fog = (features & kVisFlagFog) != 0;
    }
    // Until the frame hands its shadow map over.
    lighting.shadowMap = false;
    adapter->SetFrameLighting(lighting);
  }
  // The sun shadow computed at once for a new terrain, then followed.
  if (!m_sunShadowReset) {
    m_terrain->ResetSunShadow({light[0], light[1], light[2]});
    m_sunShadowReset = true;
  } else {
    m_terrain->UpdateSunShadow({light[0], light[1], light[2]});
  }
  // The water surfaces read it on their grid.
  m_waterShadow.Update(m_terrain, m_scene.GetContext());
}

void CVisRenderGameOps::SetDepthSetup(const CDspView& main, float scale, float bias) {
  CDspView* depth = m_maps ? m_maps->GetDepthView() : nullptr;
  if (depth) depth->SetCameraSetup(main.GetSetup());
  // Written depth s · (distance along the view from the eye) + b.
  const CGeoTransform& camera = main.GetSetup().camera;
  const CGeoVector3 f = camera.rotation.Row(2);
  const CGeoVector3& p = camera.translation;
  SVisSceneContext& context = m_scene.GetContext();
  context.depthPlane[0] = scale * f.x;
  context.depthPlane[1] = scale * f.y;
  context.depthPlane[2] = scale * f.z;
  context.depthPlane[3] = bias - scale * (f.x * p.x + f.y * p.y + f.z * p.z);
  context.depthScale = scale;
  if (CTrnDisplayAdapter* adapter = AdapterOf(m_terrain)) {
    const float row[4] = {context.depthPlane[0], context.depthPlane[1], context.depthPlane[2], context.depthPlane[3]};
    adapter->SetDepthRow(row);
  }
}

void CVisRenderGameOps::SetTerrainFarDistance(float distance) {
  m_farDistance = distance;
  if (m_terrain) m_terrain->SetDrawDistance(distance);
}

float CVisRenderGameOps::PrepareTerrain(const CDspView& view, const float light[12], float maxDistance) {
  if (!m_terrain) return CTrnMain::kMinimumNear;
  STrnShadowViewer viewer;
  viewer.transform = view.GetSetup().camera;
  viewer.camera = view.GetCamera();
  const CGeoMatrix44& p = view.GetSetup().projection;
  viewer.sx = p.m[0][0];
  viewer.sy = p.m[1][1];
  const float objectNear = m_mainList ? m_mainList->GetNearestNearDepth() : CTrnMain::kMinimumNear;
  const float objectFar = m_mainList ? m_mainList->GetFarthestFarDepth() : maxDistance;
  float range[2] = {CTrnMain::kMinimumNear, maxDistance};
  m_terrain->ComputeDepthRange(range, viewer, {light[0], light[1], light[2]}, objectNear, objectFar, maxDistance);
  return range[0];
}

void CVisRenderGameOps::HandShadowMap(CDrwRenderList& list) {
  if (!m_terrain) return;
  list.SetShadowMap(m_terrain->GetShadowTexture(), m_terrain->GetShadowMatrix());
  // The ground receives it too.
  if (CTrnDisplayAdapter* adapter = AdapterOf(m_terrain)) {
    STrnFrameLighting lighting = adapter->GetFrameLighting();
    lighting.shadowMap = true;
    adapter->SetFrameLighting(lighting);
  }
}

void CVisRenderGameOps::RenderTerrainShadowMap(CDrwRenderList& main) {
  ITrnMainDisplay* display = m_terrain ? m_terrain->GetDisplay() : nullptr;
  const CTrnShadowMap* shadow = display ? display->GetShadowMap() : nullptr;
  if (!shadow) return;
  // Everything between the view and the sun casts into the view, also what
  // stands just off the screen.
  m_casters.clear();
  m_scene.GetTree().CollectInBody(shadow->GetCasterVolume(), 1, 0, 0, 1, m_casters);
  // Those off the screen were not updated with the frame's visible nodes; one
  // whose update ended it (a finished effect) is gone.
  size_t kept = 0;
  for (CDrwNode* node : m_casters) {
    if (node->UpdateTree(main.GetView())) m_casters[kept++] = node;
  }
  m_casters.resize(kept);
  m_terrain->RenderShadowMap(&m_scene, m_casters);
}

void CVisRenderGameOps::CollectTerrainSectors(const CGeoCamera& camera) {
  if (!m_terrain) return;
  m_terrain->CollectVisibleSectors(camera);
  m_reflectedSectors = false;
  // The light map of the sectors drawn: the point lights the camera sees,
  // weighed by the frame's exposure, and the fog of war.
  if (CTrnDisplayAdapter* adapter = AdapterOf(m_terrain)) {
    std::vector<STrnPointLight> lights;
    VisCollectTerrainLights(m_scene, camera, lights);
    STrnLightEnvironment environment;
    if (m_sky) {
      environment.visionScale = m_sky->exposure.visionScale;
      environment.exposure = m_sky->exposure.exposureValue;
      environment.directModifier = m_sky->exposure.directModifier;
      environment.ignoreExponents = m_sky->dayNight.ignoreHDRExponents != 0;
    }
    adapter->SetPointLights(std::move(lights), environment, &m_terrain->GetCoverageMap());
  }
  m_terrain->DrawLightMap(m_scene.GetSceneContext(), nullptr);
}

// The terrain main keeps one set of visible sectors: the reflection's
// mirrored camera takes it over until the main camera's are collected again.
void CVisRenderGameOps::CollectReflectedSectors(const CGeoCamera& camera) {
  if (!m_terrain) return;
  m_terrain->CollectVisibleSectors(camera);
  m_reflectedSectors = true;
}

void CVisRenderGameOps::DrawInterfaceBatch(CDspView* view) { VisDrawTextBatch(m_scene.GetServices(), view); }

void CVisRenderGameOps::DrawTerrain(CDspView* view) {
  if (m_terrain && view) m_terrain->DrawColorPass(*view, nullptr);
}

void CVisRenderGameOps::DrawTerrainDepth(CDspView* view) {
  if (!m_terrain || !view) return;
  // The depth pass follows the reflection: the ground the view sees, not
  // the mirrored camera's.
  if (m_reflectedSectors) {
    CGeoCamera camera = view->GetCamera();
    camera.ScaleDepth(m_farDistance);
    m_terrain->CollectVisibleSectors(camera);
    m_reflectedSectors = false;
  }
  m_terrain->DrawDepthPass(*view, nullptr);
}

void CVisRenderGameOps::DrawOcean(CDspView* view, bool reflects) {
  auto* ocean = dynamic_cast<CVisOcean*>(m_scene.GetDefaultWater());
  if (!ocean || !view) return;
  SDspDrawParams params;
  FrameDrawParams(params);
  ocean->Render(view, params, reflects);
}

void CVisRenderGameOps::FrameDrawParams(SDspDrawParams& params) const {
  std::copy(m_light, m_light + 12, params.directional);
  params.scene = &m_scene.GetContext();
  if (const float* atmosphere = m_terrain ? m_terrain->GetAtmosphere() : nullptr)
    for (int i = 0; i < 8; ++i) params.extra[i / 4][i % 4] = atmosphere[i];
}

void CVisRenderGameOps::DrawImpostors(CDspView* view) {
  if (!view || !m_drawImpostors) return;
  SDspDrawParams params;
  FrameDrawParams(params);
  m_drawImpostors(view, params);
}

void CVisRenderGameOps::DrawSky(CDspView* view) {
  if (m_sky && view) m_sky->DrawDome(*view);
}

void CVisRenderGameOps::DrawClouds(CDspView* view) {
  if (!m_clouds || !view) return;
  SDspDrawParams params;
  FrameDrawParams(params);
  m_clouds->Draw(view, params, 1.0f);
}

bool CVisRenderGameOps::CopySkyFace(uint32_t face) {
  CDspTexture* sky = m_maps ? m_maps->GetEnvironmentCube() : nullptr;
  CDspTexture* fog = m_maps ? m_maps->GetFogCube() : nullptr;
  return m_display && sky && fog && sky != fog && m_display->CopyCubeFace(sky, fog, face);
}

void CVisRenderGameOps::DrawSkyGradient(CDspView* view) {
  if (m_sky && view) m_sky->DrawGradient(*view);
}

namespace {
// A depth or normal target: screen-sized, 32-bit colour.
std::unique_ptr<CDspTexture> MakeScreenTarget(uint32_t width, uint32_t height) {
  return std::make_unique<CDspRendertargetTexture>(width, height, 1u, 0u);
}
}  // namespace

void CVisRenderGameOps::SetDepthTarget(CDspView* view, EVisDepthTarget target) {
  // The materials' depth draws write the frame's linear depth, unbiased.
  if (view) {
    const SVisSceneContext& context = m_scene.GetContext();
    std::copy(context.depthPlane, context.depthPlane + 4, view->shadowCamera.depthPlane);
    std::fill(view->shadowCamera.depthBias, view->shadowCamera.depthBias + 4, 0.0f);
  }
  if (!m_display) return;
  std::unique_ptr<CDspTexture>& texture = m_depthTargets[size_t(target)];
  if (!texture) {
    // Screen-sized, 32-bit colour: the depth pass writes linear depth, the
    // normals pass normals into the first.
    uint32_t width = 0, height = 0;
    m_display->GetBackBufferSize(width, height);
    if (width == 0 || height == 0) return;
    texture = MakeScreenTarget(width, height);
    // The first is the scene depth the effect materials read.
    if (target == EVisDepthTarget::kFirst && m_maps) m_maps->SetDepthTarget(texture.get());
  }
  // Only the depth view changes target; the main view of a scene-only shot
  // keeps its own.
  if (view && m_maps && view == m_maps->GetDepthView()) view->SetTarget(texture.get(), 0);
}

void CVisRenderGameOps::ResizeDepthTargets(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return;
  for (size_t k = 0; k < 2; ++k) {
    std::unique_ptr<CDspTexture>& texture = m_depthTargets[k];
    if (!texture) continue;
    const SDspTextureInfo& info = texture->GetInfo();
    if (info.width == width && info.height == height) continue;
    std::unique_ptr<CDspTexture> resized = MakeScreenTarget(width, height);
    for (auto& published : m_effectTextures)
      if (published.second == texture.get()) published.second = resized.get();
    if (k == size_t(EVisDepthTarget::kFirst) && m_maps) m_maps->SetDepthTarget(resized.get());
    texture = std::move(resized);
  }
}

void CVisRenderGameOps::PublishDepthTexture(const char* parameter, EVisDepthTarget target) {
  m_effectTextures[parameter] = m_depthTargets[size_t(target)].get();
}

CDspTexture* CVisRenderGameOps::GetEffectTexture(const std::string& parameter) const {
  const auto it = m_effectTextures.find(parameter);
  return it == m_effectTextures.end() ? nullptr : it->second;
}

void CVisRenderGameOps::CopyColorForRefraction() {
  // The colour drawn so far, for refraction and the exposure measurement.
  if (m_display && m_maps && m_maps->GetExposureSource()) m_display->CopyRenderTarget(m_maps->GetExposureSource());
}

void CVisRenderGameOps::DrawDebugList(CDspView* view) {
  if (!view) return;
  const SDspDrawParams params;
  m_debugDraws.Draw(*view, params);
}

void CVisRenderGameOps::DrawDebugOverlay(CDspView* view) {
  if (view && m_debugOverlay) m_debugOverlay(*view);
}

void CVisRenderGameOps::WindDirection(const CGeoVector3& direction) {
  if (m_wind) m_wind->SetViewDirection(direction);
}

void CVisRenderGameOps::MeasureLuminance() {
  if (!m_maps) return;
  m_maps->CopyExposureSource();
  m_maps->CopyLuminance();
}
