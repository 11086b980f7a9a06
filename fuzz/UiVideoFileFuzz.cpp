// Video files are outside input (the game's own videos, files a player
// drops in): FFmpeg reads them only through our byte source and only with the
// allowed demuxers. Any bytes open and decode, or are refused, never a crash,
// a write past the frame buffer or an oversized frame; a restart reads the
// file from the start again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "platform/video/VideoClipEncoder.h"
#include "platform/video/VideoDecoder.h"

namespace {

constexpr uint32_t kEdge = 128;  // the bounded frame buffer

std::string Clip(uint32_t width, uint32_t height, uint32_t frames, uint32_t audioRate) {
  plat::SVideoClipSpec spec;
  spec.width = width;
  spec.height = height;
  spec.audioRate = audioRate;
  spec.audioChannels = audioRate ? 2 : 0;
  plat::CVideoClipEncoder encoder(spec);
  std::vector<uint8_t> frame(static_cast<size_t>(width) * height * 4);
  for (uint32_t i = 0; i < frames; ++i) {
    for (size_t p = 0; p < frame.size(); ++p) frame[p] = static_cast<uint8_t>(p * 7 + i * 29);
    encoder.AddFrame(frame.data(), width * 4);
  }
  if (audioRate) {
    std::vector<int16_t> sound(audioRate / 10 * 2);
    for (size_t s = 0; s < sound.size(); ++s) sound[s] = static_cast<int16_t>(s * 331);
    encoder.AddAudio(sound.data(), static_cast<uint32_t>(sound.size() / 2));
  }
  const std::vector<uint8_t> bytes = encoder.Finish();
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const std::string small = Clip(16, 12, 3, 8000);
  FuzzWriteSeeds(*argc, *argv,
                 {{"small.mkv", small}, {"wide.mkv", Clip(200, 8, 2, 0)}, {"sound.mkv", Clip(0, 0, 0, 11025)},
                  {"cut.mkv", small.substr(0, small.size() * 2 / 3)}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A guard row after the buffer: nothing may be written there.
  static std::vector<uint8_t> buffer(static_cast<size_t>(kEdge) * (kEdge + 1) * 4);
  plat::CVideoDecoder decoder;
  uint64_t heard = 0;
  decoder.SetAudioSink([&](const int16_t* s, uint32_t frames, uint32_t channels, uint32_t) {
    if (channels < 1 || channels > 8) std::abort();
    for (uint32_t i = 0; i < frames * channels; ++i) heard += static_cast<uint16_t>(s[i]);
  });
  if (!decoder.Open(std::make_unique<plat::CVideoMemorySource>(data, size))) {
    if (decoder.GetError().empty()) std::abort();
    return 0;
  }
  const plat::SVideoStreamInfo& info = decoder.GetInfo();
  if (info.width > plat::CVideoDecoder::kMaxEdge || info.height > plat::CVideoDecoder::kMaxEdge) std::abort();
  for (int pass = 0; pass < 2; ++pass) {
    std::fill(buffer.end() - kEdge * 4, buffer.end(), 0xA5);
    for (int i = 0; i < (pass ? 2 : 30) && decoder.DecodeNextFrame(); ++i) {
      decoder.CopyFrame(buffer.data(), kEdge * 4, kEdge, kEdge);
    }
    if (!info.hasVideo) decoder.DecodeAudioUntil(pass ? 0.5 : 2.0);
    for (size_t i = buffer.size() - kEdge * 4; i < buffer.size(); ++i) {
      if (buffer[i] != 0xA5) std::abort();
    }
    if (!decoder.Restart()) break;
  }
  // The sound is read, so that converting it cannot be left out.
  static volatile uint64_t total = 0;
  total = total + heard;
  return 0;
}
