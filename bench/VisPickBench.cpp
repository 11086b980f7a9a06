// Picking in a running game's visual world: one pick ray from the iso
// camera's height down through a crowd of 500 figure twins (quadtree ray
// query, the twins' own ray tests, the terrain cut), and the screen-rectangle
// collection over 300 figure twins in view (view-volume query and the eight
// projected box corners of each).

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "base/GeoRay.h"
#include "gd/GdMain.h"
#include "gd/world/GdWorld.h"
#include "geo/TrnHeightField.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "support/VisTestTwin.h"
#include "support/VisTestWorld.h"
#include "vis/main/VisInterfaceServices.h"
#include "vis/main/VisMain.h"

namespace {

// The test map (128 cells, 179 m) with `count` figure twins in a 30 m
// square around (60, 60).
struct SPickWorld {
  explicit SPickWorld(uint32_t count) : world(3, 128) {
    CVisMain& vis = world.CreateVisMain();
    services = vis.GetInterfaceServices();
    ground = &world.Game().GetSession().GetGdMain()->GetWorld()->GetHeightField();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(45.0f, 75.0f);
    for (uint32_t i = 0; i < count; ++i) {
      const float x = spread(random), z = spread(random);
      CTestVisTwin::Register(*vis.GetScene(), {kGdCategoryFigure, 0, 1000 + i}, At(x, z));
    }
  }
  // A point on the ground.
  CGeoVector3 At(float x, float z) const {
    const CGeoVector3 p(x, 0.0f, z);
    return {x, ground->GetHeightAtWorld(p), z};
  }
  const CTrnHeightField* ground = nullptr;
  CTestVisWorld world;
  CVisInterfaceServices* services = nullptr;
};

void BM_VisPickRayThrough500Figures(benchmark::State& state) {
  SPickWorld w(500);
  // From an eye 20 m above the crowd's edge, 1 m over the ground in its
  // middle: the ray grazes the crowd.
  const CGeoVector3 eye = w.At(60.0f, 35.0f) + CGeoVector3(0.0f, 20.0f, 0.0f);
  const CGeoVector3 d = w.At(60.0f, 60.0f) + CGeoVector3(0.0f, 1.0f, 0.0f) - eye;
  const CGeoRay ray(eye, d * (10000.0f / d.Length()));
  size_t picked = 0;
  for (auto _ : state) {
    const VisPickList picks = w.services->PickEntitiesOnRay(ray, 1.0f);
    picked = picks.size();
    benchmark::DoNotOptimize(picks.data());
  }
  state.counters["picked"] = double(picked);
}
BENCHMARK(BM_VisPickRayThrough500Figures)->Unit(benchmark::kMicrosecond);

void BM_VisScreenRectOver300Figures(benchmark::State& state) {
  SPickWorld w(300);
  CGeoTransform camera;
  camera.LookAt(CGeoVector3(60.0f, 45.0f, 20.0f), CGeoVector3(60.0f, 0.0f, 60.0f), CGeoVector3(0, 1, 0));
  const SVisPickView view = VisMakePickView(camera, 0.8f, 4.0f / 3.0f);
  const SVisRect viewport{0.0f, 0.0f, 1024.0f, 768.0f};
  size_t collected = 0;
  for (auto _ : state) {
    const VisPickList picks = w.services->CollectVisualsInScreenRect(view, viewport, {100.0f, 80.0f, 900.0f, 700.0f});
    collected = picks.size();
    benchmark::DoNotOptimize(picks.data());
  }
  state.counters["collected"] = double(collected);
}
BENCHMARK(BM_VisScreenRectOver300Figures)->Unit(benchmark::kMicrosecond);

}  // namespace
