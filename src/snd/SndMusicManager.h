#pragma once
// The music player: music kinds requested with playlists, yielding to kinds
// of higher rank and fading out those of lower rank, every change faded over
// a time from the cross-fade table [playing kind][requested kind]; tracks may
// start at skip-in points; atmosphere and location music alternate between
// two slots so a new playlist cross-fades with the old. Speech lines play
// once through the same player.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CSndChannelEffectState;
class CSndMain;
class CSndSample;

enum ESndMusicKind : int32_t {
  kSndMusicNone = 0,
  kSndMusicBattle = 1,
  kSndMusicNight = 2,
  kSndMusicCutScene = 3,
  kSndMusicAtmosphere = 4,
  kSndMusicOpening = 5,
  kSndMusicUiMenu = 6,
  kSndMusicLocation = 7,
  kSndMusicPlatform = 8,
  kSndMusicDeath = 9,
  kSndMusicSpeech = 10,
};
inline constexpr uint32_t kSndMusicKindCount = 11;

// Cross-fade times in ms: row the kind that plays, column the kind requested.
struct SSndCrossFadeConfig {
  static constexpr int32_t kDefaultFade = 2000;
  SSndCrossFadeConfig() { fades.fill(kDefaultFade); }
  int32_t Get(int32_t playing, int32_t requested) const;
  std::map<std::string, int32_t> kinds;
  std::array<int32_t, kSndMusicKindCount * kSndMusicKindCount> fades{};
};

class CSndPlaylist {
 public:
  CSndPlaylist() = default;
  explicit CSndPlaylist(std::string id) : m_id(std::move(id)) {}
  // One track, named after it (the world's music requests).
  static CSndPlaylist Single(const std::string& track) {
    CSndPlaylist list(track);
    list.AddTrack(track);
    return list;
  }
  void AddTrack(const std::string& fileName) { m_tracks.push_back(fileName); }
  const std::string& GetId() const { return m_id; }
  void SetId(const std::string& id) { m_id = id; }
  // The only track, or one drawn from the sound system's generator; "" when empty.
  std::string PickTrack(CSndMain& sound) const;

 private:
  std::string m_id = "<default Id>";
  std::vector<std::string> m_tracks;
};

// One music channel: the effect runner of the channel playing its track.
class CSndMusicSlot {
 public:
  explicit CSndMusicSlot(CSndMain& owner) : m_owner(owner) {}
  // Leaves the slot as it was when the file does not exist.
  CSndChannelEffectState* Play(const std::string& fileName, uint32_t fadeInMs, int32_t loops);
  void FadeOut(uint32_t ms);
  void SeekRandom();
  void Seek(uint32_t ms);
  uint32_t GetRemaining() const;
  uint32_t GetLength() const;
  CSndChannelEffectState* GetEffect() const { return m_effect; }

 private:
  CSndMain& m_owner;
  CSndChannelEffectState* m_effect = nullptr;
};

class CSndSpeechSlot {
 public:
  explicit CSndSpeechSlot(CSndMain& owner);
  ~CSndSpeechSlot();
  void Play(const std::string& fileName);
  void Stop();

 private:
  CSndMain& m_owner;
  std::unique_ptr<CSndSample> m_sample;
  CSndChannelEffectState* m_effect = nullptr;
};

class ISndMusicManager {
 public:
  virtual ~ISndMusicManager() = default;
  virtual void PlaySpeech(const std::string& fileName) = 0;
  virtual void StopSpeech() = 0;
  virtual void PlayAtmosphereMusic(const CSndPlaylist& playlist) = 0;
  virtual void StopAtmosphereMusic(uint32_t fadeMs) = 0;
  virtual bool IsAtmosphereMusicPlaying() const = 0;
  virtual bool PlayBattleMusic(const CSndPlaylist& playlist) = 0;
  virtual void StopBattleMusic(uint32_t fadeMs) = 0;
  virtual bool IsBattleMusicPlaying() const = 0;
  virtual void PlayNightMusic() = 0;
  virtual bool StopNightMusic() = 0;
  virtual bool IsNightMusicPlaying() const = 0;
  virtual uint32_t PlayOpeningMusic(const CSndPlaylist& playlist, uint32_t durationMs) = 0;
  virtual void StopOpeningMusic(uint32_t fadeMs) = 0;
  virtual bool IsOpeningMusicPlaying() const = 0;
  virtual void PlayMenuMusic(const CSndPlaylist& playlist, bool atOnce) = 0;
  virtual bool IsMenuMusicPlaying() const = 0;
  virtual void StopMenuMusic(uint32_t fadeMs) = 0;
  virtual void PlayLocationMusic(const CSndPlaylist& playlist) = 0;
  virtual bool IsLocationMusicPlaying() const = 0;
  virtual void StopLocationMusic(uint32_t fadeMs) = 0;
  virtual void PlayPlatformMusic(const CSndPlaylist& playlist) = 0;
  virtual bool IsPlatformMusicPlaying() const = 0;
  virtual void StopPlatformMusic(uint32_t fadeMs) = 0;
  virtual bool IsDeathMusicPlaying() const = 0;
  virtual void PlayDeathMusic(const CSndPlaylist& playlist) = 0;
  virtual void StopDeathMusic(uint32_t fadeMs) = 0;
  virtual uint32_t GetLocationMusicRemaining() const = 0;
  virtual uint32_t GetOpeningMusicRemaining() const = 0;
};

class CSndMusicManager final : public ISndMusicManager {
 public:
  CSndMusicManager(CSndMain& owner, const SSndCrossFadeConfig& fades);
  ~CSndMusicManager() override;

  void PlaySpeech(const std::string& fileName) override;
  void StopSpeech() override;
  void PlayAtmosphereMusic(const CSndPlaylist& playlist) override;
  void StopAtmosphereMusic(uint32_t fadeMs) override;
  bool IsAtmosphereMusicPlaying() const override { return !m_atmosphereId.empty(); }
  bool PlayBattleMusic(const CSndPlaylist& playlist) override;
  void StopBattleMusic(uint32_t fadeMs) override;
  bool IsBattleMusicPlaying() const override { return m_battlePlaying; }
  void PlayNightMusic() override;
  bool StopNightMusic() override { return m_nightPlaying; }
  bool IsNightMusicPlaying() const override { return m_nightPlaying; }
  uint32_t PlayOpeningMusic(const CSndPlaylist& playlist, uint32_t durationMs) override;
  void StopOpeningMusic(uint32_t fadeMs) override;
  bool IsOpeningMusicPlaying() const override { return m_openingTimer != 0; }
  void PlayMenuMusic(const CSndPlaylist& playlist, bool atOnce) override;
  bool IsMenuMusicPlaying() const override { return m_menuPlaying; }
  void StopMenuMusic(uint32_t fadeMs) override;
  void PlayLocationMusic(const CSndPlaylist& playlist) override;
  bool IsLocationMusicPlaying() const override { return m_locationPlaying; }
  void StopLocationMusic(uint32_t fadeMs) override;
  void PlayPlatformMusic(const CSndPlaylist& playlist) override;
  bool IsPlatformMusicPlaying() const override { return m_platformPlaying; }
  void StopPlatformMusic(uint32_t fadeMs) override;
  bool IsDeathMusicPlaying() const override { return m_deathPlaying; }
  void PlayDeathMusic(const CSndPlaylist& playlist) override;
  void StopDeathMusic(uint32_t fadeMs) override;
  uint32_t GetLocationMusicRemaining() const override;
  uint32_t GetOpeningMusicRemaining() const override;

  // Root element "trackSkipInPoints", elements "track" with "fn" and child
  // elements "value" (ms). A missing or malformed file leaves the map empty.
  void LoadTrackSkipInPoints(const std::string& path);
  const std::vector<int32_t>* GetSkipInPoints(const std::string& track) const;
  // The opening timer; once per sound update.
  void Update(uint32_t deltaMs);

  int32_t GetCurrentKind() const { return m_currentKind; }
  // The menu track picked by the last request while menu music plays, else "".
  const std::string& GetMenuMusicTrack() const { return m_menuTrack; }
  uint32_t GetOpeningTimer() const { return m_openingTimer; }
  uint32_t GetFade(int32_t playing, int32_t requested) const;
  // The report name of a kind: "kSoundCategoryNone" ... "kSoundCategoryPlatform", "" beyond.
  static const char* GetKindName(int32_t kind);

 private:
  uint32_t PickSkipInPoint(const std::string& track);
  // Plays on the pair of slots A/B, cross-fading when one plays.
  void PlayAlternating(const CSndPlaylist& playlist, int32_t& state, CSndMusicSlot& a, CSndMusicSlot& b, int32_t kind);
  // Plays once or endless on one slot from a skip-in point.
  void PlayOnSlot(CSndMusicSlot& slot, const std::string& track, int32_t kind, int32_t loops, uint32_t fadeIn);

  CSndMain& m_owner;
  bool m_battlePlaying = false;
  CSndMusicSlot m_battle;
  int32_t m_atmosphereState = -1;
  std::string m_atmosphereId;
  CSndMusicSlot m_atmosphereA;
  CSndMusicSlot m_atmosphereB;
  CSndMusicSlot m_menu;
  SSndCrossFadeConfig m_fades;
  bool m_nightPlaying = false;
  bool m_menuPlaying = false;
  bool m_locationPlaying = false;
  bool m_platformPlaying = false;
  bool m_deathPlaying = false;
  bool m_speechPlaying = false;
  CSndMusicSlot m_opening;
  int32_t m_locationState = -1;
  std::string m_locationId;
  CSndMusicSlot m_locationA;
  CSndMusicSlot m_locationB;
  CSndMusicSlot m_platform;
  CSndMusicSlot m_death;
  uint32_t m_openingTimer = 0;
  CSndSpeechSlot m_speech;
  int32_t m_currentKind = kSndMusicNone;
  std::map<std::string, std::vector<int32_t>> m_skipInPoints;
  std::string m_menuTrack;
};
