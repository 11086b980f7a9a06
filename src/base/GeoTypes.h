#pragma once
// Small results shared by every geometric test.

#include <cstdint>

// Tolerance of parallel and degenerate cases (2^-23).
inline constexpr float kGeoEpsilon = 1.1920929e-7f;

// Shape classification: the second shape against the first.
enum EGeoClass : uint32_t { kGeoInside = 0, kGeoIntersect = 1, kGeoOutside = 2 };

// Result of a ray test. The ray parameter is numerator / denominator, kept as
// a fraction so that nearest hits compare by cross-multiplication.
struct SGeoHit {
  uint32_t hit = 0;
  float numerator = 0.0f;
  float denominator = 0.0f;

  bool IsHit() const { return hit != 0; }
  // t; only meaningful with a non-zero denominator.
  float GetT() const { return numerator / denominator; }
};
