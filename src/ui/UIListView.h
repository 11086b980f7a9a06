#pragma once
// The multi-column list: a scroll view with a header row above its view
// area and rows of cells in a grid below it. Cells are widgets the caller
// hands over; columns take their widest cell and rows their tallest. Rows
// are addressed by ids handed out in order; a click selects a whole row.

#include <cstdint>
#include <map>
#include <vector>

#include "ui/UIScrollView.h"

class CUIListView : public CUIScrollView {
 public:
  CUIListView();
  CUIListView(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent);
  CUIListView(CUIWidget* parent, CXmlHandle& element);

  void Update() override;
  void OnChildLayoutChanged(CUIWidget* child) override;
  void SelectEntry(CUIWidget* entry) override;
  CUIWidget* GetSelectedEntry() const override;
  void SelectEntryAt(const CUIMouseEvent* e) override;
  float GetMinContentWidth() const override;
  void RelayoutContent() override;
  void LayoutScrollBars() override;

  void SetRowDelegate(const CBaseDelegate2<CUIListView*, const CUIWidget*>& delegate) {
    delegate.GetBinding(m_rowDelegate);
  }
  void AddColumn(CUIWidget* header);
  int32_t AddRow(CUIWidget* widget);
  void SetCell(CUIWidget* widget, int32_t rowId, int32_t cellKey);
  CUIWidget* GetCell(int32_t rowId, int32_t cellKey) const;
  CUIWidget* GetRowWidget(int32_t rowId) const;
  CUIWidget* ReplaceRowWidget(int32_t rowId, CUIWidget* widget);
  CUIWidget* ReplaceCell(int32_t rowId, int32_t cellKey, CUIWidget* widget);
  void RemoveCell(int32_t rowId, int32_t cellKey);
  void RemoveRow(int32_t rowId);
  void RemoveAllRows();
  void SetRowData(int32_t rowId, int32_t data);
  int32_t GetRowData(int32_t rowId) const;
  int32_t FindFirstRow() const;
  int32_t GetColumnCount() const { return static_cast<int32_t>(m_columns.size()); }
  int32_t GetRowCount() const { return static_cast<int32_t>(m_rows.size()); }
  float GetColumnWidth(int32_t column) const;
  float GetRowHeight(int32_t rowId) const;
  void Relayout() { RelayoutContent(); }
  CUICanvas* GetHeaderCanvas() const { return m_headerCanvas; }

 private:
  struct SRow {
    CUIWidget* firstCell = nullptr;
    std::map<int32_t, CUIWidget*> cells;  // key k: column k + 1
    float height = 0;
    int32_t data = 0;
  };
  struct SColumn {
    CUIWidget* header = nullptr;
    float width = 0;
  };

  void AddHeaderCanvas();
  void SetRowState(SRow& row, int32_t state);
  void FireRow(const CUIWidget* widget) {
    InvokeBinding<CUIListView*, const CUIWidget*>(m_rowDelegate, this, widget);
  }

  SBaseDelegateBinding m_rowDelegate;
  CUICanvas* m_headerCanvas = nullptr;
  std::vector<SColumn> m_columns;
  float m_headerHeight = 0;
  std::map<int32_t, SRow> m_rows;
  int32_t m_lastRowId = 0;
  bool m_laying = false;  // a relayout moving cells does not start another
};
