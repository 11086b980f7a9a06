#pragma once
// The ambience of the place the camera looks at: a looping stereo bed and,
// now and then, a positioned one-shot around that point. Atmosphere zones
// name a set file for inside and one for outside their hour window; where no
// zone applies the map's day or night set plays.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/Config.h"
#include "base/GeoVector3.h"
#include "snd/SndMain.h"

class CGdEntityAtmoZone;
class CVisSound;

struct SVisAtmosphereVariant {
  uint32_t weight = 0;
  std::string file;
  float volume = 1.0f;  // times the set's volume
  float falloffMin = 2.0f;
  float falloffMax = 80.0f;
};

struct SVisAtmosphereSet {
  std::string name;
  std::string stereoFile;
  float stereoVolume = 1.0f;
  std::vector<SVisAtmosphereVariant> variants;
};

class CVisSoundAtmospherePlugin final : public CSndPlugin, public CConfigListener {
 public:
  static constexpr uint32_t kBedFadeMs = 1000;

  CVisSoundAtmospherePlugin(CSndMain& sound, CVisSound& owner);
  ~CVisSoundAtmospherePlugin() override;

  void Update() override;
  void OnConfigChanged(const std::string&, const std::string&, const SConfigValue&) override {}

  void SetPoints(const CGeoVector3& focus, const CGeoVector3& avatar) {
    m_focus = focus;
    m_avatar = avatar;
  }
  // Loads the set named by `set.name` (cached) and draws a variant; false
  // without a file, on a reading error or when no variant is drawn.
  bool GetAtmosphereSet(SVisAtmosphereSet& set, SVisAtmosphereVariant& variant);
  // The set file for the hour among the hit zones (weights: distances
  // truncated) or the map's defaults; the draw is taken from the generator.
  std::string ChooseSetFile(float hour, const CGdEntityAtmoZone** found, uint32_t* hits);

  const std::string& GetStatusText() const { return m_status; }

 private:
  CSndMain& m_sound;
  CVisSound& m_owner;
  CGeoVector3 m_focus;
  CGeoVector3 m_avatar;
  std::map<std::string, SVisAtmosphereSet> m_cache;
  int32_t m_enabled = 1;
  std::string m_stereoFile;
  uint32_t m_stereoHandle = 0;
  const CGdEntityAtmoZone* m_zone = nullptr;
  std::string m_status;
};
