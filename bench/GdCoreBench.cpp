#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdSpatialIndex.h"
#include "gd/world/GdSpatialQuery.h"
#include "support/GdTestGame.h"

namespace {

class CBenchFigure : public CGdFigure {
 public:
  explicit CBenchFigure(const CGeoVector3& p)
      : CGdFigure(p, 0.0f, CGeoBox(-0.6f, 0, -0.6f, 0.6f, 2.0f, 0.6f)) {}
  int Trigger(uint32_t) override { return 1; }
  CGdTarget GetTarget() const override { return {}; }
};

// Figures (3,000 unless asked otherwise) spread over a map of 366 x 366
// cells (512 m).
class CFigureWorld {
 public:
  static constexpr uint16_t kCells = 366;
  static constexpr float kMetres = kCells * 1.4f;

  explicit CFigureWorld(int count = 3000)
      : m_services(SGdServices{.triggerManager = &m_scheduler, .idAdministration = &m_registry}) {
    CreateGdSpatialIndex(kCells, kCells);
    for (int i = 0; i < count; ++i) {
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

// Circle queries of radius range(0) among range(1) figures.
void BM_SpatialCircleQuery(benchmark::State& state) {
  CFigureWorld world(static_cast<int>(state.range(1)));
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
BENCHMARK(BM_SpatialCircleQuery)->ArgsProduct({{5, 20, 60}, {3000, 12000, 48000}});

// The baseline the index must beat: the same square test over every figure's
// box, held as float arrays, in one pass the compiler vectorises, then the
// few hits gathered.
void BM_ScanCircle(benchmark::State& state) {
  CFigureWorld world(static_cast<int>(state.range(1)));
  const float radius = static_cast<float>(state.range(0));
  const size_t n = world.Figures().size();
  std::vector<float> minX(n), maxX(n), minZ(n), maxZ(n), minY(n), maxY(n);
  std::vector<CGdEntityPositioned*> entity(n);
  for (size_t i = 0; i < n; ++i) {
    const CGeoBox& b = *GetGdSpatialIndex()->FindEntryBox(world.Figures()[i]);
    minX[i] = b.min.x, maxX[i] = b.max.x, minZ[i] = b.min.z, maxZ[i] = b.max.z, minY[i] = b.min.y, maxY[i] = b.max.y;
    entity[i] = world.Figures()[i];
  }
  std::vector<CGdEntityPositioned*> out(n);
  std::vector<uint8_t> hit(n);
  const float base = GetGdSpatialIndex()->GetBox().min.y, top = GetGdSpatialIndex()->GetBox().max.y;
  size_t found = 0;
  for (auto _ : state) {
    const float x = world.Coord(), z = world.Coord();
    const float x0 = x - radius, x1 = x + radius, z0 = z - radius, z1 = z + radius;
    for (size_t i = 0; i < n; ++i) {
      hit[i] = static_cast<uint8_t>(!(base > maxY[i]) & !(top <= minY[i]) & !(x0 > maxX[i]) & !(x1 <= minX[i]) &
                                    !(z0 > maxZ[i]) & !(z1 <= minZ[i]));
    }
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
      if (hit[i]) out[k++] = entity[i];
    }
    benchmark::DoNotOptimize(out.data());
    found += k;
  }
  state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScanCircle)->ArgsProduct({{5, 20, 60}, {3000, 12000, 48000}});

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

// A step of the test game with range(0) acting objects: each draws, wanders
// and schedules, and about 3 % cast a spell that ends a few steps later, so
// spells are created and destroyed every step.
void BM_GameStep(benchmark::State& state) {
  CTestGame::SOptions options;
  options.actors = static_cast<uint32_t>(state.range(0));
  options.seed = 5;
  // The density of 1,000 figures on 40 x 40 m at every count, so that each
  // figure meets as many others whatever the count.
  options.spread = 40.0f * std::sqrt(static_cast<float>(options.actors) / 1000.0f);
  uint16_t cells = 32;  // a power of two, as the height field wants
  while (static_cast<float>(cells) * 1.4f < options.spread + 4.0f) cells = static_cast<uint16_t>(cells * 2);
  options.width = cells;
  options.height = cells;
  CTestGame game(options);
  // The step alone, without the test game's whole-state checksum; twenty
  // steps first so that spells are in flight.
  uint32_t step = game.GetStep();
  for (int i = 0; i < 20; ++i) game.Main().Step(++step);
  for (auto _ : state) game.Main().Step(++step);
  state.counters["entities"] = static_cast<double>(game.Main().GetIdAdministration().GetIdMap().size());
}
BENCHMARK(BM_GameStep)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
