#include "vis/render/VisRenderPasses.h"

#include <algorithm>
#include <cstring>

#include "dsp/DspView.h"
#include "dsp/drw/DrwRenderList.h"
#include "vis/base/VisDisplaySettings.h"
#include "vis/render/VisEnvironmentMaps.h"
#include "vis/render/VisRenderOps.h"
#include "vis/scene/VisScene.h"

namespace {

constexpr uint32_t kFlagShadowMap = 0x04;
constexpr uint32_t kFlagSkyDome = 0x100;
constexpr uint32_t kAllButOutline = 0xFFFFFFDFu;
constexpr uint32_t kAllKeys = 0x10000;

bool AllZero(const float p[4]) { return p[0] == 0.0f && p[1] == 0.0f && p[2] == 0.0f && p[3] == 0.0f; }

}  // namespace

CVisRenderPasses::CVisRenderPasses(IVisRenderOps& ops, CVisEnvironmentMaps* maps) : m_ops(ops), m_maps(maps) {}
CVisRenderPasses::~CVisRenderPasses() = default;

void CVisRenderPasses::SetSkyLight(const float light[9]) { std::memcpy(m_skyLight, light, sizeof(m_skyLight)); }
void CVisRenderPasses::SetShotLight(const float light[12]) { std::memcpy(m_shotLight, light, sizeof(m_shotLight)); }
void CVisRenderPasses::SetOceanPlane(const float plane[4]) { std::memcpy(m_oceanPlane, plane, sizeof(m_oceanPlane)); }
void CVisRenderPasses::FreezePlane(const float plane[4]) { std::memcpy(m_frozenPlane, plane, sizeof(m_frozenPlane)); }
void CVisRenderPasses::SetPostGlow(const float glow[5]) { std::memcpy(m_postGlow, glow, sizeof(m_postGlow)); }

CDspView* CVisRenderPasses::GetAuxDepthView() const { return m_maps ? m_maps->GetDepthView() : nullptr; }

bool CVisRenderPasses::Begin(CDspView* view, uint32_t pass) {
  if (!m_ops.BeginScene(view, pass)) return false;
  ++m_stats.views;
  return true;
}

void CVisRenderPasses::Render(const SVisFrameInput& in) {
  CDspView* view = in.view;
  if (!view) return;
  m_stats = {};
  // 1. The camera of the frame, its depth range stretched to the far distance.
  CGeoCamera camera = view->GetCamera();
  camera.ScaleDepth(kFarDistance);
  m_ops.SetTerrainFarDistance(kFarDistance);
  // 2. Lists made once and kept.
  if (!m_main) m_main = std::make_unique<CDrwRenderList>(view);
  if (!m_aux) m_aux = std::make_unique<CDrwRenderList>(view);
  m_main->SetView(view);
  m_aux->SetView(view);
  // 3. The light record: the screenshot's, or the sky's with no third colour.
  if (m_shot.lightOverride) {
    std::memcpy(m_light, m_shotLight, sizeof(m_light));
  } else {
    std::memcpy(m_light, m_skyLight, sizeof(m_skyLight));
    m_light[9] = m_light[10] = m_light[11] = 0.0f;
  }
  m_ops.SetLight(m_light);
  // 4-7.
  m_ops.Collect(EVisList::kMain, *m_main, kDspPassColor, {in.cull[0], in.cull[1], in.cull[2]});
  m_stats.items = m_main->GetStatistics().items;
  const float nearDistance = m_ops.PrepareTerrain(*view, m_light, in.cull[0]);
  if (in.flags & kFlagShadowMap) m_ops.HandShadowMap(*m_main);
  m_ops.WindDirection({m_light[0], m_light[1], m_light[2]});
  // 8. Auxiliary images.
  if (!m_shot.sceneOnly) {
    ShadowAndCubes(in);
    if (On(0, kVisSwReflection) && in.waterQuality >= 2) Reflection(in, view);
  }
  // 9-10. Linear depth and normals for the post effects.
  if (in.frame.postEffectsEnabled && (in.frame.dialogueCloseUp || in.frame.cutSceneActive)) {
    CDspView* depthView = m_shot.sceneOnly ? view : GetAuxDepthView();
    const float far = in.frame.dialogueCloseUp ? kDialogueDepth : kCutSceneDepth;
    m_depthScale = 1.0f / (far - nearDistance);
    m_depthBias = -nearDistance * m_depthScale;
    m_ops.SetDepthSetup(*view, m_depthScale, m_depthBias);
    if (!m_depth) m_depth = std::make_unique<CDrwRenderList>(depthView);
    m_depth->SetView(depthView);
    m_ops.Collect(EVisList::kDepth, *m_depth, kDspPassDepth, {in.cull[0], in.cull[1], in.cull[2]});
    DepthPass(depthView, nearDistance, far, false);
    if (in.frame.cutSceneActive) DepthPass(depthView, nearDistance, far, true);
  }
  if (in.frame.outlineMode) {
    // The outline's normals are those the main camera sees.
    CDspView* normals = GetAuxDepthView();
    if (normals && normals != view) normals->SetCameraSetup(view->GetSetup());
    NormalsPass(normals);
  }
  // 11.
  m_ops.WindDirection(camera.GetForward());
  m_ops.CollectTerrainSectors(camera);
  // 13. The view's glow output and the glow parameters.
  view->alphaOutput = (in.flags & kVisFlagGlow) != 0;
  std::memcpy(view->alphaWeights, m_postGlow, sizeof(view->alphaWeights));
  view->alphaScale = m_postGlow[3];
  view->alphaOffset = m_postGlow[4];
  // 14.
  if (!m_shot.sceneOnly && On(0, kVisSwColor)) ColorPass(in, view);
  // 17-18.
  if ((in.flags & kVisFlagAutoExposure) && m_exposureFrame == 0) m_ops.MeasureLuminance();
}

void CVisRenderPasses::DrawDebugOverlay(CDspView* view) {
  if (m_debugOverlay && view) m_ops.DrawDebugOverlay(view);
}

void CVisRenderPasses::ShadowAndCubes(const SVisFrameInput& in) {
  if (On(0, kVisSwShadowMap) && (in.flags & kFlagShadowMap)) m_ops.RenderTerrainShadowMap(*m_main);
  if (m_maps && (On(0, kVisSwSkyCube) || On(0, kVisSwCloudCube))) m_maps->SetCubeCameras(in.view->GetSetup().camera);
  bool skyDrawn[CVisEnvironmentMaps::kFaces] = {};
  if (On(0, kVisSwSkyCube)) {
    for (uint32_t f = 0; f < CVisEnvironmentMaps::kFaces; ++f) {
      CDspView* face = m_maps ? m_maps->GetFaceView(0, f) : nullptr;
      if (!Begin(face, 4)) continue;
      m_ops.DrawSky(face);
      m_ops.EndScene(face);
      skyDrawn[f] = true;
    }
  }
  // Without clouds the sky-and-clouds cube would be drawn with the very sky
  // the sky cube holds: the materials sample the sky cube instead, and its
  // six faces of pixels are not drawn twice.
  const bool clouds = On(0, kVisSwCloudCubeClouds) && (in.flags & kFlagSkyDome);
  const bool sameSky = On(0, kVisSwSkyCube) && On(0, kVisSwCloudCubeSky) && !clouds;
  if (m_maps) m_maps->ShareSkyCube(On(0, kVisSwCloudCube) && sameSky);
  if (On(0, kVisSwCloudCube) && !sameSky) {
    for (uint32_t f = 0; f < CVisEnvironmentMaps::kFaces; ++f) {
      CDspView* face = m_maps ? m_maps->GetFaceView(1, f) : nullptr;
      if (!Begin(face, 4)) continue;
      // The sky cube's face drawn this frame holds the very sky under the same
      // camera: a copy costs a fraction of the dome's pixels.
      if (On(0, kVisSwCloudCubeSky) && !(skyDrawn[f] && m_ops.CopySkyFace(f))) m_ops.DrawSky(face);
      if (clouds) m_ops.DrawClouds(face);
      m_ops.EndScene(face);
    }
  }
}

void CVisRenderPasses::Reflection(const SVisFrameInput& in, CDspView* view) {
  float plane[4] = {0, 0, 0, 0};
  if (m_shot.freezePlane) std::memcpy(plane, m_frozenPlane, sizeof(plane));
  // The sea's plane while the sea is in view; else, as without a reflecting
  // sea, the nearest water's in view, so that a lake seen alone mirrors
  // this frame and not a picture left from the last view of the sea.
  else if (m_oceanReflects && !AllZero(m_oceanPlane)) std::memcpy(plane, m_oceanPlane, sizeof(plane));
  else std::memcpy(plane, m_main->GetReflectionPlane(), sizeof(plane));
  if (AllZero(plane)) return;
  // A plane without a normal mirrors about nothing: no reflection.
  CGeoMatrix44 mirror;
  if (!CVisEnvironmentMaps::ReflectionMatrix(plane, mirror)) return;
  CDspView* reflectionView = m_maps ? m_maps->GetReflectionView() : nullptr;
  if (m_maps) m_maps->SetReflectionCamera(plane, view->GetSetup().camera, view->GetSetup().projection);
  if (!m_reflection) m_reflection = std::make_unique<CDrwRenderList>(reflectionView ? reflectionView : view);
  const float distance = std::min(in.cull[0], kReflectionDistance);
  m_ops.Collect(EVisList::kReflection, *m_reflection, 8, {distance, 0.001f, 0.0f});
  m_stats.reflectionItems = m_reflection->GetStatistics().items;
  m_stats.items += m_stats.reflectionItems;
  CGeoCamera camera = reflectionView ? reflectionView->GetCamera() : view->GetCamera();
  m_ops.WindDirection(camera.GetForward());
  camera.ScaleDepth(distance);
  m_ops.CollectReflectedSectors(camera);
  if (reflectionView) reflectionView->alphaOutput = (in.flags & kVisFlagGlow) != 0;
  if (!Begin(reflectionView, 8)) return;
  m_ops.ClearDepth();
  if (On(0, kVisSwReflectionSky)) m_ops.DrawSky(reflectionView);
  if (On(0, kVisSwReflectionGradient)) m_ops.DrawSkyGradient(reflectionView);
  if (On(0, kVisSwReflectionTerrain)) m_ops.DrawTerrain(reflectionView);
  if (On(0, kVisSwReflectionList)) m_ops.RenderRange(EVisList::kReflection, *m_reflection, ~0u, 0, kAllKeys);
  m_ops.EndScene(reflectionView);
}

void CVisRenderPasses::DepthPass(CDspView* view, float /*nearDistance*/, float /*far*/, bool cutScene) {
  const EVisDepthTarget target = cutScene ? EVisDepthTarget::kCutScene : EVisDepthTarget::kFirst;
  m_ops.SetDepthTarget(view, target);
  if (cutScene) {
    m_ops.PublishDepthTexture("g_depthtex1", target);
  } else {
    m_ops.PublishDepthTexture("g_depthtex", target);
    m_ops.PublishDepthTexture("g_DepthAll", target);
  }
  if (!Begin(view, kDspPassDepth)) return;
  static constexpr float kWhite[3] = {1.0f, 1.0f, 1.0f};
  if (On(0, kVisSwDepthClear)) m_ops.Clear(kWhite, 1.0f, true);
  if (On(0, kVisSwDepthTerrain)) m_ops.DrawTerrainDepth(view);
  if (On(0, kVisSwDepthList))
    m_ops.RenderRange(EVisList::kDepth, *m_depth, cutScene ? 2u : kAllButOutline, 1024, 7168);
  m_ops.EndScene(view);
}

void CVisRenderPasses::NormalsPass(CDspView* view) {
  if (!m_depth) m_depth = std::make_unique<CDrwRenderList>(view);
  m_depth->SetView(view);
  m_ops.Collect(EVisList::kDepth, *m_depth, kDspPassNormals, {});
  m_ops.SetDepthTarget(view, EVisDepthTarget::kFirst);
  if (Begin(view, kDspPassNormals)) {
    static constexpr float kWhite[3] = {1.0f, 1.0f, 1.0f};
    if (On(0, kVisSwDepthClear)) m_ops.Clear(kWhite, 1.0f, true);
    m_ops.RenderRange(EVisList::kDepth, *m_depth, 128, 1024, 7168);
    m_ops.EndScene(view);
  }
  m_ops.PublishDepthTexture("g_normaltex", EVisDepthTarget::kFirst);
}

void CVisRenderPasses::ColorPass(const SVisFrameInput& in, CDspView* view) {
  CDrwRenderList& list = *m_main;
  const auto range = [&](uint32_t mask, uint32_t first, uint32_t end) {
    m_ops.RenderRange(EVisList::kMain, list, mask, first, end);
  };
  const auto sky = [&] {
    if (On(0, kVisSwSkyDome)) m_ops.DrawSky(view);
    if (On(0, kVisSwSkyGradient)) m_ops.DrawSkyGradient(view);
    if (On(0, kVisSwClouds) && (in.flags & kFlagSkyDome)) m_ops.DrawClouds(view);
  };
  // Everything drawn before the sky's place in the main pass is opaque and
  // writes depth, so the sky drawn there at the far depth leaves the same
  // picture while shading only the pixels where it shows (the ground hides
  // nearly all of it). Debug draws that may write no depth keep the old order.
  const bool background = On(0, kVisSwBackground);
  const bool skyBehind = background && On(0, kVisSwMain) && !(On(0, kVisSwDebugList) && m_ops.HasDebugDraws());
  if (background && Begin(view, kDspPassColor)) {
    static constexpr float kBlack[3] = {0.0f, 0.0f, 0.0f};
    m_ops.Clear(kBlack, 1.0f, true);
    if (!skyBehind) sky();
    if (On(0, kVisSwDebugList)) m_ops.DrawDebugList(view);
    if (On(0, kVisSwBackgroundItems)) range(4, 0, 3072);
    m_ops.EndScene(view);
  }
  if (On(0, kVisSwFlatShade) && in.flatShades && in.cameraKind == 0) {
    const std::pair<uint32_t, uint32_t> passes[] = {{kDspPassFlatShade, 2}, {kDspPassNormals, 128},
                                                    {kDspPassFlatShade, 64}};
    for (const auto& [pass, mask] : passes) {
      if (!Begin(view, pass)) continue;
      // A flat shade shows only behind the background's items (the depth
      // holds nothing else yet): figures that none of them covers are left out.
      if (pass == kDspPassFlatShade) {
        m_ops.RenderRangeBehind(EVisList::kMain, list, mask, 0, 7168, kNearDrawDistance, 4, 0, 3072);
      } else {
        m_ops.RenderRangeNear(EVisList::kMain, list, mask, 0, 7168, kNearDrawDistance);
      }
      m_ops.EndScene(view);
    }
  }
  if (!On(0, kVisSwMain) || !Begin(view, kDspPassColor)) return;
  if (On(0, kVisSwTerrain)) m_ops.DrawTerrain(view);
  if (skyBehind) {
    view->SetBehindScene(true);
    sky();
    view->SetBehindScene(false);
  }
  // Distant scenery stands on the terrain, behind everything nearer.
  m_ops.DrawImpostors(view);
  if (On(0, kVisSwKeys3072)) {
    range(kAllButOutline, 3072, 4096);
    range(32, 3072, 4096);
  }
  if (On(0, kVisSwMask211)) range(211, 0, 3072);
  if (On(0, kVisSwMask23)) range(23, 4096, 5120);
  if (On(0, kVisSwOcean) && m_drawOcean) m_ops.DrawOcean(view, m_oceanReflects != 0);
  if (On(0, kVisSwRefractionCopy) && (m_ops.HasKeys(list, 6144, 7168) || (in.flags & kVisFlagAutoExposure)))
    m_ops.CopyColorForRefraction();
  if (On(0, kVisSwKeys6144)) range(kAllButOutline, 6144, 9216);
  if (On(0, kVisSwKeys5120)) range(kAllButOutline, 5120, 6144);
  if (On(1, kVisSwBMask32)) {
    range(32, 0, 3072);
    range(32, 5120, 7168);
  }
  if (On(1, kVisSwBFrustum) && m_debugCamera) m_ops.DrawFrustum(view, m_debugCamera->GetCamera());
  if (On(1, kVisSwBInterface)) m_ops.DrawInterfaceBatch(view);
  m_ops.EndScene(view);
}
