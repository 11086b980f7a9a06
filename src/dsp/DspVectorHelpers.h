#pragma once
// Small vector and basis helpers shared by the helper meshes, the effects and
// the visual objects. A basis is a 3x3 matrix whose rows are the three axes.

#include "base/GeoMatrix.h"
#include "base/GeoVector3.h"

// Divides by the length when it is above 2^-23 (else leaves the vector as it
// is) and returns the length.
float VectorNormalizeInPlace(CGeoVector3& v);

void BasisSet(CGeoMatrix33& basis, const CGeoVector3& row0, const CGeoVector3& row1, const CGeoVector3& row2);
// Rotates the three rows about an axis of any non-zero length by the angle
// (Rodrigues' formula); a zero axis leaves the basis unchanged.
void BasisRotate(CGeoMatrix33& basis, const CGeoVector3& axis, float angle);
// One step of an angular velocity: each row += row x omega and is normalised,
// then the third row is rebuilt from the first two and the first from the
// other two, so the basis stays orthogonal.
void BasisAdvance(CGeoMatrix33& basis, const CGeoVector3& omega);
