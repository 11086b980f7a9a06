#pragma once
// The objects' shadow map: a 1024 x 1024 depth target drawn from the sun each
// frame. The light's orthographic view is fitted to the visible part of the
// world and warped along the view direction (as seen from the light) so that
// texels gather near the viewer, with a strength between 1 and 4. The texture
// matrix the materials look the map up with, and the volume from which
// casters are collected (the view frustum grown towards the light), follow
// every set-up.

#include <cstdint>
#include <memory>

#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "base/GeoVector3.h"
#include "geo/GeoCamera.h"
#include "geo/GeoConvexBody.h"

class CDrwRenderList;
class CDspBaseMain;
class CDspTexture;
class CDspView;

// The viewer whose view is shadowed: its camera-to-world transform (rows
// right, up, forward; translation the eye), its projection's scales and
// offsets, and its frustum camera.
struct STrnShadowViewer {
  CGeoTransform transform;
  float sx = 1.0f;
  float sy = 1.0f;
  float ox = 0.0f;
  float oy = 0.0f;
  CGeoCamera camera;
};

class CTrnShadowMap {
 public:
  static constexpr uint32_t kSize = 1024;
  static constexpr uint32_t kFormat = 29;  // R32F
  static constexpr uint32_t kPointCount = 10;
  static constexpr float kMaxWarp = 4.0f;
  // Distance of the point towards the light that grows the caster volume.
  static constexpr float kCasterReach = 512.0f;

  CTrnShadowMap();
  ~CTrnShadowMap();
  CTrnShadowMap(const CTrnShadowMap&) = delete;
  CTrnShadowMap& operator=(const CTrnShadowMap&) = delete;

  // Target, view "Shadowmap" and its list only with pixel shader 2.0.
  void CreateResources(CDspBaseMain& main);
  void ReleaseResources();

  // Fits the shadow projection to the viewer's visible range [near, far]
  // (`lowestHeight`: the lowest visible terrain height) for a light whose
  // direction points towards the light; publishes the texture matrix and
  // rebuilds the caster volume.
  void SetupCamera(const STrnShadowViewer& viewer, const CGeoVector3& towardsLight, float nearDepth, float farDepth,
                   float lowestHeight, float firstRowMinimum);

  // Maps the points through M (no division), and scales and offsets M so
  // that their box fills [-1, 1] on every axis. The point of smallest x.
  static uint32_t FitProjectionToPoints(CGeoMatrix44& m, const CGeoVector3 (&points)[kPointCount]);

  float GetNear() const { return m_near; }
  float GetFar() const { return m_far; }
  // The fitted projection before depth packing, the warp strength (1: not
  // warped), and how often the range was shortened.
  const CGeoMatrix44& GetProjection() const { return m_projection; }
  float GetWarp() const { return m_warp; }
  uint32_t GetShortenings() const { return m_shortenings; }
  // Rows u, v, depth and w of four values each: u / w and v / w of a world
  // point fall inside the target's one-texel border.
  const float (&GetTextureMatrix() const)[16] { return m_textureMatrix; }
  // The texture matrix, two copies of 0.125 x the depth row's scale, and 0.
  const float (&GetShaderConstants() const)[20] { return m_constants; }
  const CGeoVector3 (&GetBodyPoints() const)[kPointCount] { return m_points; }
  const CGeoConvexBody& GetCasterVolume() const { return m_casters; }
  CDspTexture* GetTarget() const { return m_target.get(); }
  CDspView* GetView() const { return m_view; }
  CDrwRenderList* GetRenderList() const { return m_list.get(); }

 private:
  // One fitting pass; false when the range must be shortened.
  bool Fit(const STrnShadowViewer& viewer, const CGeoVector3& towardsLight, float lowestHeight, float& adjustedFar);

  const STrnShadowViewer* m_viewer = nullptr;
  float m_near = 0.0f;
  float m_far = 0.0f;
  CGeoMatrix44 m_projection;
  float m_warp = 1.0f;
  uint32_t m_shortenings = 0;
  float m_textureMatrix[16] = {};
  float m_constants[20] = {};
  CGeoVector3 m_points[kPointCount];
  std::unique_ptr<CDspTexture> m_target;
  CDspView* m_view = nullptr;
  std::unique_ptr<CDrwRenderList> m_list;
  CGeoConvexBody m_casters;
};
