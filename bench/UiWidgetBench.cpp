// Standard widgets at the sizes the menus use and beyond: a list view filled
// with rows of four cells (every row lays the whole list out again, as the
// list view does, so filling grows with the square of the rows), then the
// filled list scrolled from top to bottom one step a frame with its drawing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "UiCountingSurface.h"
#include "ui/UIDesktop.h"
#include "ui/UIDrawSurface.h"
#include "ui/UIListView.h"
#include "ui/UIScrollBar.h"
#include "ui/UIToolkit.h"

namespace {

CUIWidget* Cell(float width) {
  auto* w = new CUIWidget("cell", u"", {0, 0, width, 20}, nullptr);
  w->SetBackgroundColor(0xFF203040u);
  return w;
}

CUIListView* FilledList(int rows) {
  auto* list = new CUIListView("list", u"", {100, 100, 700, 600}, CUIDesktop::Instance());
  for (int c = 0; c < 4; ++c) list->AddColumn(Cell(140));
  for (int r = 0; r < rows; ++r) {
    const int32_t id = list->AddRow(Cell(140));
    for (int32_t c = 0; c < 3; ++c) list->SetCell(Cell(140), id, c);
  }
  return list;
}

void BM_ListViewFill(benchmark::State& state) {
  CUiCountingSurface surface;
  UISetDrawSurface(&surface);
  InitUIToolkit(1024, 768, false, "", nullptr, nullptr, nullptr);
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    CUIListView* list = FilledList(rows);
    state.PauseTiming();
    delete list;
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
  ShutdownUIToolkit();
  UISetDrawSurface(nullptr);
}
BENCHMARK(BM_ListViewFill)->Arg(20)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ListViewScrollTopToBottom(benchmark::State& state) {
  CUiCountingSurface surface;
  UISetDrawSurface(&surface);
  InitUIToolkit(1024, 768, false, "", nullptr, nullptr, nullptr);
  CUIListView* list = FilledList(1000);
  CUIDesktop& desktop = *CUIDesktop::Instance();
  CUIScrollBar* bar = list->GetVerticalBar();
  float lo = 0, hi = 0;
  bar->GetRange(lo, hi);
  int64_t frames = 0;
  for (auto _ : state) {
    bar->ScrollToStart();
    while (bar->GetPos() < hi) {
      bar->StepForward();
      desktop.Update();
      desktop.Draw(true);
      ++frames;
    }
  }
  state.counters["frames/pass"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  ShutdownUIToolkit();
  UISetDrawSurface(nullptr);
}
BENCHMARK(BM_ListViewScrollTopToBottom)->Unit(benchmark::kMillisecond);

}  // namespace
