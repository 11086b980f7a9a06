#pragma once
// Writes video clips for tests and the dev game folder: Matroska holding
// FFmpeg's lossless FFV1 picture (BGRA, so decoded frames equal the written
// ones byte for byte) and 16-bit PCM sound. The bytes stay in memory; the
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

}  // namespace plat
