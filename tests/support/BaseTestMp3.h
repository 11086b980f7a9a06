#pragma once
// MP3 files for fixtures, as far as the header reader looks: a prefix, one
// frame header and optionally the "Xing" tag where an MPEG-1 stereo frame
// has it, then zeros to the size asked.
#include <cstdint>
#include <string>

inline std::string TestBe32(uint32_t v) {
  return {char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}

// MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, stereo.
inline constexpr uint32_t kTestMp3Header = 0xFFFB9000;

// `tagFrames` >= 0 writes a tag with that frame count, -1 a tag without the
// count's flag, -2 no tag.
inline std::string TestWriteMp3(size_t size, const std::string& prefix, uint32_t header, int64_t tagFrames = -2) {
  std::string frame = TestBe32(header) + std::string(32, '\0');
  if (tagFrames >= 0) frame += "Xing" + TestBe32(1) + TestBe32(static_cast<uint32_t>(tagFrames));
  if (tagFrames == -1) frame += "Xing" + TestBe32(0) + TestBe32(0);
  std::string s = prefix + frame;
  s.resize(size, '\0');
  return s;
}
