#include <gtest/gtest.h>

#include <vector>

#include "support/UiTestDesktop.h"
#include "ui/UICanvas.h"
#include "ui/UIDesktop.h"
#include "ui/UIListView.h"
#include "ui/UIScrollBar.h"

namespace {

struct SRowSpy {
  void Take(CUIListView*, const CUIWidget* w) { seen.push_back(w); }
  std::vector<const CUIWidget*> seen;
};

// A 300 x 200 list at (100, 100) with three 50 x 20 headers.
struct UIListView : ::testing::Test {
  CUiTestDesktop ui;
  SRowSpy spy;
  CBaseDelegateImpl2<SRowSpy, CUIListView*, const CUIWidget*> delegate{&spy, &SRowSpy::Take};
  CUIListView* list = nullptr;
  UIListView() {
    list = new CUIListView("list", u"", SUIRect{100, 100, 400, 300}, &ui.Desktop());
    list->SetRowDelegate(delegate);
    for (int i = 0; i < 3; ++i) list->AddColumn(Cell(50, 20));
  }
  static CUIWidget* Cell(float w, float h) { return new CUIWidget("cell", u"", SUIRect{0, 0, w, h}, nullptr); }
  int32_t Row(float w0, float w1, float w2, float h = 20) {
    const int32_t id = list->AddRow(Cell(w0, h));
    list->SetCell(Cell(w1, h), id, 0);
    list->SetCell(Cell(w2, h), id, 1);
    return id;
  }
};

}  // namespace

TEST_F(UIListView, IdsGrowColumnsNeverShrinkAndRowsTakeTheirTallestCell) {
  EXPECT_EQ(Row(50, 50, 50), 1);
  list->RemoveRow(1);
  EXPECT_EQ(Row(50, 80, 50), 2);  // a wide middle cell widens its column
  EXPECT_FLOAT_EQ(list->GetColumnWidth(1), 80);
  const int32_t tall = list->AddRow(Cell(50, 10));
  list->SetCell(Cell(30, 35), tall, 1);
  EXPECT_FLOAT_EQ(list->GetRowHeight(tall), 35);
  EXPECT_EQ(list->GetCell(tall, 1)->GetRect(), (SUIRect{130, 20, 160, 55}));  // x = 50 + 80
  EXPECT_EQ(list->GetRowWidget(tall)->GetRect(), (SUIRect{0, 20, 50, 30}));   // at the row's top
  list->RemoveRow(2);
  EXPECT_FLOAT_EQ(list->GetColumnWidth(1), 80);  // stays wide
  EXPECT_EQ(list->GetRowWidget(tall)->GetRect().top, 0);

  // SetCell twice: the row keeps the first widget.
  CUIWidget* first = list->GetCell(tall, 1);
  list->SetCell(Cell(10, 10), tall, 1);
  EXPECT_EQ(list->GetCell(tall, 1), first);
}

TEST_F(UIListView, AClickSelectsTheWholeRowAndBelowTheRowsClearsAll) {
  Row(50, 50, 50);
  const int32_t second = Row(50, 50, 50);
  Row(50, 50, 50);
  // Row 2 is y 20..40 under the 20-unit header; its third column starts at x 100.
  ui.PointAt(100 + 120, 100 + 20 + 30);
  ui.Press();
  ui.Release();
  ASSERT_EQ(spy.seen.size(), 1u);
  EXPECT_EQ(spy.seen[0], list->GetCell(second, 1));
  EXPECT_EQ(list->FindFirstRow(), second);
  EXPECT_EQ(list->GetRowWidget(second)->GetSelectionState(), 0);
  EXPECT_EQ(list->GetCell(second, 0)->GetSelectionState(), 0);
  EXPECT_EQ(list->GetSelectedEntry(), list->GetRowWidget(second));

  // Replacing the first cell keeps the selection.
  CUIWidget* old = list->ReplaceRowWidget(second, Cell(50, 20));
  EXPECT_EQ(list->FindFirstRow(), second);
  delete old;

  spy.seen.clear();
  ui.PointAt(150, 100 + 20 + 100);  // below the last row
  ui.Press();
  ui.Release();
  EXPECT_EQ(spy.seen, std::vector<const CUIWidget*>{nullptr});
  EXPECT_EQ(list->FindFirstRow(), -1);
}

TEST_F(UIListView, HeadersWiderThanTheViewScrollSidewaysWithoutRows) {
  list->AddColumn(Cell(250, 20));  // 400 units of headers in a 300-unit list
  EXPECT_TRUE(list->IsHorizontalBarShown());
  list->GetHorizontalBar()->SetPos(40);
  ui.Frame();
  EXPECT_FLOAT_EQ(list->GetHeaderCanvas()->GetRect().left, -40);
  list->RemoveAllRows();
  EXPECT_EQ(list->GetRowCount(), 0);
}
