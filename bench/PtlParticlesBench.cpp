// Particle effects and the glow per frame on a count-only device: the
// processor's part of drawing emitters and satellites (clock, pending
// changes, render list, constant uploads) must not grow with their
// particle counts, and the glow's chain is a handful of quads.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BenchDisplay.h"
#include "base/GeoTransform.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwRenderList.h"
#include "fx/PtlEmitter.h"
#include "fx/PtlEmitterNode.h"
#include "fx/PtlSatellite.h"

namespace {

constexpr int kPtlBenchEffects = 100;

CDspView* PtlBenchView(CBenchDisplayDriver& display) {
  bool reset = false;
  display.Main().BeginFrame(reset);
  CDspView* view = display.Main().CreateView("bench", nullptr, 0);
  view->BeginScene(kDspPassColor);
  view->SetPerspectiveCamera(CGeoTransform(), 1.0f, -1.0f);
  return view;
}

// An emitter and a satellite per effect, in rows ahead of the camera; the
// emitters of `particles` each.
void BM_PtlEffectsFrame(benchmark::State& state) {
  CBenchDisplayDriver display;
  if (!display.Ok()) {
    state.SkipWithError("no device");
    return;
  }
  CDspView* view = PtlBenchView(display);
  std::vector<std::unique_ptr<CPtlEmitterNode>> emitters;
  std::vector<std::unique_ptr<CPtlSatelliteNode>> satellites;
  for (int i = 0; i < kPtlBenchEffects; ++i) {
    CGeoTransform at;
    at.translation = CGeoVector3(static_cast<float>(i % 10) - 4.5f, static_cast<float>(i / 10) - 4.5f, 20.0f);
    emitters.push_back(std::make_unique<CPtlEmitterNode>(0, "std_particles.dds", nullptr, nullptr));
    emitters.back()->SetLocalTransform(at);
    emitters.back()->GetEmitter().SetParticleCount(static_cast<int32_t>(state.range(0)));
    emitters.back()->GetEmitter().SetTrailLength(20.0f);
    satellites.push_back(std::make_unique<CPtlSatelliteNode>(60, "std_particles.dds", nullptr, nullptr));
    satellites.back()->SetLocalTransform(at);
  }
  CDrwRenderList list(view);
  float t = 0.0f;
  for (auto _ : state) {
    t += 0.033f;
    for (auto& e : emitters) {
      e->GetEmitter().SetTime(t);
      e->GetEmitter().ApplyChanges();
    }
    for (auto& s : satellites) s->GetSatellite().SetTime(t);
    list.Begin(nullptr, 1);
    for (auto& e : emitters) list.AddNode(e.get());
    for (auto& s : satellites) list.AddNode(s.get());
    list.Finish(1000.0f);
    list.RenderAll();
  }
  state.counters["draws"] = static_cast<double>(list.GetItems().GetCount());
  view->EndScene();
  display.Main().EndFrame();
}
BENCHMARK(BM_PtlEffectsFrame)->Arg(100)->Arg(1500)->Unit(benchmark::kMicrosecond);

void BM_DspGlowProcedure(benchmark::State& state) {
  CBenchDisplayDriver display;
  if (!display.Ok()) {
    state.SkipWithError("no device");
    return;
  }
  CDspView* view = PtlBenchView(display);
  for (auto _ : state) benchmark::DoNotOptimize(display.Main().RunPostProcedure("glowProcedure"));
  view->EndScene();
  display.Main().EndFrame();
}
BENCHMARK(BM_DspGlowProcedure)->Unit(benchmark::kMicrosecond);

}  // namespace
