// A grass layer's camera crossing one sector border: only the column of
// sectors over new ground is placed again (its blades at full density over
// an open mask, standing on the ground below). Map cells of 1, 1.4 (the
// game's) and 2 metres (argument: tenths of a metre);
// the budget is 0.3 ms a crossing.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "geo/TrnHeightField.h"
#include "pln/PlnGrass.h"

namespace {

void BM_GrassBorderCrossing(benchmark::State& state) {
  const float cell = static_cast<float>(state.range(0)) * 0.1f;
  const uint32_t cells = 512;
  CTrnHeightField heights(cells, cells);
  heights.SetExtent(cell * cells, cell * cells);
  heights.Generate(20.0f, 0.5f, 2, 1.0f, 7);
  std::vector<uint8_t> density(static_cast<size_t>(cells / 4) * (cells / 4), 100);
  std::vector<uint32_t> mask(static_cast<size_t>(cells / 32) * cells, ~0u);
  CPlnGrassShared shared;
  CPlnGrassNode node(shared, "", heights, SPlnGrassDensityMap{density.data(), cells / 4, cells / 4},
                     SPlnGrassMask{mask.data(), cells, cells}, nullptr, nullptr);
  // Stands in for the terrain's ground colour: a read per blade.
  node.SetGroundColor([](float x, float z, float (&out)[3]) {
    out[0] = 0.3f + 0.001f * x;
    out[1] = 0.5f;
    out[2] = 0.2f + 0.001f * z;
  });
  const float sector = 2.0f * cell;
  const float middle = cell * cells * 0.5f;
  CGeoTransform camera;
  camera.translation = CGeoVector3(middle + 0.5f * sector, 0.0f, middle);
  node.Update(camera);
  const uint64_t before = node.GetBuildCount();
  int64_t crossings = 0;
  for (auto _ : state) {
    // Back and forth over one border: every update builds one column.
    camera.translation.x += (crossings & 1) ? -sector : sector;
    node.Update(camera);
    ++crossings;
  }
  state.counters["sectors"] = benchmark::Counter(static_cast<double>(node.GetBuildCount() - before) /
                                                 static_cast<double>(crossings ? crossings : 1));
  state.counters["side"] = static_cast<double>(node.GetSide());
}
BENCHMARK(BM_GrassBorderCrossing)->Arg(10)->Arg(14)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace
