#pragma once
// What the conversation and cut-scene bars ask of the sound system: the
// length of a speech file, the one speech stream and the music's dimming.
// The game widget hands out one over the desktop's sound system (none when
// the desktop has none); tests install one that records the calls.

#include <string>

class CSndMain;

class IGUISpeech {
 public:
  virtual ~IGUISpeech() = default;
  // The play length in seconds; false when the file cannot be read as MP3.
  virtual bool GetLength(const std::string& path, float& seconds) = 0;
  // Replaces the stream that plays.
  virtual void PlayStream(const std::string& path) = 0;
  virtual void StopStream() = 0;
  // The music's mix volume moves toward the target at the rate per second.
  virtual void FadeMusic(float target, float ratePerSecond) = 0;
  // A cut-scene's own music, in place of opening music that plays.
  virtual void PlayCutsceneMusic(const std::string& path) = 0;
  virtual void StopCutsceneMusic() = 0;
};

// Over a sound system (not owned).
class CGUISoundSpeech final : public IGUISpeech {
 public:
  explicit CGUISoundSpeech(CSndMain& sound) : m_sound(sound) {}
  bool GetLength(const std::string& path, float& seconds) override;
  void PlayStream(const std::string& path) override;
  void StopStream() override;
  void FadeMusic(float target, float ratePerSecond) override;
  void PlayCutsceneMusic(const std::string& path) override;
  void StopCutsceneMusic() override;

 private:
  CSndMain& m_sound;
};
