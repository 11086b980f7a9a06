/*
 * Checks the platform audio layer without sound hardware: test tones are written to a temporary
 * folder or built in memory, decoded or loaded into buffers, played through a loopback device and
 * measured in what a capture renders. Time advances by the milliseconds each test asks to render,
 * so positions and ends of sounds can be checked against exact figures. The decoder tests come
 * first, then single voices, 3D placement and finally streams, which need feeding between renders.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSoundFile.h"
#include "support/SndTestCapture.h"
#include "content/TempFolder.h"

namespace {

// Binary mode keeps the bytes as they are on every platform. A file that can't be opened gives an
// empty vector, so the failure shows up in the decode that follows.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::unique_ptr<plat::IAudioFileSource> MemorySource(std::vector<uint8_t> bytes) {
  return std::make_unique<plat::CAudioMemorySource>(std::move(bytes));
}

// A null device is only recorded as a failure here, because ASSERT_TRUE can't be used in a
// function that returns a value; callers assert the pointer before using it. With feederThread
// left false, a streaming test has to call FeedStreams itself.
std::unique_ptr<plat::CAudioDevice> OpenLoopback(bool feederThread = false) {
  plat::SAudioDeviceSettings settings;
  settings.kind = plat::EAudioDeviceKind::Loopback;
  settings.feederThread = feederThread;
  std::string error;
  auto device = plat::CAudioDevice::Open(settings, error);
  EXPECT_TRUE(device) << error;
  return device;
}

}  // namespace

TEST(AudioSoundFile, DecodesWavAndMp3AndMixesDownToMono) {
  CTestTempFolder tmp;
  WriteTestTone(tmp / "tone.wav", 440, 500, 2);
  WriteTestTone(tmp / "tone.mp3", 440, 500, 2);
  plat::SAudioPcm pcm;
  plat::EAudioFileKind kind{};
  uint32_t fileChannels = 0;
  ASSERT_TRUE(plat::CAudioSoundFile::DecodeAll(MemorySource(ReadBytes(tmp / "tone.wav")), true, pcm, &kind, &fileChannels));
  EXPECT_EQ(kind, plat::EAudioFileKind::Wav);
  EXPECT_EQ(fileChannels, 2u);
  EXPECT_EQ(pcm.channels, 1u);
  EXPECT_EQ(pcm.GetFrames(), 11025u);
  // The mono mix of the stereo file must match the one-channel tone sample for sample, which works
  // for WAV because it is lossless; the MP3 below is checked by its format and length only.
  EXPECT_EQ(pcm.samples, MakeTestTone(440, 500).samples);
  ASSERT_TRUE(plat::CAudioSoundFile::DecodeAll(MemorySource(ReadBytes(tmp / "tone.mp3")), false, pcm, &kind));
  EXPECT_EQ(kind, plat::EAudioFileKind::Mp3);
  EXPECT_EQ(pcm.channels, 2u);
  // 500 ms at 22050 Hz is 11025 frames. That is no multiple of the 576 samples in an MP3 frame at
  // this rate, so the encoder's padding must not be counted.
  EXPECT_EQ(pcm.GetFrames(), 11025u);
}

// Damage to the header or the first frame is refused and leaves no samples behind, while a WAV
// that merely ends early still decodes.
TEST(AudioSoundFile, RefusesWhatIsNotWholeWavOrMp3) {
  CTestTempFolder tmp;
  WriteTestTone(tmp / "tone.wav", 440, 200);
  WriteTestTone(tmp / "tone.mp3", 440, 200);
  const std::vector<uint8_t> wav = ReadBytes(tmp / "tone.wav");
  const std::vector<uint8_t> mp3 = ReadBytes(tmp / "tone.mp3");
  auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
  std::vector<uint8_t> noData(wav.begin(), wav.begin() + 44);
  std::vector<uint8_t> wrongMagic = wav;
  // Byte 8 starts the form type, after "RIFF" and the four-byte size.
  wrongMagic[8] = 'X';
  std::vector<uint8_t> aiffInRiff = bytes("RIFF\x10\0\0\0WAVEjunkjunkjunk");
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"text", bytes("hello, this is not a sound")},
      {"header only", noData},
      {"truncated header", std::vector<uint8_t>(wav.begin(), wav.begin() + 20)},
      {"not WAVE", wrongMagic},
      {"RIFF WAVE without chunks", aiffInRiff},
      {"Ogg", bytes("OggS\0\x02\0\0\0\0\0\0\0\0")},
      {"MP3 sync then noise", std::vector<uint8_t>{0xFF, 0xFB, 0x90, 0x64, 1, 2, 3}},
      {"MP3 cut in its first frame", std::vector<uint8_t>(mp3.begin(), mp3.begin() + 40)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::SAudioPcm pcm;
    EXPECT_FALSE(plat::CAudioSoundFile::DecodeAll(MemorySource(c.bytes), false, pcm));
    EXPECT_TRUE(pcm.samples.empty());
  }
  // A WAV cut in its data keeps what it has.
  plat::SAudioPcm pcm;
  EXPECT_TRUE(plat::CAudioSoundFile::DecodeAll(
      MemorySource(std::vector<uint8_t>(wav.begin(), wav.begin() + static_cast<std::ptrdiff_t>(wav.size() / 2))), false,
      pcm));
  EXPECT_GT(pcm.GetFrames(), 0u);
}

TEST(AudioDevice, NoneOpensNothingAndLoopbackGrantsTheAskedVoices) {
  plat::SAudioDeviceSettings settings;
  settings.kind = plat::EAudioDeviceKind::None;
  std::string error;
  EXPECT_FALSE(plat::CAudioDevice::Open(settings, error));
  EXPECT_FALSE(error.empty());
  auto device = OpenLoopback();
  ASSERT_TRUE(device);
  EXPECT_EQ(device->GetVoiceCount(), 64u);
  EXPECT_EQ(device->GetFrequency(), 22050u);
}

TEST(AudioDevice, VoicesPlayAtTheirPitchGainAndPan) {
  auto device = OpenLoopback();
  ASSERT_TRUE(device);
  CTestSoundCapture capture(*device);
  auto buffer = device->CreateBuffer(MakeTestTone(440, 1000));
  ASSERT_TRUE(buffer);
  plat::CAudioVoice& voice = device->GetVoice(0);
  voice.SetPan(0.5f);
  // A count of 0 repeats without end: by the last IsPlaying check before Stop, about 1600 ms of
  // this 1000 ms tone have been used, 800 of them at double pitch.
  voice.Play(*buffer, 0);
  capture.Render(200);
  EXPECT_TRUE(voice.IsPlaying());
  EXPECT_GT(capture.Tone(440), 0.2);
  EXPECT_NEAR(capture.Tone(440, 0), capture.Tone(440, 1), 0.01);
  voice.SetPitch(2.0f);
  // The first render takes up the change of pitch, so that the second, which is the one measured,
  // holds the new tone alone. The pan and gain checks below do the same.
  capture.Render(200);
  capture.Render(200);
  EXPECT_EQ(capture.StrongestOf({440, 660, 880}), 880);
  voice.SetPitch(1.0f);
  voice.SetPan(1.0f);
  capture.Render(100);
  capture.Render(200);
  EXPECT_GT(capture.Rms(1), 4 * capture.Rms(0));
  voice.SetGain(0.0f);
  capture.Render(100);
  capture.Render(200);
  EXPECT_LT(capture.Rms(), 0.001);
  // Gain 0 silences the voice but doesn't end it.
  EXPECT_TRUE(voice.IsPlaying());
  voice.Stop();
  EXPECT_FALSE(voice.IsPlaying());
  // Played twice, then over.
  voice.SetGain(1.0f);
  auto shortTone = device->CreateBuffer(MakeTestTone(440, 100));
  // Two rounds of 100 ms last 200 ms: still playing at 150, over at 250.
  voice.Play(*shortTone, 2);
  capture.Render(150);
  EXPECT_TRUE(voice.IsPlaying());
  capture.Render(100);
  EXPECT_FALSE(voice.IsPlaying());
}

TEST(AudioDevice, ASoundToTheListenersRightIsLouderOnTheRight) {
  auto device = OpenLoopback();
  ASSERT_TRUE(device);
  CTestSoundCapture capture(*device);
  // The camera looks along +z with +y up; its right (up x forward) is +x.
  const float position[3] = {0, 0, 0};
  const float forward[3] = {0, 0, 1};
  const float up[3] = {0, 1, 0};
  device->SetListener(position, forward, up);
  auto buffer = device->CreateBuffer(MakeTestTone(440, 1000));
  plat::CAudioVoice& voice = device->GetVoice(3);
  // The last two numbers are the minimum and maximum distance, so 10 is well within hearing.
  voice.SetPosition3d(10, 0, 0, 1, 80);
  voice.Play(*buffer, 0);
  capture.Render(300);
  EXPECT_GT(capture.Rms(1), 2 * capture.Rms(0));
  // Beyond the maximum distance: silent.
  voice.SetPosition3d(0, 0, 90, 1, 80);
  capture.Render(100);
  capture.Render(200);
  EXPECT_LT(capture.Rms(), 0.001);
}

TEST(AudioDevice, StreamsPlaySeekAndLoopWithTheirPosition) {
  CTestTempFolder tmp;
  WriteTestTone(tmp / "music.mp3", 440, 2000, 2);
  auto device = OpenLoopback();
  ASSERT_TRUE(device);
  CTestSoundCapture capture(*device);
  auto stream = device->CreateStream(device->GetVoice(63));
  auto file = plat::CAudioSoundFile::Open(MemorySource(ReadBytes(tmp / "music.mp3")));
  ASSERT_TRUE(file);
  // The 2 asks for two rounds of the 2000 ms file.
  ASSERT_TRUE(stream->Open(std::move(file), 2));
  EXPECT_EQ(stream->GetLengthMs(), 2000u);
  for (int i = 0; i < 5; ++i) {
    capture.Render(100);
    // Tops up the stream after each 100 ms, as no feeder thread runs.
    device->FeedStreams();
  }
  EXPECT_NEAR(stream->GetPositionMs(), 500, 30);
  EXPECT_GT(capture.Tone(440), 0.2);
  ASSERT_TRUE(stream->SeekMs(1900));
  // The length itself is already out of range, and the refused seek must leave the position at
  // 1900.
  EXPECT_FALSE(stream->SeekMs(2000));
  EXPECT_NEAR(stream->GetPositionMs(), 1900, 5);
  for (int i = 0; i < 3; ++i) {
    capture.Render(100);
    device->FeedStreams();
  }
  // Into the second round.
  EXPECT_NEAR(stream->GetPositionMs(), 200, 30);
  EXPECT_TRUE(stream->IsPlaying());
  // About 1800 ms remain, or 18 passes; the limit of 25 keeps a stream that never ends from
  // hanging the test.
  for (int i = 0; i < 25 && stream->IsPlaying(); ++i) {
    capture.Render(100);
    device->FeedStreams();
  }
  EXPECT_FALSE(stream->IsPlaying());
  stream->Close();
  EXPECT_FALSE(stream->IsOpen());
}
