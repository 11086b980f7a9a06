/*
 * Decides which music may play and carries out the changes between kinds. A request first checks
 * the playing flags of the kinds that block it, then stops the kinds it displaces, picks a track
 * and starts it on a slot with a fade from the table. m_currentKind links these steps: it selects
 * the table row for the next fade-in, and most stops set it back to none. Each slot holds only the
 * effect runner of its current track and forgets it on fade-out. Opening music is also ended by a
 * timer that Update counts down.
 */
#include "snd/SndMusicManager.h"

#include <cstdlib>
#include <exception>

#include "base/FastRandom.h"
#include "base/FsFileSystem.h"
#include "base/XmlFile.h"
#include "base/XmlHandle.h"
#include "snd/SndChannel.h"
#include "snd/SndChannelManager.h"
#include "snd/SndMain.h"
#include "snd/SndSampleCache.h"
#include "snd/SndSampleData.h"
#include "snd/SndVolumeControl.h"

namespace {
constexpr int32_t kSpeechPriority = 4;
}  // namespace

int32_t SSndCrossFadeConfig::Get(int32_t playing, int32_t requested) const {
  // Kinds outside the table get the default of 2000 ms. Inside it the index runs row by row:
  // atmosphere (4) playing and battle (1) requested reads entry 4 * 11 + 1 = 45.
  if (playing < 0 || requested < 0 || playing >= static_cast<int32_t>(kSndMusicKindCount) ||
      requested >= static_cast<int32_t>(kSndMusicKindCount)) {
    return kDefaultFade;
  }
  return fades[static_cast<size_t>(playing) * kSndMusicKindCount + static_cast<size_t>(requested)];
}

std::string CSndPlaylist::PickTrack(CSndMain& sound) const {
  if (m_tracks.empty()) return "";
  // A single track is returned without drawing a number, so the generator's sequence does not
  // move.
  if (m_tracks.size() == 1) return m_tracks.front();
  return m_tracks[sound.GetRandom().NextRaw() % m_tracks.size()];
}

CSndChannelEffectState* CSndMusicSlot::Play(const std::string& fileName, uint32_t fadeInMs, int32_t loops) {
  if (fileName.empty() || !CFsFileSystem::Instance()->FileExists(fileName)) return nullptr;
  // The slot only forgets its previous effect here. To fade the old track, FadeOut has to be
  // called before Play.
  m_effect = nullptr;
  CSndSample sample(m_owner.GetSampleDataManager(), fileName, kSndDataStream);
  sample.categoryMask = 1u << kSndVolumeMusic;
  sample.loopCount = loops;
  sample.playMode = kSndPlayAnother;
  m_effect = m_owner.PlaySample(sample, CSndChannelEffectFadeIn(fadeInMs));
  return m_effect;
}

void CSndMusicSlot::FadeOut(uint32_t ms) {
  if (!m_effect) return;
  m_effect->Apply(CSndChannelEffectFadeOut(ms));
  // The fading track is no longer reachable through the slot: length and remaining time read 0,
  // and another seek or fade does nothing.
  m_effect = nullptr;
}

uint32_t CSndMusicSlot::GetLength() const { return m_effect ? m_effect->GetChannel().GetLength() : 0; }

void CSndMusicSlot::SeekRandom() {
  const uint32_t length = GetLength();
  // The test for 0 protects the modulo, and the result is always below the length, so Seek accepts
  // it.
  if (length != 0) Seek(m_owner.GetRandom().NextRaw() % length);
}

void CSndMusicSlot::Seek(uint32_t ms) {
  // A position at or past the end is ignored and the track plays on from where it is. Channels
  // that are not streams ignore seeks as well.
  if (!m_effect || ms >= GetLength()) return;
  if (auto* stream = dynamic_cast<CSndChannelStream*>(&m_effect->GetChannel())) stream->Seek(ms);
}

uint32_t CSndMusicSlot::GetRemaining() const {
  if (!m_effect) return 0;
  const CSndChannel& channel = m_effect->GetChannel();
  const uint32_t length = channel.GetLength();
  const uint32_t position = channel.GetPosition();
  // Compared before subtracting because both are unsigned: a length of 1000 with a position of
  // 1200 gives 0, not a huge number.
  return length > position ? length - position : 0;
}

CSndSpeechSlot::CSndSpeechSlot(CSndMain& owner) : m_owner(owner) {}

CSndSpeechSlot::~CSndSpeechSlot() { Stop(); }

void CSndSpeechSlot::Play(const std::string& fileName) {
  // Only one line speaks at a time. The sample is kept in the slot because Stop needs it to find
  // the channel again.
  Stop();
  m_sample = std::make_unique<CSndSample>(m_owner.GetSampleDataManager(), fileName, kSndDataStream);
  m_sample->categoryMask = 1u << kSndVolumeSpeech;
  m_sample->playMode = kSndPlayAnother;
  m_sample->priority = kSpeechPriority;
  m_sample->loopCount = 1;
  m_effect = m_owner.PlaySample(*m_sample, CSndChannelEffectNone(1.0f));
}

void CSndSpeechSlot::Stop() {
  if (!m_sample) return;
  // The channel is looked up by its sample, not through m_effect; if none plays it, only the
  // sample is released. The manager is null when no device opened. The lookup has to come before
  // the sample is reset.
  if (CSndChannelManager* channels = m_owner.GetChannelManager()) {
    if (CSndChannel* channel = channels->FindPlaying(*m_sample)) channel->Stop();
  }
  m_sample.reset();
  m_effect = nullptr;
}

CSndMusicManager::CSndMusicManager(CSndMain& owner, const SSndCrossFadeConfig& fades)
    : m_owner(owner),
      m_battle(owner),
      m_atmosphereA(owner),
      m_atmosphereB(owner),
      m_menu(owner),
      m_fades(fades),
      m_opening(owner),
      m_locationA(owner),
      m_locationB(owner),
      m_platform(owner),
      m_death(owner),
      m_speech(owner) {}

// Needs the owner's channel and sample data managers alive, so this object must be destroyed
// before them.
CSndMusicManager::~CSndMusicManager() { m_speech.Stop(); }

uint32_t CSndMusicManager::GetFade(int32_t playing, int32_t requested) const {
  const int32_t fade = m_fades.Get(playing, requested);
  // A negative table entry counts as no fade; converted directly it would become a fade of weeks.
  return fade > 0 ? static_cast<uint32_t>(fade) : 0;
}

const char* CSndMusicManager::GetKindName(int32_t kind) {
  static const char* const kNames[] = {"kSoundCategoryNone",       "kSoundCategoryBattle",  "kSoundCategoryNight",
                                       "kSoundCategoryCutScene",   "kSoundCategoryAtmosphere",
                                       "kSoundCategoryOpening",    "kSoundCategoryUiMenu",  "kSoundCategoryLocation",
                                       "kSoundCategoryPlatform"};
  // The names cover kinds 0 to 8, so death (9) and speech (10) return "".
  return kind >= 0 && kind < 9 ? kNames[kind] : "";
}

// Returns 0, the start of the track, when no points are known. Each call may draw a different
// point, so a caller that needs the value twice must keep it.
uint32_t CSndMusicManager::PickSkipInPoint(const std::string& track) {
  auto it = m_skipInPoints.find(track);
  if (it == m_skipInPoints.end() || it->second.empty()) return 0;
  return static_cast<uint32_t>(it->second[m_owner.GetRandom().NextRaw() % it->second.size()]);
}

void CSndMusicManager::PlayOnSlot(CSndMusicSlot& slot, const std::string& track, int32_t kind, int32_t loops,
                                  uint32_t fadeIn) {
  slot.Play(track, fadeIn, loops);
  // Seeking follows Play because it acts on the new effect and is checked against that track's
  // length. A skip-in point beyond the end leaves the track at its start.
  slot.Seek(PickSkipInPoint(track));
  m_currentKind = kind;
}

void CSndMusicManager::PlayAlternating(const CSndPlaylist& playlist, int32_t& state, CSndMusicSlot& a,
                                       CSndMusicSlot& b, int32_t kind) {
  const std::string track = playlist.PickTrack(m_owner);
  const uint32_t fade = GetFade(m_currentKind, kind);
  // The state names the slot in use: -1 none, 0 a, 1 b. Three requests in a row play on a, b and a
  // again, each later one fading the old slot out and the new one in over the same time. The first
  // track starts at its beginning, later ones at a random position.
  if (state == -1) {
    a.Play(track, fade, 0);
    state = 0;
  } else if (state == 0) {
    a.FadeOut(fade);
    b.Play(track, fade, 0);
    b.SeekRandom();
    state = 1;
  } else {
    b.FadeOut(fade);
    a.Play(track, fade, 0);
    a.SeekRandom();
    state = 0;
  }
  m_currentKind = kind;
}

void CSndMusicManager::PlaySpeech(const std::string& fileName) {
  m_speech.Play(fileName);
  m_speechPlaying = true;
  // Music slots are left alone, but the next music request reads its fade from the speech row,
  // even after StopSpeech.
  m_currentKind = kSndMusicSpeech;
}

void CSndMusicManager::StopSpeech() {
  if (!m_speechPlaying) return;
  m_speech.Stop();
  m_speechPlaying = false;
}

void CSndMusicManager::PlayAtmosphereMusic(const CSndPlaylist& playlist) {
  // The id test lets callers repeat the same request without restarting the track. Location and
  // platform music do not block atmosphere music.
  if (m_menuPlaying || m_deathPlaying || m_battlePlaying || IsOpeningMusicPlaying() || playlist.GetId() == m_atmosphereId) {
    return;
  }
  m_atmosphereId = playlist.GetId();
  PlayAlternating(playlist, m_atmosphereState, m_atmosphereA, m_atmosphereB, kSndMusicAtmosphere);
}

void CSndMusicManager::StopAtmosphereMusic(uint32_t fadeMs) {
  if (m_atmosphereState == 0) m_atmosphereA.FadeOut(fadeMs);
  if (m_atmosphereState == 1) m_atmosphereB.FadeOut(fadeMs);
  // Back at -1, the next request starts on slot A from the beginning. Clearing the id also makes
  // IsAtmosphereMusicPlaying false and lets the same playlist be requested again.
  m_atmosphereState = -1;
  m_atmosphereId.clear();
  m_currentKind = kSndMusicNone;
}

bool CSndMusicManager::PlayBattleMusic(const CSndPlaylist& playlist) {
  if (m_battlePlaying || m_menuPlaying || m_deathPlaying) return true;
  // Each displaced kind fades out over its own row's battle entry, except platform music, which is
  // cut with 0. These stops set m_currentKind to none, so after any of them the battle fade-in
  // comes from the none row.
  if (m_locationPlaying) StopLocationMusic(GetFade(kSndMusicLocation, kSndMusicBattle));
  if (IsOpeningMusicPlaying()) StopOpeningMusic(GetFade(kSndMusicOpening, kSndMusicBattle));
  if (m_platformPlaying) StopPlatformMusic(0);
  if (IsAtmosphereMusicPlaying()) StopAtmosphereMusic(GetFade(kSndMusicAtmosphere, kSndMusicBattle));
  const std::string track = playlist.PickTrack(m_owner);
  PlayOnSlot(m_battle, track, kSndMusicBattle, 0, GetFade(m_currentKind, kSndMusicBattle));
  m_battlePlaying = true;
  return true;
}

void CSndMusicManager::StopBattleMusic(uint32_t fadeMs) {
  if (!m_battlePlaying) return;
  m_battle.FadeOut(fadeMs);
  // m_currentKind is left as it is, so after battle music the next fade-in is normally read from
  // the battle row.
  m_battlePlaying = false;
}

void CSndMusicManager::PlayNightMusic() {
  if (!m_nightPlaying) StopAtmosphereMusic(GetFade(kSndMusicAtmosphere, kSndMusicNight));
}

uint32_t CSndMusicManager::PlayOpeningMusic(const CSndPlaylist& playlist, uint32_t durationMs) {
  // A refused request returns 1; otherwise the result is the time in ms until the timer ends the
  // music.
  if (m_deathPlaying || m_battlePlaying || IsOpeningMusicPlaying()) return 1;
  if (IsAtmosphereMusicPlaying()) StopAtmosphereMusic(GetFade(kSndMusicAtmosphere, kSndMusicOpening));
  if (m_locationPlaying) StopLocationMusic(GetFade(kSndMusicLocation, kSndMusicOpening));
  if (m_platformPlaying) StopPlatformMusic(GetFade(kSndMusicPlatform, kSndMusicOpening));
  if (m_menuPlaying) StopMenuMusic(GetFade(kSndMusicUiMenu, kSndMusicOpening));
  const std::string track = playlist.PickTrack(m_owner);
  const uint32_t fadeIn = GetFade(m_currentKind, kSndMusicOpening);
  // Drawn once and kept, because both the seek and the duration below depend on the same point.
  const uint32_t skipIn = PickSkipInPoint(track);
  if (m_opening.Play(track, fadeIn, 1)) {
    m_opening.Seek(skipIn);
    const uint32_t length = m_opening.GetLength();
    // A duration of 0 means to the end of the track, less the fade-in time. With a length of
    // 60000, a skip-in of 10000 and a fade of 2000 the timer gets 48000, which leaves 2000 ms of
    // track for the closing fade. The comparison keeps the unsigned subtraction from wrapping.
    if (durationMs == 0) durationMs = length > skipIn + fadeIn ? length - skipIn - fadeIn : 0;
  }
  // The timer doubles as the playing flag: IsOpeningMusicPlaying is true while it is not 0.
  m_openingTimer = durationMs;
  m_currentKind = kSndMusicOpening;
  return durationMs;
}

void CSndMusicManager::StopOpeningMusic(uint32_t fadeMs) {
  m_opening.FadeOut(fadeMs);
  m_openingTimer = 0;
  m_currentKind = kSndMusicNone;
}

void CSndMusicManager::PlayMenuMusic(const CSndPlaylist& playlist, bool atOnce) {
  if (m_menuPlaying) return;
  // atOnce cuts the old music and starts the menu track without any fade. Otherwise each stopped
  // kind uses its own row's menu entry.
  auto fade = [&](int32_t stopped) { return atOnce ? 0u : GetFade(stopped, kSndMusicUiMenu); };
  if (IsAtmosphereMusicPlaying()) StopAtmosphereMusic(fade(kSndMusicAtmosphere));
  if (IsOpeningMusicPlaying()) StopOpeningMusic(fade(kSndMusicOpening));
  if (m_locationPlaying) StopLocationMusic(fade(kSndMusicLocation));
  if (m_platformPlaying) StopPlatformMusic(fade(kSndMusicPlatform));
  if (m_deathPlaying) StopDeathMusic(fade(kSndMusicDeath));
  if (m_battlePlaying) StopBattleMusic(fade(kSndMusicBattle));
  const std::string track = playlist.PickTrack(m_owner);
  m_menuTrack = track;
  PlayOnSlot(m_menu, track, kSndMusicUiMenu, 0, atOnce ? 0 : GetFade(m_currentKind, kSndMusicUiMenu));
  m_menuPlaying = true;
}

void CSndMusicManager::StopMenuMusic(uint32_t fadeMs) {
  m_menu.FadeOut(fadeMs);
  m_menuPlaying = false;
  m_menuTrack.clear();
  m_currentKind = kSndMusicNone;
}

void CSndMusicManager::PlayLocationMusic(const CSndPlaylist& playlist) {
  // Runs before the checks below, so platform music ends even when the location request is then
  // refused.
  if (m_platformPlaying) StopPlatformMusic(GetFade(kSndMusicPlatform, kSndMusicLocation));
  if (m_menuPlaying || m_deathPlaying || m_battlePlaying || IsOpeningMusicPlaying() || playlist.GetId() == m_locationId) {
    return;
  }
  m_locationId = playlist.GetId();
  PlayAlternating(playlist, m_locationState, m_locationA, m_locationB, kSndMusicLocation);
  m_locationPlaying = true;
}

void CSndMusicManager::StopLocationMusic(uint32_t fadeMs) {
  if (m_locationState == 0) m_locationA.FadeOut(fadeMs);
  if (m_locationState == 1) m_locationB.FadeOut(fadeMs);
  m_locationState = -1;
  m_locationId.clear();
  m_locationPlaying = false;
  m_currentKind = kSndMusicNone;
}

void CSndMusicManager::PlayPlatformMusic(const CSndPlaylist& playlist) {
  // Platform music gives way to every kind tested here, but starts alongside atmosphere music
  // without stopping it.
  if (m_menuPlaying || m_deathPlaying || m_battlePlaying || m_locationPlaying || m_platformPlaying ||
      IsOpeningMusicPlaying()) {
    return;
  }
  const std::string track = playlist.PickTrack(m_owner);
  PlayOnSlot(m_platform, track, kSndMusicPlatform, 0, GetFade(m_currentKind, kSndMusicPlatform));
  m_platformPlaying = true;
}

void CSndMusicManager::StopPlatformMusic(uint32_t fadeMs) {
  m_platform.FadeOut(fadeMs);
  m_platformPlaying = false;
  m_currentKind = kSndMusicNone;
}

void CSndMusicManager::PlayDeathMusic(const CSndPlaylist& playlist) {
  if (m_menuPlaying || m_deathPlaying) return;
  if (m_platformPlaying) StopPlatformMusic(GetFade(kSndMusicPlatform, kSndMusicDeath));
  if (IsAtmosphereMusicPlaying()) StopAtmosphereMusic(GetFade(kSndMusicAtmosphere, kSndMusicDeath));
  if (IsOpeningMusicPlaying()) StopOpeningMusic(GetFade(kSndMusicOpening, kSndMusicDeath));
  if (m_locationPlaying) StopLocationMusic(GetFade(kSndMusicLocation, kSndMusicDeath));
  const std::string track = playlist.PickTrack(m_owner);
  // The track is played once, yet m_deathPlaying stays set after it ends, until StopDeathMusic
  // clears it. Until then it blocks atmosphere, battle, opening, location and platform requests;
  // menu music stops it.
  PlayOnSlot(m_death, track, kSndMusicDeath, 1, GetFade(m_currentKind, kSndMusicDeath));
  m_deathPlaying = true;
}

void CSndMusicManager::StopDeathMusic(uint32_t fadeMs) {
  m_death.FadeOut(fadeMs);
  m_deathPlaying = false;
  m_currentKind = kSndMusicNone;
}

uint32_t CSndMusicManager::GetLocationMusicRemaining() const {
  // Only the slot in use is asked, as the other has already forgotten its fading track.
  if (m_locationState == 0) return m_locationA.GetRemaining();
  if (m_locationState == 1) return m_locationB.GetRemaining();
  return 0;
}

uint32_t CSndMusicManager::GetOpeningMusicRemaining() const { return m_opening.GetRemaining(); }

void CSndMusicManager::Update(uint32_t deltaMs) {
  if (m_openingTimer == 0) return;
  // At or below the delta: a timer that reaches 0 exactly still fades out.
  if (m_openingTimer <= deltaMs) {
    StopOpeningMusic(GetFade(kSndMusicOpening, kSndMusicNone));
  } else {
    // The timer is larger than the delta here, so it stays at least 1 and the opening music still
    // counts as playing.
    m_openingTimer -= deltaMs;
  }
}

void CSndMusicManager::LoadTrackSkipInPoints(const std::string& path) {
  try {
    if (!CFsFileSystem::Instance()->FileExists(path)) return;
    CXmlFile file(path);
    if (!file.IsLoaded()) return;
    CXmlHandle track(file);
    if (!track.ToElement("trackSkipInPoints") || !track.ToFirstChild()) return;
    // Filled on the side and moved in at the end, so an early return or an exception keeps the
    // points loaded before.
    std::map<std::string, std::vector<int32_t>> read;
    do {
      // In a do-while loop, continue jumps to the condition, so ToNext still advances past the
      // skipped element.
      if (track.IsComment() || track.GetName() != "track") continue;
      std::string name;
      if (!track.GetAttribute("fn", name)) continue;
      CXmlHandle value(track);
      if (!value.ToFirstChild()) continue;
      std::vector<int32_t> points;
      do {
        int32_t ms = 0;
        // Only positive times are kept, which PickSkipInPoint relies on when it converts them to
        // unsigned.
        if (!value.IsComment() && value.GetName() == "value" && value.GetText(ms) && ms > 0) points.push_back(ms);
      } while (value.ToNext());
      // For a repeated file name the first entry wins. A track whose values were all rejected is
      // stored with an empty list and starts at 0.
      read.emplace(name, std::move(points));
    } while (track.ToNext());
    m_skipInPoints = std::move(read);
  } catch (const std::exception&) {
    // A malformed file leaves the map as it was: every track starts at 0.
  }
}

// The pointer leads into the map and becomes invalid when a later load replaces it.
const std::vector<int32_t>* CSndMusicManager::GetSkipInPoints(const std::string& track) const {
  auto it = m_skipInPoints.find(track);
  return it == m_skipInPoints.end() ? nullptr : &it->second;
}
