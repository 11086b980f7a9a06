#pragma once
// The render targets a visual world fills in its passes and the special
// materials read: the environment cube (and the fog cube), the reflection
// target, the scene depth, and the exposure source with its luminance
// readback. The set places the cameras of their views (cube faces at a point,
// the reflection mirrored about a plane, the orthographic depth camera) and
// measures the scene's average log luminance for the automatic exposure. The
// scene's context is the public description the materials read.

#include <cstdint>
#include <vector>

class CDspBaseMain;
class CDspTexture;
class CDspView;
class CGeoMatrix44;
class CGeoTransform;
struct SVisSceneContext;
struct SVisSceneSettings;

class CVisEnvironmentMaps {
 public:
  static constexpr uint32_t kFaces = 6;

  // Targets and views through the display main; without one (headless
  // tools) nothing is created and every operation on a view is skipped.
  CVisEnvironmentMaps(const SVisSceneSettings& settings, CDspBaseMain* display, SVisSceneContext* context);
  ~CVisEnvironmentMaps();
  CVisEnvironmentMaps(const CVisEnvironmentMaps&) = delete;
  CVisEnvironmentMaps& operator=(const CVisEnvironmentMaps&) = delete;

  void SetCubeCameras(const CGeoTransform& at);
  // False (nothing set) for a plane whose normal has zero length.
  bool SetReflectionCamera(const float plane[4], const CGeoTransform& camera, const CGeoMatrix44& projection);
  void SetDepthCamera(const CGeoTransform& camera, float width, float height, float scale, float offset);
  // An outside texture as the depth target, for good.
  void SetDepthTarget(CDspTexture* texture);
  // The depth target of our own made anew at a new back-buffer size (an
  // outside one is its owner's to resize).
  void ResizeDepthTarget(uint32_t width, uint32_t height);
  void CopyExposureSource();
  void CopyLuminance();
  // Mean of -log2 of the compressed luminance, column-weighted, times ln 2;
  // 0 when nothing could be measured.
  float MeasureLogLuminance();
  void SetResponseBounds(float minExponent, float maxExponent) {
    m_responseMin = minExponent;
    m_responseMax = maxExponent;
  }

  CDspView* GetFaceView(uint32_t cube, uint32_t face) const { return m_faceViews[cube][face]; }
  CDspView* GetReflectionView() const { return m_reflectionView; }
  CDspView* GetDepthView() const { return m_depthView; }
  CDspTexture* GetDepthTarget() const { return m_depth; }
  CDspTexture* GetEnvironmentCube() const { return m_cube; }
  CDspTexture* GetFogCube() const { return m_fogCube ? m_fogCube : m_cube; }
  // The fog cube the materials sample: the sky cube itself for a frame whose
  // fog cube would hold the same sky and nothing else (no clouds drawn).
  void ShareSkyCube(bool share);
  CDspTexture* GetExposureSource() const { return m_exposureSource; }

  // The face projections (row vectors), the mirror about a plane, and the
  // measurement over 32-bit pixels (n x n, red in bits 16-23), for the views
  // and the tests alike.
  static CGeoMatrix44 FaceProjection(uint32_t face);
  static bool ReflectionMatrix(const float plane[4], CGeoMatrix44& out);
  static float MeasureLogLuminance(const uint32_t* pixels, uint32_t n, float minExponent, float maxExponent);
  // Stores the plane and enables clipping unless all four are 0.
  static void SetClipPlane(CDspView& view, const float plane[4]);

 private:
  SVisSceneContext* m_context;
  float m_reflectionScale[2] = {1.0f, 1.0f};
  CDspTexture* m_cube = nullptr;
  CDspTexture* m_fogCube = nullptr;
  CDspView* m_faceViews[2][kFaces] = {};
  CDspTexture* m_reflection = nullptr;
  CDspTexture* m_exposureSource = nullptr;
  CDspView* m_reflectionView = nullptr;
  CDspTexture* m_depth = nullptr;
  CDspView* m_depthView = nullptr;
  uint32_t m_ringLength = 1;
  uint32_t m_ringIndex = 0;
  CDspTexture* m_luminance[4] = {};
  CDspTexture* m_luminanceCopy[4] = {};
  std::vector<uint32_t> m_readback;
  float m_responseMin = 0.005f;
  float m_responseMax = 8.0f;
  uint8_t m_ownsDepth = 0;
};
