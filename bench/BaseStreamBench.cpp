/*
 * Times a checksum over a filled buffer, and 1,024 integer and float pairs written to a memory
 * stream and read back.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"

static void BM_Checksum32(benchmark::State& state) {
  std::vector<uint8_t> data(static_cast<size_t>(state.range(0)), 0x5A);
  for (auto _ : state) {
    benchmark::DoNotOptimize(CBaseChecksum32::Compute(data.data(), static_cast<uint32_t>(data.size())));
  }
  // Turns rounds into bytes per second: 10 rounds at 64 count as 640 bytes.
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Checksum32)->Arg(64)->Arg(64 * 1024);

static void BM_MemoryStreamSmallValues(benchmark::State& state) {
  for (auto _ : state) {
    CBaseMemoryStreamOutput out;
    for (uint32_t i = 0; i < 1024; ++i) out << i << 1.5f;
    CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < 1024; ++i) {
      sum += StreamRead<uint32_t>(in);
      // Read only to step past the float, else the next integer read would start on it.
      StreamRead<float>(in);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_MemoryStreamSmallValues);
