// The debug tools' costs:
// - BM_ProfilerBeginEndPair, BM_ProfilerNestedPairs: the profiler's Begin/End
//   pair (aim: under 100 ns of CPU, no allocation after warm-up; counter
//   "allocations");
// - BM_DebugPathPageAccessibility: the overlay's Path page on its
//   Accessibility value over the skirmish's map (256 cells, seed 1, as the dev
//   game folder stages it), seen by the game's iso camera at its farthest step
//   over the middle, on the count-only recorder at 1024 x 768: a number over
//   every path cell (0.7 m) in view. The benchmark's time is the whole frame;
//   counter "pageMs" the page's own processor time a frame, "numbers" the
//   numbers it printed.
#include <benchmark/benchmark.h>

#include <time.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>

#include "RenderScene.h"
#include "Skirmish.h"
#include "base/DbgProfiler.h"
#include "debug/DebugMythbinder2Main.h"
#include "vis/main/VisMain.h"
#include "vis/render/VisRenderState.h"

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

namespace {
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
}  // namespace

static void BM_DebugPathPageAccessibility(benchmark::State& state) {
  std::unique_ptr<CRenderSceneDisplay> display;
  try {
    display = std::make_unique<CRenderSceneDisplay>(ERenderSceneDevice::CountOnly, 1024, 768);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  CRenderSceneClocks clocks;
  CRenderSceneVisualServices services;
  SSkirmishOptions options;
  options.aiOff = true;
  options.tally = false;
  CSkirmish game(options);
  while (game.GetStep() < 10) game.Step(false);
  CRenderSceneWorld world(game.Game(), RenderHarnessFront(options.cells));
  CDebugMythbinder2Main overlay(&world.Vis());
  while (overlay.GetPosition() != CDebugMythbinder2Main::kPagePath) overlay.NextPage();
  while (overlay.GetValue() != 4) overlay.NextValue();
  double pageSeconds = 0.0;
  world.Vis().GetRenderState()->SetDebugOverlay([&](CDspView& view) {
    const double start = ThreadSeconds();
    overlay.Render(&view);
    pageSeconds += ThreadSeconds() - start;
  });
  for (int i = 0; i < 3; ++i) world.Frame(*display);
  pageSeconds = 0.0;
  for (auto _ : state) world.Frame(*display);
  state.counters["pageMs"] = 1000.0 * pageSeconds / double(state.iterations());
  state.counters["numbers"] = double(overlay.GetDrawnTexts().size());
  world.Vis().GetRenderState()->SetDebugOverlay({});
}
BENCHMARK(BM_DebugPathPageAccessibility)->Unit(benchmark::kMillisecond);
