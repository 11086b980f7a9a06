/*
 * Derives everything a view needs from one view-projection matrix: clip corners, eye, axes, shape
 * and culling planes. Points are row vectors, so the rows of the inverse lead from clip space back
 * to the world, while the columns of the matrix give the planes. Build and ScaleDepth both change
 * the matrix and then run BuildDerived, which keeps the derived values in step with it.
 */
#include "geo/GeoCamera.h"

#include <cmath>

namespace {

struct SVec4 {
  float x, y, z, w;
};

SVec4 Row(const CGeoMatrix44& m, int i) { return {m.m[i][0], m.m[i][1], m.m[i][2], m.m[i][3]}; }
SVec4 Column(const CGeoMatrix44& m, int j) { return {m.m[0][j], m.m[1][j], m.m[2][j], m.m[3][j]}; }
SVec4 Add(const SVec4& a, const SVec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
SVec4 Sub(const SVec4& a, const SVec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
SVec4 Scale(const SVec4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
CGeoVector3 Project(const SVec4& v) { return {v.x / v.w, v.y / v.w, v.z / v.w}; }

// A plane of zero normal (the far plane of a projection without one) bounds
// nothing: everything lies in front of it.
CGeoPlane NormalisedPlane(const SVec4& p) {
  const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  if (len == 0.0f) return CGeoPlane({0, 0, 0}, 1.0f);
  const float inv = 1.0f / len;
  return CGeoPlane({p.x * inv, p.y * inv, p.z * inv}, p.w * inv);
}

}  // namespace

void CGeoCamera::Build(const CGeoMatrix44& viewProjection) {
  m_matrix = viewProjection;
  BuildDerived();
}

void CGeoCamera::BuildDerived() {
  const CGeoMatrix44 inv = m_matrix.Inverse();
  const SVec4 r0 = Row(inv, 0), r1 = Row(inv, 1), r2 = Row(inv, 2), r3 = Row(inv, 3);
  // This corner order, depth 0 first, is the one CGeoConvexBody::SetFromCorners expects.
  static constexpr float kNdc[8][3] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0},
                                       {-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}, {1, -1, 1}};
  for (int i = 0; i < 8; ++i) {
    const SVec4 v = Add(Add(Add(Scale(r0, kNdc[i][0]), Scale(r1, kNdc[i][1])), Scale(r2, kNdc[i][2])), r3);
    m_corners[i] = Project(v);
  }

  const CGeoVector3 nearCentre = Project(r3);
  const CGeoVector3 farCentre = Project(Add(r2, r3));
  const CGeoVector3 rightMid = Project(Add(r0, r3));
  const CGeoVector3 leftMid = Project(Sub(r3, r0));
  const CGeoVector3 topMid = Project(Add(r1, r3));
  // Row 2 of the inverse is the image of clip point (0, 0, 1, 0), which for a perspective matrix
  // is the eye. With parallel rays its w is 0 and cannot be divided by, so the eye goes midway
  // between the near and far centres: centres 10 apart give near = far = 5.
  if (std::fabs(inv.m[2][3]) >= 1e-6f) {
    m_eye = Project(r2);
    const CGeoVector3 toRight = VectorNormalize(rightMid - m_eye);
    const CGeoVector3 toLeft = VectorNormalize(leftMid - m_eye);
    // The full horizontal angle in radians, from the left edge to the right.
    m_fieldOfView = std::acos(toRight.Dot(toLeft));
  } else {
    m_eye = (nearCentre + farCentre) * 0.5f;
    m_fieldOfView = 0.0f;
  }
  m_near = (nearCentre - m_eye).Length();
  m_far = (farCentre - m_eye).Length();
  m_forward = VectorNormalize(farCentre - nearCentre);
  m_up = VectorNormalize(topMid - nearCentre);
  m_right = VectorNormalize(rightMid - nearCentre);
  m_aspect = (rightMid - nearCentre).Length() / (topMid - nearCentre).Length();

  const SVec4 c0 = Column(m_matrix, 0), c1 = Column(m_matrix, 1), c2 = Column(m_matrix, 2), c3 = Column(m_matrix, 3);
  // Clip z is p . c2 and clip w is p . c3, so 0 <= z <= w and -w <= x, y <= w each turn into one
  // plane. The order must match EPlane.
  const SVec4 planes[6] = {c2, Sub(c3, c2), Sub(c3, c0), Add(c3, c0), Sub(c3, c1), Add(c3, c1)};
  for (int i = 0; i < 6; ++i) m_planes.planes[i] = NormalisedPlane(planes[i]);
  m_planes.UpdateSelectors();
}

void CGeoCamera::ScaleDepth(float far) {
  float(&m)[4][4] = m_matrix.m;
  const CGeoVector3 col2{m[0][2], m[1][2], m[2][2]};
  const CGeoVector3 col3{m[0][3], m[1][3], m[2][3]};
  const float t = col2.Dot(col3);
  const float len2 = col2.LengthSquared();
  const float root = std::sqrt(len2);
  const float u = t * far;
  // Chosen so that depth at `far` becomes 1; this takes a perspective matrix. With near 1, far 10
  // and the eye at the origin, column 2 holds 10/9 and -10/9; far = 4 gives s = 1.2 and 4/3, -4/3,
  // the values for near 1, far 4. Depth 0 stays 0 under scaling, which holds the near plane.
  const float s = t * u / (t * root * m[3][2] - len2 * root * m[3][3] + u * len2);
  for (auto& row : m) row[2] *= s;
  BuildDerived();
}

// True is no proof of overlap: a box near an edge of the frustum can pass each plane singly and
// still lie outside.
bool CGeoCamera::IsBoxVisible(const CGeoBox& box) const {
  for (int i = 0; i < 6; ++i) {
    const uint32_t k = m_planes.selectors[i];
    if (k > 7 || box.PlaneCornerSide(k, m_planes.planes[i]) == kGeoSideBehind) return false;
  }
  return true;
}
