#pragma once
// Projection matrices for camera fixtures.

#include "base/GeoMatrix.h"

// A left-handed perspective for row vectors: x and y scales, depth 0 at the
// near distance n and 1 at the far distance f.
inline CGeoMatrix44 TestProjection(float sx, float sy, float n, float f) {
  CGeoMatrix44 p;
  p.m[0][0] = sx;
  p.m[1][1] = sy;
  p.m[2][2] = f / (f - n);
  p.m[2][3] = 1.0f;
  p.m[3][2] = -n * f / (f - n);
  p.m[3][3] = 0.0f;
  return p;
}
