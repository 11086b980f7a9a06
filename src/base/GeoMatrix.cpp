/*
 * Does the matrix arithmetic behind orientations: products, a cofactor inverse, rotations built
 * from axes, angles or directions, and the way back to angles. MatrixRotationAxis sets the signs
 * that MatrixFromEuler composes and EulerFromMatrix reads back entry by entry, so a sign changed
 * in one must change in the others. The 4x4 determinant and inverse share one set of 2x2 minors.
 * CGeoTransform's inverse and look-at at the end are built on the same 3x3 helpers.
 */
#include "base/GeoMatrix.h"

#include <cmath>

#include "base/GeoTransform.h"

namespace {

// Sines and cosines are taken in double and rounded to float once.
float Sin(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }
float Cos(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }

// Just below pi/2: beyond it the middle angle is taken as locked.
constexpr float kGimbalLimit = 1.5706393f;

float Asin(float v) { return static_cast<float>(std::asin(static_cast<double>(v))); }
float Atan2(float y, float x) { return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))); }

}  // namespace

// With row vectors v(AB) = (vA)B, so the left operand acts first. The result has its own storage,
// so a = a * a works.
CGeoMatrix33 CGeoMatrix33::operator*(const CGeoMatrix33& b) const {
  CGeoMatrix33 r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j];
  }
  return r;
}

CGeoMatrix33 CGeoMatrix33::Transposed() const {
  CGeoMatrix33 r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.m[i][j] = m[j][i];
  }
  return r;
}

CGeoMatrix44 CGeoMatrix44::operator*(const CGeoMatrix44& b) const {
  CGeoMatrix44 r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      r.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j] + m[i][3] * b.m[3][j];
    }
  }
  return r;
}

namespace {

// The 2x2 minors of rows 0-1 and of rows 2-3, shared by the cofactors.
struct SMinors {
  float s[6];
  float c[6];
};

// Both arrays take the column pairs in the order 01, 02, 03, 12, 13, 23, so s[k] and c[5 - k]
// cover complementary columns. The determinant and the inverse depend on that order.
SMinors Minors(const float (&a)[4][4]) {
  SMinors n;
  n.s[0] = a[0][0] * a[1][1] - a[1][0] * a[0][1];
  n.s[1] = a[0][0] * a[1][2] - a[1][0] * a[0][2];
  n.s[2] = a[0][0] * a[1][3] - a[1][0] * a[0][3];
  n.s[3] = a[0][1] * a[1][2] - a[1][1] * a[0][2];
  n.s[4] = a[0][1] * a[1][3] - a[1][1] * a[0][3];
  n.s[5] = a[0][2] * a[1][3] - a[1][2] * a[0][3];
  n.c[5] = a[2][2] * a[3][3] - a[3][2] * a[2][3];
  n.c[4] = a[2][1] * a[3][3] - a[3][1] * a[2][3];
  n.c[3] = a[2][1] * a[3][2] - a[3][1] * a[2][2];
  n.c[2] = a[2][0] * a[3][3] - a[3][0] * a[2][3];
  n.c[1] = a[2][0] * a[3][2] - a[3][0] * a[2][2];
  n.c[0] = a[2][0] * a[3][1] - a[3][0] * a[2][1];
  return n;
}

// Laplace expansion along the top two rows. A diagonal of 2, 3, 4, 5 gives s[0] = 6 and c[5] = 20,
// the other products vanish, and the result is 120.
float DeterminantOf(const SMinors& n) {
  return n.s[0] * n.c[5] - n.s[1] * n.c[4] + n.s[2] * n.c[3] + n.s[3] * n.c[2] - n.s[4] * n.c[1] + n.s[5] * n.c[0];
}

}  // namespace

float CGeoMatrix44::Determinant() const { return DeterminantOf(Minors(m)); }

CGeoMatrix44 CGeoMatrix44::Inverse() const {
  const SMinors n = Minors(m);
  const float inv = 1.0f / DeterminantOf(n);
  const float(&a)[4][4] = m;
  const float* s = n.s;
  const float* c = n.c;
  CGeoMatrix44 r;
  // Entry [i][j] is the cofactor of source entry [j][i]. Columns 0 and 1 leave out a top row and
  // so use c; columns 2 and 3 leave out a bottom row and so use s. For a diagonal of 2, 3, 4, 5
  // this entry is 3 * 20 / 120 = 0.5.
  r.m[0][0] = (a[1][1] * c[5] - a[1][2] * c[4] + a[1][3] * c[3]) * inv;
  r.m[0][1] = (-a[0][1] * c[5] + a[0][2] * c[4] - a[0][3] * c[3]) * inv;
  r.m[0][2] = (a[3][1] * s[5] - a[3][2] * s[4] + a[3][3] * s[3]) * inv;
  r.m[0][3] = (-a[2][1] * s[5] + a[2][2] * s[4] - a[2][3] * s[3]) * inv;
  r.m[1][0] = (-a[1][0] * c[5] + a[1][2] * c[2] - a[1][3] * c[1]) * inv;
  r.m[1][1] = (a[0][0] * c[5] - a[0][2] * c[2] + a[0][3] * c[1]) * inv;
  r.m[1][2] = (-a[3][0] * s[5] + a[3][2] * s[2] - a[3][3] * s[1]) * inv;
  r.m[1][3] = (a[2][0] * s[5] - a[2][2] * s[2] + a[2][3] * s[1]) * inv;
  r.m[2][0] = (a[1][0] * c[4] - a[1][1] * c[2] + a[1][3] * c[0]) * inv;
  r.m[2][1] = (-a[0][0] * c[4] + a[0][1] * c[2] - a[0][3] * c[0]) * inv;
  r.m[2][2] = (a[3][0] * s[4] - a[3][1] * s[2] + a[3][3] * s[0]) * inv;
  r.m[2][3] = (-a[2][0] * s[4] + a[2][1] * s[2] - a[2][3] * s[0]) * inv;
  r.m[3][0] = (-a[1][0] * c[3] + a[1][1] * c[1] - a[1][2] * c[0]) * inv;
  r.m[3][1] = (a[0][0] * c[3] - a[0][1] * c[1] + a[0][2] * c[0]) * inv;
  r.m[3][2] = (-a[3][0] * s[3] + a[3][1] * s[1] - a[3][2] * s[0]) * inv;
  r.m[3][3] = (a[2][0] * s[3] - a[2][1] * s[1] + a[2][2] * s[0]) * inv;
  return r;
}

CGeoMatrix33 MatrixRotationAxis(uint32_t axis, float angle) {
  CGeoMatrix33 r;
  if (axis > 2) return r;
  const float c = Cos(angle);
  const float s = Sin(angle);
  // Each case writes four entries; the other five keep the identity's values from the construction
  // of r.
  switch (axis) {
    case 0:
      r.m[1][1] = c, r.m[1][2] = -s, r.m[2][1] = s, r.m[2][2] = c;
      break;
    case 1:
      r.m[0][0] = c, r.m[0][2] = s, r.m[2][0] = -s, r.m[2][2] = c;
      break;
    default:
      r.m[0][0] = c, r.m[0][1] = -s, r.m[1][0] = s, r.m[1][1] = c;
      break;
  }
  return r;
}

CGeoMatrix33 MatrixFromEuler(const SGeoEulerAngles& e) {
  const CGeoMatrix33 rx = MatrixRotationAxis(0, e.a0);
  const CGeoMatrix33 ry = MatrixRotationAxis(1, e.a1);
  const CGeoMatrix33 rz = MatrixRotationAxis(2, e.a2);
  if (e.order == kGeoEulerZXY) return (rz * rx) * ry;
  return (rx * ry) * rz;
}

// Reads the angles from the expanded product. For X-Y-Z, row 0 is (cos a1 cos a2, -cos a1 sin a2,
// sin a1): the last entry gives a1, and the other two give a2 because cos a1 is positive within
// the limit and cancels in atan2.
SGeoEulerAngles EulerFromMatrix(const CGeoMatrix33& mat, uint32_t order) {
  const float(&m)[3][3] = mat.m;
  SGeoEulerAngles e;
  e.order = order;
  if (order == kGeoEulerZXY) {
    e.a0 = Asin(m[2][1]);
    if (e.a0 > -kGimbalLimit && e.a0 < kGimbalLimit) {
      e.a1 = Atan2(-m[2][0], m[2][2]);
      e.a2 = Atan2(-m[0][1], m[1][1]);
    } else if (e.a0 >= kGimbalLimit) {
      // Locked: cos a0 is near zero and only the sum a1 + a2 can be recovered. Angles 0.2 and 0.3
      // come back as 0 and 0.5, the same rotation.
      e.a1 = 0.0f;
      e.a2 = Atan2(m[0][2], m[0][0]);
    } else {
      e.a1 = 0.0f;
      // Near -pi/2 the entries hold a1 - a2 instead, hence the minus sign: 0.2 and 0.3 come back
      // as 0 and 0.1.
      e.a2 = -Atan2(m[0][2], m[0][0]);
    }
    return e;
  }
  e.a1 = Asin(m[0][2]);
  if (e.a1 > -kGimbalLimit && e.a1 < kGimbalLimit) {
    e.a0 = Atan2(-m[1][2], m[2][2]);
    e.a2 = Atan2(-m[0][1], m[0][0]);
  } else if (e.a1 >= kGimbalLimit) {
    // Here a2 is set to 0 and a0 takes a0 + a2, or a0 - a2 in the last branch.
    e.a0 = Atan2(m[1][0], m[1][1]);
    e.a2 = 0.0f;
  } else {
    e.a0 = -Atan2(m[1][0], m[1][1]);
    e.a2 = 0.0f;
  }
  return e;
}

// `up` must not be parallel to `direction`, or their cross product is zero and row 0 has no
// direction. Direction +z with up +y gives the identity.
CGeoMatrix33 MatrixLookAt(const CGeoVector3& direction, const CGeoVector3& up) {
  const CGeoVector3 f = VectorNormalize(direction);
  const CGeoVector3 s = VectorNormalize(up.Cross(f));
  CGeoMatrix33 r;
  r.SetRow(0, s);
  r.SetRow(1, f.Cross(s));
  r.SetRow(2, f);
  return r;
}

CGeoMatrix33 MatrixRotationAroundAxis(const CGeoVector3& v, float angle) {
  const float c = Cos(angle);
  const float s = Sin(angle);
  // Only this term divides by the squared length; the sine term uses v as it is, so v must have
  // unit length for the result to be a rotation.
  const float f = (1.0f - c) / v.LengthSquared();
  const float k[3][3] = {{0.0f, -v.z, v.y}, {v.z, 0.0f, -v.x}, {-v.y, v.x, 0.0f}};
  CGeoMatrix33 r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.m[i][j] = (i == j ? c : 0.0f) + f * v[i] * v[j] + s * k[i][j];
  }
  return r;
}

CGeoMatrix44 MatrixFrom4x3(const CGeoTransform& t) {
  CGeoMatrix44 r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.m[i][j] = t.rotation.m[i][j];
    r.m[i][3] = 0.0f;
  }
  // (x, y, z, 1) times the matrix adds row 3 once, which is why the translation sits here.
  r.m[3][0] = t.translation.x;
  r.m[3][1] = t.translation.y;
  r.m[3][2] = t.translation.z;
  r.m[3][3] = 1.0f;
  return r;
}

// Angles 0, 0 give +x; a small positive yaw turns towards +z, a small positive elevation towards
// +y.
CGeoVector3 DirectionFromAngles(float yaw, float elevation) {
  const float cb = Cos(elevation);
  return {cb * Cos(yaw), Sin(elevation), cb * Sin(yaw)};
}

// Leftover vertices are dropped: 10 indices make 3 triangles as a list and 8 as a strip.
uint32_t GetPrimitiveCount(uint32_t vertexCount, uint32_t indexCount, uint32_t primitiveType) {
  const uint32_t n = indexCount != 0 ? indexCount : vertexCount;
  switch (primitiveType) {
    case 0: return n;
    case 1: return n / 2;
    // A strip too short for one primitive draws none (never a wrapped count).
    case 2: return n >= 2 ? n - 1 : 0;
    case 3: return n / 3;
    case 4: return n >= 3 ? n - 2 : 0;
    default: return 0;
  }
}

// With a uniform scale k the transpose is k squared times the inverse, so scale 2 gives 2 / 4 =
// 0.5. Only row 0 is measured: the rows must be perpendicular and equally long.
CGeoTransform CGeoTransform::InverseRigid() const {
  const float s2 = rotation.Row(0).LengthSquared();
  CGeoMatrix33 r = rotation.Transposed();
  for (auto& row : r.m) {
    for (float& v : row) v /= s2;
  }
  CGeoTransform inv(r, CGeoVector3());
  // From v' = vR + t follows v = v'R^-1 - tR^-1, so the inverse rotation must be finished first.
  inv.translation = -inv.TransformVector(translation);
  return inv;
}

// Places the transform at `eye` with row 2 pointing to `at`; this is the placement itself, not its
// inverse. The two points must differ.
void CGeoTransform::LookAt(const CGeoVector3& eye, const CGeoVector3& at, const CGeoVector3& up) {
  rotation = MatrixLookAt(at - eye, up);
  translation = eye;
}
