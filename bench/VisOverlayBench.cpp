// The overlays and buildings of a crowded battle in a running game's visual
// world: 500 owner nodes, each with a health bar and a selection ring (a
// torus), and 50 modelled halls (main model, parts, the flames of their
// damage, their health bars), in the view of one camera; one frame of the
// scene's render updates every node and its overlays once (facing the
// camera, colours, fades, fires) and lists them. The display is the
// count-only recorder; no draw is submitted.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "VisBenchScene.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdPlayerBase.h"
#include "log/LogGameStart.h"
#include "log/LogPlayers.h"
#include "log/LogTypeBase.h"
#include "support/DspTestBuildingContent.h"
#include "content/GdTestBuildingModels.h"
#include "content/GdTestEntities.h"
#include "support/VisTestWorld.h"
#include "vis/building/VisBuilding.h"
#include "vis/main/VisMain.h"
#include "vis/base/VisManager.h"
#include "vis/node/VisNotificationNode.h"
#include "vis/node/VisOverlaySet.h"
#include "vis/overlay/VisHealthBar.h"

namespace {

constexpr uint32_t kOwners = 500;
constexpr uint32_t kBuildings = 50;
// The crowd's middle on the 128-cell test map (179 m).
const CGeoVector3 kCentre(90.0f, 0.0f, 90.0f);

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
  SBenchOverlays() : world(5, 128) {
    DspTestWriteBuildingContent(world.Folder());
    CVisMain& vis = world.CreateVisMain();
    CVisScene& scene = *vis.GetScene();
    world.Game().GetSession().GetGdMain()->MakeCurrent();
    std::mt19937 random(11);
    std::uniform_real_distribution<float> ground(kCentre.x - 22.0f, kCentre.x + 22.0f);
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
    // The halls on a grid through the crowd, at every stage of damage; the
    // visual world makes their twins as they enter the game.
    const CGdPlayerBase* human = LogGetPlayerByGlobalPlayer(100);
    for (uint32_t i = 0; i < kBuildings; ++i) {
      const CGeoVector3 at(kCentre.x - 27.0f + 6.0f * static_cast<float>(i % 10), 0.0f,
                           kCentre.z - 12.0f + 6.0f * static_cast<float>(i / 10));
      CGdBuilding* hall = CGdBuilding::Create(at, 0.0f, gdtest::kVisHall, false, 1, human->GetId(), true,
                                              human->GetTeam());
      if (CGdAspectHealth* health = hall->GetAspectHealth())
        health->SetCurrent(health->GetCurrent() * static_cast<float>(kBuildings - i) / kBuildings);
      if (auto* twin = dynamic_cast<CVisBuilding*>(CVisManager::Instance()->GetVisual(hall->GetRef()))) {
        twin->UpdateFires(*hall);
        twin->ShowHealthBar(1);
        ++buildings;
      }
    }
  }
  ~SBenchOverlays() {
    owners.clear();
    entities.clear();
  }
  CTestVisWorld world;
  std::vector<std::unique_ptr<CTestEntity>> entities;
  std::vector<std::unique_ptr<CBenchOwner>> owners;
  uint32_t buildings = 0;
};

void BM_VisOverlaysFrame(benchmark::State& state) {
  CBenchDisplayDriver display;
  if (!display.Ok()) {
    state.SkipWithError("no device");
    return;
  }
  SBenchOverlays bench;
  CVisScene& scene = *bench.world.Vis().GetScene();
  CDrwRenderList list(VisBenchIsoView(display, kCentre));
  const SVisCullParams cull{100.0f, 0.0f, 50.0f};
  CVisBenchFrames frames(0.016f);
  for (auto _ : state) {
    frames.Render(display, scene, list, cull);
    benchmark::DoNotOptimize(list.GetKeys().GetData());
  }
  state.counters["buildings"] = static_cast<double>(bench.buildings);
  state.counters["visible"] = static_cast<double>(scene.GetVisible().size());
  state.counters["items"] = static_cast<double>(list.GetItems().GetCount());
}
BENCHMARK(BM_VisOverlaysFrame)->Unit(benchmark::kMillisecond);

}  // namespace
