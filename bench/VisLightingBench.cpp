// The lighting of a frame: the sky's radiance generation under its cycle
// budget, and the sky model it calls per cell.

#include <benchmark/benchmark.h>

#include <cmath>

#include "BenchDisplay.h"
#include "trn/TrnAtmosphere.h"
#include "trn/TrnSkyParameters.h"
#include "trn/TrnSkyRadianceMap.h"

namespace {

// One SkyRadiance over the cells of a 64 x 32 map in turn.
void BM_SkyRadiance(benchmark::State& state) {
  const STrnSkyParameters sky;
  CTrnSkyRadianceMap layout;
  layout.Init(64, 32);
  uint32_t cell = 0;
  for (auto _ : state) {
    const CGeoVector3 v = layout.CellDirection(cell / 64 % 32, cell % 64);
    benchmark::DoNotOptimize(sky.SkyRadiance(v));
    ++cell;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SkyRadiance);

// One frame's slice of the radiance map with the time-stamp counter's
// 500,000-cycle budget (a new generation starts when one ends, as in
// CTrnAtmosphere::Update); reports the rows a frame computes.
void BM_RadianceGenerationFrame(benchmark::State& state) {
  CBenchDisplay display;
  CTrnAtmosphere atmosphere;
  atmosphere.Rebuild();
  CTrnSkyRadianceMap& map = atmosphere.GetRadianceMap();
  uint64_t rows = 0, frames = 0;
  for (auto _ : state) {
    if (!map.IsGenerating()) map.Finish(atmosphere.sky, 1.0f, 1.0f);
    const uint32_t before = map.GetRowsDone();
    map.Generate(CTrnSkyRadianceMap::kFrameBudget);
    rows += map.IsGenerating() ? map.GetRowsDone() - before : map.GetHeight() - before;
    ++frames;
  }
  state.counters["rows_per_frame"] = frames ? double(rows) / double(frames) : 0.0;
}
BENCHMARK(BM_RadianceGenerationFrame)->Unit(benchmark::kMicrosecond);

// The atmosphere's whole frame step: lighting twice (four hemisphere
// integrations each), the slice, the blend.
void BM_AtmosphereUpdate(benchmark::State& state) {
  CBenchDisplay display;
  CTrnAtmosphere atmosphere;
  atmosphere.Rebuild();
  for (auto _ : state) atmosphere.Update();
}
BENCHMARK(BM_AtmosphereUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
