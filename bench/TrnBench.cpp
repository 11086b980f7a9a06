// Terrain queries of the simulation and the cameras: height at a point and
// ray casts on a 1024 x 1024 field of 1.4 m cells; the fog of war's reveals
// and its per-frame slice, the sun shadow's rows and the terrain display's
// preparation, on a 512 x 512 map.
#include <benchmark/benchmark.h>

#include <cmath>

#include <algorithm>
#include <memory>
#include <vector>

#include "BenchDisplay.h"
#include "base/FastRandom.h"
#include "base/GeoRay.h"
#include "base/GeoTransform.h"
#include "geo/GeoCamera.h"
#include "geo/GeoMesh.h"
#include "geo/GeoRasterizer.h"
#include "geo/TrnHeightField.h"
#include "platform/PlatformCycles.h"
#include "support/TestProjection.h"
#include "trn/TrnCoverageMap.h"
#include "trn/TrnData.h"
#include "trn/TrnDisplay.h"
#include "trn/TrnSunShadowMap.h"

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

// The fog of war on a 512 x 512 map of 1.4 m cells with hills and a
// building every 24 cells: one viewer's reveal with line of sight at the
// given radius (the table ends at 63 cells).
const CTrnHeightField& FogField() {
  static const std::unique_ptr<CTrnHeightField> field = [] {
    auto f = std::make_unique<CTrnHeightField>(512, 512);
    f->SetExtent(512 * 1.4f, 512 * 1.4f);
    f->Generate(30.0f, 0.2f, 2, 1.5f, 99);
    return f;
  }();
  return *field;
}

void InitFog(CTrnCoverageMap& map) {
  map.Init(FogField(), nullptr);
  for (uint32_t y = 4; y < 512; y += 24) {
    for (uint32_t x = 4; x < 512; x += 24) {
      for (uint32_t k = 0; k < 9; ++k) map.SetOccluder(x + k % 3, y + k / 3, 0x80 | 40);
    }
  }
}

void BM_CoverageReveal(benchmark::State& state) {
  CTrnCoverageMap map;
  InitFog(map);
  const float radius = static_cast<float>(state.range(0));
  CFastRandom rnd(5);
  for (auto _ : state) map.Reveal({64 + rnd.NextFloat() * 384, 64 + rnd.NextFloat() * 384, radius, 2.0f, true});
  benchmark::DoNotOptimize(map.GetCell(256, 256).visibility);
}
BENCHMARK(BM_CoverageReveal)->Arg(20)->Arg(63)->ArgNames({"radius"});

// One frame's slice of the fog-of-war task: 300 viewers of radius 20 with line
// of sight against the game's budget of 2,000,000 cycles. Reports the viewers
// one slice reveals (all 300 is the aim) and the cycles the slice took; with
// `moving` every viewer steps to another cell before each slice, otherwise
// they stand (most units of a game, most of the time). `helpers` are the
// threads sweeping beside the worker (-1: as many as the game takes).
void BM_CoverageSlice(benchmark::State& state) {
  const bool moving = state.range(0) != 0;
  CTrnCoverageMap map;
  if (state.range(1) >= 0) map.SetHelperThreads(uint32_t(state.range(1)));
  InitFog(map);
  CFastRandom rnd(8);
  for (int i = 0; i < 300; ++i) map.GetViewers().push_back({rnd.NextFloat() * 512, rnd.NextFloat() * 512, 20, 2.0f, true});
  double viewers = 0;
  double cycles = 0;
  double slices = 0;
  double complete = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (moving) {
      for (STrnViewer& v : map.GetViewers()) v.x = std::fmod(v.x + 1.0f, 512.0f);
    }
    map.Upload(0.0f, 0.0f);
    state.ResumeTiming();
    const uint64_t start = plat::ReadCycles();
    map.Process(2000000, 0.0f);
    cycles += double(plat::ReadCycles() - start);
    viewers += map.GetViewersDone();
    complete += map.GetViewersDone() == map.GetViewers().size() ? 1 : 0;
    slices += 1;
  }
  state.counters["viewers_per_slice"] = viewers / slices;
  state.counters["cycles_per_slice"] = cycles / slices;
  state.counters["helpers"] = map.GetHelperThreads();
  state.counters["all_300"] = complete / slices;
}
BENCHMARK(BM_CoverageSlice)
    ->Args({0, -1})
    ->Args({1, -1})
    ->Args({1, 0})
    ->Args({1, 2})
    ->Args({1, 4})
    ->Args({1, 6})
    ->ArgNames({"moving", "helpers"})
    ->Unit(benchmark::kMillisecond);

// The sun shadow of the same 512 x 512 field: rows computed per slice of
// 1,000,000 cycles (the smallest frame budget) and of 48,000,000 (the
// largest), and how far a slice runs past its budget.
void BM_SunShadowRows(benchmark::State& state) {
  CTrnSunShadowMap map(FogField());
  const uint64_t budget = static_cast<uint64_t>(state.range(0));
  double rows = 0;
  double slices = 0;
  double overshoot = 0;
  double cut = 0;
  for (auto _ : state) {
    if (!map.IsBusy()) {
      state.PauseTiming();
      map.Begin({-0.6f, -0.5f, -0.62f}, CTrnSunShadowMap::kSunDisc);
      state.ResumeTiming();
    }
    const uint32_t before = map.GetRow();
    const uint64_t start = plat::ReadCycles();
    map.Run(budget);
    const double spent = double(plat::ReadCycles() - start);
    const uint32_t done = map.GetRow() - before;
    rows += done;
    slices += 1;
    // Cycles past the budget, in rows' worth (the aim: under one row; a
    // preempted slice on a loaded machine counts too, so this is a mean).
    if (map.IsBusy()) {
      overshoot += std::max(0.0, spent - double(budget)) / (spent / done);
      cut += 1;
    }
  }
  state.counters["rows_per_slice"] = rows / slices;
  state.counters["overshoot_rows"] = cut > 0 ? overshoot / cut : 0.0;
}
BENCHMARK(BM_SunShadowRows)->Arg(1000000)->Arg(48000000)->ArgNames({"budget"})->Unit(benchmark::kMillisecond);

}  // namespace

// ---------------------------------------------------------------------------
// The terrain display's preparation of a 512^2 map: near 120, draw distance
// 800, the camera 45 degrees down over the map's edge, the LOD cache warm;
// the recorder only counts the device calls.

namespace {

struct STrnDisplayScene {
  CBenchDisplay display;
  std::unique_ptr<CTrnHeightField> heights;
  std::vector<uint8_t> indices;
  std::unique_ptr<CTrnData> data;
  std::unique_ptr<CTrnDisplay> trn;
  std::vector<CTrnSector*> sectors;

  STrnDisplayScene() {
    constexpr uint32_t kSize = 512;
    heights = std::make_unique<CTrnHeightField>(kSize, kSize);
    heights->Generate(30.0f, 0.5f, 2, 1.0f, 77);
    // Blocks of 4 x 4 cells, each one of five textures.
    indices.resize(size_t(kSize) * kSize);
    CFastRandom random(99);
    for (uint32_t by = 0; by < kSize; by += 4) {
      for (uint32_t bx = 0; bx < kSize; bx += 4) {
        const auto texture = static_cast<uint8_t>(random.NextRaw() % 5);
        for (uint32_t y = by; y < by + 4; ++y) std::fill_n(&indices[size_t(y) * kSize + bx], 4, texture);
      }
    }
    data = std::make_unique<CTrnData>(*heights, STrnTextureIndexMap{indices.data(), kSize, kSize});
    trn = std::make_unique<CTrnDisplay>(display.Main(), nullptr, data.get());
    trn->SetCellSize(1.0f, 1.0f);
    trn->SetMapSize(float(kSize), float(kSize));
    for (uint32_t i = 0; i < CTrnData::kTextureCount; ++i) trn->SetTextureCount(i, data->GetTextureCounts()[i]);
    trn->SortCombinations();
    data->BuildGeometry(trn->GetCombinations());
    trn->SetNearDistance(120.0f);

    // Camera rows right, up, forward at 45 degrees down; world to view is
    // its inverse, then a 60-degree 4:3 perspective.
    const float c = 0.70710678f;
    const CGeoVector3 right{1, 0, 0}, up{0, c, c}, forward{0, -c, c}, eye{256.0f, 60.0f, 100.0f};
    CGeoMatrix44 view;
    const CGeoVector3 axes[3] = {right, up, forward};
    for (int i = 0; i < 3; ++i) {
      view.m[0][i] = axes[i].x;
      view.m[1][i] = axes[i].y;
      view.m[2][i] = axes[i].z;
      view.m[3][i] = -(axes[i].x * eye.x + axes[i].y * eye.y + axes[i].z * eye.z);
    }
    const CGeoMatrix44 projection = TestProjection(1.7320508f * 0.75f, 1.7320508f, 1.0f, 3000.0f);
    data->CollectVisible(CGeoCamera(view * projection), sectors, 800.0f);
  }
};

}  // namespace

namespace {

void BM_TrnDisplayPrepare(benchmark::State& state) {
  STrnDisplayScene scene;
  if (!scene.display.Ok()) {
    state.SkipWithError("no display");
    return;
  }
  bool reset = false;
  scene.display.Main().BeginFrame(reset);
  scene.trn->Prepare(scene.sectors, 800.0f);  // warms the LOD cache
  for (auto _ : state) {
    scene.trn->Prepare(scene.sectors, 800.0f);
    benchmark::DoNotOptimize(scene.trn->GetStatistics());
  }
  scene.display.Main().EndFrame();
  const STrnDisplayStatistics& s = scene.trn->GetStatistics();
  state.counters["near"] = double(s.nearSectors);
  state.counters["lod"] = double(s.lodSectors);
  state.counters["combinations"] = double(s.combinationsDrawn);
}
BENCHMARK(BM_TrnDisplayPrepare)->Unit(benchmark::kMillisecond);

}  // namespace
