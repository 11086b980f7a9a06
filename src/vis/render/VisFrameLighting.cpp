/*
 * Keeps one light set for the visual world, changes it frame by frame and hands it to the sky.
 * LoadConfiguration fills it and both blend ends from the files. PrepareFrame then blends it when
 * automatic lighting is on, writes the sun and moon directions over the blended entries, gives the
 * set to the sky and sets the exposure factor. The sky's Recompute or Update comes last, so that
 * it works from both. Without a sky the set and the exposure state are still kept up.
 */
#include "vis/render/VisFrameLighting.h"

#include <cmath>
#include <numbers>

#include "vis/base/VisDisplaySettings.h"

namespace {

// Elevation and azimuth along a path from rise to set at hour h; the
// direction (cos e · cos a, sin e, cos e · sin a).
void PathDirection(float h, float rise, float riseAzimuth, float set, float setAzimuth, float elevation,
                   float out[3]) {
  constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;
  const float d = set - rise;
  // Half a cosine wave from rise to set. With the sun's defaults (4 to 20, 60 degrees) hour 4
  // gives 0, the horizon, hour 12 the full 60, and hour 0 about -42, below the horizon. Rise and
  // set must differ.
  const float e = elevation * std::cos(std::numbers::pi_v<float> * (h - (rise + set) / 2.0f) / d) * kDeg;
  const float a = (90.0f - (riseAzimuth + (h - rise) * (setAzimuth - riseAzimuth) / d)) * kDeg;
  out[0] = std::cos(e) * std::cos(a);
  out[1] = std::sin(e);
  out[2] = std::cos(e) * std::sin(a);
}

}  // namespace

CVisFrameLighting::CVisFrameLighting(IVisSky* sky, IVisLightingTarget& target) : m_sky(sky), m_target(target) {}

void CVisFrameLighting::LoadConfiguration(const std::string& weatherFile, float dayTime) {
  m_lightSet.RestoreDefaults();
  VisReadLightingFile(kVisLitConfig, m_lightSet, m_values, m_target, 0.0f);
  if (!weatherFile.empty()) VisReadLightingFile(weatherFile, m_lightSet, m_values, m_target, 0.0f);
  if (m_sky) m_sky->SetLightSet(m_lightSet);
  m_blendFrom = m_blendTo = m_lightSet;
  UpdateSunAndMoon(dayTime);
}

void CVisFrameLighting::UpdateSunAndMoon(float d) {
  const float h = 24.0f * (d - std::floor(d));
  const SVisSunMoonPaths& p = m_paths;
  PathDirection(h, p.sunRise, p.sunRiseAzimuth, p.sunSet, p.sunSetAzimuth, p.sunElevation,
                &m_lightSet.v[SVisLightSet::kSunDirection]);
  // The moon's hour runs from 12 to 36, so that its night is continuous.
  const float hm = 24.0f * (d - std::floor(d + 0.5f) + 1.0f);
  // At two in the morning d is 1/12 and hm is 26, inside the moon's 20 to 28, where the sun's hour
  // would be 2.
  PathDirection(hm, p.moonRise, p.moonRiseAzimuth, p.moonSet, p.moonSetAzimuth, p.moonElevation,
                &m_lightSet.v[SVisLightSet::kMoonDirection]);
}

void CVisFrameLighting::ApplyLighting() {
  if (m_sky) {
    m_sky->SetLightSet(m_lightSet);
    m_sky->Recompute();
  }
  if (m_afterApply) m_afterApply();
}

float CVisFrameLighting::ExposureGain(float smoothed, float base, float target, float power) {
  if (!(power > 0.0f)) return 1.0f;
  const float reference = base * target;
  if (!(reference > 0.0f) || !std::isfinite(reference)) return 1.0f;
  // A scene twice as bright as wanted is halved at power 1: 1.42 against 1 · 0.71 gives 0.5.
  return std::pow(smoothed / reference, -power);
}

void CVisFrameLighting::Exposure(uint32_t flags) {
  const float adjust = (flags & kVisFlagGlow) ? m_values.exposureAdjust : 1.0f;
  if (!(flags & kVisFlagAutoExposure)) {
    if (m_sky) m_sky->SetExposureFactor(adjust);
    return;
  }
  if (m_exposureFrame == 0) {
    float l = m_measure ? m_measure() : 0.0f;
    // No measurement, 0, a negative value or NaN counts as the target.
    if (!(l > 0.0f)) l = m_values.exposureTarget;
    for (int i = 3; i > 0; --i) m_luminance[i] = m_luminance[i - 1];
    m_luminance[0] = l;
  }
  m_exposureFrame = (m_exposureFrame + 1) % 3;
  // The weights 8, 4, 2 and 1 add up to 15, hence the factor 1/15. The history moves on every
  // third call, the smoothing on each.
  const float w =
      (8.0f * m_luminance[0] + 4.0f * m_luminance[1] + 2.0f * m_luminance[2] + m_luminance[3]) * 0.06666667f;
  m_smoothed += (w - m_smoothed) * m_values.exposureFilter;
  const float base = m_sky ? m_sky->GetExposureBase() : 1.0f;
  const float gain = ExposureGain(m_smoothed, base, m_values.exposureTarget, m_values.exposurePower);
  if (m_sky) m_sky->SetExposureFactor(gain * adjust);
}

bool CVisFrameLighting::PrepareFrame(const SVisLightingFrame& frame) {
  // 5. The weather's light.
  if (frame.autoLighting) {
    if (frame.weatherFile != m_weatherFile) {
      m_weatherFile = frame.weatherFile;
      // The blend starts from the light as it stands, even halfway through an earlier blend. Only
      // the light set blends; m_values takes the file's values at once.
      m_blendFrom = m_lightSet;
      m_blendTo.RestoreDefaults();
      VisReadLightingFile(m_weatherFile, m_blendTo, m_values, m_target, kWeatherCloudBlend);
      m_weatherBlend = 0.0f;
    }
    const float t = frame.weatherBlend;
    m_weatherBlend = t;
    // Exactly 0 means the new set in full, although Blend at 0 would return the old one.
    m_lightSet = t == 0.0f ? m_blendTo : SVisLightSet::Blend(m_blendFrom, m_blendTo, t);
    UpdateSunAndMoon(frame.dayTime);
  }
  // 6-7.
  if (m_sky) m_sky->SetLightSet(m_lightSet);
  Exposure(frame.flags);
  // 8. The first frame applies the light in full; the others update the sky.
  if (m_applyCountdown != 0 && --m_applyCountdown == 0) {
    ApplyLighting();
    return true;
  }
  if (m_sky) m_sky->Update();
  return false;
}
