#pragma once
// The sound system in its least form: it starts, stops, pauses and resumes by
// reason, keeps the category volumes and runs the music manager's menu-music
// requests, but produces no output. Every request is kept in a journal, so
// that the interface's use of sound can be checked without a sound device.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSndMusicManager;
class CSndVolumeControl;

struct SSndStartupParams {
  uint32_t sampleCacheBudget = 2000000;  // bytes of decoded sound data
  uint32_t channelCount = 8;
  std::string redistFolder = "miles";
  uint32_t outputRate = 22050;
  uint32_t outputBits = 16;
  uint32_t outputChannels = 2;
  std::string provider;
};

// Music kinds 0-9, and 10 for a playlist.
inline constexpr uint32_t kSndMusicKindCount = 11;

// Fade durations between music kinds: row the kind that plays, column the
// kind that starts.
class CSndCrossFadeTable {
 public:
  static constexpr uint32_t kDefaultFade = 2000;
  // Every change fades over the default; no file format is read yet, so the
  // path is kept only.
  explicit CSndCrossFadeTable(const std::string& path);
  uint32_t Get(uint32_t playing, uint32_t starting) const { return m_fades[playing * kSndMusicKindCount + starting]; }
  const std::array<uint32_t, kSndMusicKindCount * kSndMusicKindCount>& GetAll() const { return m_fades; }

 private:
  std::array<uint32_t, kSndMusicKindCount * kSndMusicKindCount> m_fades{};
};

class CSndMain {
 public:
  CSndMain();
  ~CSndMain();
  CSndMain(const CSndMain&) = delete;
  CSndMain& operator=(const CSndMain&) = delete;

  void Startup(const SSndStartupParams& params, const CSndCrossFadeTable& fades);
  void Shutdown();
  void Update();
  // Reason bits: the output pauses with the first reason and resumes when none is left.
  void Pause(uint32_t reasons);
  void Resume(uint32_t reasons);
  uint32_t GetPauseReasons() const { return m_pauseReasons; }
  bool IsPaused() const { return m_pauseReasons != 0; }
  // A one-shot interface sound; the handle is 0 (nothing plays).
  uint32_t PlaySound2D(const std::string& file, int32_t loops);

  CSndMusicManager& GetMusicManager() { return *m_music; }
  CSndVolumeControl& GetVolumeControl() { return *m_volumes; }

  bool IsStarted() const { return m_started; }
  const SSndStartupParams& GetStartupParams() const { return m_params; }
  // The music player's copy of the cross-fade durations, in row order.
  const std::array<uint32_t, kSndMusicKindCount * kSndMusicKindCount>& GetFadeDurations() const { return m_fades; }
  uint64_t GetUpdateCount() const { return m_updates; }
  // "Startup", "Pause 2", "PlaySound2D file", "Shutdown" ... in call order.
  const std::vector<std::string>& GetJournal() const { return m_journal; }
  void Record(const std::string& entry) { m_journal.push_back(entry); }

 private:
  std::unique_ptr<CSndMusicManager> m_music;
  std::unique_ptr<CSndVolumeControl> m_volumes;
  SSndStartupParams m_params;
  std::array<uint32_t, kSndMusicKindCount * kSndMusicKindCount> m_fades{};
  std::vector<std::string> m_journal;
  uint64_t m_updates = 0;
  uint32_t m_pauseReasons = 0;
  bool m_started = false;
};
