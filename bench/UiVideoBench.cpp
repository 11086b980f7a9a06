// One frame of a 640 x 480 video: decoded (FFV1, one thread), converted to
// BGRA and copied into the rows of a 1024 x 1024 video texture. Budget: 8 ms
// of processor time a frame, for the 4:2:0 clips the game ships (yuv420:1,
// grain:0); the BGRA clips (yuv420:0) are kept for comparison.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/video/VideoClipEncoder.h"
#include "platform/video/VideoDecoder.h"

namespace {

constexpr uint32_t kWidth = 640, kHeight = 480, kFrames = 25;

// A second of moving gradients (the kind of picture the dev logo is), with a
// grain on top when asked: lossless coding of noise is the worst case.
std::vector<uint8_t> MakeClip(bool grainy, bool subsampled) {
  plat::SVideoClipSpec spec;
  spec.subsampled = subsampled;
  spec.width = kWidth;
  spec.height = kHeight;
  plat::CVideoClipEncoder encoder(spec);
  std::vector<uint8_t> frame(static_cast<size_t>(kWidth) * kHeight * 4);
  uint32_t grain = 12345;
  for (uint32_t i = 0; i < kFrames; ++i) {
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        grain = grainy ? grain * 1664525u + 1013904223u : 0;
        uint8_t* p = &frame[(static_cast<size_t>(y) * kWidth + x) * 4];
        const double wave = std::sin((x + i * 8) * 0.02) * std::cos(y * 0.015);
        p[0] = static_cast<uint8_t>(128 + 100 * wave + (grain >> 29));
        p[1] = static_cast<uint8_t>((x + y + i * 3) / 5 + (grain >> 30));
        p[2] = static_cast<uint8_t>(255 - y / 2 + (grain >> 28));
        p[3] = 255;
      }
    }
    encoder.AddFrame(frame.data(), kWidth * 4);
  }
  return encoder.Finish();
}

void BM_VideoFrame640x480(benchmark::State& state) {
  const std::vector<uint8_t> clip = MakeClip(state.range(0) != 0, state.range(1) != 0);
  plat::CVideoDecoder decoder;
  if (!decoder.Open(std::make_unique<plat::CVideoMemorySource>(clip.data(), clip.size()))) {
    state.SkipWithError(decoder.GetError().c_str());
    return;
  }
  std::vector<uint8_t> texture(1024 * 1024 * 4);
  for (auto _ : state) {
    if (!decoder.DecodeNextFrame()) {
      // Back to the start between two frames, as a looping player would.
      decoder.Restart();
      decoder.DecodeNextFrame();
    }
    decoder.CopyFrame(texture.data(), 1024 * 4, 1024, 1024);
    benchmark::DoNotOptimize(texture.data());
  }
}
BENCHMARK(BM_VideoFrame640x480)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"grain", "yuv420"})->Unit(benchmark::kMillisecond);

void BM_VideoCopyOnly(benchmark::State& state) {
  const std::vector<uint8_t> clip = MakeClip(false, false);
  plat::CVideoDecoder decoder;
  decoder.Open(std::make_unique<plat::CVideoMemorySource>(clip.data(), clip.size()));
  decoder.DecodeNextFrame();
  std::vector<uint8_t> texture(1024 * 1024 * 4);
  for (auto _ : state) {
    decoder.CopyFrame(texture.data(), 1024 * 4, 1024, 1024);
    benchmark::DoNotOptimize(texture.data());
  }
}
BENCHMARK(BM_VideoCopyOnly)->Unit(benchmark::kMillisecond);

}  // namespace
