#pragma once
// The music player's menu music and the skip-in points of music tracks. Menu
// music is a playlist that runs until it is stopped; a second request while
// it plays is ignored, as the menus ask for it whenever they appear.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CSndMain;

class CSndPlaylist {
 public:
  void AddTrack(const std::string& file, uint32_t flags) { m_tracks.push_back({file, flags}); }
  struct STrack {
    std::string file;
    uint32_t flags = 0;
  };
  const std::vector<STrack>& GetTracks() const { return m_tracks; }

 private:
  std::vector<STrack> m_tracks;
};

class ISndMusicManager {
 public:
  virtual ~ISndMusicManager() = default;
  virtual void PlayMenuMusic(const CSndPlaylist& playlist) = 0;
  virtual void StopMenuMusic(uint32_t fadeMs) = 0;
};

class CSndMusicManager final : public ISndMusicManager {
 public:
  explicit CSndMusicManager(CSndMain& owner) : m_owner(owner) {}

  // Reads root "trackSkipInPoints", elements "track" with "fn" (the track's
  // file) and "value" (where playback may start). A missing or unreadable
  // file leaves the points read so far.
  void LoadTrackSkipInPoints(const std::string& path);
  // The point of a track's file name (without regard to case); 0 when none.
  float GetSkipInPoint(const std::string& file) const;
  size_t GetSkipInPointCount() const { return m_skipInPoints.size(); }

  void PlayMenuMusic(const CSndPlaylist& playlist) override;
  void StopMenuMusic(uint32_t fadeMs) override;
  bool IsMenuMusicPlaying() const { return m_menuMusicPlaying; }
  // The first track of the menu music that plays, or "".
  const std::string& GetMenuMusicTrack() const { return m_currentTrack; }

 private:
  CSndMain& m_owner;
  std::map<std::string, float> m_skipInPoints;  // lower-case file name
  bool m_menuMusicPlaying = false;
  std::string m_currentTrack;
};
