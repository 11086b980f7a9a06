#pragma once
// One frame of the visual world for one camera: the lists collected from the
// scene, the terrain prepared, the auxiliary images (shadow map, environment
// cube faces, water reflection, linear depth and normals) and the colour pass
// layer by layer. Two switch words enable the steps one bit each; the frame
// flags of the input come from the interface, the dialogs and the cut
// scenes (the display switches), the shot overrides from a screenshot.

#include <cstdint>
#include <map>
#include <memory>

#include "base/GeoTransform.h"
#include "vis/base/VisSettings.h"

class CDrwNode;
class CDrwRenderList;
class CDspView;
class CVisEnvironmentMaps;
class IVisRenderOps;

// Screenshot overrides for one shot.
struct SVisShotOverrides {
  uint8_t freezePlane = 0;    // the reflection plane frozen when the shot began
  uint8_t lightOverride = 0;  // the screenshot light record
  uint8_t sceneOnly = 0;      // no auxiliary passes and no colour pass
};

// Switch word A bits (word B: kB*).
enum : uint32_t {
  kVisSwShadowMap = 1u << 0,
  kVisSwSkyCube = 1u << 1,
  kVisSwCloudCube = 1u << 2,
  kVisSwCloudCubeSky = 1u << 3,
  kVisSwCloudCubeClouds = 1u << 4,
  kVisSwReflection = 1u << 5,
  kVisSwReflectionSky = 1u << 6,
  kVisSwReflectionGradient = 1u << 7,
  kVisSwReflectionTerrain = 1u << 8,
  kVisSwReflectionList = 1u << 9,
  kVisSwDepthClear = 1u << 11,
  kVisSwDepthTerrain = 1u << 12,
  kVisSwDepthList = 1u << 13,
  kVisSwColor = 1u << 14,
  kVisSwBackground = 1u << 15,
  kVisSwSkyDome = 1u << 16,
  kVisSwSkyGradient = 1u << 17,
  kVisSwClouds = 1u << 18,
  kVisSwDebugList = 1u << 19,
  kVisSwBackgroundItems = 1u << 20,
  kVisSwFlatShade = 1u << 21,
  kVisSwMain = 1u << 22,
  kVisSwTerrain = 1u << 23,
  kVisSwKeys3072 = 1u << 24,
  kVisSwMask211 = 1u << 25,
  kVisSwMask23 = 1u << 26,
  kVisSwOcean = 1u << 27,
  kVisSwRefractionCopy = 1u << 28,
  kVisSwKeys6144 = 1u << 29,
  kVisSwKeys5120 = 1u << 30,
  kVisSwBMask32 = 1u << 0,
  kVisSwBFrustum = 1u << 1,
  kVisSwBInterface = 1u << 2,
};

// What the visual main hands one frame.
struct SVisFrameInput {
  CDspView* view = nullptr;
  uint8_t cameraKind = 0;
  uint32_t flags = 0;  // the display's render settings flags
  uint32_t waterQuality = 0;
  float cull[3] = {100.0f, 0.0005f, 50.0f};  // max distance, min screen area, its distance
  bool flatShades = true;
  SVisFrameFlags frame;  // the display switches' frame flags
};

struct SVisFrameStatistics {
  uint32_t items = 0;            // collected list items of the frame
  uint32_t reflectionItems = 0;  // of them, the reflection's
  uint32_t views = 0;            // scenes begun
};

class CVisRenderPasses {
 public:
  static constexpr float kFarDistance = 3000.0f;
  static constexpr float kReflectionDistance = 150.0f;
  static constexpr float kNearDrawDistance = 100.0f;
  static constexpr float kDialogueDepth = 650.0f;
  static constexpr float kCutSceneDepth = 1000.0f;

  // The maps may be null (no auxiliary views: their passes are skipped).
  CVisRenderPasses(IVisRenderOps& ops, CVisEnvironmentMaps* maps);
  ~CVisRenderPasses();
  CVisRenderPasses(const CVisRenderPasses&) = delete;
  CVisRenderPasses& operator=(const CVisRenderPasses&) = delete;

  void Render(const SVisFrameInput& in);

  // Both words all ones after construction; a screenshot may replace them.
  void SetSwitches(uint32_t a, uint32_t b) {
    m_switches[0] = a;
    m_switches[1] = b;
  }
  const uint32_t* GetSwitches() const { return m_switches; }
  // Direction and the first two colours of the sky's light (9 floats).
  void SetSkyLight(const float light[9]);
  void SetShotLight(const float light[12]);
  // Every override off after construction.
  void SetShotOverrides(const SVisShotOverrides& shot) { m_shot = shot; }
  const SVisShotOverrides& GetShotOverrides() const { return m_shot; }
  const float* GetLight() const { return m_light; }
  void SetOceanReflects(bool on) { m_oceanReflects = on ? 1 : 0; }
  // The ocean's plane while it reflects (none: all zero).
  void SetOceanPlane(const float plane[4]);
  void FreezePlane(const float plane[4]);
  void SetPostGlow(const float glow[5]);
  void SetDebugCamera(const CDspView* camera) { m_debugCamera = camera; }
  void SetDebugOverlay(bool on) { m_debugOverlay = on ? 1 : 0; }
  uint32_t GetDebugOverlay() const { return m_debugOverlay; }
  // The overlay is no pass of the scene: the visual main draws it after the
  // scene, and after the post effects when a chain runs.
  void DrawDebugOverlay(CDspView* view);
  void SetExposureFrame(uint32_t frame) { m_exposureFrame = frame; }
  const SVisFrameStatistics& GetStatistics() const { return m_stats; }
  CDrwRenderList* GetMainList() const { return m_main.get(); }
  // The depth and normals passes' list (null before the first of them).
  CDrwRenderList* GetDepthList() const { return m_depth.get(); }
  CDspView* GetAuxDepthView() const;

 private:
  bool On(uint32_t word, uint32_t bit) const { return (m_switches[word] & bit) != 0; }
  bool Begin(CDspView* view, uint32_t pass);
  void ShadowAndCubes(const SVisFrameInput& in);
  void Reflection(const SVisFrameInput& in, CDspView* view);
  void DepthPass(CDspView* view, float nearDistance, float far, bool cutScene);
  void NormalsPass(CDspView* view);
  void ColorPass(const SVisFrameInput& in, CDspView* view);

  IVisRenderOps& m_ops;
  CVisEnvironmentMaps* m_maps;
  std::unique_ptr<CDrwRenderList> m_main, m_aux, m_reflection, m_depth;
  uint32_t m_switches[2] = {~0u, ~0u};
  SVisShotOverrides m_shot;
  float m_skyLight[9] = {0.57735f, 0.57735f, 0.57735f, 0.9f, 0.7f, 0.5f, 0.1f, 0.3f, 0.5f};
  float m_shotLight[12] = {0.57735f, 0.57735f, 0.57735f, 0.9f, 0.7f, 0.5f,
                           0.1f,     0.3f,     0.5f,     0.05f, 0.03f, 0.01f};
  float m_light[12] = {};
  float m_oceanPlane[4] = {};
  float m_frozenPlane[4] = {};
  float m_postGlow[5] = {0.5f, 0.7f, 0.4f, 0.25f, 0.0313725f};
  uint8_t m_oceanReflects = 0;
  uint32_t m_drawOcean = 1;
  const CDspView* m_debugCamera = nullptr;
  uint32_t m_debugOverlay = 0;
  uint32_t m_exposureFrame = 0;
  float m_depthScale = 0.0f, m_depthBias = 0.0f;
  SVisFrameStatistics m_stats;
};
