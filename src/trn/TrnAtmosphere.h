#pragma once
// The one object through which the visual world is lit: it owns the sky
// record, the radiance map and the dome, and derives every frame the main
// light, an ambient light estimated from the sky with one ground bounce, a
// day-night exposure with its modifiers, the display-space direct and
// ambient colours, and the aerial perspective of a point (fog).
//
// A frame, as the visual layer drives it: SetLightSet (or Derive of `sky`)
// from the configuration; copy the day-night block, albedo and fog
// coefficients; set exposure.autoExposure; Rebuild when its countdown
// reaches zero, else Update; then hand GetTerrainTerms and `exposure` on.

#include <cstdint>
#include <memory>

#include "base/GeoVector3.h"
#include "trn/TrnSkyParameters.h"
#include "trn/TrnSkyRadianceMap.h"

class CTrnSkyDome;
class CTrnSkyDomeMesh;
class CDspView;

struct STrnExposure {
  CGeoVector3 liftedLightDirection;  // the main light, never quite at the horizon
  float autoExposure = 1.0f;         // written by the visual layer each frame
  float visionScale = 1.0f;
  float exposureValue = 1.0f;
  float skyModifier = 1.0f;
  float directModifier = 1.0f;
  float ambientModifier = 1.0f;
  float skyToDirect = 1.0f;
  float exposureTarget = 1.0f;  // the exposure base the frame lighting reads
};

// Copied as one block from the lighting configuration, in this order.
struct STrnDayNight {
  float dayVisionThreshold = 3.0f;
  float daySkyModifier = 1.0f;
  float dayAmbientModifier = 1.0f;
  float dayDirectModifier = 1.0f;
  float dayUnused = 1.0f;
  float dayExposureTarget = 1.0f;
  float nightVisionThreshold = 1e-5f;
  float nightSkyModifier = 1.0f;
  float nightAmbientModifier = 1.0f;
  float nightDirectModifier = 1.0f;
  float nightUnused = 1.0f;
  float nightExposureTarget = 0.1f;
  float ambientInfluence = 0.0f;
  float incidenceAtHorizon = 0.1f;
  uint8_t ignoreHDRExponents = 0;  // read by the object lighting
};

class CTrnAtmosphere {
 public:
  static constexpr uint32_t kMapWidth = 64;
  static constexpr uint32_t kMapHeight = 32;
  static constexpr uint32_t kDomeSteps = 17;

  explicit CTrnAtmosphere(uint32_t mapWidth = kMapWidth, uint32_t mapHeight = kMapHeight);
  virtual ~CTrnAtmosphere();
  CTrnAtmosphere(const CTrnAtmosphere&) = delete;
  CTrnAtmosphere& operator=(const CTrnAtmosphere&) = delete;

  // The light set's first 29 floats become the sky's inputs, derived.
  void SetLightSet(const float (&inputs)[STrnSkyParameters::kInputFloats]);
  // Derives every value of this object from s; writes s.ambientScatter and
  // hands the dome the sun's and moon's light.
  void UpdateLighting(STrnSkyParameters& s);
  // The frame step: a slice of the radiance map, and the sky of the frame
  // blended from its snapshots.
  void Update();
  // The full step after a load or a reload: both complete snapshots equal
  // the current sky and a third generation is under way.
  void Rebuild();

  // Transmittance and in-scattered colour (display space) of the path from
  // the eye to eye + offset.
  void AerialPerspective(const CGeoVector3& offset, CGeoVector3& transmittance, CGeoVector3& inScatter) const;
  // betaRayleigh + betaMie, and the radiance map's value, for a direction.
  void SkyQuery(const CGeoVector3& direction, CGeoVector3& extinction, CGeoVector3& radiance) const;
  CGeoVector3 ToneMap(const CGeoVector3& color) const;
  CGeoVector3 LightAtDistance(const CGeoVector3& up, float distance) const { return sky.LightAtDistance(up, distance); }
  // The terrain's eight atmosphere floats: extinction per channel and 0, the
  // fog coefficients c0, c1, c2 and 0.
  void GetTerrainTerms(float (&out)[8]) const;
  // Fog path length P(x) = c2 x^2 + c1 x + c0 at a distance.
  float FogPath(float distance) const;

  // The dome: the stars, sun and moon (the elevation transmittance table
  // first), and the sky hemisphere with the radiance map's two textures.
  void DrawBodies(CDspView& view);
  void DrawDome(CDspView& view);
  void DrawGradient(CDspView& view) { DrawBodies(view); }
  CTrnSkyDome& GetDome() { return *m_dome; }
  const CTrnSkyDome& GetDome() const { return *m_dome; }
  const CTrnSkyDomeMesh& GetDomeMesh() const { return *m_domeMesh; }
  CTrnSkyDomeMesh& GetDomeMesh() { return *m_domeMesh; }
  CTrnSkyRadianceMap& GetRadianceMap() { return m_radianceMap; }
  const CTrnSkyRadianceMap& GetRadianceMap() const { return m_radianceMap; }
  // The dome material's first and second texture weights for a colour space.
  void DomeWeights(bool linear, float& older, float& newer) const;
  // Sets the radiance map material's factors for this frame (DrawDome's first step).
  void SetDomeBlend(bool glow);

  // Rendering in the linear colour space (the device converts sRGB on
  // writes); otherwise display colours are square roots. Read from the
  // display main when there is one.
  bool IsLinear() const;

  STrnSkyParameters sky;

 private:
  std::unique_ptr<CTrnSkyDome> m_dome;
  std::unique_ptr<CTrnSkyDomeMesh> m_domeMesh;
  CTrnSkyRadianceMap m_radianceMap;

 public:
  CGeoVector3 mainLightColor;
  CGeoVector3 ambientMix;
  CGeoVector3 ambient;
  CGeoVector3 lightDirection;
  STrnExposure exposure;
  CGeoVector3 albedo{0.3f, 0.3f, 0.3f};
  float fogCoordinate0 = -1600.0f;
  float fogCoordinate1 = 0.0f;
  float fogCoordinate2 = 0.2f;
  CGeoVector3 cloudColor;
  float cloudCoverage = 0.0f;
  CGeoVector3 directLightSqrt{1, 0, 1};  // (1, 0, 1) until the first update
  CGeoVector3 directLight;
  CGeoVector3 ambientLightSqrt{1, 0, 1};
  CGeoVector3 ambientLight;
  STrnDayNight dayNight;
};
