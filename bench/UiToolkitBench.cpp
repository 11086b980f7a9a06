// The interface's steady cost: routing mouse moves through a populated tree,
// batching and drawing quads, and whole frames, with the heap allocations of
// each (a steady frame should make none once the buffers have grown).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "UiCountingSurface.h"
#include "ui/UIBatchRenderer.h"
#include "ui/UIDesktop.h"
#include "ui/UIDrawSurface.h"
#include "ui/UIEventManager.h"
#include "ui/UIToolkit.h"

namespace {

// Counts operator new calls of the whole program, not just the interface's; only differences
// between two readings mean anything.
std::atomic<uint64_t> g_allocations{0};

// Ten full-screen layers of 50 widgets each, in a grid of 10 x 5.
struct SToolkit {
  // The surface member is built before this body runs and destroyed after the destructor's body,
  // so the pointer set here is valid for as long as the toolkit uses it.
  SToolkit() {
    UISetDrawSurface(&surface);
    InitUIToolkit(1024, 768, false, "", nullptr, nullptr, nullptr);
    for (int l = 0; l < 10; ++l) {
      auto* layer = new CUIScreenLayer("layer" + std::to_string(l), u"", {0, 0, 1024, 768}, CUIDesktop::Instance());
      for (int i = 0; i < 50; ++i) {
        // Each layer is shifted one pixel right and down from the one before, so the layers
        // overlap almost fully. The last widget of layer 9 spans 909 to 999 by 609 to 749, still
        // on the screen.
        const float x = static_cast<float>(i % 10) * 100 + static_cast<float>(l);
        const float y = static_cast<float>(i / 10) * 150 + static_cast<float>(l);
        auto* w = new CUIWidget("w" + std::to_string(i), u"", {x, y, x + 90, y + 140}, layer);
        w->SetBackgroundColor(0xFF203040u);
      }
    }
  }
  ~SToolkit() {
    // The toolkit goes first, while its surface is still set.
    ShutdownUIToolkit();
    UISetDrawSurface(nullptr);
  }
  CUiCountingSurface surface;
};

// Posts all the moves, then processes them in one call, so the queue has to hold count events at
// once.
void RouteMoves(CUIDesktop& desktop, int count) {
  for (int i = 0; i < count; ++i) {
    // The steps scatter the points over the screen and repeat identically on each call: move 30
    // lands at x 1110 % 1024 = 86, y 1590 % 768 = 54.
    const float x = static_cast<float>((i * 37) % 1024), y = static_cast<float>((i * 53) % 768);
    desktop.PostEvent(new CUIMouseEvent(kUIEventMouseMove, {x, y}, {1, 0}, 0, 0, 0));
  }
  desktop.GetEvents().ProcessEvents();
}

void BM_RouteMouseMoves(benchmark::State& state) {
  SToolkit kit;
  CUIDesktop& desktop = *CUIDesktop::Instance();
  // The warm-up must post as many moves as a timed pass, or the queue could still grow while
  // allocations are counted.
  RouteMoves(desktop, 1000);  // warm-up: queue and walk buffers grow once
  const uint64_t before = g_allocations;
  for (auto _ : state) RouteMoves(desktop, 1000);
  state.counters["allocs_per_iter"] =
      static_cast<double>(g_allocations - before) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RouteMouseMoves)->Unit(benchmark::kMicrosecond);

void BM_BatchAndRender3000Quads(benchmark::State& state) {
  CUiCountingSurface surface;
  UISetDrawSurface(&surface);
  CUIBatchRenderer batches;
  // The layout adds up to the 32 bytes a vertex passed to AddVertices below; change both together.
  struct SVertex {
    float x, y, z;
    uint32_t color;
    float u, v, spare[2];
  };
  // Six equal vertices make two triangles without area, which does not matter to a surface that
  // only counts.
  std::vector<SVertex> quad(6, SVertex{1, 2, 0, 0xFFFFFFFF, 0, 0, {0, 0}});
  CDspMaterial* material = surface.GetUntexturedMaterial();
  // Each draw order receives 300 quads, 1,800 vertices, a frame.
  auto frame = [&] {
    // Ten draw orders, as nested widgets spread their quads.
    for (int i = 0; i < 3000; ++i) batches.AddVertices(i % 10, material, 0x28001, 32, 6, quad.data(), 3);
    batches.Render(nullptr, nullptr, true);
  };
  frame();
  const uint64_t before = g_allocations;
  for (auto _ : state) frame();
  state.counters["allocs_per_iter"] =
      static_cast<double>(g_allocations - before) / static_cast<double>(state.iterations());
  // The draw count was not read before the loop, so it includes the warm-up frame, hence one more
  // than the iterations.
  state.counters["draws_per_iter"] = static_cast<double>(surface.draws) / static_cast<double>(state.iterations() + 1);
  state.SetItemsProcessed(state.iterations() * 3000);
  UISetDrawSurface(nullptr);
}
BENCHMARK(BM_BatchAndRender3000Quads)->Unit(benchmark::kMicrosecond);

void BM_SteadyFrame(benchmark::State& state) {
  SToolkit kit;
  CUIDesktop& desktop = *CUIDesktop::Instance();
  auto frame = [&] {
    RouteMoves(desktop, 4);
    desktop.Update();
    desktop.PostUpdate();
    desktop.Draw(true);
  };
  // These frames run the same four steps as the timed ones, so each buffer involved has been used
  // before the reading.
  for (int i = 0; i < 3; ++i) frame();
  const uint64_t before = g_allocations;
  for (auto _ : state) frame();
  state.counters["allocs_per_frame"] =
      static_cast<double>(g_allocations - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SteadyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

// Counts before allocating, so a failed request is counted too.
void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Both forms pair with the malloc above; the sized one has no use for the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
