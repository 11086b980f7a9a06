// A frame's render list for one view: 2,000 drawable nodes (500 roots with
// three children each, spread over a 100 m square) offered, expanded, given
// draw records with point lights found in a quadtree object index holding 40
// lights, collected and sorted. The display is the count-only recorder; no
// draw is submitted.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BenchDisplay.h"
#include "base/GeoTransform.h"
#include "dsp/DspMaterial.h"
#include "dsp/DspMesh.h"
#include "dsp/DspSceneContext.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwLightSource.h"
#include "dsp/drw/DrwMeshNode.h"
#include "dsp/drw/DrwNodeLink.h"
#include "dsp/drw/DrwRenderList.h"
#include "dsp/drw/DrwRenderScene.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "geo/TrnQuadTree.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/DspRecordDevice.h"

namespace {

constexpr uint32_t kRoots = 500;
constexpr uint32_t kChildren = 3;
constexpr uint32_t kLights = 40;

// A material that only sorts: its type code and priorities are what the list reads.
class CBenchMaterial final : public CDspMaterial {
 public:
  CBenchMaterial(uint16_t type, uint32_t priority) : CDspMaterial(priority), m_type(type) {}
  uint32_t Render(CDspView*, const SDspDrawParams*, CDspMaterialDynamicData*, uint32_t) override { return 0; }
  uint16_t GetTypeId() const override { return m_type; }

 private:
  uint16_t m_type;
};

// The visual world as far as the list asks: a quadtree object index, the
// sun and the scene context.
class CBenchScene final : public IDrwRenderScene {
 public:
  CBenchScene() : m_index(6, CGeoBox(-10, -10, -10, 110, 50, 110)) {
    for (int i = 0; i < 12; ++i) m_directional[i] = 0.5f;
  }
  void AddIndexItem(CDrwNode* node, uint32_t selector, const CGeoBox& box) override {
    m_index.AddItem(node, selector, box);
  }
  void RemoveIndexItem(CDrwNode* node, uint32_t selector) override { m_index.RemoveItem(node, selector); }
  void MoveIndexItem(CDrwNode* node, uint32_t selector, const CGeoBox& box) override {
    m_index.MoveItem(node, selector, box);
  }
  void CollectInBox(const CGeoBox& box, uint32_t mask, std::vector<CDrwNode*>& out) const override {
    m_index.CollectInBox(box, mask, out);
  }
  const float* GetDirectionalLights() const override { return m_directional; }
  const SVisSceneContext* GetSceneContext() const override { return &m_context; }

 private:
  CTrnQuadTreeT<CDrwNode> m_index;
  float m_directional[12];
  SVisSceneContext m_context;
};

CGeoTransform At(float x, float y, float z) {
  CGeoTransform t;
  t.translation = {x, y, z};
  return t;
}

void BM_RenderListFrame(benchmark::State& state) {
  CBenchDisplayDriver display;
  if (!display.Ok()) {
    state.SkipWithError("no device");
    return;
  }
  CDspView* view = display.Main().CreateView("bench", nullptr, 0);
  // Looking down the square from its near edge.
  CGeoTransform camera = At(50, 40, -30);
  const float c = std::cos(0.6f), s = std::sin(0.6f);
  camera.rotation.m[1][1] = c;
  camera.rotation.m[1][2] = s;
  camera.rotation.m[2][1] = -s;
  camera.rotation.m[2][2] = c;
  view->SetPerspectiveCamera(camera, 1.0f, -1.0f);

  CBenchScene scene;
  CDspMesh mesh;
  CBenchMaterial opaque(0x7364, 1024), tested(0x6470, 2048), other(0x6426, 1024), blended(0xF8F3, 5120);
  CDspMaterial* materials[] = {&opaque, &tested, &other, &blended};
  std::vector<std::unique_ptr<CDrwMeshNode>> roots;
  for (uint32_t i = 0; i < kRoots; ++i) {
    const float x = static_cast<float>(i % 25) * 4.0f, z = static_cast<float>(i / 25) * 5.0f;
    auto root = std::make_unique<CDrwMeshNode>(&mesh, nullptr, materials[i % 3], &scene, nullptr);
    root->SetLocalTransform(At(x, 0, z));
    for (uint32_t k = 0; k < kChildren; ++k) {
      auto* child = new CDrwMeshNode(&mesh, nullptr, materials[(i + k) % 4], &scene,
                                     new CDrwNodeLinkDefault(root.get()));
      child->SetLocalTransform(At(0.5f * static_cast<float>(k), 1.0f, 0));
    }
    roots.push_back(std::move(root));
  }
  std::vector<std::unique_ptr<CDrwLightSourcePoint>> lights;
  for (uint32_t i = 0; i < kLights; ++i) {
    SDspPointLight light;
    light.range = 6.0f;
    light.position[0] = static_cast<float>(i % 8) * 12.5f;
    light.position[1] = 2.0f;
    light.position[2] = static_cast<float>(i / 8) * 20.0f;
    lights.push_back(std::make_unique<CDrwLightSourcePoint>(light, &scene, nullptr));
  }

  CDrwRenderList list(view);
  for (auto _ : state) {
    list.Begin(&scene, 1);
    for (auto& r : roots) list.AddNode(r.get());
    list.Finish(1000.0f);
    benchmark::DoNotOptimize(list.GetKeys().GetData());
  }
  const CDrwRenderList::SStatistics stats = list.GetStatistics();
  state.counters["entries"] = static_cast<double>(list.GetEntries().GetCount());
  state.counters["keys"] = static_cast<double>(stats.keys);
  uint32_t lit = 0;
  for (uint32_t i = 0; i < stats.drawParams; ++i) lit += list.GetDrawParams(i).pointLightCount;
  state.counters["lights_applied"] = static_cast<double>(lit);
}
BENCHMARK(BM_RenderListFrame)->Unit(benchmark::kMillisecond);

}  // namespace
