// Effect instances per frame: track evaluation, links and world transforms
// of many playing effects, copies of a cached effect, and moving terrain
// decals.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "fx/FxCache.h"
#include "fx/FxNodeMaster.h"
#include "geo/TrnHeightField.h"
#include "content/FxTestFiles.h"
#include "content/TempFolder.h"
#include "trn/TrnDecalNodeDynamic.h"

namespace {

// Four nodes below the effect, each hung through an aiming link and animated
// by six two-key tracks (two each of Translate, Rotate and Scale).
std::string FourNodeEffect() {
  CTestFxEffectFile fx;
  for (int node = 0; node < 4; ++node) {
    fx.Element("Effect", {{"embedded", "1"}}, {{"aim", node % 2 ? "1" : "0"}});
    for (int pair = 0; pair < 2; ++pair) {
      fx.TrackVector("Translate", {{0, 0, 0, 0}, {1, 1, 0, 1}}, "TimeElapsed", "Loop", 2.0f)
          .TrackVector("Rotate", {{0, 0, 0, 0}, {1, 0, 3, 0}}, "TimeElapsed", "Bounce", 3.0f)
          .TrackVector("Scale", {{0, 1, 1, 1}, {1, 2, 2, 2}}, "TimeScaled", "Clamp", 1.0f);
    }
    fx.End();
  }
  return fx.Xml();
}

struct SFxBenchFiles {
  CTestTempFolder folder;
  std::string file;
  SFxBenchFiles() : file(folder / "bench.xml") { folder.WriteFile("bench.xml", FourNodeEffect()); }
};

void BM_FxInstancesUpdate(benchmark::State& state) {
  SFxBenchFiles files;
  CDrwNode destination(nullptr, nullptr);
  destination.SetLocalTransform(CGeoTransform({}, {5, 0, 7}));
  CFxNodeMaster prototype(files.file, nullptr, nullptr, &destination, nullptr, nullptr, nullptr);
  CFxNodeMaster::s_deleteExpired = 0;
  std::vector<std::unique_ptr<CFxNodeMaster>> instances;
  for (int i = 0; i < 500; ++i) instances.push_back(std::make_unique<CFxNodeMaster>(prototype, nullptr, nullptr));
  uint64_t frame = 0;
  for (auto _ : state) {
    ++frame;
    for (auto& instance : instances) instance->UpdateTree(nullptr, frame);
  }
  state.counters["nodes"] = 500 * 5;
}
BENCHMARK(BM_FxInstancesUpdate)->Unit(benchmark::kMillisecond);

void BM_FxCachedCopies(benchmark::State& state) {
  SFxBenchFiles files;
  CFxCache* cache = CFxCache::Instance();
  cache->Get(files.file, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false);
  std::vector<std::unique_ptr<CFxNodeMaster>> copies;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      copies.emplace_back(
          cache->CreateInstance(files.file, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false));
    }
    copies.clear();
  }
  CFxCache::Destroy();
}
BENCHMARK(BM_FxCachedCopies)->Unit(benchmark::kMillisecond);

// Terrain decals that move and turn every frame (effect decals, selection
// rings): mostly inside their block, now and then into the next one.
void BM_FxMovingDecals(benchmark::State& state) {
  CTrnHeightField terrain(256, 256);
  terrain.Generate(20.0f, 0.5f, 4, 1.0f, 7);
  std::vector<std::unique_ptr<CTrnDecalNodeDynamic>> decals;
  for (int i = 0; i < 200; ++i) {
    decals.push_back(std::make_unique<CTrnDecalNodeDynamic>(&terrain, "ring.dds", 1.0f + (i % 8), nullptr, nullptr));
  }
  float t = 0.0f;
  for (auto _ : state) {
    t += 0.1f;
    for (size_t i = 0; i < decals.size(); ++i) {
      const float f = static_cast<float>(i);
      decals[i]->SetLocalTransform(
          CGeoTransform(MatrixRotationAxis(1, t + f), {20.0f + f + 0.05f * t, 0.0f, 40.0f + 0.5f * f + 0.03f * t}));
    }
  }
}
BENCHMARK(BM_FxMovingDecals)->Unit(benchmark::kMillisecond);

}  // namespace
