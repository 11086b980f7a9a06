// The visual scene of a game: 5,000 drawable nodes, a camera
// that sees about 600 of them within the 100 m cull distance, and one frame
// of CVisScene::Render (quadtree collection, size culling, node updates and
// the render list); and one pick ray through the node quadtree. The display
// is the count-only recorder; no draw is submitted.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "VisBenchScene.h"
#include "base/GeoRay.h"
#include "dsp/DspMaterial.h"
#include "dsp/DspMesh.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/drw/DrwMeshNode.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/DspRecordDevice.h"

namespace {

constexpr uint32_t kNodes = 5000;

class CBenchMaterial final : public CDspMaterial {
 public:
  CBenchMaterial() : CDspMaterial(1024) {}
  uint32_t Render(CDspView*, const SDspDrawParams*, CDspMaterialDynamicData*, uint32_t) override { return 0; }
  uint16_t GetTypeId() const override { return 0x7364; }
};

// The game's scene with the nodes (2 x 3 x 2 m) entered at their world
// boxes, spread over a 170 m square in the middle of the map, about as
// densely as a base with its army.
struct SBenchWorld {
  SBenchWorld() : scene(VisBenchSceneSettings()) {
    const float box[6] = {-1, 0, -1, 1, 3, 1};
    for (int k = 0; k < 6; ++k) mesh.box[k] = box[k];
    std::mt19937 random(5);
    std::uniform_real_distribution<float> ground(427.0f, 597.0f);
    for (uint32_t i = 0; i < kNodes; ++i) {
      auto node = std::make_unique<CDrwMeshNode>(&mesh, nullptr, &material, &scene, nullptr);
      CGeoTransform t;
      t.translation = {ground(random), 0.5f, ground(random)};
      node->SetLocalTransform(t);
      node->AddFlags(kVisNodeSizeCull);
      const CGeoBox& box = node->UpdateWorldTransform().box[0];
      scene.AddIndexItem(node.get(), 0, box);
      nodes.push_back(std::move(node));
    }
  }
  CVisScene scene;
  CDspMesh mesh;
  CBenchMaterial material;
  std::vector<std::unique_ptr<CDrwMeshNode>> nodes;
};

void BM_VisSceneRender(benchmark::State& state) {
  CBenchDisplayDriver display;
  if (!display.Ok()) {
    state.SkipWithError("no device");
    return;
  }
  SBenchWorld world;
  // Over the middle of the map.
  CDrwRenderList list(VisBenchIsoView(display, CGeoVector3(512, 0, 512)));
  const SVisCullParams cull{100.0f, 0.0005f, 50.0f};
  for (auto _ : state) {
    world.scene.Render(list, 1, cull);
    benchmark::DoNotOptimize(list.GetKeys().GetData());
  }
  state.counters["visible"] = static_cast<double>(world.scene.GetVisible().size());
  state.counters["entries"] = static_cast<double>(list.GetEntries().GetCount());
}
BENCHMARK(BM_VisSceneRender)->Unit(benchmark::kMillisecond);

void BM_VisScenePickRay(benchmark::State& state) {
  SBenchWorld world;
  std::mt19937 random(9);
  std::uniform_real_distribution<float> ground(427.0f, 597.0f);
  std::vector<CGeoRay> rays;
  for (int k = 0; k < 64; ++k) {
    const CGeoVector3 eye(ground(random), 45.0f, ground(random));
    const CGeoVector3 at(eye.x + 20.0f, 0.0f, eye.z + 30.0f);
    rays.emplace_back(eye, VectorNormalize(at - eye));
  }
  std::vector<CDrwNode*> out;
  size_t k = 0, found = 0;
  for (auto _ : state) {
    out.clear();
    world.scene.CollectOnRay(rays[k++ % rays.size()], 1000.0f, 1, out);
    found += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_VisScenePickRay)->Unit(benchmark::kMicrosecond);

}  // namespace
