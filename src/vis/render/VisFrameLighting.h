#pragma once
// The light of the visual world, frame by frame: the lighting files (base
// and weather) with a smooth blend when the weather changes, the sun and the
// moon on their daily paths, and the automatic exposure measured from the
// scene and smoothed; the result goes to the sky, which the terrain and the
// vegetation read.

#include <cstdint>
#include <functional>
#include <string>

#include "vis/render/VisLightSet.h"
#include "vis/render/VisLightingFile.h"

// What the frame lighting needs of the sky (the atmosphere of the terrain
// system in the game; a recording stand-in in tests).
class IVisSky {
 public:
  virtual ~IVisSky() = default;
  // The light set with its day-and-night block, albedo and fog coordinates.
  virtual void SetLightSet(const SVisLightSet& set) = 0;
  // Everything derived again (ApplyLighting) or the per-frame update.
  virtual void Recompute() = 0;
  virtual void Update() = 0;
  virtual float GetExposureBase() const = 0;
  virtual void SetExposureFactor(float factor) = 0;
};

struct SVisSunMoonPaths {
  float sunRise = 4.0f, sunRiseAzimuth = 80.0f;
  float sunSet = 20.0f, sunSetAzimuth = 280.0f;
  float sunElevation = 60.0f;
  float moonRise = 20.0f, moonRiseAzimuth = 150.0f;
  float moonSet = 28.0f, moonSetAzimuth = 250.0f;
  float moonElevation = 30.0f;
};

// One frame's inputs from the visual main.
struct SVisLightingFrame {
  bool autoLighting = true;
  std::string weatherFile;  // the current weather's lighting file
  float weatherBlend = 0.0f;
  float dayTime = 0.0f;  // fraction of a day
  uint32_t flags = 0;    // display settings (0x20 glow, 0x80 automatic exposure)
};

class CVisFrameLighting {
 public:
  static constexpr float kWeatherCloudBlend = 30.0f;

  // The sky may be null (nothing to hand the light to).
  CVisFrameLighting(IVisSky* sky, IVisLightingTarget& target);

  // Defaults, the base file, the weather's file on top, then the result to
  // the sky and both blend sets, and the sun and moon for the day time.
  void LoadConfiguration(const std::string& weatherFile, float dayTime);
  // Steps 5-8 of a frame: weather blend, sky, exposure, apply or update.
  // Returns true when the light was applied in full this frame.
  bool PrepareFrame(const SVisLightingFrame& frame);
  // The scene's luminance measurement (0 or below: none).
  void SetMeasurement(std::function<float()> measure) { m_measure = std::move(measure); }
  // Sun and moon directions of the light set for the day time.
  void UpdateSunAndMoon(float dayTime);
  // The sky gets the set and recomputes; then `afterApply` (the terrain and
  // the fog of war) runs.
  void ApplyLighting();
  void SetAfterApply(std::function<void()> after) { m_afterApply = std::move(after); }

  // The gain of a smoothed luminance: 1 when switched off, or when the
  // sky's base times the target is not positive (no finite gain).
  static float ExposureGain(float smoothed, float base, float target, float power);

  SVisLightSet& GetLightSet() { return m_lightSet; }
  const SVisLightSet& GetLightSet() const { return m_lightSet; }
  const SVisLightSet& GetBlendFrom() const { return m_blendFrom; }
  const SVisLightSet& GetBlendTo() const { return m_blendTo; }
  SVisLightingValues& Values() { return m_values; }
  const std::string& GetWeatherFile() const { return m_weatherFile; }
  float GetWeatherBlend() const { return m_weatherBlend; }
  uint32_t GetExposureFrame() const { return m_exposureFrame; }
  const float* GetLuminanceHistory() const { return m_luminance; }
  float GetSmoothedLuminance() const { return m_smoothed; }
  uint32_t GetApplyCountdown() const { return m_applyCountdown; }

 private:
  void Exposure(uint32_t flags);

  IVisSky* m_sky;
  IVisLightingTarget& m_target;
  SVisLightSet m_lightSet, m_blendFrom, m_blendTo;
  SVisLightingValues m_values;
  SVisSunMoonPaths m_paths;
  std::string m_weatherFile;
  float m_weatherBlend = 0.0f;
  uint32_t m_exposureFrame = 0;
  float m_luminance[4] = {0.71f, 0.71f, 0.71f, 0.71f};
  float m_smoothed = 0.71f;
  uint32_t m_applyCountdown = 1;
  std::function<float()> m_measure;
  std::function<void()> m_afterApply;
};
