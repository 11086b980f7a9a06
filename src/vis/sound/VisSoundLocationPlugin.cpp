/*
 * Chooses location music from the test point on each update. Update looks for the music zone that
 * holds the point and compares it with the remembered one: a new zone starts an opening, the same
 * zone keeps its loop going, and no zone at all may stop the music. The remembered zone is kept as
 * a pointer with its id, and both must change together. SetTestPoint supplies the position and
 * Resume lifts a suspension taken over from the world.
 */
#include "vis/sound/VisSoundLocationPlugin.h"

#include "gd/GdMain.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdEntityZone.h"
#include "gd/world/GdSpatialQuery.h"
#include "gd/world/GdWorld.h"
#include "snd/SndMusicManager.h"
#include "vis/base/VisTime.h"
#include "vis/sound/VisSound.h"

namespace {

constexpr uint32_t kVisLocationRemainingMs = 2000;
constexpr int32_t kVisKindOpening = 5;
constexpr int32_t kVisKindLocation = 7;
constexpr int32_t kVisKindPlatform = 8;

}  // namespace

bool SoundZoneContains(const CGdEntityZone& zone, float x, float z, float margin) { return zone.Contains(x, z, margin); }

CVisSoundLocationPlugin::CVisSoundLocationPlugin(CSndMain& sound, CVisSound& owner) : m_sound(sound), m_owner(owner) {
  if (CGdMain* game = owner.GetGdMain())
    if (const CGdWorld* world = game->GetWorld()) m_suspended = world->GetMusicWaitForCutScene();
  if (CConfig* config = CConfig::Instance())
    config->AddListener(this, "CVisSoundLocationPlugin::CVisSoundLocationPlugin");
}

CVisSoundLocationPlugin::~CVisSoundLocationPlugin() {
  if (CConfig::HasInstance()) CConfig::Instance()->RemoveListener(this);
}

void CVisSoundLocationPlugin::Update() {
  if (!m_enabled || m_suspended || !m_owner.IsOpeningMusicDone() || !m_owner.GetGdMain()) return;
  // The current zone is found again by id: the map may have removed it.
  if (m_zone && m_owner.GetGdMain()->GetIdAdministration().GetEntity(m_zoneId) != m_zone) m_zone = nullptr;
  CSndMusicManager& music = m_sound.GetMusicManager();
  const float x = m_testPoint.x, z = m_testPoint.z;
  CGdSpatialQuery query;
  query.QueryAll(SGdCategoryMask::Of(kGdCategoryMusicZone));
  const CGdEntityMusicZone* found = nullptr;
  float nearest = 0.0f;
  while (CGdEntityPositioned* entity = query.Next()) {
    if (entity->GetCategory() != kGdCategoryMusicZone) continue;
    const auto* zone = static_cast<const CGdEntityMusicZone*>(entity);
    if (!SoundZoneContains(*zone, x, z, 0.0f)) continue;
    // Where zones overlap, the one whose position is nearest on the ground wins. Squared distances
    // are enough for comparing: offsets of 3 and 4 give 25. On a tie the zone found first stays.
    const CGeoVector3& at = zone->GetWorldPosition();
    const float d = (at.x - x) * (at.x - x) + (at.z - z) * (at.z - z);
    if (!found || d < nearest) {
      found = zone;
      nearest = d;
    }
  }
  if (!found) {
    // Entering is tested with no margin but leaving with kLeaveMargin, so a point wavering at the
    // border does not stop and restart the music. At 5 m outside, the zone stays remembered and
    // its music runs on.
    if (m_zone && !SoundZoneContains(*m_zone, x, z, kLeaveMargin)) {
      if (music.IsLocationMusicPlaying())
        music.StopLocationMusic(music.GetFade(kVisKindLocation, kVisKindPlatform));
      m_zone = nullptr;
    }
    m_status.clear();
    return;
  }
  // The draw lies between 0 and 0.99, so a chance of 0 never takes the second set and a chance of
  // 1 takes it every time. It is made anew on each update that finds a zone.
  const float draw = static_cast<float>(m_owner.GetRandom().NextInt(0, 99)) * 0.01f;
  const SGdMusicSet& set = found->GetMusicSet(found->GetSecondSetChance() > draw ? 1 : 0);
  const CVisTime* clock = m_owner.GetClock();
  // Day time is a fraction of the day; without a clock it counts as midday. Both ends of the
  // zone's window belong to it.
  const float t = clock ? clock->GetDayTime() : 0.5f;
  const bool inWindow = found->GetDayTimeStart() <= t && t <= found->GetDayTimeEnd();
  const std::string status = "def.opening:" + set.DefaultOpening + ",def.loop:" + set.DefaultLoop +
                             ",alt.opening:" + set.AlternativeOpening + ",alt.loop:" + set.AlternativeLoop;
  if (found == m_zone) {
    m_status = status;
    bool loop = false;
    // With 1500 ms left the track is faded out and the loop requested in the same update, so no
    // gap opens between them. Otherwise the loop is requested only while neither platform nor
    // opening music plays, which lets the zone's opening finish first.
    if (music.IsLocationMusicPlaying() && music.GetLocationMusicRemaining() < kVisLocationRemainingMs) {
      music.StopLocationMusic(music.GetFade(kVisKindLocation, kVisKindLocation));
      loop = true;
    } else {
      loop = !music.IsPlatformMusicPlaying() && !music.IsOpeningMusicPlaying();
    }
    if (!loop) return;
    if (inWindow && !set.DefaultLoop.empty()) music.PlayLocationMusic(CSndPlaylist::Single(set.DefaultLoop));
    else if (!set.AlternativeLoop.empty()) music.PlayLocationMusic(CSndPlaylist::Single(set.AlternativeLoop));
    return;
  }
  // Another zone with the same first set counts as the same place.
  if (m_zone && m_zone->GetMusicSet(0).Equals(found->GetMusicSet(0))) return;
  m_status = status;
  // The id is stored beside the pointer so that the next update can look the entity up and compare
  // addresses before it uses the zone.
  m_zone = found;
  m_zoneId = found->GetId();
  if (music.IsOpeningMusicPlaying()) music.StopOpeningMusic(music.GetFade(kVisKindOpening, kVisKindOpening));
  // A set without an opening uses its loop in that place, so a zone that names only loops still
  // starts with music.
  const std::string& first = set.DefaultOpening.empty() ? set.DefaultLoop : set.DefaultOpening;
  const std::string& second = set.AlternativeOpening.empty() ? set.AlternativeLoop : set.AlternativeOpening;
  if (inWindow && !first.empty()) music.PlayOpeningMusic(CSndPlaylist::Single(first), 0);
  else if (!second.empty()) music.PlayOpeningMusic(CSndPlaylist::Single(second), 0);
}
