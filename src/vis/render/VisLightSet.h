#pragma once
// The lighting parameters of a visual world: 54 floats by index (scattering
// wavelengths, air and fog, irradiances, the sun and moon directions, the
// day-and-night block, albedo, fog coordinates), and the blend algebra the
// weather uses between two sets: multiplicative entries blend geometrically,
// additive ones linearly.

#include <cstdint>

struct SVisLightSet {
  static constexpr uint32_t kCount = 54;
  enum : uint32_t {
    kWavelength = 0,
    kDensity = 3,
    kFogConcentration = 4,
    kFogBlueShift = 5,
    kTwilightWidth = 13,
    kSunIrradiance = 14,
    kMoonIrradiance = 17,
    kStarIrradiance = 20,
    kSunDirection = 23,
    kMoonDirection = 26,
    kDayNight = 29,  // 29-43 go to the sky's day-and-night block
    kDayNightCount = 15,
    kAmbientInfluence = 41,
    kIgnoreHDRExponents = 43,  // 8-bit flag, 0 or 1
    kAlbedo = 44,
    kFogCoordinates = 51,
  };
  // How an entry combines: a · b and a^t, a + b and a · t, or not at all
  // (directions are recomputed, the flag comes from the first operand).
  enum class EKind : uint8_t { kMultiplicative, kAdditive, kNone };

  float v[kCount];

  // Every entry the defaults set; 33, 34, 39 and 40 (which the defaults
  // leave alone) start as the sky's own day-night values, since exposure
  // targets of 0 would leave a world without a lighting file black.
  SVisLightSet() : v{} {
    v[33] = 1.0f;
    v[34] = 1.0f;
    v[39] = 1.0f;
    v[40] = 0.1f;
    RestoreDefaults();
  }
  void RestoreDefaults();

  float& operator[](uint32_t i) { return v[i]; }
  float operator[](uint32_t i) const { return v[i]; }

  static EKind KindOf(uint32_t index);
  // A ⊗ B.
  static SVisLightSet Product(const SVisLightSet& a, const SVisLightSet& b);
  // A^t.
  static SVisLightSet Power(const SVisLightSet& a, float t);
  // from^(1 - t) ⊗ to^t.
  static SVisLightSet Blend(const SVisLightSet& from, const SVisLightSet& to, float t);
};
