#pragma once
// The atmosphere as the frame lighting's sky: the light set's first 29
// floats are its inputs, 29-43 its day-and-night block, then the albedo and
// the fog coordinates; the exposure factor written is its automatic
// exposure, the base read its exposure target.

#include "vis/render/VisFrameLighting.h"

class CTrnAtmosphere;

class CVisAtmosphereSky final : public IVisSky {
 public:
  explicit CVisAtmosphereSky(CTrnAtmosphere& atmosphere) : m_atmosphere(atmosphere) {}
  void SetLightSet(const SVisLightSet& set) override;
  void Recompute() override;
  void Update() override;
  float GetExposureBase() const override;
  void SetExposureFactor(float factor) override;

 private:
  CTrnAtmosphere& m_atmosphere;
};
