#pragma once
// The one seam through which both video widgets reach video files. A decoder
// opens a file through the file system, decodes the frame asked for into a
// locked top-down BGRA buffer, restarts at frame 0 and reports position and
// duration. The application installs the file decoder at start; in a process
// that installs none (tools, tests) the default opens nothing, and every video
// ends at once.

#include <cstdint>
#include <memory>
#include <string>

struct SUIVideoInfo {
  uint32_t width = 0;   // pixels; 0 without a video stream
  uint32_t height = 0;
  uint32_t frameCount = 0;
  double framesPerSecond = 25;
  bool hasAudio = false;
  bool hasVideo = false;
};

class IUIVideoDecoder {
 public:
  virtual ~IUIVideoDecoder() = default;
  // False when the file cannot be opened or holds nothing playable.
  virtual bool Open(const std::string& fileName, SUIVideoInfo& info) = 0;
  // Decodes a frame into a buffer of `height` rows of `pitch` bytes (BGRA, top
  // row first), writing no more than `width` pixels of a row.
  virtual bool DecodeFrame(uint32_t frame, uint8_t* bits, uint32_t pitch, uint32_t width, uint32_t height) = 0;
  // Back to frame 0 (sound too).
  virtual void Restart() = 0;
  // Position and duration in 100 ns units.
  virtual int64_t GetPosition() const = 0;
  virtual int64_t GetDuration() const = 0;
  // Tells the decoder how far playback has gone (seconds since Play), for its sound and position.
  virtual void AdvanceTo(double seconds) = 0;
  // 0 silent .. 1 full.
  virtual void SetVolume(float volume) = 0;
  // While the widget has handed the window to the video: shows a frame on the window itself.
  virtual void PresentToWindow(uint32_t /*frame*/) {}
};

using UIVideoDecoderMaker = std::unique_ptr<IUIVideoDecoder> (*)();
// Installs the maker of decoders; null: the decoder that opens nothing.
void UISetVideoDecoderMaker(UIVideoDecoderMaker maker);
std::unique_ptr<IUIVideoDecoder> UIMakeVideoDecoder();
