#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "base/DbgProfiler.h"

// Every allocation of the program is counted, so that the loop can show it
// allocates nothing once the labels have their entries.
namespace {
std::atomic<uint64_t> g_allocations{0};
}

void* operator new(size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

static const char kLabelA[] = "BenchA";
static const char kLabelB[] = "BenchB";

// One Begin/End pair on the monotonic clock, with one nested pair every
// other round, after a warm-up that creates both entries.
static void BM_ProfilerBeginEndPair(benchmark::State& state) {
  CDbgProfiler* profiler = CDbgProfiler::Instance();
  profiler->Reset();
  for (int i = 0; i < 4; ++i) {
    profiler->BeginSample(kLabelA);
    profiler->BeginSample(kLabelB);
    profiler->EndSample();
    profiler->EndSample();
  }
  const uint64_t before = g_allocations.load();
  for (auto _ : state) {
    profiler->BeginSample(kLabelA);
    profiler->EndSample();
  }
  state.counters["allocations"] = double(g_allocations.load() - before);
  benchmark::DoNotOptimize(profiler->GetEntries().size());
}
BENCHMARK(BM_ProfilerBeginEndPair);

static void BM_ProfilerNestedPairs(benchmark::State& state) {
  CDbgProfiler* profiler = CDbgProfiler::Instance();
  profiler->Reset();
  profiler->BeginSample(kLabelA);
  profiler->BeginSample(kLabelB);
  profiler->EndSample();
  profiler->EndSample();
  const uint64_t before = g_allocations.load();
  for (auto _ : state) {
    profiler->BeginSample(kLabelA);
    profiler->BeginSample(kLabelB);
    profiler->EndSample();
    profiler->EndSample();
  }
  state.counters["allocations"] = double(g_allocations.load() - before);
}
BENCHMARK(BM_ProfilerNestedPairs);
