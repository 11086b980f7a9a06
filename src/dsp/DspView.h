#pragma once
// Where things are drawn: a render target (the back buffer or a render-target
// texture, whole or a rectangle of it), a viewport, a render pass code and a
// camera. Every draw of the display core goes through the active view, which
// binds streams, indices and declarations (skipping redundant bindings), holds
// the world transform of the next draws and writes the camera constants.
// Viewport rectangles count y up from the target's bottom edge.

#include <cstdint>
#include <string>

#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "geo/GeoCamera.h"

class CDspTexture;

// Render pass codes; other non-zero codes draw like the colour pass, 0 is refused.
enum EDspRenderPass : uint32_t {
  kDspPassNone = 0,
  kDspPassColor = 1,
  kDspPassShadowMap = 2,
  kDspPassFlatShade = 32,
  kDspPassDepth = 64,
  kDspPassFlatShade2 = 80,
  kDspPassNormals = 96,
};

// Primitive types of meshes.
enum EDspPrimitive : uint32_t {
  kDspPointList = 0,
  kDspLineList = 1,
  kDspLineStrip = 2,
  kDspTriangleList = 3,
  kDspTriangleStrip = 4,
};

// What the shadow-map and depth passes write: depth = (p, 1) . plane, with
// the slope bias pair; the view drawing such a pass carries its own.
struct SDspShadowCamera {
  float depthPlane[4] = {0, 0, 1, 0};
  float depthBias[4] = {0, 0, 0, 0};
};

// Transforms and projection of a view (row vectors: p' = p . M).
class CDspCameraSetup {
 public:
  CGeoTransform world;   // object to world, for the next draws
  CGeoTransform camera;  // camera to world; its translation is the eye
  CGeoTransform view;    // world to camera
  CGeoMatrix44 viewProjection;
  CGeoMatrix44 inverseViewProjection;
  CGeoMatrix44 projection;
  float viewportScale[2] = {1.0f, 1.0f};  // 2 / width, 2 / height

  void Reset() { *this = CDspCameraSetup(); }
  void SetCameraTransform(const CGeoTransform& t);
  void SetProjection(const CGeoMatrix44& p);
  void SetViewportScale(uint32_t width, uint32_t height);
  const CGeoMatrix44& GetViewProjection() const { return viewProjection; }
  const CGeoMatrix44& GetProjection() const { return projection; }
  // World transform, then view.
  CGeoTransform GetWorldView() const { return world * view; }

 private:
  void Update();
};

class CDspView {
 public:
  virtual void Release() = 0;
  virtual void SetStreamSource(uint32_t stream, int32_t handle, uint32_t offset, uint32_t stride) = 0;
  virtual void ResetStreams() = 0;
  virtual bool SetVertexDeclaration(int32_t handle) = 0;
  virtual void SetIndices(int32_t handle, uint32_t offset) = 0;
  // Returns the register of the inverse scale (8).
  virtual uint32_t SetWorldTransform(const CGeoTransform& world) = 0;
  virtual void SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height) = 0;
  virtual void SetScissorRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height) = 0;
  virtual void EnableScissorTest(bool on) = 0;
  virtual bool BeginScene(uint32_t pass) = 0;
  virtual void EndScene() = 0;
  virtual void Reserved() {}
  virtual void DrawIndexed(uint32_t vertexCount, uint32_t primitiveCount, int32_t baseVertex, uint32_t type) = 0;
  virtual void Draw(uint32_t primitiveCount, uint32_t startVertex, uint32_t type) = 0;
  virtual void SetTarget(CDspTexture* texture, uint32_t face) = 0;
  virtual void SetTargetRect(uint32_t x, uint32_t yFromTop, uint32_t width, uint32_t height, CDspTexture* texture,
                             uint32_t face) = 0;
  virtual void SetTargetRectBottomUp(uint32_t x, uint32_t y, uint32_t width, uint32_t height, CDspTexture* texture,
                                     uint32_t face) = 0;
  virtual ~CDspView();
  virtual void UploadCamera() = 0;

  // Projection scales; a negative one is derived from the other and the
  // viewport's aspect. Infinite far plane, near plane 0.1.
  void SetPerspectiveCamera(const CGeoTransform& camera, float sx, float sy);
  void SetOrthoCamera(const CGeoTransform& camera, float halfWidth, float halfHeight);
  void SetCamera(const CGeoTransform& camera, const CGeoMatrix44& projection);
  void ResetCamera();
  void SetCameraSetup(const CDspCameraSetup& setup);

  uint32_t GetPass() const { return m_pass; }
  // Changes the pass code of the running scene (the render list's normals draws).
  void SetPass(uint32_t pass) { m_pass = pass; }
  bool IsActive() const { return m_pass != 0; }
  const CDspCameraSetup& GetSetup() const { return m_setup; }
  const CGeoCamera& GetCamera() const { return m_camera; }
  CGeoCamera& GetCamera() { return m_camera; }
  void GetViewport(uint32_t& x, uint32_t& y, uint32_t& width, uint32_t& height) const;
  uint32_t GetTargetWidth() const { return m_targetWidth; }
  uint32_t GetTargetHeight() const { return m_targetHeight; }
  // While set, every draw lands at the far depth, so with a depth test it
  // fills only what nothing covers: the sky drawn after the opaque
  // ground costs only the pixels where it shows.
  void SetBehindScene(bool on);
  bool IsBehindScene() const { return m_behindScene; }

  float nearDistance = 0.01f;
  float farDistance = 1000.0f;
  float clipPlane[4] = {0, 0, 0, 0};  // world space
  bool clipPlaneEnabled = false;
  bool alphaOutput = false;
  float alphaWeights[3] = {0.5f, 0.7f, 0.4f};
  float alphaScale = 0.25f;
  float alphaOffset = 8.0f / 255.0f;
  SDspShadowCamera shadowCamera;

 protected:
  CDspView(uint32_t backBufferWidth, uint32_t backBufferHeight);
  // After a camera or projection change: viewport scale, frustum camera, and
  // the constants when active.
  void CameraChanged();
  // A perspective projection derives its scales again (the viewport may have
  // changed); any other is kept.
  void ReapplyProjection();
  // The depth range changed (behind the scene or not) while active.
  virtual void DepthRangeChanged() {}

  uint32_t m_pass = 0;
  bool m_behindScene = false;
  uint32_t m_viewport[4] = {0, 0, 0, 0};
  uint32_t m_targetWidth = 0, m_targetHeight = 0;
  CGeoCamera m_camera;
  CDspCameraSetup m_setup;
  bool m_perspective = false;
  float m_projectionParameters[2] = {0, 0};
};
