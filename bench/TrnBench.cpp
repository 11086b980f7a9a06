// Terrain queries of the simulation and the cameras: height at a point and
// ray casts on a 1024 x 1024 field of 1.4 m cells.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "base/FastRandom.h"
#include "base/GeoRay.h"
#include "trn/geo/TrnHeightField.h"

namespace {

const CTrnHeightField& Field() {
  static const std::unique_ptr<CTrnHeightField> field = [] {
    auto f = std::make_unique<CTrnHeightField>(1024, 1024);
    f->SetExtent(1024 * 1.4f, 1024 * 1.4f);
    f->Generate(40.0f, 0.15f, 2, 1.5f, 1234);
    return f;
  }();
  return *field;
}

constexpr uint32_t kPoints = 4096;

void BM_GetHeight(benchmark::State& state) {
  const CTrnHeightField& f = Field();
  CFastRandom rnd(77);
  std::vector<float> xy(2 * kPoints);
  for (float& v : xy) v = rnd.NextFloat() * 1024.0f;
  uint32_t i = 0;
  float sum = 0.0f;
  for (auto _ : state) {
    sum += f.GetHeight(xy[2 * i], xy[2 * i + 1]);
    i = (i + 1) & (kPoints - 1);
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_GetHeight);

// Picks from a camera 40-80 m above the ground towards random points of the
// map, the segment reaching well below the ground; and long nearly level rays.
void BM_IntersectRay(benchmark::State& state) {
  const CTrnHeightField& f = Field();
  const float ext = f.GetExtendU();
  const bool level = state.range(0) != 0;
  CFastRandom rnd(5);
  std::vector<CGeoRay> rays;
  for (uint32_t i = 0; i < kPoints; ++i) {
    const CGeoVector3 target{rnd.NextFloat() * ext, 0, rnd.NextFloat() * ext};
    const CGeoVector3 dir = level ? CGeoVector3(rnd.NextSignedFloat() * ext, -30.0f, rnd.NextSignedFloat() * ext)
                                  : CGeoVector3(rnd.NextSignedFloat() * 60, -40.0f - rnd.NextFloat() * 40, rnd.NextSignedFloat() * 60);
    const CGeoVector3 origin = target - dir;
    rays.emplace_back(CGeoVector3(origin.x, level ? 45.0f : -dir.y, origin.z), dir * 2.0f);
  }
  uint32_t i = 0;
  uint32_t hits = 0;
  for (auto _ : state) {
    hits += f.IntersectRay(rays[i]).hit;
    i = (i + 1) & (kPoints - 1);
  }
  state.counters["hit rate"] = benchmark::Counter(static_cast<double>(hits) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_IntersectRay)->Arg(0)->Arg(1)->ArgNames({"level"});

}  // namespace
