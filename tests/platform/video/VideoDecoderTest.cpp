/*
 * Encodes small synthetic clips in memory, decodes them again and compares frames and sound with
 * what was put in. MakeClip returns the raw frames and samples next to the encoded bytes, so a
 * clip carries its own reference. Source wraps those bytes for Open; a picture is then fetched by
 * DecodeNextFrame followed by CopyFrame, while sound arrives through an audio sink set before
 * Open. The refusal tests cut, patch or oversize such clips to check that bad input ends in an
 * error or an early stop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/video/VideoClipEncoder.h"
#include "platform/video/VideoDecoder.h"

namespace {

// The raw input of one encoding together with its result: frames are tightly packed rows of 4-byte
// pixels, sound is interleaved by channel.
struct SVideoTestClip {
  plat::SVideoClipSpec spec;
  std::vector<std::vector<uint8_t>> frames;
  std::vector<int16_t> sound;
  std::vector<uint8_t> bytes;
};

// A clip of `count` frames whose pixels differ per frame, and a stereo saw of sound.
SVideoTestClip MakeClip(uint32_t width, uint32_t height, uint32_t count, uint32_t audioRate = 0) {
  SVideoTestClip clip;
  clip.spec.width = width;
  clip.spec.height = height;
  clip.spec.audioRate = audioRate;
  // A rate of 0 means a clip without sound, so the channel count must be 0 too.
  clip.spec.audioChannels = audioRate ? 2 : 0;
  plat::CVideoClipEncoder encoder(clip.spec);
  for (uint32_t i = 0; i < count; ++i) {
    std::vector<uint8_t> frame(static_cast<size_t>(width) * height * 4);
    // The fourth byte of each pixel stays 255; the others step by 31 per byte and 17 per frame,
    // modulo 256. Byte 5 of frame 2 is 5 * 31 + 2 * 17 = 189, so a shifted pixel or a swapped
    // frame fails the comparison.
    for (size_t p = 0; p < frame.size(); ++p) frame[p] = (p % 4 == 3) ? 255 : static_cast<uint8_t>(p * 31 + i * 17);
    encoder.AddFrame(frame.data(), width * 4);
    clip.frames.push_back(std::move(frame));
  }
  if (audioRate) {
    // 8000 Hz gives 1600 sample frames, which is 3200 values in stereo.
    clip.sound.resize(audioRate / 5 * 2);  // 0.2 s
    // The sum is unsigned and the cast keeps its low 16 bits: the saw starts at -12000, and value
    // 462 wraps from 32814 to -32722.
    for (size_t s = 0; s < clip.sound.size(); ++s) clip.sound[s] = static_cast<int16_t>(s * 97 - 12000);
    // AddAudio counts sample frames, not single values, hence the half.
    encoder.AddAudio(clip.sound.data(), static_cast<uint32_t>(clip.sound.size() / 2));
  }
  clip.bytes = encoder.Finish();
  return clip;
}

// Passes on a pointer into the caller's vector. The tests declare that vector before the decoder,
// so it is destroyed after it.
std::unique_ptr<plat::IVideoSource> Source(const std::vector<uint8_t>& bytes) {
  return std::make_unique<plat::CVideoMemorySource>(bytes.data(), bytes.size());
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

TEST(VideoDecoder, FramesComeBackAsWrittenInOrderAndAgainAfterARestart) {
  const SVideoTestClip clip = MakeClip(64, 48, 6, 8000);
  plat::CVideoDecoder decoder;
  std::vector<int16_t> heard;
  decoder.SetAudioSink([&](const int16_t* s, uint32_t frames, uint32_t channels, uint32_t rate) {
    EXPECT_EQ(channels, 2u);
    EXPECT_EQ(rate, 8000u);
    heard.insert(heard.end(), s, s + frames * channels);
  });
  ASSERT_TRUE(decoder.Open(Source(clip.bytes))) << decoder.GetError();
  const plat::SVideoStreamInfo& info = decoder.GetInfo();
  EXPECT_TRUE(info.hasVideo);
  EXPECT_TRUE(info.hasAudio);
  EXPECT_EQ(info.width, 64u);
  EXPECT_EQ(info.height, 48u);
  EXPECT_EQ(info.frameCount, 6u);
  // MakeClip sets no frame rate, so 25 is what a clip gets by default.
  EXPECT_DOUBLE_EQ(info.framesPerSecond, 25);

  std::vector<uint8_t> out(64 * 48 * 4);
  for (uint32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(decoder.DecodeNextFrame());
    EXPECT_EQ(decoder.GetFrameIndex(), i);
    ASSERT_TRUE(decoder.CopyFrame(out.data(), 64 * 4, 64, 48));
    EXPECT_EQ(out, clip.frames[i]);
  }
  // The seventh call reports the end. The sound is compared before Restart because the sink goes
  // on appending to the same vector.
  EXPECT_FALSE(decoder.DecodeNextFrame());
  EXPECT_EQ(heard, clip.sound);

  ASSERT_TRUE(decoder.Restart());
  ASSERT_TRUE(decoder.DecodeNextFrame());
  ASSERT_TRUE(decoder.CopyFrame(out.data(), 64 * 4, 64, 48));
  EXPECT_EQ(out, clip.frames[0]);
}

TEST(VideoDecoder, AClipOfSoundAloneDecodesItsSoundAsTimePasses) {
  const SVideoTestClip clip = MakeClip(0, 0, 0, 11025);
  plat::CVideoDecoder decoder;
  std::vector<int16_t> heard;
  decoder.SetAudioSink([&](const int16_t* s, uint32_t frames, uint32_t channels, uint32_t) {
    heard.insert(heard.end(), s, s + frames * channels);
  });
  ASSERT_TRUE(decoder.Open(Source(clip.bytes))) << decoder.GetError();
  EXPECT_FALSE(decoder.GetInfo().hasVideo);
  // The duration counts 10,000,000 units per second: 2205 sample frames at 11025 Hz are 0.2 s.
  EXPECT_EQ(decoder.GetInfo().duration, 2000000);  // 0.2 s
  EXPECT_FALSE(decoder.DecodeNextFrame());
  EXPECT_TRUE(decoder.DecodeAudioUntil(0.05));
  // 0.05 s is about a quarter of the clip. Only an upper bound is checked, which leaves the
  // decoder free to deliver whole blocks past the requested time.
  EXPECT_LT(heard.size(), clip.sound.size());
  // 1.0 s lies beyond the end of the clip, so the loop runs until the decoder reports no more
  // sound.
  while (decoder.DecodeAudioUntil(1.0)) {
  }
  EXPECT_EQ(heard, clip.sound);
}

// The sound output takes mono and stereo: six channels come out as two.
TEST(VideoDecoder, SoundOfMoreThanTwoChannelsIsMixedDownToStereo) {
  plat::SVideoClipSpec spec;
  spec.audioRate = 8000;
  spec.audioChannels = 6;
  plat::CVideoClipEncoder encoder(spec);
  const std::vector<int16_t> sound(800 * 6, 6000);  // 0.1 s
  encoder.AddAudio(sound.data(), 800);
  const std::vector<uint8_t> bytes = encoder.Finish();
  plat::CVideoDecoder decoder;
  uint32_t frames = 0;
  int16_t low = 0;
  decoder.SetAudioSink([&](const int16_t* s, uint32_t n, uint32_t channels, uint32_t rate) {
    EXPECT_EQ(channels, 2u);
    EXPECT_EQ(rate, 8000u);
    frames += n;
    low = *std::min_element(s, s + n * channels);
  });
  ASSERT_TRUE(decoder.Open(Source(bytes))) << decoder.GetError();
  // The info gives the channel count the sink receives, not the six stored in the clip.
  EXPECT_EQ(decoder.GetInfo().audioChannels, 2u);
  while (decoder.DecodeAudioUntil(1.0)) {
  }
  EXPECT_EQ(frames, 800u);
  // The minimum runs over both interleaved channels, so a silent left or right would pull it down
  // to 0.
  EXPECT_GT(low, 1000);  // every channel carries the sound
}

TEST(VideoDecoder, ANarrowerTargetTakesTheFramesTopLeftAndNothingBeyondItsRows) {
  const SVideoTestClip clip = MakeClip(40, 30, 1);
  plat::CVideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(Source(clip.bytes)));
  ASSERT_TRUE(decoder.DecodeNextFrame());
  // 16 x 8 pixels of a buffer with 20-pixel rows and a spare row below.
  std::vector<uint8_t> out(20 * 4 * 9, 0xEE);
  // The second argument is the length of a target row in bytes, 80 here, although only 64 of them
  // are written.
  ASSERT_TRUE(decoder.CopyFrame(out.data(), 20 * 4, 16, 8));
  for (uint32_t y = 0; y < 9; ++y) {
    for (uint32_t x = 0; x < 20; ++x) {
      const uint8_t* p = &out[(y * 20 + x) * 4];
      if (x < 16 && y < 8) {
        // Target and source have different row lengths: pixel (3, 2) lies at byte (2 * 20 + 3) * 4
        // = 172 of the target and (2 * 40 + 3) * 4 = 332 of the frame.
        EXPECT_EQ(std::memcmp(p, &clip.frames[0][(y * 40 + x) * 4], 4), 0) << x << "," << y;
      } else {
        EXPECT_EQ(p[0], 0xEE) << x << "," << y;
      }
    }
  }
}

TEST(VideoDecoder, ForeignTruncatedOversizedAndReferringFilesAreRefusedOrEndAtOnce) {
  const SVideoTestClip clip = MakeClip(32, 32, 8);
  std::vector<uint8_t> riff = Bytes("RIFF\x24\x01\x00\x00WAVEfmt ");
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } refused[] = {
      {"empty", {}},
      {"foreign bytes", Bytes("not a video at all, just words and more words")},
      {"a sound format not on the list", riff},
      {"a playlist naming another file", Bytes("ffconcat version 1.0\nfile 'other.mkv'\n")},
      {"a header cut short", std::vector<uint8_t>(clip.bytes.begin(), clip.bytes.begin() + 40)},
      {"too wide", MakeClip(4097, 2, 1).bytes},
  };
  // A refused file must leave an error text and a decoder that can still be called, yielding no
  // frame.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    plat::CVideoDecoder decoder;
    EXPECT_FALSE(decoder.Open(Source(c.bytes)));
    EXPECT_FALSE(decoder.GetError().empty());
    EXPECT_FALSE(decoder.DecodeNextFrame());
  }
  // A clip whose container claims 16384 x 16384 (its pixel width and height
  // patched): the error names that size, which the decoder would forget.
  std::vector<uint8_t> huge = MakeClip(256, 256, 1).bytes;
  int patched = 0;
  for (size_t i = 0; i + 3 < huge.size(); ++i) {
    // (Not the display width and height, 0x54B0 and 0x54BA.)
    if ((huge[i] == 0xB0 || huge[i] == 0xBA) && (i == 0 || huge[i - 1] != 0x54) && huge[i + 1] == 0x82 && huge[i + 2] == 0x01 && huge[i + 3] == 0x00) {
      // The two value bytes 01 00 (256) become 40 00 (16384). The length stays two bytes, so
      // nothing after them moves.
      huge[i + 2] = 0x40;
      ++patched;
    }
  }
  // Exactly one width and one height; a third match would mean that other bytes of the file were
  // altered.
  ASSERT_EQ(patched, 2);
  plat::CVideoDecoder hugeDecoder;
  EXPECT_FALSE(hugeDecoder.Open(Source(huge)));
  EXPECT_NE(hugeDecoder.GetError().find("video frame size 16384 x 16384 refused"), std::string::npos)
      << hugeDecoder.GetError();

  // Cut in the middle of its frames: it opens, shows no more than it holds
  // whole, and then decodes nothing.
  const std::vector<uint8_t> cut(clip.bytes.begin(), clip.bytes.begin() + clip.bytes.size() / 2);
  plat::CVideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(Source(cut)));
  uint32_t decoded = 0;
  std::vector<uint8_t> out(32 * 32 * 4);
  while (decoder.DecodeNextFrame() && decoded < 100) {
    ASSERT_TRUE(decoder.CopyFrame(out.data(), 32 * 4, 32, 32));
    EXPECT_EQ(out, clip.frames[decoded]);
    ++decoded;
  }
  EXPECT_LT(decoded, 8u);
  EXPECT_FALSE(decoder.DecodeNextFrame());
}

// The accepted side of the limit: 4096 opens, while 4097 is refused in the test above.
TEST(VideoDecoder, TheLargestEdgeIsAllowed) {
  const SVideoTestClip clip = MakeClip(4096, 2, 1);
  plat::CVideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(Source(clip.bytes))) << decoder.GetError();
  EXPECT_TRUE(decoder.DecodeNextFrame());
}
