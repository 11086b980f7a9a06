/*
 * Normalises vectors and sets, turns and steps 3x3 bases in place, with VectorNormalizeInPlace
 * keeping near-zero lengths out of the division.
 */
#include "dsp/DspVectorHelpers.h"

#include <cmath>

#include "base/GeoTypes.h"

float VectorNormalizeInPlace(CGeoVector3& v) {
  const float length = v.Length();
  if (length > kGeoEpsilon) v *= 1.0f / length;
  return length;
}

void BasisSet(CGeoMatrix33& basis, const CGeoVector3& row0, const CGeoVector3& row1, const CGeoVector3& row2) {
  basis.SetRow(0, row0);
  basis.SetRow(1, row1);
  basis.SetRow(2, row2);
}

void BasisRotate(CGeoMatrix33& basis, const CGeoVector3& axis, float angle) {
  CGeoVector3 k = axis;
  if (VectorNormalizeInPlace(k) <= kGeoEpsilon) return;
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  for (int i = 0; i < 3; ++i) {
    const CGeoVector3 v = basis.Row(i);
    basis.SetRow(i, v * c + k.Cross(v) * s + k * (k.Dot(v) * (1.0f - c)));
  }
}

void BasisAdvance(CGeoMatrix33& basis, const CGeoVector3& omega) {
  CGeoVector3 rows[3];
  for (int i = 0; i < 3; ++i) {
    rows[i] = basis.Row(i);
    // Row x omega turns the opposite way to BasisRotate, which uses axis x row, about the same
    // vector.
    rows[i] += rows[i].Cross(omega);
    VectorNormalizeInPlace(rows[i]);
  }
  // Row 1 keeps its direction; the other two are squared up to it, row 2 first.
  rows[2] = rows[0].Cross(rows[1]);
  rows[0] = rows[1].Cross(rows[2]);
  BasisSet(basis, rows[0], rows[1], rows[2]);
}
