#pragma once
// The video widgets' decoder over video files: the bytes come through the
// file system (loose files and paks) into FFmpeg's reader, frames are
// decoded in order (an earlier frame restarts the file) and written into the
// widget's locked rows. A file that turns out broken part-way counts as
// played to its end, so its player finishes at once.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/video/VideoDecoder.h"
#include "ui/UIVideoDecoder.h"

// Where video sound goes: the shell installs the sound system's video
// stream. One video is heard at a time, the one opened last.
class IUIVideoSoundSink {
 public:
  virtual ~IUIVideoSoundSink() = default;
  // Interleaved 16-bit samples, scaled by the player's volume (0 silent to 1 full) on the way out.
  virtual void Write(const int16_t* samples, uint32_t frames, uint32_t channels, uint32_t rate, float volume) = 0;
  // The video's sound ends: with `drain` what was written plays out (the
  // video reached its end), otherwise it stops at once.
  virtual void End(bool drain) = 0;
};
// Null: videos are silent (their sound is not even decoded).
void UISetVideoSoundSink(IUIVideoSoundSink* sink);

class CUIVideoFileDecoder final : public IUIVideoDecoder {
 public:
  CUIVideoFileDecoder();
  ~CUIVideoFileDecoder() override;

  bool Open(const std::string& fileName, SUIVideoInfo& info) override;
  bool DecodeFrame(uint32_t frame, uint8_t* bits, uint32_t pitch, uint32_t width, uint32_t height) override;
  void Restart() override;
  int64_t GetPosition() const override;
  int64_t GetDuration() const override { return m_duration; }
  void AdvanceTo(double seconds) override;
  void SetVolume(float volume) override { m_volume = volume; }
  void PresentToWindow(uint32_t frame) override;


 private:
  // Played to its end: its last frame shown, or its sound's time passed.
  bool IsAtEnd() const;
  // Ends this decoder's sound, when it is the one heard.
  void EndSound(bool drain);
  // The decoder on that frame; false (and broken) when it cannot get there.
  bool SeekFrame(uint32_t frame);
  // Marks the clip broken, with one log line naming it and the reason.
  void Break();

  plat::CVideoDecoder m_decoder;
  std::string m_fileName;
  SUIVideoInfo m_info;
  int64_t m_duration = 0;
  int64_t m_position = 0;
  float m_volume = 1;
  bool m_broken = false;
  std::vector<uint8_t> m_window;  // the frame shown on the window
};

// The maker the application installs (UISetVideoDecoderMaker).
std::unique_ptr<IUIVideoDecoder> UIMakeVideoFileDecoder();
