/*
 * Shows a canvas of entries through a smaller window and scrolls it with two bars. Child calls are
 * redirected to the canvas, so the view's own parts are managed through explicitly qualified
 * base-class calls. LayoutScrollBars compares content with view, attaches the bars that are needed
 * and sets their ranges; Update then shifts the canvas by the bar positions. Scrolling methods
 * therefore only change a bar's position, and the content follows at the next Update. m_stickToEnd
 * carries the wish to stay at the bottom from one layout to the next.
 */
#include "ui/UIScrollView.h"

#include <algorithm>
#include <vector>

#include "base/XmlHandle.h"
#include "ui/UIButton.h"
#include "ui/UICanvas.h"
#include "ui/UIEvent.h"
#include "ui/UIScrollBar.h"

namespace {

constexpr uint32_t kScrollOpaqueWhite = 0xFFFFFFFF;
// How far above its end a scroll position still counts as at the end.
constexpr float kEndSlack = 0.5f;

struct SBarTextures {
  const char* back;
  const char* forward;
  const char* thumb;
  const char* background;
};
constexpr SBarTextures kVerticalTextures{
    ".\\base\\gfx\\ui\\icon\\scrollbar_up_btn.tga", ".\\base\\gfx\\ui\\icon\\scrollbar_down_btn.tga",
    ".\\base\\gfx\\ui\\icon\\scrollbar_scroll_btn.tga", ".\\base\\gfx\\ui\\icon\\scrollbar_horizontal_back.tga"};
constexpr SBarTextures kHorizontalTextures{
    ".\\base\\gfx\\ui\\icon\\scrollbar_left.tga", ".\\base\\gfx\\ui\\icon\\scrollbar_right.tga",
    ".\\base\\gfx\\ui\\icon\\scrollbar_handle_vertical.tga", ".\\base\\gfx\\ui\\icon\\scrollbar_vertical_back.tga"};

void GiveTextures(CUIScrollBar* bar, const SBarTextures& t) {
  bar->SetBackButtonTexture(t.back, 0);
  bar->SetForwardButtonTexture(t.forward, 0);
  bar->SetThumbTexture(t.thumb, 0);
  bar->SetTexture(t.background, 0);
}

// Counts all descendants but not the widget itself: two entries with three children each give 2 +
// 6 = 8.
int32_t CountNested(const CUIWidget* w) {
  int32_t n = 0;
  for (const CUIWidget* child : w->GetChildren()) n += 1 + CountNested(child);
  return n;
}

}  // namespace

CUIScrollView::CUIScrollView(CUILayoutBase* layout) { BuildParts(layout); }

CUIScrollView::CUIScrollView(const std::string& name, const std::u16string& text, const SUIRect& rect,
                             CUILayoutBase* layout, CUIWidget* parent)
    : CUIWidget(name, text, rect, parent) {
  BuildParts(layout);
}

// BuildParts must run before the table is filled, because the table copies the bar pointers. An
// attribute that is absent leaves the default texture in place.
CUIScrollView::CUIScrollView(CUIWidget* parent, CXmlHandle& element) : CUIWidget(parent, element) {
  BuildParts(nullptr);
  std::string path;
  const struct {
    const char* attribute;
    CUIScrollBar* bar;
    int part;  // 0 background, 1 back, 2 forward, 3 thumb
  } attributes[] = {{"vscroll_back_texture", m_vertical, 0}, {"hscroll_back_texture", m_horizontal, 0},
                    {"vscroll_up_texture", m_vertical, 1},   {"hscroll_left_texture", m_horizontal, 1},
                    {"vscroll_down_texture", m_vertical, 2}, {"hscroll_right_texture", m_horizontal, 2},
                    {"vscroll_btn_texture", m_vertical, 3},  {"hscroll_btn_texture", m_horizontal, 3}};
  for (const auto& a : attributes) {
    if (!element.GetAttribute(a.attribute, path)) continue;
    if (a.part == 0) a.bar->SetTexture(path, 0);
    else if (a.part == 1) a.bar->SetBackButtonTexture(path, 0);
    else if (a.part == 2) a.bar->SetForwardButtonTexture(path, 0);
    else a.bar->SetThumbTexture(path, 0);
  }
}

CUIScrollView::~CUIScrollView() {
  // Detached parts are not children: they go here; attached ones with the children.
  for (CUIWidget* part : {static_cast<CUIWidget*>(m_vertical), static_cast<CUIWidget*>(m_horizontal),
                          static_cast<CUIWidget*>(m_corner)}) {
    if (!IsAttached(part)) delete part;
  }
  // With the bars and corner null, PlaceScrollBars and LayoutScrollBars return early if removing
  // the children reports a layout change. The removal is qualified because the view's own override
  // would empty only the content.
  m_vertical = m_horizontal = nullptr;
  m_corner = nullptr;
  CUIWidget::RemoveAllChildren(1);
  m_content = nullptr;
}

// Takes over children added before the content existed, without deleting them, and hands them to
// the new canvas. The bars and corner start detached; LayoutScrollBars decides which are attached.
void CUIScrollView::BuildParts(CUILayoutBase* layout) {
  m_topOffset = 0;
  m_verticalHidden = m_horizontalHidden = 0;
  // A copy, since removing children changes the list being walked.
  const std::vector<CUIWidget*> early = GetChildren();
  for (CUIWidget* entry : early) CUIWidget::RemoveChild(entry, 0);
  m_content = new CUICanvas(layout);
  m_content->SetBackgroundColor(0);
  // Qualified because m_content is already set: the override would add the canvas to itself.
  CUIWidget::AddChild(m_content);
  for (CUIWidget* entry : early) m_content->AddChild(entry);
  m_vertical = new CUIScrollBar(1, SUIRect{});
  GiveTextures(m_vertical, kVerticalTextures);
  m_horizontal = new CUIScrollBar(0, SUIRect{});
  GiveTextures(m_horizontal, kHorizontalTextures);
  m_corner = new CUIButton();
  m_corner->SetBackgroundColor(kScrollOpaqueWhite);
  m_clickSelectionState = 0;
  // Placement first: the bars need their track lengths before LayoutScrollBars sets ranges and
  // thumb lengths.
  PlaceScrollBars();
  LayoutScrollBars();
}

// Does nothing when the part is already in the wanted state, so layouts can call it freely. A
// detached part is not deleted; the view still owns it and frees it in the destructor.
void CUIScrollView::Attach(CUIWidget* part, bool attach) {
  if (!part || attach == IsAttached(part)) return;
  if (attach) CUIWidget::AddChild(part);
  else CUIWidget::RemoveChild(part, 0);
}

void CUIScrollView::ShowVerticalBar(bool show) { Attach(m_vertical, show); }
void CUIScrollView::ShowHorizontalBar(bool show) { Attach(m_horizontal, show); }

bool CUIScrollView::IsVerticalBarShown() const { return IsAttached(m_vertical); }
bool CUIScrollView::IsHorizontalBarShown() const { return IsAttached(m_horizontal); }
bool CUIScrollView::IsCornerShown() const { return IsAttached(m_corner); }

// With the corner shown, both bars end kBar short to leave its square free. The result depends on
// the corner's attachment, so it must run again whenever that changes.
void CUIScrollView::PlaceScrollBars() {
  if (!m_vertical) return;  // during construction
  const float w = GetRect().Width(), h = GetRect().Height();
  const float c = IsCornerShown() ? kBar : 0;
  m_vertical->SetRect({w - kBar, 0, w, h - c}, 0);
  m_horizontal->SetRect({0, h - kBar, w - c, h}, 0);
  m_corner->SetRect({w - kBar, h - kBar, w, h}, 0);
}

void CUIScrollView::SetRect(const SUIRect& rect, int32_t notifyParent) {
  CUIWidget::SetRect(rect, notifyParent);
  if (!m_content) return;
  PlaceScrollBars();
  RelayoutContent();
}

void CUIScrollView::OnChildLayoutChanged(CUIWidget* child) {
  CUIWidget::OnChildLayoutChanged(child);
  if (m_content && child == m_content) LayoutScrollBars();
}

// Runs on each layout change of the content. The order matters: the old range is read first, then
// the bars are attached, the corner settled, and only then the new ranges set from the remaining
// view area.
void CUIScrollView::LayoutScrollBars() {
  if (!m_content || !m_corner) return;  // during construction
  const float w = GetRect().Width(), h = GetRect().Height();
  m_viewArea = {0, m_topOffset, w, h};
  const float cw = std::max(m_content->GetRect().Width(), GetMinContentWidth());
  const float ch = m_content->GetRect().Height();
  // Still at the end it was scrolled to? Scrolled up since, it keeps its place.
  float lowest = 0, highest = 0;
  // Read before SetRange below replaces the range. With an old end of 400, position 399.6 still
  // sticks and 399 does not. While the bar is detached there is nothing to scroll, so an earlier
  // request to stick is kept.
  m_vertical->GetRange(lowest, highest);
  const bool stick = m_stickToEnd && (!IsVerticalBarShown() || m_vertical->GetPos() >= highest - kEndSlack);
  m_stickToEnd = stick;
  // The horizontal decision comes first, before the vertical bar takes its width.
  if (cw > w) {
    Attach(m_horizontal, true);
    m_viewArea.bottom -= kBar;
  } else {
    m_horizontal->ScrollToStart();
    Attach(m_horizontal, false);
  }
  // Uses the height left after the horizontal bar, so content that would just fit the full height
  // can need the vertical bar once the horizontal one is attached.
  if (ch > m_viewArea.Height()) {
    Attach(m_vertical, true);
    m_viewArea.right -= kBar;
  } else {
    m_vertical->ScrollToStart();
    Attach(m_vertical, false);
  }
  const bool both = IsHorizontalBarShown() && IsVerticalBarShown();
  // Must precede SetRange, since adding or dropping the corner changes the track lengths that the
  // thumbs are sized from.
  if (both != IsCornerShown()) {
    Attach(m_corner, both);
    PlaceScrollBars();
  }
  const float ah = m_viewArea.Height(), aw = m_viewArea.Width();
  // A bar that is not needed has nothing to scroll: its end is its start
  // (scrolling a fitting list to a former end moved its rows out of view).
  m_vertical->SetRange(0, std::max(ch - ah, 0.0f), ah, ch);
  m_horizontal->SetRange(0, std::max(cw - aw, 0.0f), aw, cw);
  // Rows that fit their height while drawn grow the content after the list
  // was scrolled to its end: the end stays in view.
  if (stick) m_vertical->SetPos(std::max(ch - ah, 0.0f));
  m_content->SetVisibleWindow(m_viewArea.left, m_viewArea.top, m_viewArea.right, m_viewArea.bottom);
}

// Derives the content rectangle afresh from the bar positions: content 500 high at position 120,
// with no top offset, lies at -120 to 380.
void CUIScrollView::Update() {
  const float cw = m_content->GetRect().Width(), ch = m_content->GetRect().Height();
  const float hPos = m_horizontal->GetPos(), vPos = m_vertical->GetPos();
  SUIRect r{-hPos, m_topOffset - vPos, cw - hPos, m_topOffset - vPos + ch};
  // Shrinking content scrolled to its end keeps its end at the bottom of the view.
  const float gap = m_viewArea.bottom - r.bottom;
  // Content shrunk to 300 at position 150 spans -150 to 150. In a view ending at 200 the gap is
  // 50, so it moves to -100 to 200 and the position becomes 100. The second test leaves content
  // alone that would be pushed down to the top edge or below it, as when it is shorter than the
  // view.
  if (gap > 0 && r.top + gap < m_topOffset) {
    r.top += gap;
    r.bottom += gap;
    m_vertical->SetPos(vPos - gap);
  }
  // Skipped when nothing moved. The qualified call goes straight to the base version, past any
  // override in the canvas.
  if (!(r == m_content->GetRect())) m_content->CUIWidget::SetRect(r, 0);
  CUIWidget::Update();
}

void CUIScrollView::AddChild(CUIWidget* child) {
  // Entries read from a dialog file arrive before the content exists; they
  // move into it when it is made.
  if (m_content) m_content->AddChild(child);
  else CUIWidget::AddChild(child);
}

// Before the content exists, a child that is not one of the parts is left where it is.
void CUIScrollView::RemoveChild(CUIWidget* child, int32_t deleteIt) {
  // The view's own parts leave as the base removes them; entries leave the content.
  if (child == m_content || child == m_vertical || child == m_horizontal || child == m_corner) {
    CUIWidget::RemoveChild(child, deleteIt);
  } else if (m_content) {
    m_content->RemoveChild(child, deleteIt);
  }
}

void CUIScrollView::RemoveAllChildren(int32_t deleteThem) {
  if (m_content) m_content->RemoveAllChildren(deleteThem);
}

// Replaces the caller's clip with the view's own rectangle, so scrolled entries are cut at the
// view's edges.
void CUIScrollView::Render(CUIBatchRenderer& batches, CDspView* view, const SUIRect&, int32_t drawWhileDragged) {
  CUIWidget::Render(batches, view, GetAbsoluteRect(), drawWhileDragged);
}

// The base handler gets the event in every case, also after a selection or a wheel step.
int32_t CUIScrollView::OnMouseEvent(CUIMouseEvent* e) {
  if (!IsEnabled()) return CUIWidget::OnMouseEvent(e);
  const int32_t kind = e->GetKind();
  if (kind == kUIEventLeftDown || kind == kUIEventRightDown || kind == kUIEventMiddleDown) {
    const SUIRect& abs = GetAbsoluteRect();
    // m_viewArea is relative to the view, so the pointer is made relative too. The area excludes
    // attached bars, which keeps a press on a bar from selecting the entry beneath it.
    const float x = e->GetX() - abs.left, y = e->GetY() - abs.top;
    if (m_viewArea.left <= x && x < m_viewArea.right && m_viewArea.top <= y && y < m_viewArea.bottom) {
      SelectEntryAt(e);
    }
  } else if (kind == kUIEventMouseWheel) {
    CUIScrollBar* bar = nullptr;
    // The modifiers must match exactly: left Ctrl together with another modifier scrolls neither
    // bar.
    if (e->GetModifiers() == 0) bar = m_vertical;
    else if (e->GetModifiers() == kUIModLeftCtrl) bar = m_horizontal;
    if (bar && IsAttached(bar) && bar->IsVisible()) {
      if (e->GetWheel() > 0) bar->StepBack();
      else bar->StepForward();
    }
  }
  return CUIWidget::OnMouseEvent(e);
}

// Clears first, so entries selected earlier do not stay selected beside the new one.
void CUIScrollView::SelectEntry(CUIWidget* entry) {
  m_content->ClearChildSelection();
  m_content->SetChildSelectionState(entry, m_clickSelectionState);
  FireSelection(entry);
}

CUIWidget* CUIScrollView::GetSelectedEntry() const { return m_content->GetFirstSelectedChild(); }

// The listener is told the first selected entry after the click, even if several are selected.
void CUIScrollView::SelectEntryAt(const CUIMouseEvent* e) {
  m_content->SelectChildrenAt(e->GetPosition(), m_clickSelectionState);
  FireSelection(GetSelectedEntry());
}

void CUIScrollView::ClearSelection() {
  m_content->ClearChildSelection();
  FireSelection(nullptr);
}

void CUIScrollView::SetLayout(CUILayoutBase* layout) { m_content->SetLayout(layout); }

// Hiding is separate from attaching: a hidden bar that is attached still takes kBar from the view
// area and still holds the position, but the wheel ignores it.
void CUIScrollView::SetVerticalBarHidden(int32_t hidden) {
  m_verticalHidden = hidden;
  m_vertical->SetVisible(hidden ? 0 : 1);
}

void CUIScrollView::SetHorizontalBarHidden(int32_t hidden) {
  m_horizontalHidden = hidden;
  m_horizontal->SetVisible(hidden ? 0 : 1);
}

// The flag must be cleared: while the content fits and no bar is attached, a set flag would
// survive and the view would jump to the end once the content grows.
void CUIScrollView::ScrollToStart() {
  m_stickToEnd = false;
  m_vertical->ScrollToStart();
}
void CUIScrollView::ScrollToStartHorizontal() { m_horizontal->ScrollToStart(); }
// Goes to the end known from the last layout; the flag makes later ones follow. If content in an
// area of 200 grows from 500 to 560, the position moves from 300 to 360.
void CUIScrollView::ScrollToEnd() {
  float lo = 0, hi = 0;
  m_vertical->GetRange(lo, hi);
  m_vertical->SetPos(hi);
  m_stickToEnd = true;
}
void CUIScrollView::ScrollToEndHorizontal() {
  float lo = 0, hi = 0;
  m_horizontal->GetRange(lo, hi);
  m_horizontal->SetPos(hi);
}
void CUIScrollView::StepUp() {
  m_stickToEnd = false;
  m_vertical->StepBack();
}
void CUIScrollView::StepDown() { m_vertical->StepForward(); }
void CUIScrollView::StepLeft() { m_horizontal->StepBack(); }
void CUIScrollView::StepRight() { m_horizontal->StepForward(); }
void CUIScrollView::ScrollUp(float amount) {
  m_stickToEnd = false;
  m_vertical->ScrollBack(amount);
}
void CUIScrollView::ScrollLeft(float amount) { m_horizontal->ScrollBack(amount); }
// Clamped to the range, and it leaves m_stickToEnd as it is, as the other downward moves do.
void CUIScrollView::ScrollDown(float amount) { m_vertical->SetPosClamped(m_vertical->GetPos() + amount); }
void CUIScrollView::ScrollRight(float amount) { m_horizontal->SetPosClamped(m_horizontal->GetPos() + amount); }

namespace {

// Returns 0 for a bar with no content, which avoids a division by zero and makes paging do
// nothing.
float PageOf(const CUIScrollBar* bar) {
  return bar->GetTotalSize() > 0 ? bar->GetVisibleSize() / bar->GetTotalSize() * bar->GetTrackLength() : 0;
}

}  // namespace

void CUIScrollView::PageUp() {
  m_stickToEnd = false;
  m_vertical->ScrollBy(-PageOf(m_vertical));
}
void CUIScrollView::PageDown() { m_vertical->ScrollBy(PageOf(m_vertical)); }
void CUIScrollView::PageLeft() { m_horizontal->ScrollBy(-PageOf(m_horizontal)); }
void CUIScrollView::PageRight() { m_horizontal->ScrollBy(PageOf(m_horizontal)); }

int32_t CUIScrollView::GetEntryCount(bool withNested) const {
  return withNested ? CountNested(m_content) : static_cast<int32_t>(m_content->GetChildren().size());
}

CUIWidget* CUIScrollView::GetEntry(size_t index) const { return m_content->GetChildAt(index); }

// Searches only the content's direct children, not nested widgets; with duplicate ids the first
// one wins.
CUIWidget* CUIScrollView::FindEntryById(int32_t id) const {
  for (CUIWidget* entry : m_content->GetChildren()) {
    if (entry->GetId() == id) return entry;
  }
  return nullptr;
}
