// Effect instances per frame: track evaluation, links and world transforms
// of many playing effects, and copies of a cached effect.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "fx/FxCache.h"
#include "fx/FxNodeMaster.h"
#include "support/FxTestFiles.h"
#include "support/TempFolder.h"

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

}  // namespace
