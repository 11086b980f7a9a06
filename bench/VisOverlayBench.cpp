// The overlays of a crowded battle: 500 owner nodes, each with a health bar
// and a selection ring (a torus), in the scene a camera sees at once; one
// frame of CVisScene::Render updates every owner and its overlays once
// (facing the camera, colours, fades) and lists them. The display is the
// count-only recorder; no draw is submitted.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "BenchDisplay.h"
#include "base/BaseTimer.h"
#include "base/GeoTransform.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwRenderList.h"
#include "support/GdTestEntities.h"
#include "vis/core/VisManager.h"
#include "vis/core/VisTime.h"
#include "vis/node/VisNotificationNode.h"
#include "vis/node/VisOverlaySet.h"
#include "vis/overlay/VisHealthBar.h"
#include "vis/scene/VisScene.h"

namespace {

constexpr uint32_t kOwners = 500;

class CBenchOwner final : public CVisNotificationNode {
 public:
  CBenchOwner(IDrwRenderScene* scene, CGdEntity* entity) : CVisNotificationNode(scene, entity) {}
  CVisOverlayNode* CreateHealthBar() override { return VisCreateHealthBar(*this, 0.7f); }
  void UpdateBoundingBox() override {
    const CGeoVector3& t = GetWorldTransform().translation;
    Bounds().Clear();
    Bounds().SetBox(kDrwBoundsDrawn, CGeoBox(t - CGeoVector3(1.2f, 0, 1.2f), t + CGeoVector3(1.2f, 2.0f, 1.2f)));
  }
};

struct SBenchOverlays {
  SBenchOverlays() : scene(Settings()) {
    CVisManager::CreateInstance();
    CVisTime::CreateInstance(0)->Reset();
    std::mt19937 random(11);
    std::uniform_real_distribution<float> ground(490.0f, 534.0f);
    for (uint32_t i = 0; i < kOwners; ++i) {
      // A category that draws its ring as a torus.
      entities.push_back(std::make_unique<CTestEntity>(kGdCategoryPortalPoint));
      auto owner = std::make_unique<CBenchOwner>(&scene, entities.back().get());
      CGeoTransform t;
      t.translation = {ground(random), 0.0f, ground(random)};
      owner->SetLocalTransform(t);
      owner->ShowHealthBar(1);
      owner->SetDonutDecal(1 + 2 * (i % 2));
      scene.AddIndexItem(owner.get(), 0, owner->UpdateWorldTransform().box[0]);
      owners.push_back(std::move(owner));
    }
  }
  ~SBenchOverlays() {
    owners.clear();
    entities.clear();
    CVisTime::DestroyInstance();
    CVisManager::DestroyInstance();
  }
  static SVisSceneSettings Settings() {
    SVisSceneSettings s;
    const float bounds[6] = {-100, -100, -100, 1124, 60000, 1124};
    for (int k = 0; k < 6; ++k) s.bounds[k] = bounds[k];
    return s;
  }
  CVisScene scene;
  std::vector<std::unique_ptr<CTestEntity>> entities;
  std::vector<std::unique_ptr<CBenchOwner>> owners;
};

void BM_VisOverlaysFrame(benchmark::State& state) {
  CBenchDisplayDriver display;
  if (!display.Ok()) {
    state.SkipWithError("no device");
    return;
  }
  SBenchOverlays world;
  CDspView* view = display.Main().CreateView("bench", nullptr, 0);
  CGeoTransform camera;
  camera.LookAt(CGeoVector3(512, 45, 470), CGeoVector3(512, 0, 512), CGeoVector3(0, 1, 0));
  view->SetPerspectiveCamera(camera, 1.0f / std::tan(0.4f), -1.0f);
  CDrwRenderList list(view);
  const SVisCullParams cull{100.0f, 0.0f, 50.0f};
  CBaseTimer::Instance()->SetFixedStep(0.016f);
  double now = 0.0;
  bool reset = false;
  for (auto _ : state) {
    // A new visual and display frame: every node does its work again.
    now += 0.016;
    CBaseTimer::Instance()->Update();
    CVisTime::Instance()->Update(now, 1000000, 0.0, 10.0f);
    display.Main().BeginFrame(reset);
    world.scene.Render(list, 1, cull);
    display.Main().EndFrame();
    benchmark::DoNotOptimize(list.GetKeys().GetData());
  }
  CBaseTimer::Instance()->ClearFixedStep();
  state.counters["visible"] = static_cast<double>(world.scene.GetVisible().size());
  state.counters["items"] = static_cast<double>(list.GetItems().GetCount());
}
BENCHMARK(BM_VisOverlaysFrame)->Unit(benchmark::kMillisecond);

}  // namespace
