#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdSpatialIndex.h"
#include "gd/world/GdSpatialQuery.h"

namespace {

class CBenchFigure : public CGdFigure {
 public:
  explicit CBenchFigure(const CGeoVector3& p)
      : CGdFigure(p, 0.0f, CGeoBox(-0.6f, 0, -0.6f, 0.6f, 2.0f, 0.6f)) {}
  int Trigger(uint32_t) override { return 1; }
  CGdTarget GetTarget() const override { return {}; }
};

// 3,000 figures spread over a map of 366 x 366 cells (512 m).
class CFigureWorld {
 public:
  static constexpr uint16_t kCells = 366;
  static constexpr float kMetres = kCells * 1.4f;

  CFigureWorld() : m_services(SGdServices{.triggerManager = &m_scheduler, .idAdministration = &m_registry}) {
    CreateGdSpatialIndex(kCells, kCells);
    for (int i = 0; i < 3000; ++i) {
      auto* f = new CBenchFigure({Coord(), 0.0f, Coord()});
      m_registry.RegisterEntity(f);
      m_figures.push_back(f);
    }
  }
  ~CFigureWorld() {
    m_registry.DeleteAllEntities();
    DestroyGdSpatialIndex();
  }
  float Coord() { return std::uniform_real_distribution<float>(0.0f, kMetres)(m_rng); }
  std::mt19937& Rng() { return m_rng; }
  std::vector<CBenchFigure*>& Figures() { return m_figures; }

 private:
  std::mt19937 m_rng{7};
  CGdTriggerManager m_scheduler;
  CGdIdAdministration m_registry{1};
  CGdServicesScope m_services;
  std::vector<CBenchFigure*> m_figures;
};

void BM_SpatialCircleQuery(benchmark::State& state) {
  CFigureWorld world;
  const float radius = static_cast<float>(state.range(0));
  CGdSpatialQuery query;
  size_t found = 0;
  for (auto _ : state) {
    query.Clear();
    query.QueryCircle({world.Coord(), world.Coord()}, radius, SGdCategoryMask::Of(kGdCategoryFigure));
    found += query.Count();
  }
  state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SpatialCircleQuery)->Arg(5)->Arg(20)->Arg(60);

void BM_SpatialBoxQuery(benchmark::State& state) {
  CFigureWorld world;
  const float half = static_cast<float>(state.range(0));
  CGdSpatialQuery query;
  size_t found = 0;
  for (auto _ : state) {
    query.Clear();
    const float x = world.Coord(), z = world.Coord();
    query.QueryBox(CGeoBox(x - half, 0, z - half, x + half, 50, z + half), SGdCategoryMask::All());
    found += query.Count();
  }
  state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SpatialBoxQuery)->Arg(10)->Arg(40);

// A figure walks a step of up to 0.5 m, as figures do each simulation step.
void BM_SpatialMove(benchmark::State& state) {
  CFigureWorld world;
  auto& figures = world.Figures();
  std::uniform_real_distribution<float> step(-0.5f, 0.5f);
  size_t i = 0;
  for (auto _ : state) {
    CBenchFigure* f = figures[i++ % figures.size()];
    CGeoVector3 p = f->GetPosition();
    p.x = std::min(std::max(p.x + step(world.Rng()), 0.0f), CFigureWorld::kMetres);
    p.z = std::min(std::max(p.z + step(world.Rng()), 0.0f), CFigureWorld::kMetres);
    f->SetWorldPosition(p);
  }
}
BENCHMARK(BM_SpatialMove);

// 10,000 objects, each holding five triggers that schedule themselves again
// 20 steps later: every step runs a quarter of them.
class CBenchTrigger : public CGdTriggerBase {
 public:
  explicit CBenchTrigger(CGdTriggerManager& scheduler) : CGdTriggerBase(kGdTriggerKindJob), m_scheduler(scheduler) {}
  int Trigger(uint32_t reason) override {
    m_scheduler.Schedule(this, 20, reason);
    return 1;
  }

 private:
  CGdTriggerManager& m_scheduler;
};

void BM_SchedulerStep(benchmark::State& state) {
  CGdTriggerManager scheduler;
  CGdServicesScope services(SGdServices{.triggerManager = &scheduler});
  std::vector<std::unique_ptr<CBenchTrigger>> objects;
  std::mt19937 rng(3);
  for (int i = 0; i < 10000; ++i) {
    objects.push_back(std::make_unique<CBenchTrigger>(scheduler));
    for (uint32_t reason = 0; reason < 5; ++reason) {
      scheduler.Schedule(objects.back().get(), 1 + rng() % 20, reason);
    }
  }
  uint32_t step = 0;
  for (auto _ : state) {
    scheduler.SetCurrentStep(++step);
    scheduler.ProcessTick();
  }
  state.counters["calls"] = 50000.0 / 20.0;
}
BENCHMARK(BM_SchedulerStep);

}  // namespace
