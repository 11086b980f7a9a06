// The lighting of a frame on the count-only recorder: the sky's radiance
// generation under its cycle budget and the sky model it calls per cell,
// the atmosphere's frame step, one PrepareFrame of the frame lighting
// (weather blend, sun and moon, exposure), one Render of a 256 x 256
// terrain under the sky through the frame's passes, and the fog of war's
// Prepare of 300 vision sources.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BenchDisplay.h"
#include "base/GeoTransform.h"
#include "base/GeoVector3.h"
#include "dsp/DspView.h"
#include "geo/TrnHeightField.h"
#include "trn/TrnAtmosphere.h"
#include "trn/TrnCoverageMap.h"
#include "trn/TrnData.h"
#include "trn/TrnDisplayAdapter.h"
#include "trn/TrnMain.h"
#include "trn/TrnSkyParameters.h"
#include "trn/TrnSkyRadianceMap.h"
#include "vis/render/VisAtmosphereSky.h"
#include "vis/render/VisEnvironmentMaps.h"
#include "vis/render/VisFOW.h"
#include "vis/render/VisFrameLighting.h"
#include "vis/render/VisRenderGameOps.h"
#include "vis/render/VisRenderPasses.h"
#include "vis/scene/VisScene.h"

namespace {

// One SkyRadiance over the cells of a 64 x 32 map in turn.
void BM_SkyRadiance(benchmark::State& state) {
  const STrnSkyParameters sky;
  CTrnSkyRadianceMap layout;
  layout.Init(64, 32);
  uint32_t cell = 0;
  for (auto _ : state) {
    const CGeoVector3 v = layout.CellDirection(cell / 64 % 32, cell % 64);
    benchmark::DoNotOptimize(sky.SkyRadiance(v));
    ++cell;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SkyRadiance);

// One frame's slice of the radiance map with the time-stamp counter's
// 500,000-cycle budget (a new generation starts when one ends, as in
// CTrnAtmosphere::Update); reports the rows a frame computes.
void BM_RadianceGenerationFrame(benchmark::State& state) {
  CBenchDisplay display;
  CTrnAtmosphere atmosphere;
  atmosphere.Rebuild();
  CTrnSkyRadianceMap& map = atmosphere.GetRadianceMap();
  uint64_t rows = 0, frames = 0;
  for (auto _ : state) {
    if (!map.IsGenerating()) map.Finish(atmosphere.sky, 1.0f, 1.0f);
    const uint32_t before = map.GetRowsDone();
    map.Generate(CTrnSkyRadianceMap::kFrameBudget);
    rows += map.IsGenerating() ? map.GetRowsDone() - before : map.GetHeight() - before;
    ++frames;
  }
  state.counters["rows_per_frame"] = frames ? double(rows) / double(frames) : 0.0;
}
BENCHMARK(BM_RadianceGenerationFrame)->Unit(benchmark::kMicrosecond);

// The atmosphere's whole frame step: lighting twice (four hemisphere
// integrations each), the slice, the blend.
void BM_AtmosphereUpdate(benchmark::State& state) {
  CBenchDisplay display;
  CTrnAtmosphere atmosphere;
  atmosphere.Rebuild();
  for (auto _ : state) atmosphere.Update();
}
BENCHMARK(BM_AtmosphereUpdate)->Unit(benchmark::kMicrosecond);


void BM_VisPrepareFrame(benchmark::State& state) {
  CTrnAtmosphere atmosphere;
  CVisAtmosphereSky sky(atmosphere);
  IVisLightingTarget target;
  CVisFrameLighting lighting(&sky, target);
  lighting.SetMeasurement([] { return 0.6f; });
  SVisLightingFrame frame;
  frame.flags = 0x20 | 0x80;
  frame.weatherBlend = 0.5f;  // a weather change under way: the blend every frame
  lighting.PrepareFrame(frame);  // the first frame applies in full
  float day = 0.3f;
  for (auto _ : state) {
    frame.dayTime = day;
    day += 1e-5f;
    lighting.PrepareFrame(frame);
  }
  benchmark::DoNotOptimize(atmosphere.exposure.autoExposure);
}
BENCHMARK(BM_VisPrepareFrame)->Unit(benchmark::kMicrosecond);

SVisSceneSettings SceneSettings() {
  SVisSceneSettings s;
  const float bounds[6] = {-100, -100, -100, 1124, 60000, 1124};
  for (int k = 0; k < 6; ++k) s.bounds[k] = bounds[k];
  s.environmentMaps = s.fogEnvironmentMap = s.depthMap = 1;
  return s;
}

void BM_VisRenderTerrainAndSky(benchmark::State& state) {
  CBenchDisplayDriver display;
  if (!display.Ok()) {
    state.SkipWithError("no display");
    return;
  }
  CTrnHeightField heights(256, 256);
  heights.SetExtent(256 * 1.4f, 256 * 1.4f);
  heights.Generate(24.0f, 0.2f, 2, 1.5f, 7);
  std::vector<uint8_t> indices(256 * 256, 0);
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint8_t((i / 4 + i / 1024) % 3);
  CTrnMain terrain(TrnDisplayFactoryFor(display.Main()), &display.Main());
  terrain.Build(heights, {indices.data(), 256, 256});
  CVisScene scene(SceneSettings());
  CVisEnvironmentMaps maps(scene.GetSettings(), &display.Main(), &scene.GetContext());
  CTrnAtmosphere atmosphere;
  atmosphere.Rebuild();
  CVisRenderGameOps ops(scene, &maps, &display.Main());
  ops.SetTerrain(&terrain);
  ops.SetSky(&atmosphere);
  CVisRenderPasses passes(ops, &maps);
  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  // The iso camera's look: 60 m up, pitched 50 degrees down over the map.
  const float c = std::cos(0.87f), s = std::sin(0.87f);
  CGeoMatrix33 r;
  r.SetRow(0, {1, 0, 0});
  r.SetRow(1, {0, c, s});
  r.SetRow(2, {0, -s, c});
  view->SetPerspectiveCamera(CGeoTransform(r, {180.0f, 60.0f, 120.0f}), 0.8f, -1.0f);
  SVisFrameInput in;
  in.view = view;
  in.flags = 0x01 | 0x02 | 0x04 | 0x20 | 0x100;
  in.waterQuality = 2;
  for (auto _ : state) {
    bool reset = false;
    display.Main().BeginFrame(reset);
    passes.Render(in);
    display.Main().EndFrame();
  }
  state.counters["sectors"] = double(terrain.GetVisibleSectors().size());
  view->Release();
}
BENCHMARK(BM_VisRenderTerrainAndSky)->Unit(benchmark::kMicrosecond);

// The task's main-thread half made callable.
class CBenchFOW final : public CVisFOW {
 public:
  using CVisFOW::CVisFOW;
  using CVisFOW::OnStart;
};

// The display's fog texture as plain memory: the texel fill without the
// device's upload.
class CBenchFogTexture final : public ITrnCoverageTexture {
 public:
  explicit CBenchFogTexture(size_t cells) : m_texels(cells) {}
  uint16_t* LockCoverage(uint32_t& format) override {
    format = CTrnCoverageMap::kTextureFormatA8L8;
    return m_texels.data();
  }
  void UnlockCoverage() override {}

 private:
  std::vector<uint16_t> m_texels;
};

// The fog-of-war task's cycle step on a 512 x 512 map: 300 sources, whose
// discs cover most of the map, then the upload, without and with the fill
// of the texture's texels.
void BM_VisFOWPrepare(benchmark::State& state) {
  CTrnHeightField heights(512, 512);
  heights.SetExtent(512 * 1.4f, 512 * 1.4f);
  CBenchFogTexture texture(512 * 512);
  CTrnCoverageMap grid;
  grid.Init(heights, state.range(0) != 0 ? &texture : nullptr);
  CBenchFOW fow(nullptr, grid, 1.0f / 1.4f, 1.0f / 1.4f);
  for (uint32_t k = 0; k < 300; ++k)
    fow.AddReveal(k, {float(k % 20) * 30.0f + 20.0f, 0.0f, float(k / 20) * 40.0f + 20.0f}, 16.0f, 2.0f);
  for (auto _ : state) {
    fow.OnStart();
    state.PauseTiming();
    grid.ProcessAll(0.0f);
    state.ResumeTiming();
  }
  state.counters["sources"] = double(grid.GetViewers().size());
}
BENCHMARK(BM_VisFOWPrepare)->Arg(0)->Arg(1)->ArgNames({"texels"})->Unit(benchmark::kMicrosecond);

}  // namespace
