#pragma once
// Writes video clips for tests and the dev game folder: Matroska holding
// FFmpeg's lossless FFV1 picture and 16-bit PCM sound. A BGRA picture decodes
// to the written bytes; a 4:2:0 one holds a quarter of the samples and
// decodes about twice as fast, to bytes that differ from the written ones
// but are the same on every run. The bytes stay in memory; the
// caller names and stores the file.

#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

struct SVideoClipSpec {
  uint32_t width = 0;  // 0: sound only
  uint32_t height = 0;
  uint32_t framesPerSecond = 25;
  uint32_t audioRate = 0;  // 0: no sound
  uint32_t audioChannels = 0;
  // Stored as YUV 4:2:0 (no alpha) rather than BGRA.
  bool subsampled = false;
};

class CVideoClipEncoder {
 public:
  // Throws std::runtime_error when FFmpeg refuses the set-up.
  explicit CVideoClipEncoder(const SVideoClipSpec& spec);
  ~CVideoClipEncoder();
  CVideoClipEncoder(const CVideoClipEncoder&) = delete;
  CVideoClipEncoder& operator=(const CVideoClipEncoder&) = delete;

  // One frame: `height` rows of `pitch` bytes of BGRA, top row first.
  void AddFrame(const uint8_t* bgra, uint32_t pitch);
  // Interleaved samples, `frames` per channel.
  void AddAudio(const int16_t* samples, uint32_t frames);
  // Flushes the encoders and returns the file's bytes.
  std::vector<uint8_t> Finish();

 private:
  struct SState;
  std::unique_ptr<SState> m_state;
};

// The BGRA a player shows for a frame written with `subsampled`: the
// encoder's conversion to 4:2:0 and the decoder's back, on `height` rows of
// `pitch` bytes. Lossless coding stores the 4:2:0 samples exactly, so this is
// what decoding gives.
std::vector<uint8_t> VideoClipSubsampledFrame(const uint8_t* bgra, uint32_t pitch, uint32_t width, uint32_t height);

}  // namespace plat
