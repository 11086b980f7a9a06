// "Standard" draws lit by a directional and three point lights through a
// mesh and its material, on the recording device in its count-only mode: the
// handler's program choice, lighting constants, states and the commit per
// draw. Counters: CPU per draw and heap allocations per draw (expected 0).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "content/DspPostEffectFiles.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspMesh.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/DspRecordDevice.h"

namespace {
std::atomic<uint64_t> g_allocations{0};
}  // namespace

// Every heap allocation of the program is counted. Kept out of line, so that
// the compiler does not pair an inlined allocation with the free below.
__attribute__((noinline)) void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kDraws = 1000;

void BM_StandardDrawsWithThreePointLights(benchmark::State& state) {
  CDspRecordDirect3D9* recorder = CDspRecordDirect3D9::Create();
  recorder->SetCountOnly(true);
  auto* main = new CDspBaseMainDX9(nullptr, 0, recorder);
  recorder->Release();
  TestStagePostEffects(".");  // read by the device from the working folder
  if (!main->CreateDevice(kDspPfX8R8G8B8, 1024, 768, 0, 1)) {
    state.SkipWithError("no device");
    main->Release();
    return;
  }
  CDspView* view = main->CreateView("main", nullptr, 0);
  CDspStdMesh mesh(4, 6, false);
  CDspStdMaterial material(static_cast<CDspTexture*>(nullptr), false);
  SDspDrawParams params;
  params.opacity = 1.0f;
  params.scales[0] = params.scales[1] = params.scales[2] = 1.0f;
  for (int i = 0; i < 3; ++i) {
    SDspPointLight light;
    light.position[0] = static_cast<float>(i);
    params.AddPointLight(light, 0.35f);
  }
  // One frame first: the programs, declarations and handlers are made on first use.
  bool warm = false;
  main->BeginFrame(warm);
  view->BeginScene(kDspPassColor);
  mesh.Render(view, &params, &material, nullptr, 0);
  view->EndScene();
  main->EndFrame();
  uint64_t allocations = 0;
  for (auto _ : state) {
    bool reset = false;
    main->BeginFrame(reset);
    view->BeginScene(kDspPassColor);
    const uint64_t before = g_allocations.load(std::memory_order_relaxed);
    for (int i = 0; i < kDraws; ++i) {
      params.tint[0] = static_cast<float>(i & 1);
      mesh.Render(view, &params, &material, nullptr, 0);
    }
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
    view->EndScene();
    main->EndFrame();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kDraws);
  state.counters["ns_per_draw"] = benchmark::Counter(static_cast<double>(state.iterations()) * kDraws * 1e-9,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocations_per_draw"] =
      static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * kDraws);
  main->Release();
}
BENCHMARK(BM_StandardDrawsWithThreePointLights)->Unit(benchmark::kMicrosecond);

}  // namespace
