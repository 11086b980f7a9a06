/*
 * Keeps a view's camera matrices, viewport scale and culling camera in step. Each camera setter
 * fills the setup first and ends in CameraChanged, which derives the rest from it and uploads
 * constants if a pass is running. An inactive view just stores the values.
 */
#include "dsp/DspView.h"

void CDspCameraSetup::SetCameraTransform(const CGeoTransform& t) {
  camera = t;
  view = t.InverseRigid();
  Update();
}

void CDspCameraSetup::SetProjection(const CGeoMatrix44& p) {
  projection = p;
  Update();
}

void CDspCameraSetup::SetViewportScale(uint32_t width, uint32_t height) {
  // An empty viewport gives scale 0 instead of a division by zero.
  viewportScale[0] = width ? 2.0f / static_cast<float>(width) : 0.0f;
  viewportScale[1] = height ? 2.0f / static_cast<float>(height) : 0.0f;
}

void CDspCameraSetup::Update() {
  viewProjection = MatrixFrom4x3(view) * projection;
  inverseViewProjection = viewProjection.Inverse();
}

CDspView::CDspView(uint32_t backBufferWidth, uint32_t backBufferHeight) {
  m_targetWidth = backBufferWidth;
  m_targetHeight = backBufferHeight;
  m_viewport[2] = backBufferWidth;
  m_viewport[3] = backBufferHeight;
  // Needs the viewport set above for its aspect. The pass is still 0, so CameraChanged does not
  // reach the pure virtual UploadCamera during construction.
  SetPerspectiveCamera(CGeoTransform(), 1.0f, -1.0f);
}

CDspView::~CDspView() = default;

void CDspView::GetViewport(uint32_t& x, uint32_t& y, uint32_t& width, uint32_t& height) const {
  x = m_viewport[0];
  y = m_viewport[1];
  width = m_viewport[2];
  height = m_viewport[3];
}

void CDspView::SetBehindScene(bool on) {
  if (m_behindScene == on) return;
  m_behindScene = on;
  if (IsActive()) DepthRangeChanged();
}

void CDspView::CameraChanged() {
  m_setup.SetViewportScale(m_viewport[2], m_viewport[3]);
  // Reads the combined matrix, so the setup must already hold both the new view and projection.
  m_camera.Build(m_setup.viewProjection);
  if (IsActive()) UploadCamera();
}

void CDspView::ReapplyProjection() {
  if (m_perspective) {
    SetPerspectiveCamera(m_setup.camera, m_projectionParameters[0], m_projectionParameters[1]);
  } else {
    CameraChanged();
  }
}

void CDspView::SetPerspectiveCamera(const CGeoTransform& camera, float sx, float sy) {
  // The raw scales are stored before a negative one is resolved, so that ReapplyProjection can
  // derive it again for a new aspect.
  m_projectionParameters[0] = sx;
  m_projectionParameters[1] = sy;
  m_perspective = true;
  const float w = static_cast<float>(m_viewport[2]), h = static_cast<float>(m_viewport[3]);
  // At most one scale may be negative: sx = -1 with sy = 1.5 at 1600x900 gives 1.5 * 900 / 1600 =
  // 0.84375.
  if (sx < 0.0f && w > 0.0f) sx = -sx * sy * h / w;
  if (sy < 0.0f && h > 0.0f) sy = -sy * sx * w / h;
  CGeoMatrix44 p;
  p.m[0][0] = sx;
  p.m[1][1] = sy;
  // With row vectors, depth is (z - 0.1) / z: 0 at z = 0.1, 0.5 at 0.2, and towards 1 far away.
  p.m[2][2] = 1.0f;
  p.m[2][3] = 1.0f;
  p.m[3][2] = -0.1f;
  p.m[3][3] = 0.0f;
  m_setup.SetCameraTransform(camera);
  m_setup.SetProjection(p);
  CameraChanged();
}

void CDspView::SetOrthoCamera(const CGeoTransform& camera, float halfWidth, float halfHeight) {
  m_projectionParameters[0] = 1.0f / halfWidth;
  m_projectionParameters[1] = 1.0f / halfHeight;
  m_perspective = false;
  const float depth = farDistance - nearDistance;
  CGeoMatrix44 p;
  p.m[0][0] = 1.0f / halfWidth;
  p.m[1][1] = 1.0f / halfHeight;
  // Maps nearDistance to 0 and farDistance to 1, so the two must differ; later changes to them
  // need another call.
  p.m[2][2] = 1.0f / depth;
  p.m[3][2] = -nearDistance / depth;
  m_setup.SetCameraTransform(camera);
  m_setup.SetProjection(p);
  CameraChanged();
}

void CDspView::SetCamera(const CGeoTransform& camera, const CGeoMatrix44& projection) {
  // Makes ReapplyProjection keep this matrix when the viewport changes.
  m_perspective = false;
  m_setup.SetCameraTransform(camera);
  m_setup.SetProjection(projection);
  CameraChanged();
}

void CDspView::ResetCamera() {
  m_perspective = false;
  m_setup.SetCameraTransform(CGeoTransform());
  m_setup.SetProjection(CGeoMatrix44::Identity());
  SetWorldTransform(CGeoTransform());
  CameraChanged();
}

void CDspView::SetCameraSetup(const CDspCameraSetup& setup) {
  // The matrices are taken as given, but CameraChanged replaces the copied viewport scale with
  // this view's own.
  m_setup = setup;
  CameraChanged();
}
