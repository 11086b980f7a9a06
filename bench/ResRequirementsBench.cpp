// Reading the requirement lists of a record: the stored count is a u16, so a
// list may name up to 65,535 unit types.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "base/BaseMemoryStream.h"
#include "res/ResRequirements.h"

namespace {

void BM_ReadRequirements(benchmark::State& state) {
  const auto count = static_cast<uint16_t>(state.range(0));
  CBaseMemoryStreamOutput out;
  out << count;
  for (uint32_t i = 0; i < count; ++i) out << static_cast<uint16_t>(i * 7919u);  // all distinct
  out << static_cast<uint16_t>(0);
  for (auto _ : state) {
    CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
    SResRequirements requirements(in);
    benchmark::DoNotOptimize(requirements.UnitTypes.data());
  }
}
BENCHMARK(BM_ReadRequirements)->Arg(16)->Arg(1024)->Arg(65535)->Unit(benchmark::kMicrosecond);

}  // namespace
