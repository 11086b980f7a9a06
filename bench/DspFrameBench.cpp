// The display core's own cost per frame, over the recording device in its
// count-only mode (it stands for the hardware and does no work of its own):
// an empty frame, a hit of the vertex-declaration cache, ring appends.

#include <benchmark/benchmark.h>

#include "dsp/DspVertices.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/DspRecordDevice.h"

#include "BenchDisplay.h"

namespace {

void BM_EmptyFrame(benchmark::State& state) {
  CBenchDisplay display;
  if (!display.Ok()) {
    state.SkipWithError("no device");
    return;
  }
  const float rgb[3] = {0.25f, 0.5f, 0.75f};
  for (auto _ : state) {
    bool reset = false;
    benchmark::DoNotOptimize(display.Main().BeginFrame(reset));
    display.Main().ClearColor(rgb, 1.0f);
    benchmark::DoNotOptimize(display.Main().EndFrame());
  }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_DeclarationCacheHit(benchmark::State& state) {
  CBenchDisplay display;
  // A cache as a scene fills it: a few dozen stream layouts, the wanted one last.
  const uint32_t formats[] = {0x20801, 0x28001, 0x4028000, 0x8028001, 0x2800C001, 0x20008801, 0x20008002,
                              0x801,   0x1,     0x3000,    0x8000,    0x20000,    0x200000,   0xC};
  int32_t handle = -1;
  for (uint32_t f : formats) {
    for (uint32_t extra : {0u, 0xCu}) {
      const uint32_t wanted[2] = {0x7FFFFFFF, 0x7FFFFFFF};
      const uint32_t layout[2] = {f, extra};
      display.Main().GetVertexDeclaration(wanted, layout, extra ? 2 : 1, handle);
    }
  }
  const uint32_t wanted[2] = {0x7FFFFFFF, 0x7FFFFFFF};
  const uint32_t layout[2] = {0xC, 0xC};
  for (auto _ : state) {
    benchmark::DoNotOptimize(display.Main().GetVertexDeclaration(wanted, layout, 2, handle));
  }
}
BENCHMARK(BM_DeclarationCacheHit);

void BM_RingAppends(benchmark::State& state) {
  CBenchDisplay display;
  CDspDynamicVertices ring(1048576);
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      void* p = ring.AppendLock(48, false);
      benchmark::DoNotOptimize(p);
      ring.Unlock();
    }
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_RingAppends)->Unit(benchmark::kMicrosecond);

}  // namespace
