// One frame of the running game's visual world, engine side only: the
// harness scene scaled to 500 figures and 50 buildings at its fight (step
// 60), rings and health bars on, drawn on the count-only recorder, which does
// no work of its own. A frame is the visual main's update without a due
// step, the camera, PrepareFrame and Render. Aim: median at most 6 ms with at
// most 2,500 draws (counter "draws"). Also: building the visual world of
// that game, and the same frame on llvmpipe at 1024 x 768 (reported only;
// run with LP_NUM_THREADS=2).

#include <benchmark/benchmark.h>

#include <memory>

#include "RenderScene.h"
#include "Skirmish.h"
#include "dsp/DspFrameStats.h"

namespace {

SRenderHarnessOptions Scaled() {
  SRenderHarnessOptions options;
  options.figuresPerSide = 250;
  options.buildingsPerSide = 25;
  return options;
}

struct SFrameBench {
  explicit SFrameBench(ERenderSceneDevice device) : display(device, 1024, 768) {}
  CRenderSceneDisplay display;
  CRenderSceneClocks clocks;
  CRenderSceneVisualServices services;
  std::unique_ptr<CSkirmish> game = StartHarnessScene(Scaled());
};

void RunFrames(benchmark::State& state, ERenderSceneDevice device) {
  std::unique_ptr<SFrameBench> bench;
  try {
    bench = std::make_unique<SFrameBench>(device);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  CRenderSceneWorld world(bench->game->Game(), RenderHarnessFront());
  ApplyHarnessMarks(*bench->game, world.Vis(), 10);
  world.RebuildSky();
  for (int i = 0; i < 3; ++i) world.Frame(bench->display);
  uint32_t draws = 0;
  for (auto _ : state) {
    world.Frame(bench->display);
    if (const SDspFrameStats* stats = SDspFrameStats::Get()) draws = stats->drawCalls;
  }
  state.counters["draws"] = draws;
  state.counters["figures"] = bench->game->CountFigures();
}

void BM_VisFrameHarness500(benchmark::State& state) { RunFrames(state, ERenderSceneDevice::CountOnly); }
BENCHMARK(BM_VisFrameHarness500)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Every visual of the game built: the visual main's construction over it.
void BM_VisFrameWorldBuild500(benchmark::State& state) {
  SFrameBench bench(ERenderSceneDevice::CountOnly);
  for (auto _ : state) {
    auto world = std::make_unique<CRenderSceneWorld>(bench.game->Game(), RenderHarnessFront());
    benchmark::DoNotOptimize(world.get());
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_VisFrameWorldBuild500)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_VisFrameHarness500Llvmpipe(benchmark::State& state) { RunFrames(state, ERenderSceneDevice::Gl); }
BENCHMARK(BM_VisFrameHarness500Llvmpipe)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
