// Drawing the interface: a frame of 500 text widgets (5,000 glyphs) through
// traversal, quad and glyph batching and one draw per batch, with the heap
// allocations of a steady frame (none once the buffers have grown); the
// rich-text layout of a 2 KB tooltip; packing 200 images into atlases.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "base/BaseMemoryStream.h"
#include "support/UiFakeTextures.h"
#include "support/UiFontKit.h"
#include "UiCountingSurface.h"
#include "ui/UIBatchRenderer.h"
#include "ui/UIDesktop.h"
#include "ui/UIDrawSurface.h"
#include "ui/UIFont.h"
#include "ui/UIImageManager.h"
#include "ui/UIRichText.h"
#include "ui/UIScreenLayer.h"
#include "ui/UIToolkit.h"

namespace {

// Raised by the replaced operator new at the end of the file, from whichever thread allocates,
// hence atomic. It is never reset, so a benchmark takes a reading before its loop and reports the
// difference.
std::atomic<uint64_t> g_allocations{0};

// The 62 letters and digits are written as font bytes and read back through a memory stream, so no
// font file is needed.
std::unique_ptr<CUIFont> LetterFont() {
  const std::string bytes = UiWriteDft(UiLetterFont(u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
  return std::make_unique<CUIFont>(in, "bench.dft");
}

void BM_FrameOf500WidgetsAnd5000Glyphs(benchmark::State& state) {
  CUiCountingSurface surface;
  CUiFakeTextures textures;
  // Set before the toolkit starts and cleared after it shuts down, so the global pointer covers
  // the toolkit's whole life.
  UISetDrawSurface(&surface);
  auto font = LetterFont();
  InitUIToolkit(1024, 768, false, "", nullptr, nullptr, nullptr);
  for (int l = 0; l < 10; ++l) {
    auto* layer = new CUIScreenLayer("layer", u"", {0, 0, 1024, 768}, CUIDesktop::Instance());
    for (int i = 0; i < 50; ++i) {
      // Ten columns and five rows: widget 37 is in column 7, row 3, at x 700, y 450. The last row
      // ends at y 740, inside the 768 high screen.
      const float x = static_cast<float>(i % 10) * 100, y = static_cast<float>(i / 10) * 150;
      auto* w = new CUIWidget("w", u"", {x, y, x + 90, y + 140}, layer);
      w->SetBackgroundColor(0xFF203040u);
      // The widgets get a raw pointer while this function owns the font, so it must outlive the
      // toolkit's shutdown below.
      w->SetFont(font.get());
      w->SetText(u"Abcdefghij");
    }
  }
  CUIDesktop& desktop = *CUIDesktop::Instance();
  for (int i = 0; i < 3; ++i) desktop.Draw(true);  // warm-up: the buffers grow
  const uint64_t before = g_allocations;
  const uint64_t drawsBefore = surface.draws;
  for (auto _ : state) desktop.Draw(true);
  // The right side is evaluated before the counter's map entry is made, so that entry's own
  // allocation is not counted.
  state.counters["allocs/frame"] =
      static_cast<double>(g_allocations - before) / static_cast<double>(state.iterations());
  state.counters["draws/frame"] =
      static_cast<double>(surface.draws - drawsBefore) / static_cast<double>(state.iterations());
  ShutdownUIToolkit();
  UISetDrawSurface(nullptr);
}
BENCHMARK(BM_FrameOf500WidgetsAnd5000Glyphs)->Unit(benchmark::kMicrosecond);

void BM_RichTextTooltipLayout(benchmark::State& state) {
  auto font = LetterFont();
  std::u16string markup;
  // Whole fragments of 127 characters are added until the limit is passed: 17 of them, 2,159
  // characters.
  while (markup.size() < 2048) {
    markup += u"<span style=\"color:#ffff0000\">Alpha</span> beta gamma <p style=\"text-align:block\">delta ";
    markup += u"epsilon zeta</p> eta theta&amp;iota<br>";
  }
  CUIRichText text(font.get());
  for (auto _ : state) {
    text.Layout(markup, {0, 0, 300, 768}, nullptr, nullptr, 0, false);
    benchmark::DoNotOptimize(text.GetBottom());
  }
  // The markup is UTF-16, two bytes a character, so a pass counts 4,318 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(markup.size() * 2));
}
BENCHMARK(BM_RichTextTooltipLayout)->Unit(benchmark::kMicrosecond);

void BM_AtlasPacking200Images(benchmark::State& state) {
  CUiFakeTextures textures;
  for (int i = 0; i < 200; ++i) {
    // Widths run from 16 to 104 and heights from 16 to 80. As 12 and 17 share no factor, no two of
    // the 200 images have the same size: image 25 is 24 x 48.
    textures.AddImage("ui\\i" + std::to_string(i) + ".tga", 16 + 8 * static_cast<uint32_t>(i % 12),
                      16 + 4 * static_cast<uint32_t>(i % 17));
  }
  for (auto _ : state) {
    SUIRect t, a, r;
    CDspMaterial* m = nullptr;
    for (int i = 0; i < 200; ++i) CUIImageManager::Instance()->GetImage("ui\\i" + std::to_string(i) + ".tga", &m, t, a, r);
    benchmark::DoNotOptimize(m);
    state.PauseTiming();
    // Destroying the manager, untimed, makes the next pass pack from an empty start instead of
    // finding the images of the last one.
    CUIImageManager::Destroy();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AtlasPacking200Images)->Unit(benchmark::kMicrosecond);

}  // namespace

// Plain array news arrive here too through the library's default; over-aligned news and direct
// malloc calls do not. A size of 0 asks for 1 byte, since malloc(0) may return null, which would
// be thrown as bad_alloc.
void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Memory comes from malloc above, so both forms of delete must hand it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
