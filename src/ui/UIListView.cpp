/*
 * Arranges widgets in rows and columns inside a scroll view's content, below a strip of column
 * headers. A row has a first cell for column 0 and a map of further cells, where key k belongs to
 * column k + 1. The content holds the cells as children while the row table points to the same
 * widgets, so both must change together. Adding, replacing and removing end in RelayoutContent,
 * which works out column widths and row heights and then places everything. Selection applies to
 * whole rows.
 */
#include "ui/UIListView.h"

#include <algorithm>

#include "ui/UICanvas.h"
#include "ui/UIEvent.h"
#include "ui/UIScrollBar.h"

CUIListView::CUIListView() : CUIScrollView(new CUILayoutList()) { AddHeaderCanvas(); }

CUIListView::CUIListView(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent)
    : CUIScrollView(name, text, rect, nullptr, parent) {
  AddHeaderCanvas();
}

CUIListView::CUIListView(CUIWidget* parent, CXmlHandle& element) : CUIScrollView(parent, element) {
  AddHeaderCanvas();
}

void CUIListView::AddHeaderCanvas() {
  m_headerCanvas = new CUICanvas();
  m_headerCanvas->SetBackgroundColor(0);
  // The qualified call uses CUIWidget's own AddChild and skips any override.
  CUIWidget::AddChild(m_headerCanvas);
}

void CUIListView::AddColumn(CUIWidget* header) {
  if (!header) return;
  const float w = header->GetRect().Width(), h = header->GetRect().Height();
  float x = 0;
  // A new header starts where the existing columns end: after widths of 100 and 60, one that is 40
  // wide spans 160 to 200 and the canvas becomes 200 wide. The strip takes the height of the
  // header added last.
  for (const SColumn& c : m_columns) x += c.width;
  header->SetRect({x, 0, x + w, h}, 0);
  m_columns.push_back({header, w});
  m_headerHeight = h;
  m_headerCanvas->AddChild(header);
  SetTopOffset(h);
  m_headerCanvas->CUIWidget::SetRect({0, 0, x + w, h}, 0);
  LayoutScrollBars();
  RelayoutContent();
}

float CUIListView::GetMinContentWidth() const { return m_headerCanvas ? m_headerCanvas->GetRect().Width() : 0; }

void CUIListView::LayoutScrollBars() {
  // The base class goes first because the view area is read afterwards. The headers' window sits
  // directly on top of it: a view top of 20 and a header height of 20 give 0 to 20.
  CUIScrollView::LayoutScrollBars();
  if (!m_headerCanvas) return;
  const SUIRect& v = GetViewArea();
  m_headerCanvas->SetVisibleWindow(v.left, v.top - m_headerHeight, v.right, v.top);
}

void CUIListView::RelayoutContent() {
  // The guard turns away nested calls, such as one arriving through OnChildLayoutChanged while the
  // widgets are being placed.
  if (m_laying || !m_headerCanvas) return;
  m_laying = true;
  LayoutScrollBars();
  for (size_t i = 0; i < m_columns.size(); ++i) {
    // Starts from the stored width, so a column grows but does not shrink here: a width of 80 with
    // a cell of 120 becomes 120 and stays so after that cell is gone.
    float& width = m_columns[i].width;
    for (const auto& [id, row] : m_rows) {
      if (i == 0) {
        width = std::max(width, row.firstCell->GetRect().Width());
      } else if (auto it = row.cells.find(static_cast<int32_t>(i) - 1); it != row.cells.end()) {
        width = std::max(width, it->second->GetRect().Width());
      }
    }
  }
  for (auto& [id, row] : m_rows) {
    // Unlike widths, heights are worked out afresh, so a row can become lower. Cells whose key has
    // no column count as well.
    row.height = row.firstCell->GetRect().Height();
    for (const auto& [key, cell] : row.cells) row.height = std::max(row.height, cell->GetRect().Height());
  }
  float y = 0;
  for (auto& [id, row] : m_rows) {
    float x = 0;
    for (size_t i = 0; i < m_columns.size(); ++i) {
      CUIWidget* w = nullptr;
      if (i == 0) {
        w = row.firstCell;
      } else if (auto it = row.cells.find(static_cast<int32_t>(i) - 1); it != row.cells.end()) {
        w = it->second;
      }
      if (w) {
        const SUIRect& r = w->GetRect();
        w->SetRect({x, y, x + r.Width(), y + r.Height()}, 0);
      }
      // Advances by the column's width even if the cell is missing, so the cells to the right stay
      // aligned. A widget keeps its own size within the column.
      x += m_columns[i].width;
    }
    y += row.height;
  }
  // The content is fitted once the cells are in place, and the scroll bars are laid out again for
  // its new size.
  GetContent()->FitToChildren(0);
  LayoutScrollBars();
  m_laying = false;
}

void CUIListView::OnChildLayoutChanged(CUIWidget* child) {
  RelayoutContent();
  CUIScrollView::OnChildLayoutChanged(child);
}

void CUIListView::Update() {
  if (m_headerCanvas) {
    const SUIRect& r = m_headerCanvas->GetRect();
    const float position = GetHorizontalBar()->GetPos();
    // Shifts the headers along with the horizontal scrolling: at position 30 a canvas 200 wide
    // spans -30 to 170.
    m_headerCanvas->CUIWidget::SetRect({-position, r.top, r.Width() - position, r.bottom}, 0);
  }
  CUIScrollView::Update();
}

// The widget must not be null, as RelayoutContent reads the first cell of each row unchecked.
int32_t CUIListView::AddRow(CUIWidget* widget) {
  const int32_t id = ++m_lastRowId;
  m_rows[id].firstCell = widget;
  GetContent()->AddChild(widget);
  RelayoutContent();
  return id;
}

void CUIListView::SetCell(CUIWidget* widget, int32_t rowId, int32_t cellKey) {
  auto it = m_rows.find(rowId);
  if (it == m_rows.end() || !widget) return;
  it->second.cells.emplace(cellKey, widget);  // an existing cell under the key stays in the row
  GetContent()->AddChild(widget);
  RelayoutContent();
}

CUIWidget* CUIListView::GetCell(int32_t rowId, int32_t cellKey) const {
  auto it = m_rows.find(rowId);
  if (it == m_rows.end()) return nullptr;
  auto c = it->second.cells.find(cellKey);
  return c == it->second.cells.end() ? nullptr : c->second;
}

CUIWidget* CUIListView::GetRowWidget(int32_t rowId) const {
  auto it = m_rows.find(rowId);
  return it == m_rows.end() ? nullptr : it->second.firstCell;
}

// The new widget takes over the selection state and the old one is returned for the caller to deal
// with. Null means that nothing was replaced and the new widget was not added.
CUIWidget* CUIListView::ReplaceRowWidget(int32_t rowId, CUIWidget* widget) {
  auto it = m_rows.find(rowId);
  if (it == m_rows.end() || !widget) return nullptr;
  CUIWidget* old = it->second.firstCell;
  const int32_t state = old->GetSelectionState();
  GetContent()->CUIWidget::RemoveChild(old, 0);
  it->second.firstCell = widget;
  widget->SetSelectionState(state);
  GetContent()->AddChild(widget);
  RelayoutContent();
  return old;
}

// Replaces an existing cell; a key the row does not have gives null and is not created.
CUIWidget* CUIListView::ReplaceCell(int32_t rowId, int32_t cellKey, CUIWidget* widget) {
  auto it = m_rows.find(rowId);
  if (it == m_rows.end() || !widget) return nullptr;
  auto c = it->second.cells.find(cellKey);
  if (c == it->second.cells.end()) return nullptr;
  CUIWidget* old = c->second;
  const int32_t state = old->GetSelectionState();
  GetContent()->CUIWidget::RemoveChild(old, 0);
  c->second = widget;
  widget->SetSelectionState(state);
  GetContent()->AddChild(widget);
  RelayoutContent();
  return old;
}

void CUIListView::RemoveCell(int32_t rowId, int32_t cellKey) {
  auto it = m_rows.find(rowId);
  if (it == m_rows.end()) return;
  auto c = it->second.cells.find(cellKey);
  if (c == it->second.cells.end()) return;
  CUIWidget* cell = c->second;
  // Dropped from the row before the delete, so that a relayout during the widget's destruction
  // cannot reach it.
  it->second.cells.erase(c);
  delete cell;
  RelayoutContent();
}

void CUIListView::RemoveRow(int32_t rowId) {
  auto it = m_rows.find(rowId);
  if (it == m_rows.end()) return;
  // Works on a copy: the row leaves the table before its widgets are deleted, for the same reason
  // as in RemoveCell.
  SRow row = it->second;
  m_rows.erase(it);
  for (auto& [key, cell] : row.cells) delete cell;
  delete row.firstCell;
  RelayoutContent();
}

void CUIListView::RemoveAllRows() {
  while (!m_rows.empty()) {
    SRow& row = m_rows.begin()->second;
    while (!row.cells.empty()) {
      CUIWidget* cell = row.cells.begin()->second;
      // Each cell leaves the map before it is deleted, so the relayout that follows sees just the
      // remaining ones.
      row.cells.erase(row.cells.begin());
      delete cell;
      RelayoutContent();
    }
    RemoveRow(m_rows.begin()->first);
  }
}

void CUIListView::SetRowData(int32_t rowId, int32_t data) {
  if (auto it = m_rows.find(rowId); it != m_rows.end()) it->second.data = data;
}

int32_t CUIListView::GetRowData(int32_t rowId) const {
  auto it = m_rows.find(rowId);
  return it == m_rows.end() ? 0 : it->second.data;
}

// Looks at the first cell alone, since SetRowState gives the same state to the whole row. The
// result is -1 when nothing is selected.
int32_t CUIListView::FindFirstRow() const {
  for (const auto& [id, row] : m_rows) {
    if (row.firstCell->GetSelectionState() != kNotSelected) return id;
  }
  return -1;
}

float CUIListView::GetColumnWidth(int32_t column) const {
  return column >= 0 && static_cast<size_t>(column) < m_columns.size() ? m_columns[static_cast<size_t>(column)].width
                                                                       : 0;
}

float CUIListView::GetRowHeight(int32_t rowId) const {
  auto it = m_rows.find(rowId);
  return it == m_rows.end() ? 0 : it->second.height;
}

void CUIListView::SetRowState(SRow& row, int32_t state) {
  row.firstCell->SetSelectionState(state);
  for (auto& [key, cell] : row.cells) cell->SetSelectionState(state);
}

// The entry has to be a row's first cell. Another widget, or null, leaves the list with nothing
// selected and reports no row.
void CUIListView::SelectEntry(CUIWidget* entry) {
  ClearSelection();
  for (auto& [id, row] : m_rows) {
    if (row.firstCell != entry) continue;
    SetRowState(row, GetClickSelectionState());
    FireRow(entry);
    return;
  }
}

CUIWidget* CUIListView::GetSelectedEntry() const {
  const int32_t id = FindFirstRow();
  return id < 0 ? nullptr : m_rows.at(id).firstCell;
}

void CUIListView::SelectEntryAt(const CUIMouseEvent* e) {
  CUIWidget* under = GetContent()->FindChildAtPoint(e->GetPosition());
  // Visits every row without stopping at the hit, because the others have to lose their selection.
  // A click beside all cells deselects everything.
  for (auto& [id, row] : m_rows) {
    bool hit = under && row.firstCell == under;
    for (const auto& [key, cell] : row.cells) hit = hit || (under && cell == under);
    SetRowState(row, hit ? GetClickSelectionState() : kNotSelected);
  }
  // Passes on the widget that was hit, which may be a later cell of the row, or null for a click
  // on empty space.
  if (!m_rows.empty()) FireRow(under);
}
