#include "snd/SndMusicManager.h"

#include <exception>

#include "base/StringConversion.h"
#include "base/XmlFile.h"
#include "base/XmlHandle.h"
#include "snd/SndMain.h"

void CSndMusicManager::LoadTrackSkipInPoints(const std::string& path) {
  try {
    CXmlFile file(path);
    if (!file.IsLoaded()) return;
    CXmlHandle track(file);
    if (!track.ToElement("trackSkipInPoints") || !track.ToFirstChild()) return;
    do {
      if (track.IsComment() || track.GetName() != "track") continue;
      std::string name;
      float value = 0;
      if (!track.GetAttribute("fn", name) || !track.GetAttribute("value", value)) continue;
      m_skipInPoints[StringToLower(name)] = value;
    } while (track.ToNext());
  } catch (const std::exception&) {
    // An unreadable file keeps the points read so far.
  }
}

float CSndMusicManager::GetSkipInPoint(const std::string& file) const {
  auto it = m_skipInPoints.find(StringToLower(file));
  return it == m_skipInPoints.end() ? 0.0f : it->second;
}

void CSndMusicManager::PlayMenuMusic(const CSndPlaylist& playlist) {
  if (m_menuMusicPlaying || playlist.GetTracks().empty()) return;
  m_menuMusicPlaying = true;
  m_currentTrack = playlist.GetTracks().front().file;
  m_owner.Record("PlayMenuMusic " + m_currentTrack);
}

void CSndMusicManager::StopMenuMusic(uint32_t fadeMs) {
  if (!m_menuMusicPlaying) return;
  m_menuMusicPlaying = false;
  m_currentTrack.clear();
  m_owner.Record("StopMenuMusic " + std::to_string(fadeMs));
}
