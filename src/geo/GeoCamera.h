#pragma once
// The frustum camera of a view, built from a view-projection matrix: its six
// planes (inside = front), the eight corners of its clip volume in world space
// and its shape. Culling of boxes against the view goes through it.

#include <cstdint>

#include "base/GeoBox.h"
#include "base/GeoMatrix.h"
#include "base/GeoPlane.h"
#include "base/GeoVector3.h"

class CGeoCamera {
 public:
  enum EPlane : uint32_t { kNear = 0, kFar, kRight, kLeft, kTop, kBottom };

  CGeoCamera() { Build(CGeoMatrix44::Identity()); }
  explicit CGeoCamera(const CGeoMatrix44& viewProjection) { Build(viewProjection); }

  // Planes from the columns of M (near = column 2, far = 3 - 2, right = 3 - 0,
  // left = 3 + 0, top = 3 - 1, bottom = 3 + 1), normalised; corners from the
  // inverse at depths 0 and 1; the shape; the corner selector of each plane.
  void Build(const CGeoMatrix44& viewProjection);
  // Moves the far plane to view distance `far` and keeps the near plane.
  void ScaleDepth(float far);

  // False as soon as the box corner a plane selects lies behind that plane.
  bool IsBoxVisible(const CGeoBox& box) const;
  // Outside, crossing or inside the six planes.
  EGeoClass ClassifyBox(const CGeoBox& box) const { return box.ClassifyPlanes(m_planes); }

  const CGeoVector3 (&GetCorners() const)[8] { return m_corners; }
  const SGeoPlaneSet& GetPlanes() const { return m_planes; }
  const CGeoMatrix44& GetViewProjection() const { return m_matrix; }
  const CGeoVector3& GetEye() const { return m_eye; }
  const CGeoVector3& GetForward() const { return m_forward; }
  const CGeoVector3& GetUp() const { return m_up; }
  const CGeoVector3& GetRight() const { return m_right; }
  float GetNear() const { return m_near; }
  float GetFar() const { return m_far; }
  float GetFieldOfView() const { return m_fieldOfView; }
  float GetAspect() const { return m_aspect; }

 private:
  void BuildDerived();

  CGeoMatrix44 m_matrix;
  float m_near = 0.0f;
  float m_far = 0.0f;
  CGeoVector3 m_eye;
  CGeoVector3 m_forward;
  CGeoVector3 m_up;
  CGeoVector3 m_right;
  float m_fieldOfView = 0.0f;
  float m_aspect = 0.0f;
  SGeoPlaneSet m_planes;  // with the corner selectors (octant codes)
  CGeoVector3 m_corners[8];
};
