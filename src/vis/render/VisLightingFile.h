#pragma once
// The lighting configuration files: the base file and the weather's file on
// top of it. One reader puts a file's values onto a light set and the visual
// main's lighting values, and hands the sky, terrain and ocean values to a
// target. A file that cannot be read changes nothing.

#include <cstdint>
#include <string>

class CFastRandom;
class CVisClouds;
struct SVisLightSet;

inline constexpr const char* kVisLitConfig = "base/data/litConfig.xml";

// A sun, moon or star-field record of the sky.
struct SVisCelestialBody {
  std::string texture;
  float diameter = 0.0f;
  float modifier = 1.0f;
  // Star field only.
  float radiance = 1.0f;
  float azimuthOffset = 0.0f;
  float elevationOffset = 0.0f;
};

// The visual main's values that a lighting file sets (construction defaults).
struct SVisLightingValues {
  float exposureFilter = 0.125f;
  float exposurePower = 1.0f;
  float exposureTarget = 0.71f;
  // The scene's luminance response bounds; only a file sets them.
  bool hasMinResponse = false, hasMaxResponse = false;
  float minResponse = 0.0f, maxResponse = 0.0f;
  float postGlow[5] = {0.5f, 0.7f, 0.4f, 0.25f, 0.0313725f};
  float exposureAdjust = 0.71f;
  float mapBearing = 50.0f;
  float mapLatitude = 55.0f;
  float timeOfYear = 0.5f;
  float timeMoonPhase = 0.5f;
  float splashInterval = 2.0f;
  std::string splashFile = "base/gfx/common/stdsplash.xml";
  uint8_t oceanReflects = 0;
};

// Where the values beyond the light set go; every default does nothing.
class IVisLightingTarget {
 public:
  virtual ~IVisLightingTarget() = default;
  virtual void SetCelestialBodies(const SVisCelestialBody& /*sun*/, const SVisCelestialBody& /*moon*/,
                                  const SVisCelestialBody& /*stars*/) {}
  virtual void SetTerrainSpecular(bool /*on*/) {}
  virtual void SetOceanColorParameters(const std::string& /*name*/) {}
  virtual void SetOceanWaveParameters(const std::string& /*name*/) {}
  virtual void SetOceanWaterLevel(float /*level*/) {}
  // Whether "clouds" counts (the sky dome on; the map editor's registry
  // state, which would count too, is never entered in this game).
  virtual bool CloudsAllowed() const { return false; }
  // The cloud object the "clouds" element fills, made on first use; null
  // where there are no clouds.
  virtual CVisClouds* MakeClouds() { return nullptr; }
  // The generator of a cloud layer that is filled at once (blend time 0).
  virtual CFastRandom* GetCloudRandom() { return nullptr; }
};

// The path as the reader opens it: everything up to and including "redist/"
// goes.
std::string VisLightingPath(const std::string& path);

// Smallest scattering wavelength kept: 1/λ⁴ stays finite in single precision
// with room for the scattering constants (a 0 from a file filled the sky with
// inf and NaN).
inline constexpr float kVisMinWavelength = 1e-9f;

// Reads one file; false when it cannot be opened or parsed (nothing changed).
// The cloud layers blend to their new settings over the cloud blend time.
bool VisReadLightingFile(const std::string& path, SVisLightSet& set, SVisLightingValues& values,
                         IVisLightingTarget& target, float cloudBlendTime);
