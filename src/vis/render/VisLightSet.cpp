/*
 * Holds the defaults of the light set and the arithmetic that mixes two sets. KindOf sorts each
 * index into one of three kinds, and Product and Power both follow it, so Blend, built from these
 * two, treats an entry the same way throughout.
 */
#include "vis/render/VisLightSet.h"

#include <cmath>

namespace {

// (first index, values...) runs of the defaults; indices not listed keep
// their values when the defaults are restored.
struct SDefaultRun {
  uint32_t first;
  uint32_t count;
  float values[4];
};

constexpr SDefaultRun kDefaults[] = {
    {0, 3, {7e-7f, 5.5e-7f, 4e-7f}},
    {3, 4, {1.0f, 1.0f, 1.0f, 1.0f}},
    {7, 3, {1.0f, 1.0f, 1.0f}},
    {10, 3, {1.0f, 1.0f, 1.0f}},
    {13, 1, {0.007f}},
    {14, 3, {1350.0f, 1350.0f, 1350.0f}},
    {17, 3, {0.0002f, 0.0006f, 0.002f}},
    {20, 3, {3e-6f, 3e-6f, 3e-6f}},
    {23, 3, {0.0f, 1.0f, 0.0f}},
    {26, 3, {0.0f, -1.0f, 0.0f}},
    {29, 4, {0.1f, 1.0f, 1.0f, 1.0f}},
    {35, 4, {0.0001f, 0.01f, 0.3f, 0.3f}},
    {41, 2, {0.3f, 0.15f}},
    {44, 3, {0.3f, 0.3f, 0.3f}},
    {47, 4, {0.4f, 0.5f, 0.0f, 0.5f}},
    {51, 3, {0.0f, 0.0f, 0.3f}},
};

}  // namespace

void SVisLightSet::RestoreDefaults() {
  for (const SDefaultRun& run : kDefaults)
    for (uint32_t k = 0; k < run.count; ++k) v[run.first + k] = run.values[k];
}

SVisLightSet::EKind SVisLightSet::KindOf(uint32_t i) {
  // Index 5 is additive although its neighbours 4 and 6 are multiplicative.
  if (i <= 4 || i == 6 || (i >= 14 && i <= 22) || (i >= 29 && i <= 40)) return EKind::kMultiplicative;
  if ((i >= 23 && i <= 28) || i == 43) return EKind::kNone;
  return EKind::kAdditive;
}

SVisLightSet SVisLightSet::Product(const SVisLightSet& a, const SVisLightSet& b) {
  // Starting from a copy of a is what keeps a's directions and flag, which the loop passes over.
  SVisLightSet r = a;
  for (uint32_t i = 0; i < kCount; ++i) {
    switch (KindOf(i)) {
      case EKind::kMultiplicative: r.v[i] = a.v[i] * b.v[i]; break;
      case EKind::kAdditive: r.v[i] = a.v[i] + b.v[i]; break;
      case EKind::kNone: break;
    }
  }
  return r;
}

SVisLightSet SVisLightSet::Power(const SVisLightSet& a, float t) {
  SVisLightSet r = a;
  for (uint32_t i = 0; i < kCount; ++i) {
    switch (KindOf(i)) {
      // Multiplicative entries must not be negative, since a fractional power of a negative number
      // is NaN.
      case EKind::kMultiplicative: r.v[i] = std::pow(a.v[i], t); break;
      case EKind::kAdditive: r.v[i] = a.v[i] * t; break;
      case EKind::kNone: break;
    }
  }
  return r;
}

SVisLightSet SVisLightSet::Blend(const SVisLightSet& from, const SVisLightSet& to, float t) {
  // Halfway between 1 and 4 a multiplicative entry is 2, while an additive one between 0.2 and 0.6
  // is 0.4. Entries of no kind come from the first set, whatever t is.
  return Product(Power(from, 1.0f - t), Power(to, t));
}
