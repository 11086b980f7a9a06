/*
 * Spreads one flat array of light values over the atmosphere's named fields and passes the other
 * sky calls straight on. The atmosphere is held by reference and must outlive this object.
 */
#include "vis/render/VisAtmosphereSky.h"

#include <algorithm>
#include <iterator>

#include "trn/TrnAtmosphere.h"

void CVisAtmosphereSky::SetLightSet(const SVisLightSet& set) {
  float inputs[STrnSkyParameters::kInputFloats];
  std::copy(set.v, set.v + STrnSkyParameters::kInputFloats, inputs);
  m_atmosphere.SetLightSet(inputs);
  STrnDayNight& d = m_atmosphere.dayNight;
  // The order is the layout: entry i receives set[kDayNight + i], so i = 2 fills
  // dayAmbientModifier. The two unused fields hold their places; dropping one would shift each
  // value after it.
  float* block[] = {&d.dayVisionThreshold,   &d.daySkyModifier,   &d.dayAmbientModifier,   &d.dayDirectModifier,
                    &d.dayUnused,            &d.dayExposureTarget, &d.nightVisionThreshold, &d.nightSkyModifier,
                    &d.nightAmbientModifier, &d.nightDirectModifier, &d.nightUnused,       &d.nightExposureTarget,
                    &d.ambientInfluence,     &d.incidenceAtHorizon};
  for (uint32_t i = 0; i < std::size(block); ++i) *block[i] = set[SVisLightSet::kDayNight + i];
  // The flag arrives as a float, and a value other than zero, such as 0.5, becomes 1.
  d.ignoreHDRExponents = set[SVisLightSet::kIgnoreHDRExponents] != 0.0f ? 1 : 0;
  m_atmosphere.albedo = {set[44], set[45], set[46]};
  m_atmosphere.fogCoordinate0 = set[51];
  m_atmosphere.fogCoordinate1 = set[52];
  m_atmosphere.fogCoordinate2 = set[53];
}

void CVisAtmosphereSky::Recompute() { m_atmosphere.Rebuild(); }
void CVisAtmosphereSky::Update() { m_atmosphere.Update(); }
float CVisAtmosphereSky::GetExposureBase() const { return m_atmosphere.exposure.exposureTarget; }
void CVisAtmosphereSky::SetExposureFactor(float factor) { m_atmosphere.exposure.autoExposure = factor; }
