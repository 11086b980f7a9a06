#pragma once
// The one store of named water looks that every water surface shares:
// colour sets (tint, particles, turbidity, pure water, reflection), wave sets
// (four travelling waves and two ripples) and lava sets, read from
// "base/data/waterParameters.xml". Materials that draw water listen to it and
// derive their shader constants with the two functions below, so that all
// water looks alike for the same set names.

#include <map>
#include <vector>
#include <string>

#include "base/BaseSingleton.h"

struct SMtlWaterColorParameters {
  float tintColor[3] = {1, 1, 1};
  float particleColor[3] = {0.15f, 0.3f, 0.05f};
  float turbidity = 0.5f;
  bool bH2O = true;
  bool bReflection = true;
};

struct SMtlWaterWave {
  float amplitude = 0.0f;
  float wavelength = 0.0f;
  float direction = 0.0f;  // degrees
  float speed = 0.0f;
};

struct SMtlWaterWaveParameters {
  SMtlWaterWave waves[4];    // wave0 .. wave3
  SMtlWaterWave ripples[2];  // ripple0, ripple1
};

struct SMtlWaterLavaParameters {
  std::string diffuseTexture;
  float coldColor[3] = {0, 0, 0};
  float hotColor[3] = {0, 0, 0};
  float coldRadiance = 0, hotRadiance = 0, noiseSize = 0, noiseSpeed = 0, noiseTurbulence = 0, noiseHardness = 0,
        colorPerturb = 0, temperaturePerturb = 0, hdrExponent = 0;
};

struct SMtlWaterColorConstants {
  float B[3];        // scattering of pure water
  float A[3];        // absorption of pure water
  float T;           // turbidity extinction
  float E[3];        // tint extinction
  float AE[3];       // A + E
  float P[3];        // particle colour term
  float halfK[3];    // half the total extinction
  float R[3];        // scattering ratio
  bool bReflection;
};

struct SMtlWaterWaveConstants {
  float waves[4][4];       // (-sin d / L, 0, -cos d / L, S / L)
  float amplitudes[4];
  float ripples[2][2][4];  // per ripple (-cos d / L, 0, sin d / L, S / L), then as a wave
  float rippleAmplitudes[2];
};

class CMtlWaterParametersListener {
 public:
  virtual ~CMtlWaterParametersListener();
  virtual void OnWaterParametersChanged() = 0;
};

class CGeoBox;

// A water body that lends its wave set and level to what lies over it (the
// water decals): the map's lakes and rivers, and the ocean as the world's
// default.
class CMtlWaterParametersProvider {
 public:
  virtual ~CMtlWaterParametersProvider() = default;
  // True when the body covers the box (x and z; y is not consulted).
  virtual bool CoversBox(const CGeoBox& box) const = 0;
  virtual float GetWaterHeight() const = 0;
  virtual const std::string& GetWaveSetName() const = 0;
};

class CMtlWaterParameters final : public CBaseSingletonT<CMtlWaterParameters> {
 public:
  static constexpr const char* kPath = "base/data/waterParameters.xml";

  const SMtlWaterColorParameters& GetColorParameters(const std::string& name) const;
  const SMtlWaterWaveParameters& GetWaveParameters(const std::string& name) const;
  const SMtlWaterLavaParameters& GetLavaParameters(const std::string& name) const;
  // The three "default" entries back to the built-in values.
  void ResetToDefaults();
  // Stores every set of the file, replacing sets of the same name. A file
  // that cannot be read or parsed throws the XML document's error; the sets
  // stored before stay.
  void Load(const std::string& path);
  void NotifyListeners();
  // A listener is held once; told in the order it was added.
  void AddListener(CMtlWaterParametersListener* listener);
  void RemoveListener(CMtlWaterParametersListener* listener);

 private:
  friend class CBaseSingletonT<CMtlWaterParameters>;
  CMtlWaterParameters();
  std::map<std::string, SMtlWaterColorParameters> m_colors;
  std::map<std::string, SMtlWaterWaveParameters> m_waves;
  std::map<std::string, SMtlWaterLavaParameters> m_lavas;
  std::vector<CMtlWaterParametersListener*> m_listeners;
};

SMtlWaterColorConstants ComputeWaterColorConstants(const SMtlWaterColorParameters& p);
// A wave of wavelength 0 (an absent attribute) gets all-zero constants.
SMtlWaterWaveConstants ComputeWaterWaveConstants(const SMtlWaterWaveParameters& p);
