// Small JPG files claiming 8192 x 8192 pictures in several scans, read
// through the codec set every texture goes through: each is refused before
// the picture's coefficients or pixels exist. The budget is 2 s and 64 MB of
// peak memory a file (the counter `peak_MB`: the growth of the process's
// resident memory at its peak during one read). A real progressive picture
// of 1536 x 1536 beside them, for scale.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dsp/DspImage.h"
#include "support/DspTestJpeg.h"

namespace {

void Read(benchmark::State& state, const std::vector<uint8_t>& bytes, bool refused) {
  double peak = 0;
  for (auto _ : state) {
    SDspImageData image;
    std::string error;
    bool read = false;
    const STestCost cost = TestMeasureCost([&] { read = CDspImageCodecs::Instance().Load(bytes.data(), bytes.size(), image, error); });
    if (read == refused) {
      state.SkipWithError(read ? "read" : error.c_str());
      return;
    }
    peak = std::max(peak, static_cast<double>(cost.peakBytes) / (1 << 20));
  }
  state.counters["peak_MB"] = peak;
  state.counters["file_KB"] = static_cast<double>(bytes.size()) / 1000;
}

const bool kRegistered = [] {
  // Every large buffer from the system and back to it at once (the
  // allocator would otherwise keep a freed one for the next read), so that
  // each read's peak shows in the resident memory.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  for (const STestJpegShape& shape : TestHostileJpegShapes()) {
    benchmark::RegisterBenchmark(("BM_HostileJpeg/" + shape.name).c_str(),
                                 [bytes = shape.bytes](benchmark::State& state) { Read(state, bytes, true); })
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("BM_RealProgressiveJpeg/1536", [](benchmark::State& state) {
    Read(state, TestLibJpeg(1536, true, true, 3, ETestJpegScans::kProgressive), false);
  })->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
