#include "ui/UICanvas.h"

#include <algorithm>

void CUILayoutList::PlaceItem(const SUIRect& item, SUIRect& out) {
  if (m_maximumCount != -1 && m_placedCount >= m_maximumCount) {
    out = item;
    return;
  }
  out = {m_indent + item.left, m_nextY, m_indent + item.right, m_nextY + item.Height()};
  m_nextY += item.Height();
  ++m_placedCount;
}

CUICanvas::CUICanvas(CUILayoutBase* layout) : m_layout(layout ? layout : new CUILayoutBase) {
  SetRect({0, 0, 0, 0}, 1);
}

CUICanvas::~CUICanvas() {
  // Children go first, while the layout they may call back into still exists.
  CUIWidget::RemoveAllChildren(1);
}

void CUICanvas::SetLayout(CUILayoutBase* layout) { m_layout.reset(layout ? layout : new CUILayoutBase); }

void CUICanvas::FitToChildren(int32_t notify) {
  float right = 0, bottom = 0;
  for (const CUIWidget* child : GetChildren()) {
    right = std::max(right, child->GetRect().right);
    bottom = std::max(bottom, child->GetRect().bottom);
  }
  // The canvas keeps its place: a scroll view has moved it by its scroll
  // position, and the children it places now take their screen places from it.
  const SUIRect& r = GetRect();
  CUIWidget::SetRect({r.left, r.top, r.left + right, r.top + bottom}, notify);
}

void CUICanvas::Relayout(int32_t notify) {
  m_layout->Reset();
  for (CUIWidget* child : GetChildren()) {
    SUIRect placed;
    m_layout->PlaceItem(child->GetRect(), placed);
    child->SetRect(placed, 0);
  }
  FitToChildren(notify);
}

void CUICanvas::AddChild(CUIWidget* child) {
  if (!child) return;
  SUIRect placed;
  m_layout->PlaceItem(child->GetRect(), placed);
  child->SetRect(placed, 0);
  CUIWidget::AddChild(child);
  FitToChildren(1);
}

void CUICanvas::RemoveChild(CUIWidget* child, int32_t deleteIt) {
  CUIWidget::RemoveChild(child, deleteIt);
  Relayout(1);
}

void CUICanvas::RemoveAllChildren(int32_t deleteThem) {
  CUIWidget::RemoveAllChildren(deleteThem);
  m_layout->Reset();
  CUIWidget::SetRect({0, 0, 0, 0}, 1);
}

void CUICanvas::OnChildLayoutChanged(CUIWidget* child) {
  Relayout(0);
  if (CUIWidget* parent = GetParent()) parent->OnChildLayoutChanged(this);
  CUIWidget::OnChildLayoutChanged(child);
}

void CUICanvas::Render(CUIBatchRenderer& batches, CDspView* view, const SUIRect& clip, int32_t drawWhileDragged) {
  const SUIRect window{clip.left + m_window.left, clip.top + m_window.top, clip.left + m_window.right,
                       clip.top + m_window.bottom};
  CUIWidget::Render(batches, view, window, drawWhileDragged);
}
