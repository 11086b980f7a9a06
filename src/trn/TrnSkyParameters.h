#pragma once
// The sky record: 29 inputs from the lighting configuration (the first 29
// floats of a light set, in the same order), then the values derived from
// them by Derive: scattering coefficients, what reaches the ground of sun,
// moon and stars, and the main light. Rayleigh and Mie scattering over a
// spherical exponential atmosphere, evaluated in single precision with the
// base-2 table exponential and two 65-entry air-mass tables.

#include <cstdint>

#include "base/GeoVector3.h"

// Triples are RGB where they are colours; every field is plain floats, 86 in all.
struct STrnSkyParameters {
  static constexpr uint32_t kInputFloats = 29;
  static constexpr uint32_t kFloats = 86;
  // The smallest wavelength and twilight width used: smaller (or 0, from a
  // lighting file) would divide by zero and fill the sky with inf and NaN.
  static constexpr float kMinWavelength = 1e-11f;  // its fourth power is still above 0
  static constexpr float kMinTwilightWidth = 1.17549435e-38f;

  // Inputs.
  CGeoVector3 wavelength{7.0e-7f, 5.5e-7f, 4.0e-7f};
  float density = 1.0f;
  float fogConcentration = 0.5f;
  float fogBlueShift = 1.0f;
  float fogCoronaSize = 1.0f;
  CGeoVector3 airColor{1, 1, 1};
  CGeoVector3 fogColor{1, 1, 1};
  float twilightWidth = 0.012f;
  CGeoVector3 sunIrradiance{1350, 1350, 1350};
  CGeoVector3 moonIrradiance{0.001f, 0.003f, 0.01f};
  CGeoVector3 starIrradiance{1e-6f, 1e-6f, 1e-6f};
  CGeoVector3 sunDirection;
  CGeoVector3 moonDirection;
  // Derived.
  CGeoVector3 totalLight;
  CGeoVector3 mainLightColor;
  CGeoVector3 mainLightDirection;
  CGeoVector3 zenithTransmittance;
  CGeoVector3 ambientScatter;  // written by the atmosphere, kept by Derive
  float sunWeight = 0.0f;
  float moonWeight = 0.0f;
  CGeoVector3 betaRayleigh;
  CGeoVector3 betaMie;
  CGeoVector3 betaRayleighLog2;
  CGeoVector3 betaMieLog2;
  CGeoVector3 sunLight;
  CGeoVector3 sunLightAbove;
  CGeoVector3 sunLightAside;
  CGeoVector3 sunLightGround;
  CGeoVector3 moonLight;
  CGeoVector3 moonLightAbove;
  CGeoVector3 moonLightAside;
  CGeoVector3 moonLightGround;
  CGeoVector3 starLight;
  float twilightScale = 0.0f;

  // The defaults, derived.
  STrnSkyParameters();

  // The first 29 floats of source.
  void CopyInputs(const STrnSkyParameters& source);
  void CopyInputs(const float (&inputs)[kInputFloats]);
  void GetInputs(float (&out)[kInputFloats]) const;
  // CopyInputs, then every derived value but ambientScatter.
  void Derive(const STrnSkyParameters& source);
  void Derive(const float (&inputs)[kInputFloats]);
  void Derive() { Derive(*this); }
  // Radiance of the sky seen from the ground along a unit direction.
  CGeoVector3 SkyRadiance(const CGeoVector3& direction) const;
  // Sun and moon light reaching a point `distance` metres along the ground,
  // for a local up direction.
  CGeoVector3 LightAtDistance(const CGeoVector3& up, float distance) const;
  // Transmittance of a ray leaving the ground with an elevation sine.
  CGeoVector3 Transmittance(float elevationSine) const;

  // Path lengths in metres through the Rayleigh (8400 m) and Mie (1200 m)
  // layers for an elevation sine; below the horizon they grow by 157000 m per
  // 1/64 of the sine.
  static float RayleighPathLength(float elevationSine);
  static float MiePathLength(float elevationSine);
  static const float* RayleighAirMassTable();  // 65 entries, elevation sine i / 64
  static const float* MieAirMassTable();
};
static_assert(sizeof(STrnSkyParameters) == STrnSkyParameters::kFloats * sizeof(float));

// (2^x, 2^y, 2^z) through the power table, and (e^x, e^y, e^z) at full precision.
CGeoVector3 ExpVector2(const CGeoVector3& v);
CGeoVector3 ExpVector(const CGeoVector3& v);
// x^n by repeated squaring; 1 / x^|n| for negative n.
float PowInt(float x, int32_t n);
