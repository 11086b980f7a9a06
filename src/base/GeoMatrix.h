#pragma once
// 3x3 rotations and 4x4 matrices (row by row, applied to row vectors:
// v' = v x M, translation in the fourth row) and the helpers that build them
// from angles. Entities store their orientation as Euler angles and turn them
// into matrices here, so these formulas are part of the simulation.

#include <cstdint>

#include "base/GeoVector3.h"

class CGeoTransform;

class CGeoMatrix33 {
 public:
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

  static CGeoMatrix33 Identity() { return CGeoMatrix33(); }
  CGeoVector3 Row(int i) const { return {m[i][0], m[i][1], m[i][2]}; }
  void SetRow(int i, const CGeoVector3& v) {
    m[i][0] = v.x;
    m[i][1] = v.y;
    m[i][2] = v.z;
  }
  // Full product, every term computed (a zero entry times a non-finite one
  // stays non-finite).
  CGeoMatrix33 operator*(const CGeoMatrix33& b) const;
  CGeoMatrix33 Transposed() const;
  bool operator==(const CGeoMatrix33&) const = default;
};

class CGeoMatrix44 {
 public:
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static CGeoMatrix44 Identity() { return CGeoMatrix44(); }
  CGeoMatrix44 operator*(const CGeoMatrix44& b) const;
  // Inverse by cofactors; a singular matrix gives non-finite entries.
  CGeoMatrix44 Inverse() const;
  float Determinant() const;
  bool operator==(const CGeoMatrix44&) const = default;
};

// Three angles in radians and the order they compose in.
struct SGeoEulerAngles {
  float a0 = 0.0f;
  float a1 = 0.0f;
  float a2 = 0.0f;
  uint32_t order = 0;  // kGeoEulerZXY, anything else X-Y-Z
};
inline constexpr uint32_t kGeoEulerZXY = 1;
inline constexpr uint32_t kGeoEulerXYZ = 0;

// Axis code 0 x, 1 y, 2 z; any other code gives the identity.
CGeoMatrix33 MatrixRotationAxis(uint32_t axis, float angle);
// X-Y-Z: Rx(a0) Ry(a1) Rz(a2); Z-X-Y: Rz(a2) Rx(a0) Ry(a1).
CGeoMatrix33 MatrixFromEuler(const SGeoEulerAngles& angles);
// Inverse of MatrixFromEuler within the principal ranges (gimbal limit just
// below pi/2).
SGeoEulerAngles EulerFromMatrix(const CGeoMatrix33& m, uint32_t order);
// Rows normalise(up x f), f x that row, f, with f = normalise(direction).
CGeoMatrix33 MatrixLookAt(const CGeoVector3& direction, const CGeoVector3& up);
inline CGeoMatrix33 MatrixFromDirection(const CGeoVector3& direction, const CGeoVector3& up) {
  return MatrixLookAt(direction, up);
}
// Rotation about a unit axis; other axes give no rotation.
CGeoMatrix33 MatrixRotationAroundAxis(const CGeoVector3& axis, float angle);
// The transform's rows with the fourth column (0, 0, 0, 1).
CGeoMatrix44 MatrixFrom4x3(const CGeoTransform& t);
// (cos b cos a, sin b, cos b sin a): yaw a, elevation b.
CGeoVector3 DirectionFromAngles(float yaw, float elevation);

// Primitives of a draw batch: n = index count, or the vertex count without
// indices; types 0 points, 1 line list, 2 line strip, 3 triangle list,
// 4 triangle strip; other types 0.
uint32_t GetPrimitiveCount(uint32_t vertexCount, uint32_t indexCount, uint32_t primitiveType);
