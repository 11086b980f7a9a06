#include <gtest/gtest.h>

#include <string>

#include "base/FsException.h"
#include "base/Mp3Info.h"
#include "support/TempFolder.h"

namespace {

std::string Be32(uint32_t v) {
  return {char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}

// MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, stereo.
constexpr uint32_t kHeader = 0xFFFB9000;

// A file of `size` bytes: `prefix`, the header, optionally a tag where an
// MPEG-1 stereo frame has it, zeros to the end.
std::string Mp3(size_t size, const std::string& prefix, uint32_t header, int64_t tagFrames = -2) {
  std::string frame = Be32(header) + std::string(32, '\0');
  if (tagFrames >= 0) frame += "Xing" + Be32(1) + Be32(static_cast<uint32_t>(tagFrames));
  if (tagFrames == -1) frame += "Xing" + Be32(0) + Be32(0);
  std::string s = prefix + frame;
  s.resize(size, '\0');
  return s;
}

int Read(const CTestTempFolder& dir, const std::string& bytes, SMp3Info& info) {
  dir.WriteFile("a.mp3", bytes);
  return Mp3ReadInfo(dir / "a.mp3", info);
}

}  // namespace

TEST(Mp3Info, DurationWithAndWithoutTag) {
  CTestTempFolder dir;
  SMp3Info info;
  ASSERT_EQ(Read(dir, Mp3(1000000, "", kHeader), info), kMp3Ok);
  EXPECT_FALSE(info.tagPresent);
  EXPECT_EQ(info.GetBitrateFromHeader(), 128u);
  EXPECT_EQ(info.GetSampleRate(), 44100u);
  EXPECT_EQ(info.GetFrameCount(), 2392);
  EXPECT_FLOAT_EQ(Mp3GetDuration(info), 62.5f);

  ASSERT_EQ(Read(dir, Mp3(1000000, "", kHeader, 2392), info), kMp3Ok);
  EXPECT_TRUE(info.tagPresent);
  EXPECT_EQ(info.GetFrameCount(), 2392);
  EXPECT_EQ(info.GetAverageBitrate(), 128u);
  EXPECT_FLOAT_EQ(Mp3GetDuration(info), 62.5f);

  // A tag with 1196 frames: half the frames in the same bytes, twice the rate.
  ASSERT_EQ(Read(dir, Mp3(1000000, "", kHeader, 1196), info), kMp3Ok);
  EXPECT_EQ(info.GetAverageBitrate(), 256u);

  // A tag counting no frames, or without a count, falls back to the header.
  for (int64_t frames : {0, -1}) {
    ASSERT_EQ(Read(dir, Mp3(1000000, "", kHeader, frames), info), kMp3Ok);
    EXPECT_TRUE(info.tagPresent);
    EXPECT_EQ(info.GetFrameCount(), 2392);
    EXPECT_FLOAT_EQ(Mp3GetDuration(info), 62.5f) << frames;
  }
}

TEST(Mp3Info, ScanSkipsOtherDataAndInvalidHeaders) {
  CTestTempFolder dir;
  SMp3Info info;
  ASSERT_EQ(Read(dir, Mp3(200000, std::string(1000, '\x11'), kHeader, 100), info), kMp3Ok);
  EXPECT_EQ(info.headerOffset, 1000u);
  EXPECT_EQ(info.frameCount, 100) << "the tag is found relative to the header";

  // Bitrate index 15, sample-rate index 3, emphasis 2, reserved version, no layer.
  const std::string invalid = Be32(0xFFFBF000) + Be32(0xFFFB9C00) + Be32(0xFFFB9002) + Be32(0xFFEB9000) +
                              Be32(0xFFF99000);
  ASSERT_EQ(Read(dir, Mp3(5000, invalid, kHeader), info), kMp3Ok);
  EXPECT_EQ(info.headerOffset, invalid.size());

  // MPEG-2 Layer III mono at 64 kbit/s, 22.05 kHz: the tag sits 13 bytes in.
  std::string mpeg2 = Be32(0xFFF380C0) + std::string(9, '\0') + "Xing" + Be32(1) + Be32(50);
  mpeg2.resize(4000, '\0');
  ASSERT_EQ(Read(dir, mpeg2, info), kMp3Ok);
  EXPECT_EQ(info.GetBitrateFromHeader(), 64u);
  EXPECT_EQ(info.GetSampleRate(), 22050u);
  EXPECT_EQ(info.frameCount, 50);
}

TEST(Mp3Info, MissingFilesAndFilesWithoutHeader) {
  CTestTempFolder dir;
  SMp3Info info;
  EXPECT_EQ(Mp3ReadInfo(dir / "none.mp3", info), kMp3FileMissing);
  EXPECT_EQ(Read(dir, std::string(300000, '\0'), info), kMp3NoHeader);
  // A header just past the scanned range is not looked at.
  EXPECT_EQ(Read(dir, Mp3(210000, std::string(204801, '\0'), kHeader), info), kMp3NoHeader);
  EXPECT_EQ(Read(dir, Mp3(210000, std::string(204800, '\0'), kHeader), info), kMp3Ok);
  EXPECT_EQ(Read(dir, "", info), kMp3NoHeader);
  EXPECT_THROW(Read(dir, "\xFF\xFB", info), CFsException);
  // A header whose tag would lie past the end of the file.
  EXPECT_THROW(Read(dir, Be32(kHeader) + "abc", info), CFsException);
}
