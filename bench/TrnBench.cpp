// Terrain queries of the simulation and the cameras: height at a point and
// ray casts on a 1024 x 1024 field of 1.4 m cells.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "base/FastRandom.h"
#include "base/GeoRay.h"
#include "base/GeoTransform.h"
#include "trn/geo/GeoMesh.h"
#include "trn/geo/GeoRasterizer.h"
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

// A building's collision mesh (a closed 12 x 8 x 6 m box of 8 x 8 quads per
// side, 768 triangles) projected onto the world's 1.4 m tiles of a 512 x 512
// map, as entities place their footprints; per mesh, both coverage modes.
void BM_RasterizeMesh(benchmark::State& state) {
  CGeoMesh mesh;
  auto& v = mesh.GetVertices();
  auto& idx = mesh.GetIndices();
  const CGeoVector3 half{6, 4, 3};
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {-1.0f, 1.0f}) {
      const int u = (axis + 1) % 3, w = (axis + 2) % 3;
      const uint16_t base = static_cast<uint16_t>(v.GetCount());
      for (int j = 0; j <= 8; ++j) {
        for (int i = 0; i <= 8; ++i) {
          CGeoVector3 p;
          p[axis] = side * half[axis];
          p[u] = (i / 4.0f - 1.0f) * half[u];
          p[w] = (j / 4.0f - 1.0f) * half[w];
          v.Add({p.x, p.y + half.y, p.z, 1.0f});
        }
      }
      for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i) {
          const uint16_t a = static_cast<uint16_t>(base + j * 9 + i);
          for (uint16_t k : {a, uint16_t(a + 1), uint16_t(a + 10), a, uint16_t(a + 10), uint16_t(a + 9)}) idx.Add(k);
        }
      }
    }
  }
  constexpr int kTiles = 512;
  CGeoMatrix44 projection;
  projection.m[0][0] = 2.0f / (kTiles * 1.4f);
  projection.m[1][1] = 0.0f;
  projection.m[2][1] = 2.0f / (kTiles * 1.4f);
  projection.m[2][2] = 0.0f;
  projection.m[3][0] = -1.0f;
  projection.m[3][1] = -1.0f;
  CGeoRasterizer r;
  r.coverageMode = static_cast<uint32_t>(state.range(0));
  r.SetTransform(1, projection);
  r.SetViewport(0, 0, kTiles, kTiles);
  CFastRandom rnd(3);
  std::vector<CGeoMatrix44> places;
  for (int i = 0; i < 64; ++i) {
    const CGeoTransform t(MatrixRotationAxis(1, rnd.NextFloat() * 6.28f), {rnd.NextFloat() * 700, 0, rnd.NextFloat() * 700});
    places.push_back(MatrixFrom4x3(t));
  }
  size_t i = 0;
  for (auto _ : state) {
    r.ClearSpans();
    r.SetTransform(0, places[i++ & 63]);
    r.DrawMesh(mesh);
    benchmark::DoNotOptimize(r.GetSpans().GetCount());
  }
  state.counters["triangles"] = static_cast<double>(mesh.GetTriangleCount());
}
BENCHMARK(BM_RasterizeMesh)->Arg(0)->Arg(1)->ArgNames({"conservative"});

}  // namespace
