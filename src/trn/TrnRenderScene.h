#pragma once
// The terrain's side of a render scene: fog-of-war visibility from the
// coverage map, and the terrain light of every lit entry. Flag 0x40 scales
// the directional colours by the sun factor f^2 (f from where the entry's
// middle lies against the sun-shadow height: 0.5 at it, 1 a quarter of its
// height above, 0 a quarter below); flag 0x80 puts the light bounced off the
// ground (the sun's colours x its elevation x the light at the entry x the
// ground colour squared x 0.8) into the third colour; every lit record gets
// the eight atmosphere floats. With an atmosphere, every lit record takes its
// light parameters (the HDR-exponent flag, the vision scale and exposure x
// direct modifier) and, where the record asks, the aerial perspective of its
// centre. The visual world derives from it and adds its lights and object
// index.

#include <cstdint>

#include "dsp/drw/DrwRenderScene.h"

class CTrnAtmosphere;
class CTrnMain;

class CTrnRenderScene : public IDrwRenderScene {
 public:
  static constexpr float kBounce = 0.8f;

  explicit CTrnRenderScene(CTrnMain* terrain = nullptr) : m_terrain(terrain) {}
  void SetTerrain(CTrnMain* terrain) { m_terrain = terrain; }
  CTrnMain* GetTerrain() const { return m_terrain; }
  // The lighting environment (not owned); null: no light parameters.
  void SetAtmosphere(const CTrnAtmosphere* atmosphere) { m_atmosphere = atmosphere; }
  const CTrnAtmosphere* GetAtmosphere() const { return m_atmosphere; }

  bool HasFogOfWar() const override;
  uint32_t GetFogOfWarVisibility(const CGeoVector3& point) const override;
  bool HasTerrain() const override;
  float GetTerrainOcclusion(const CGeoBox& box) const override;
  void ApplyTerrainShadow(const CGeoBox& box, float (&directional)[12]) const override;
  void GetTerrainLightValues(float (&out)[2][4]) const override;
  bool HasSky() const override { return m_atmosphere != nullptr; }
  SDrwSkyLightSet GetSkyLightSet() const override;
  // Transmittance into the tint and in-scatter into the second colour.
  void GetSkyLightColours(const CGeoVector3& relative, float (&tint)[3], float (&second)[3]) const override;

  // f^2 for a box whose ground lies at `ground` under a shadow height.
  static float SunFactor(const CGeoBox& box, float ground, float shadowHeight);

 private:
  CTrnMain* m_terrain;
  const CTrnAtmosphere* m_atmosphere = nullptr;
};
