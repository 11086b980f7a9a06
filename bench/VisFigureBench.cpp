// Figure visuals of a game with 500 modelled units (skinned body, two hand
// parts, a rider on the second pose): building all 500 visuals from the
// manager's cached resources and animation set, and one visual frame of
// 500 walking figures (interpolation, slerp, the animation tree and the
// poses). The display is not involved: no draw is submitted.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "gd/GdMain.h"
#include "gd/entity/GdFigure.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "res/ResMain.h"
#include "res/ResUnitNPC.h"
#include "content/GdTestUnitModels.h"
#include "support/VisTestUnit.h"
#include "support/VisTestWorld.h"
#include "vis/main/VisMain.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisTime.h"
#include "vis/figure/VisFigure.h"
#include "vis/scene/VisScene.h"

namespace {

constexpr uint32_t kFigures = 500;

struct SBenchFigures {
  SBenchFigures() : world(5, 128) {
    vistest::WriteUnitContent(world.Folder().Path());
    world.CreateVisMain();
    world.Game().GetSession().GetGdMain()->MakeCurrent();
    for (uint32_t i = 0; i < kFigures; ++i) {
      SGdFigureCreateInfo info;
      info.x = 10.0f + static_cast<float>(i % 25) * 4.0f;
      info.z = 10.0f + static_cast<float>(i / 25) * 4.0f;
      info.task = CGdFigure::kTaskUnit;
      info.team = 1;
      info.unit = &CResMain::Instance()->UnitGetNPC(gdtest::kUnitModelled);
      figures.push_back(CreateGdFigure(info));
    }
  }
  CTestVisWorld world;
  std::vector<CGdFigure*> figures;
};

void BM_VisFigureBuild500(benchmark::State& state) {
  SBenchFigures bench;
  CVisScene* scene = bench.world.Vis().GetScene();
  std::vector<std::unique_ptr<CVisFigure>> visuals;
  visuals.reserve(kFigures);
  for (auto _ : state) {
    for (CGdFigure* figure : bench.figures) visuals.push_back(std::make_unique<CVisFigure>(scene, figure, 1));
    state.PauseTiming();
    visuals.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_VisFigureBuild500)->Unit(benchmark::kMillisecond);

void BM_VisFigureFrame500(benchmark::State& state) {
  SBenchFigures bench;
  CVisManager* manager = CVisManager::Instance();
  std::vector<CVisFigureBase*> visuals;
  for (CGdFigure* figure : bench.figures) {
    auto* visual = dynamic_cast<CVisFigureBase*>(manager->GetVisual(figure->GetRef()));
    if (!visual) continue;
    visual->PlayJob(0, 2);  // walking
    visuals.push_back(visual);
  }
  for (auto _ : state) {
    state.PauseTiming();
    // Every figure moves a little each frame, as a walking army does.
    for (CGdFigure* figure : bench.figures) figure->SetVisPosition(figure->GetVisPosition() + CGeoVector3(0.02f, 0, 0));
    bench.world.Clock().time += 0.02f;
    bench.world.Vis().Update();
    state.ResumeTiming();
    for (CVisFigureBase* visual : visuals) visual->Update(nullptr);
  }
  state.counters["figures"] = static_cast<double>(visuals.size());
}
BENCHMARK(BM_VisFigureFrame500)->Unit(benchmark::kMillisecond);

}  // namespace
