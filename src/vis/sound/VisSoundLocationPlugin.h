#pragma once
// The music of places: when the player's avatar walks into a music zone its
// opening plays, then its loop; leaving the zone (by more than 7 m) fades
// the music out. Works only once the map's opening music is nearly over.

#include <cstdint>
#include <string>

#include "base/Config.h"
#include "base/GeoVector3.h"
#include "snd/SndMain.h"

class CGdEntityMusicZone;
class CGdEntityZone;
class CVisSound;

// Whether the ground point lies in the zone, widened by the margin.
bool SoundZoneContains(const CGdEntityZone& zone, float x, float z, float margin);

class CVisSoundLocationPlugin final : public CSndPlugin, public CConfigListener {
 public:
  // Leaving counts only this far outside the zone.
  static constexpr float kLeaveMargin = 7.0f;

  CVisSoundLocationPlugin(CSndMain& sound, CVisSound& owner);
  ~CVisSoundLocationPlugin() override;

  void Update() override;
  void OnConfigChanged(const std::string&, const std::string&, const SConfigValue&) override {}

  void SetTestPoint(const CGeoVector3& point) { m_testPoint = point; }
  void Resume() { m_suspended = 0; }
  bool IsSuspended() const { return m_suspended != 0; }
  const CGdEntityMusicZone* GetCurrentZone() const { return m_zone; }
  const std::string& GetStatusText() const { return m_status; }

 private:
  CSndMain& m_sound;
  CVisSound& m_owner;
  CGeoVector3 m_testPoint;
  const CGdEntityMusicZone* m_zone = nullptr;
  uint32_t m_zoneId = 0;
  int32_t m_enabled = 1;
  int32_t m_suspended = 0;
  std::string m_status;
};
