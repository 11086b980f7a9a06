#pragma once
// Video clips for the video tests: Matroska with lossless FFV1 frames (4:2:0,
// or BGRA when asked) and 16-bit PCM, through the platform's clip encoder.
// Frames and sound follow a fixed pattern, so a test compares what it decodes
// with what was written. The file name is the caller's: ".bik" and ".wmv" are only names.

#include <cstdint>
#include <string>
#include <vector>

struct SUiVideoClipSpec {
  uint32_t width = 0;  // 0: sound only
  uint32_t height = 0;
  uint32_t frames = 0;
  uint32_t framesPerSecond = 25;
  uint32_t audioRate = 0;  // 0: silent
  uint32_t audioChannels = 2;
  uint32_t audioFrames = 0;  // samples per channel
  double toneHz = 0;         // not 0: the sound is a sine of this frequency at half of full scale
  bool bgra = false;  // stored as BGRA, so shown frames equal the pattern itself
};

// Frame `index` as a player shows it: rows of width * 4 bytes, BGRA, top row
// first (the pattern through the 4:2:0 conversions unless `bgra`).
std::vector<uint8_t> UiVideoClipFrame(const SUiVideoClipSpec& spec, uint32_t index);
// The sound as written, interleaved.
std::vector<int16_t> UiVideoClipSound(const SUiVideoClipSpec& spec);
// The clip's bytes.
std::vector<uint8_t> UiWriteVideoClip(const SUiVideoClipSpec& spec);
