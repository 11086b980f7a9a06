/*
 * Answers the speech interface by forwarding each request to the sound system's music manager or
 * volume control. Only the length query works apart from it, reading the MP3 data of the file
 * itself.
 */
#include "gui/GUISpeech.h"

#include "base/FsException.h"
#include "base/Mp3Info.h"
#include "snd/SndMain.h"
#include "snd/SndMusicManager.h"
#include "snd/SndVolumeControl.h"

namespace {
constexpr uint32_t kMusicCategory = 4;
}  // namespace

bool CGUISoundSpeech::GetLength(const std::string& path, float& seconds) {
  try {
    SMp3Info info;
    // The caller's seconds stays untouched on each path that returns false.
    if (Mp3ReadInfo(path, info) != kMp3Ok) return false;
    seconds = Mp3GetDuration(info);
    return true;
  } catch (const CFsException&) {
    // A damaged file is a line without speech.
    return false;
  }
}

void CGUISoundSpeech::PlayStream(const std::string& path) { m_sound.GetMusicManager().PlaySpeech(path); }
void CGUISoundSpeech::StopStream() { m_sound.GetMusicManager().StopSpeech(); }
void CGUISoundSpeech::FadeMusic(float target, float ratePerSecond) {
  m_sound.GetVolumeControl().FadeCategory(kMusicCategory, target, ratePerSecond);
}

void CGUISoundSpeech::PlayCutsceneMusic(const std::string& path) {
  CSndMusicManager& music = m_sound.GetMusicManager();
  // Opening music still playing is stopped first, so the one-entry playlist takes its place.
  if (music.IsOpeningMusicPlaying()) music.StopOpeningMusic(1);
  music.PlayOpeningMusic(CSndPlaylist::Single(path), 0);
}

void CGUISoundSpeech::StopCutsceneMusic() { m_sound.GetMusicManager().StopOpeningMusic(0); }
