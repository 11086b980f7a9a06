#include <gtest/gtest.h>

#include <string>

#include "base/FsException.h"
#include "base/Mp3Info.h"
#include "support/BaseTestMp3.h"
#include "content/TempFolder.h"

namespace {

int Read(const CTestTempFolder& dir, const std::string& bytes, SMp3Info& info) {
  dir.WriteFile("a.mp3", bytes);
  return Mp3ReadInfo(dir / "a.mp3", info);
}

}  // namespace

TEST(Mp3Info, DurationWithAndWithoutTag) {
  CTestTempFolder dir;
  SMp3Info info;
  ASSERT_EQ(Read(dir, TestWriteMp3(1000000, "", kTestMp3Header), info), kMp3Ok);
  EXPECT_FALSE(info.tagPresent);
  EXPECT_EQ(info.GetBitrateFromHeader(), 128u);
  EXPECT_EQ(info.GetSampleRate(), 44100u);
  EXPECT_EQ(info.GetFrameCount(), 2392);
  EXPECT_FLOAT_EQ(Mp3GetDuration(info), 62.5f);

  ASSERT_EQ(Read(dir, TestWriteMp3(1000000, "", kTestMp3Header, 2392), info), kMp3Ok);
  EXPECT_TRUE(info.tagPresent);
  EXPECT_EQ(info.GetFrameCount(), 2392);
  EXPECT_EQ(info.GetAverageBitrate(), 128u);
  EXPECT_FLOAT_EQ(Mp3GetDuration(info), 62.5f);

  // A tag with 1196 frames: half the frames in the same bytes, twice the rate.
  ASSERT_EQ(Read(dir, TestWriteMp3(1000000, "", kTestMp3Header, 1196), info), kMp3Ok);
  EXPECT_EQ(info.GetAverageBitrate(), 256u);

  // A tag counting no frames, or without a count, falls back to the header.
  for (int64_t frames : {0, -1}) {
    ASSERT_EQ(Read(dir, TestWriteMp3(1000000, "", kTestMp3Header, frames), info), kMp3Ok);
    EXPECT_TRUE(info.tagPresent);
    EXPECT_EQ(info.GetFrameCount(), 2392);
    EXPECT_FLOAT_EQ(Mp3GetDuration(info), 62.5f) << frames;
  }
}

TEST(Mp3Info, ScanSkipsOtherDataAndInvalidHeaders) {
  CTestTempFolder dir;
  SMp3Info info;
  ASSERT_EQ(Read(dir, TestWriteMp3(200000, std::string(1000, '\x11'), kTestMp3Header, 100), info), kMp3Ok);
  EXPECT_EQ(info.headerOffset, 1000u);
  EXPECT_EQ(info.frameCount, 100) << "the tag is found relative to the header";

  // Bitrate index 15, sample-rate index 3, emphasis 2, reserved version, no layer.
  const std::string invalid = TestBe32(0xFFFBF000) + TestBe32(0xFFFB9C00) + TestBe32(0xFFFB9002) + TestBe32(0xFFEB9000) +
                              TestBe32(0xFFF99000);
  ASSERT_EQ(Read(dir, TestWriteMp3(5000, invalid, kTestMp3Header), info), kMp3Ok);
  EXPECT_EQ(info.headerOffset, invalid.size());

  // MPEG-2 Layer III mono at 64 kbit/s, 22.05 kHz: the tag sits 13 bytes in.
  std::string mpeg2 = TestBe32(0xFFF380C0) + std::string(9, '\0') + "Xing" + TestBe32(1) + TestBe32(50);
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
  EXPECT_EQ(Read(dir, TestWriteMp3(210000, std::string(204801, '\0'), kTestMp3Header), info), kMp3NoHeader);
  EXPECT_EQ(Read(dir, TestWriteMp3(210000, std::string(204800, '\0'), kTestMp3Header), info), kMp3Ok);
  EXPECT_EQ(Read(dir, "", info), kMp3NoHeader);
  EXPECT_THROW(Read(dir, "\xFF\xFB", info), CFsException);
  // A header whose tag would lie past the end of the file.
  EXPECT_THROW(Read(dir, TestBe32(kTestMp3Header) + "abc", info), CFsException);
}
