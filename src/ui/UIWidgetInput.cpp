// The widget's input: its event hooks and records, the dispatch of mouse and
// keyboard events down the tree (capture, hit tests, drag and drop, tooltips),
// and the keyboard focus and its tab order.
#include "ui/UIWidget.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "base/StringConversion.h"
#include "ui/UIBatchRenderer.h"
#include "ui/UIDesktop.h"
#include "ui/UIDrawSurface.h"
#include "ui/UIEventManager.h"
#include "ui/UIDisplayServices.h"
#include "ui/UIFX.h"
#include "ui/UIFont.h"
#include "ui/UIFontManager.h"
#include "ui/UIImageManager.h"
#include "ui/UIToolkit.h"
#include "ui/UIWidgetInputState.h"

namespace {

// Capture and focus are plain pointers that own nothing, and every widget tree in the process
// shares them.
CUIWidget* g_capture = nullptr;
CUIWidget* g_focus = nullptr;

// Copies of child lists for the mouse walk, one per nesting level, reused
// from frame to frame (a deque: deeper levels never move the outer ones).
std::deque<std::vector<CUIWidget*>> g_walkScratch;
// Number of SScratch objects alive, and so the index of the next free list in g_walkScratch.
size_t g_walkDepth = 0;

// Claims one scratch list for the current nesting level and gives it back on every return path. A
// mouse handler that starts another walk gets the next list, so the outer walk's copy stays
// untouched.
struct SScratch {
  SScratch() {
    // The depth never exceeds the deque's size, so one new list is enough to make the index valid.
    if (g_walkScratch.size() <= g_walkDepth) g_walkScratch.emplace_back();
    list = &g_walkScratch[g_walkDepth++];
  }
  // The list is not cleared: it keeps its capacity, and the next user overwrites it with assign.
  ~SScratch() { --g_walkDepth; }
  std::vector<CUIWidget*>* list;
};

// A stable sort that allocates nothing (lists are short).
template <class T, class Less>
void InsertionSort(std::vector<T>& v, Less less) {
  // Items before i are already sorted. The strict less stops the shift at an equal item, which
  // keeps equal items in their old order: keys 2, 0, 1 become 0, 2, 1 and then 0, 1, 2.
  for (size_t i = 1; i < v.size(); ++i) {
    T item = v[i];
    size_t j = i;
    for (; j > 0 && less(item, v[j - 1]); --j) v[j] = v[j - 1];
    v[j] = item;
  }
}

}  // namespace

// ---- Event hooks ----

#define MB2_UI_MOUSE_HOOK(Name, Record, Result)             \
  int32_t CUIWidget::Name(const CUIMouseEvent* e) {         \
    SUIRecord<Record>::Fire(m_records[Record], this, e);    \
    return Result;                                          \
  }
// OnMouseEvent drops the results of the hooks it runs and returns 1 itself, so the 0 of
// OnMouseMove does not let a move pass on to widgets below.
MB2_UI_MOUSE_HOOK(OnMouseEnter, kRecMouseEnter, 1)
MB2_UI_MOUSE_HOOK(OnMouseLeave, kRecMouseLeave, 1)
MB2_UI_MOUSE_HOOK(OnMouseMove, kRecMouseMove, 0)
MB2_UI_MOUSE_HOOK(OnDoubleClick, kRecDoubleClick, 1)
MB2_UI_MOUSE_HOOK(OnMouseDown, kRecMouseDown, 1)
MB2_UI_MOUSE_HOOK(OnMouseUp, kRecMouseUp, 1)
MB2_UI_MOUSE_HOOK(OnClick, kRecClick, 1)
MB2_UI_MOUSE_HOOK(OnMouseWheel, kRecMouseWheel, 1)
MB2_UI_MOUSE_HOOK(OnDragStart, kRecDragStart, 1)
MB2_UI_MOUSE_HOOK(OnDrag, kRecDrag, 1)
#undef MB2_UI_MOUSE_HOOK

#define MB2_UI_DRAG_HOOK(Name, Record)                                   \
  int32_t CUIWidget::Name(CUIWidget* dragged, const CUIMouseEvent* e) {  \
    SUIRecord<Record>::Fire(m_records[Record], dragged, e);              \
    return 1;                                                            \
  }
MB2_UI_DRAG_HOOK(OnDragOver, kRecDragOver)
MB2_UI_DRAG_HOOK(OnDrop, kRecDrop)
MB2_UI_DRAG_HOOK(OnDragEnter, kRecDragEnter)
MB2_UI_DRAG_HOOK(OnDragLeave, kRecDragLeave)
#undef MB2_UI_DRAG_HOOK

#define MB2_UI_KEY_HOOK(Name, Event, Record)              \
  int32_t CUIWidget::Name(const Event* e) {               \
    SUIRecord<Record>::Fire(m_records[Record], this, e);  \
    return 0;                                             \
  }
MB2_UI_KEY_HOOK(OnKeyUp, CUIKeyboardEvent, kRecKeyUp)
MB2_UI_KEY_HOOK(OnKeyDown, CUIKeyboardEvent, kRecKeyDown)
MB2_UI_KEY_HOOK(OnKeyRepeat, CUIKeyboardEvent, kRecKeyRepeat)
MB2_UI_KEY_HOOK(OnChar, CUI_WM_CHAR_Event, kRecChar)
MB2_UI_KEY_HOOK(OnWmKeyDown, CUI_WM_KEYDOWN_Event, kRecWmKeyDown)
MB2_UI_KEY_HOOK(OnClose, CUICloseEvent, kRecClose)
#undef MB2_UI_KEY_HOOK

int32_t CUIWidget::OnDragEnd(const CUIMouseEvent* e, uint8_t dropped) {
  // dropped is 1 when Drop found a taker, and 0 when the drag ended without one.
  SUIRecord<kRecDragEnd>::Fire(m_records[kRecDragEnd], this, e, dropped);
  return 1;
}

int32_t CUIWidget::OnTimer(int32_t timerId) {
  // The 0 lets OnTimerEvent go on to the remaining widgets, so by default one timer event reaches
  // the whole tree.
  SUIRecord<kRecTimer>::Fire(m_records[kRecTimer], timerId);
  return 0;
}

int32_t CUIWidget::OnGotFocus(CUIWidget* widget, CUIWidget* previous) {
  SUIRecord<kRecGotFocus>::Fire(m_records[kRecGotFocus], widget, previous);
  return 1;
}

int32_t CUIWidget::OnLostFocus(CUIWidget* widget, CUIWidget* next) {
  SUIRecord<kRecLostFocus>::Fire(m_records[kRecLostFocus], widget, next);
  return 1;
}

void CUIWidget::OnVisibleChanged(int32_t visible) {
  SUIRecord<kRecVisibleChanged>::Fire(m_records[kRecVisibleChanged], visible);
}

// ---- Event dispatch ----

int32_t CUIWidget::HandleEvent(CUIEvent* event) {
  // The range tests below rely on the order of the event kinds in their enumeration. A new mouse
  // or key kind must lie within its range to be dispatched.
  const int32_t kind = event->GetKind();
  if (kind == kUIEventClose) return OnCloseEvent(static_cast<CUICloseEvent*>(event));
  if (kind >= kUIEventDoubleLeft && kind <= kUIEventMouseWheel) return OnMouseEvent(static_cast<CUIMouseEvent*>(event));
  if (kind >= kUIEventKeyDown && kind <= kUIEventKeyRepeat) {
    return OnKeyboardEvent(static_cast<CUIKeyboardEvent*>(event));
  }
  if (kind == kUIEventTimer) return OnTimerEvent(static_cast<CUITimerEvent*>(event));
  if (kind == kUIEventChar) return HandleCharEvent(static_cast<CUI_WM_CHAR_Event*>(event));
  if (kind == kUIEventWmKeyDown) return HandleWmKeyDownEvent(static_cast<CUI_WM_KEYDOWN_Event*>(event));
  // A broadcast has no taker: it goes to the whole tree and the result stays 0.
  if (kind == kUIEventBroadcast && event->IsBroadcast()) OnBroadcastEvent(static_cast<CUIBroadcastEvent*>(event));
  return 0;
}

// ---- Mouse ----

CUIWidget* CUIWidget::GetMouseCapture() { return g_capture; }
void CUIWidget::SetMouseCapture(CUIWidget* widget) { g_capture = widget; }
void CUIWidget::ClearMouseCapture() { g_capture = nullptr; }

// Visibility is tested up through the parents as well, since a visible child of a hidden parent
// must not catch the mouse.
bool CUIWidget::IsHitCandidate(SUIPoint p) const {
  return IsPointInside(p) && !IsPointInInactiveArea(p, true) && m_visible &&
         (!m_parent || m_parent->IsVisibleInHierarchy());
}

// Handles the event in stages: a capturing widget elsewhere gets it first, then the children, then
// this widget. A result of 1 tells the parent's walk that the event is taken.
int32_t CUIWidget::OnMouseEvent(CUIMouseEvent* e) {
  if (!IsVisibleInHierarchy()) return 0;
  const SUIPoint p = e->GetPosition();
  const bool inside = IsPointInside(p);
  // When this widget holds the capture itself, the test fails and the event is handled below. That
  // is also what ends the forwarding through capture->OnMouseEvent.
  if (CUIWidget* capture = g_capture; capture && capture != this && m_enabled) {
    // The drop targets are updated first, from this widget downwards; then the dragged widget
    // follows the pointer.
    if (capture->m_dragging && e->GetKind() == kUIEventMouseMove) {
      DragOver(capture, e);
      return capture->OnMouseEvent(e);
    }
    if (capture->m_dragging && e->GetKind() == kUIEventLeftUp) {
      Drop(capture, e);
      // No target took it: back where it was. Done once here, where the drop
      // started, so that a refusing inner widget cannot undo an accepting
      // outer one.
      if (capture->m_dragging) {
        // Clearing the flag here also keeps HandleMouseUp, which the forwarded event can still
        // reach, from firing OnDragEnd a second time.
        capture->m_dragging = 0;
        capture->SetRect(capture->m_savedRect, 1);
        capture->OnDragEnd(e, 0);
      }
      // The hooks above may have changed or cleared the capture, so it is read again instead of
      // using the local copy.
      return g_capture ? g_capture->OnMouseEvent(e) : 0;
    }
    return capture->OnMouseEvent(e);
  }
  // A modal widget and the capturing widget also handle events outside their rectangle. For the
  // others, being outside ends any hover in their whole subtree.
  if (!inside && !m_modal && g_capture != this) {
    MouseLeaveTree(e);
    return 0;
  }
  // While this widget holds the capture its children are skipped, so a press and its release reach
  // the same widget.
  if (!g_capture && m_enabled) {
    if (const int32_t r = DispatchMouseToChildren(e)) return r;
  }
  if (IsPointInInactiveArea(p, false)) return 0;
  // Hover is updated before the enabled test, so a disabled widget can still show its tooltip;
  // SetMouseOver withholds only the hooks.
  SetMouseOver(inside ? 1 : 0, e);
  if (!m_enabled) return 0;
  const int32_t kind = e->GetKind();
  if (kind >= kUIEventDoubleLeft && kind <= kUIEventDoubleMiddle) OnDoubleClick(e);
  else if (kind >= kUIEventLeftDown && kind <= kUIEventMiddleDown) HandleMouseDown(e);
  else if (kind >= kUIEventLeftUp && kind <= kUIEventMiddleUp) HandleMouseUp(e);
  else if (kind == kUIEventMouseMove) HandleMouseMove(e);
  else if (kind == kUIEventMouseWheel) OnMouseWheel(e);
  return 1;
}

// Walks a copy of the child list, because a handler may add, remove or reorder children while the
// walk runs.
int32_t CUIWidget::DispatchMouseToChildren(CUIMouseEvent* e) {
  SScratch scratch;
  std::vector<CUIWidget*>& walk = *scratch.list;
  walk.assign(m_children.begin(), m_children.end());
  // Depth sorts ascending and equal depths keep list order; the reversal below then puts the
  // topmost first. Children A, B, C with depths 0, 1, 0 sort to A, C, B and are visited as B, C,
  // A.
  InsertionSort(walk, [](CUIWidget* a, CUIWidget* b) { return a->GetDepth() < b->GetDepth(); });
  const SUIPoint p = e->GetPosition();
  // Topmost first; the candidates are kept at the front, in walking order.
  std::reverse(walk.begin(), walk.end());
  // candidates never passes i, so writing at the front cannot overwrite a child that is still to
  // be tested.
  size_t candidates = 0;
  for (size_t i = 0; i < walk.size(); ++i) {
    CUIWidget* child = walk[i];
    if (child->IsHitCandidate(p)) walk[candidates++] = child;
    else child->MouseLeaveTree(e);
  }
  // The first child with a nonzero result takes the event. Those beneath it only lose their hover,
  // so overlapping siblings do not stay lit together.
  int32_t r = 0;
  for (size_t i = 0; i < candidates; ++i) {
    if (r) walk[i]->MouseLeaveTree(e);
    else r = walk[i]->OnMouseEvent(e);
  }
  return r;
}

// Acts only on a change, so repeated moves inside a widget neither restart the tooltip delay nor
// repeat the enter hook.
void CUIWidget::SetMouseOver(int32_t flag, const CUIMouseEvent* e) {
  if (flag == m_mouseOver) return;
  m_mouseOver = flag;
  if (!flag) {
    if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->HideTooltipFor(this);
    if (m_enabled) OnMouseLeave(e);
  } else {
    if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->ShowTooltip(this, m_tooltipDelay);
    if (m_enabled) OnMouseEnter(e);
  }
}

// Children come first and regardless of this widget's own flag: when a child takes a mouse event,
// OnMouseEvent returns before setting the parent's flag, so a hovered child may have a parent that
// is not hovered.
void CUIWidget::MouseLeaveTree(const CUIMouseEvent* e) {
  for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->MouseLeaveTree(e);
  if (!m_mouseOver) return;
  m_mouseOver = 0;
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->HideTooltipFor(this);
  if (m_enabled) OnMouseLeave(e);
}

// The capture is taken for any button, so the matching release comes here even if the pointer has
// left the rectangle.
int32_t CUIWidget::HandleMouseDown(CUIMouseEvent* e) {
  SetMouseCapture(this);
  if (e->GetKind() == kUIEventLeftDown) {
    if (m_parent) m_parent->SetFocus(this);
    if (m_draggable && m_mouseOver) {
      BeginDrag(e->GetPosition());
      OnDragStart(e);
      // Taken again because the drag-start handler may have changed the capture, and the drag
      // depends on it for its moves and its release.
      SetMouseCapture(this);
    }
  }
  return OnMouseDown(e);
}

// From here m_rect holds screen coordinates, which is why GetAbsoluteRect returns it during a
// drag. The parent-relative rectangle is saved first. A 100 x 30 widget picked up at (300, 400)
// gets its top-left corner there and keeps its size.
void CUIWidget::BeginDrag(SUIPoint p) {
  m_dragging = 1;
  m_savedRect = m_rect;
  SetRect(SUIRect::FromSize(p.x, p.y, m_rect.Width(), m_rect.Height()), 1);
}

// Fires no hook and leaves the capture as it is; the caller deals with both.
void CUIWidget::CancelDrag(bool restore) {
  m_dragging = 0;
  if (restore) SetRect(m_savedRect, 1);
}

int32_t CUIWidget::HandleMouseMove(CUIMouseEvent* e) {
  if (m_dragging) {
    SetRect(SUIRect::FromSize(e->GetX(), e->GetY(), m_rect.Width(), m_rect.Height()), 1);
    OnDrag(e);
  }
  return OnMouseMove(e);
}

int32_t CUIWidget::HandleMouseUp(CUIMouseEvent* e) {
  const SUIPoint p = e->GetPosition();
  // A click needs the release inside the widget and the capture still held, so this test must come
  // before the capture is cleared. Pressing, moving off and releasing gives OnMouseUp but no
  // OnClick.
  if (IsPointInside(p) && !IsPointInInactiveArea(p, true) && g_capture == this) OnClick(e);
  ClearMouseCapture();
  if (m_dragging) {
    m_dragging = 0;
    // A release of another button puts the widget back. After a left release the rectangle is left
    // alone here, since OnMouseEvent restores it when no target accepts.
    if (e->GetKind() != kUIEventLeftUp) SetRect(m_savedRect, 1);
    OnDragEnd(e, 0);
  }
  return OnMouseUp(e);
}

void CUIWidget::SetDragOver(int32_t flag, CUIWidget* dragged, const CUIMouseEvent* e) {
  if (flag == m_dragOver) return;
  m_dragOver = flag;
  if (flag) OnDragEnter(dragged, e);
  else OnDragLeave(dragged, e);
}

// Enter hooks run from the outside in, but OnDragOver fires only on the innermost widget that
// takes the drag, as its result of 1 ends the search in the parents.
int32_t CUIWidget::DragOver(CUIWidget* dragged, CUIMouseEvent* e) {
  const SUIPoint p = e->GetPosition();
  if (IsPointInside(p) && !IsPointInInactiveArea(p, true) && IsVisibleInHierarchy() && m_enabled) {
    if (m_dragOver != 1) {
      OnDragEnter(dragged, e);
      m_dragOver = 1;
    }
    if (const int32_t r = DragOverChildren(dragged, e)) return r;
    OnDragOver(dragged, e);
    return 1;
  }
  DragLeaveTree(dragged, e);
  return 0;
}

int32_t CUIWidget::DragOverChildren(CUIWidget* dragged, CUIMouseEvent* e) {
  const SUIPoint p = e->GetPosition();
  // One child at most becomes the target, the last in the list that qualifies. The others are told
  // the drag has left, which also clears flags from the previous position.
  CUIWidget* target = nullptr;
  for (size_t i = m_children.size(); i-- > 0;) {
    CUIWidget* child = m_children[i];
    // The dragged widget sits under the pointer itself: it is never its own target.
    if (!target && child != dragged && child->IsHitCandidate(p)) target = child;
    else child->DragLeaveTree(dragged, e);
  }
  return target ? target->DragOver(dragged, e) : 0;
}

// Leave hooks run from the inside out, and the flag is cleared after the hook, so a handler still
// sees IsDragOver as true.
void CUIWidget::DragLeaveTree(CUIWidget* dragged, const CUIMouseEvent* e) {
  for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->DragLeaveTree(dragged, e);
  if (m_dragOver) {
    OnDragLeave(dragged, e);
    m_dragOver = 0;
  }
}

// Offers the dragged widget to the children first and to this widget last, so the innermost
// acceptor gets it. A result of 1 means it has been moved to its new parent.
int32_t CUIWidget::Drop(CUIWidget* dragged, CUIMouseEvent* e) {
  const SUIPoint p = e->GetPosition();
  if (!(IsPointInside(p) && !IsPointInInactiveArea(p, true) && IsVisibleInHierarchy() && m_enabled)) {
    DragLeaveTree(dragged, e);
    return 0;
  }
  // The release may come without a move over this widget before it; the enter hook still comes
  // before the drop.
  if (m_dragOver != 1) {
    OnDragEnter(dragged, e);
    m_dragOver = 1;
  }
  int32_t r = 0;
  for (size_t i = m_children.size(); i-- > 0 && !r;) {
    // The index is checked again because a handler may have shortened the list.
    if (i < m_children.size() && m_children[i] != dragged) r = m_children[i]->Drop(dragged, e);
  }
  if (r || !AcceptsDrop(dragged)) return r;
  // Turns the screen position into one relative to this widget: dragged at (300, 400) over a
  // widget at (250, 380) lands at (50, 20). This must come before the dragging flag is cleared, as
  // GetAbsoluteRect would then return the other rectangle.
  const SUIRect& from = dragged->GetAbsoluteRect();
  const SUIRect& here = GetAbsoluteRect();
  dragged->SetRect(SUIRect::FromSize(from.left - here.left, from.top - here.top, from.Width(), from.Height()), 1);
  OnDrop(dragged, e);
  // The cleared flag is how OnMouseEvent learns that the drop was accepted and skips putting the
  // widget back.
  dragged->m_dragging = 0;
  dragged->OnDragEnd(e, 1);
  // Unlinked without deletion before it is added here, so that two parents never own it at once.
  if (dragged->m_parent) dragged->m_parent->RemoveChild(dragged, 0);
  AddChild(dragged);
  return 1;
}

// Without recursion only this widget's areas count. With it, the search goes down through the
// first child containing the point at each level, and the areas of the last widget reached decide.
// A widget without areas on that path, this one included, ends it with false.
bool CUIWidget::IsPointInInactiveArea(SUIPoint p, bool recursive) const {
  if (m_inactiveAreas.empty()) return false;
  const CUIWidget* w = this;
  if (recursive) {
    for (;;) {
      const CUIWidget* next = nullptr;
      for (const CUIWidget* child : w->m_children) {
        if (child->IsPointInside(p)) {
          next = child;
          break;
        }
      }
      if (!next) break;
      if (next->m_inactiveAreas.empty()) return false;
      w = next;
    }
  }
  const SUIRect& r = w->GetAbsoluteRect();
  // Areas are relative to the widget: with the widget at x 100 and an area from 10 to 30, a point
  // at 110 gives 10 and is inside, one at 130 gives 30 and is outside.
  const float x = p.x - r.left, y = p.y - r.top;
  for (const SUIInactiveArea& a : w->m_inactiveAreas) {
    if (a.left <= x && x < a.right && a.top < y && y < a.bottom) return true;
  }
  return false;
}

// Finds the topmost visible descendant, never this widget itself. Disabled widgets are found too.
CUIWidget* CUIWidget::GetWidgetAtPoint(SUIPoint p) {
  for (size_t i = m_children.size(); i-- > 0;) {
    CUIWidget* child = m_children[i];
    if (!child->m_visible || !child->IsVisibleInHierarchy() || child->IsPointInInactiveArea(p, true)) continue;
    // Asked before the child's own rectangle is tested, so a grandchild that sticks out of its
    // parent can still be found.
    if (CUIWidget* deeper = child->GetWidgetAtPoint(p)) return deeper;
    if (!child->IsPointInInactiveArea(p, false) && child->IsPointInside(p)) return child;
  }
  return nullptr;
}

// ---- Keyboard, close, timer, broadcast ----

int32_t CUIWidget::OnKeyboardEvent(CUIKeyboardEvent* e) {
  // Keys travel down the tree rather than straight to the focused widget. A hidden or disabled
  // widget shuts out its whole subtree.
  if (!IsVisibleInHierarchy() || !m_enabled) return 0;
  int32_t r = 0;
  // The last child is asked first and any nonzero result stops the walk. The key hooks here return
  // 0, so a key passes on until an override takes it.
  for (size_t i = m_children.size(); i-- > 0 && !r;) {
    if (i < m_children.size()) r = m_children[i]->OnKeyboardEvent(e);
  }
  if (r) return r;
  switch (e->GetKind()) {
    case kUIEventKeyDown: return OnKeyDown(e);
    case kUIEventKeyUp: return HandleKeyUp(e);
    case kUIEventKeyRepeat: return OnKeyRepeat(e);
    default: return 0;
  }
}

int32_t CUIWidget::HandleKeyUp(CUIKeyboardEvent* e) {
  int32_t handled = 0;
  CUIDesktop* desktop = CUIDesktop::Instance();
  // The focus moves within the parent's list, so a widget without a parent skips this.
  if (desktop && desktop->IsTabNavigation() && e->GetKey() == 49 && m_parent) {
    if ((e->GetModifiers() & (kUIModLeftShift | kUIModRightShift)) == 0) m_parent->FocusNext();
    else m_parent->FocusPrevious();
    handled = 1;
  }
  // The handled bit marks the key as taken even though OnKeyUp returns 0. Without it every further
  // widget in the walk would move the focus again.
  return OnKeyUp(e) | handled;
}

template <class Event, class Hook>
int32_t CUIWidget::TextToChildren(Event* e, Hook hook) {
  // Goes front to back and depth first: a child's descendants are asked before the child. The hook
  // is a pointer to a virtual member, so overrides are called.
  for (size_t i = 0; i < m_children.size(); ++i) {
    CUIWidget* child = m_children[i];
    if (!child->IsVisibleInHierarchy() || !child->m_enabled) continue;
    int32_t r = child->TextToChildren(e, hook);
    if (!r) r = (child->*hook)(e);
    if (r) return r;
  }
  return 0;
}

int32_t CUIWidget::HandleCharEvent(CUI_WM_CHAR_Event* e) {
  if (!IsVisibleInHierarchy() || !m_enabled) return 0;
  // This widget's own hook runs only when no descendant has taken the character.
  const int32_t r = TextToChildren(e, &CUIWidget::OnChar);
  return r ? r : OnChar(e);
}

int32_t CUIWidget::HandleWmKeyDownEvent(CUI_WM_KEYDOWN_Event* e) {
  if (!IsVisibleInHierarchy() || !m_enabled) return 0;
  const int32_t r = TextToChildren(e, &CUIWidget::OnWmKeyDown);
  return r ? r : OnWmKeyDown(e);
}

// Looks for the id among the descendants only; a widget never closes itself here, because removal
// is done by its parent.
int32_t CUIWidget::OnCloseEvent(CUICloseEvent* e) {
  int32_t r = 0;
  for (size_t i = 0; i < m_children.size(); ++i) {
    CUIWidget* child = m_children[i];
    if (child->m_id == e->GetWidgetId()) {
      child->OnClose(e);
      // The child is deleted here, so the hook must run before and the loop must end right after.
      RemoveChild(child, 1);
      return 1;
    }
    r = child->OnCloseEvent(e);
    if (r) return r;
  }
  return r;
}

// Visibility and the enabled flag are not tested, so timers also reach hidden and disabled
// widgets.
int32_t CUIWidget::OnTimerEvent(CUITimerEvent* e) {
  for (size_t i = 0; i < m_children.size(); ++i) {
    if (const int32_t r = m_children[i]->OnTimerEvent(e)) return r;
  }
  return OnTimer(e->GetTimerId());
}

void CUIWidget::OnBroadcastEvent(CUIBroadcastEvent* e) {
  // The parent hears a broadcast before its children, and no result can stop it.
  if (e->GetKind() == kUIEventBroadcast) OnBroadcast(e->GetData());
  for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->OnBroadcastEvent(e);
}

// ---- Focus ----

CUIWidget* CUIWidget::GetKeyboardFocus() { return g_focus; }

void CUIWidget::SetFocusable(int32_t flag) {
  // Stored before the list is updated, because AddToFocusList refuses a widget whose flag is not
  // set.
  m_focusable = flag;
  if (!m_parent) return;
  if (flag) m_parent->AddToFocusList(this);
  else m_parent->RemoveFromFocusList(this);
}

bool CUIWidget::SetFocus(CUIWidget* child) {
  CUIWidget* old = g_focus;
  if (old) old->OnLostFocus(old, child);
  if (!child || !child->m_focusable || !child->m_enabled || !child->m_visible ||
      (child->m_parent && !child->m_parent->IsVisibleInHierarchy())) {
    return false;
  }
  // The hook runs before g_focus changes, so a handler calling GetKeyboardFocus still gets the
  // previous widget.
  child->OnGotFocus(child, old);
  g_focus = child;
  // Moves the tab position along with the focus, so the next FocusNext continues from this child.
  // A child that is not in this list leaves the position at kFocusEnd.
  auto it = std::find(m_focusList.begin(), m_focusList.end(), child);
  m_focusCursor = it == m_focusList.end() ? kFocusEnd : static_cast<size_t>(it - m_focusList.begin());
  return true;
}

// Does nothing for a widget that is not in this list, unlike SetFocus, which does not require
// membership.
void CUIWidget::FocusChild(CUIWidget* child) {
  for (size_t i = 0; i < m_focusList.size(); ++i) {
    if (m_focusList[i] == child) {
      SetFocus(child);
      m_focusCursor = i;
    }
  }
}

void CUIWidget::ClearFocus() {
  if (CUIWidget* focus = g_focus) focus->OnLostFocus(focus, nullptr);
  g_focus = nullptr;
  m_focusCursor = kFocusEnd;
}

// Steps through the list with wrap-around until a widget accepts the focus, trying each place at
// most once so that a list of refusing widgets cannot loop forever.
void CUIWidget::MoveFocus(int32_t direction) {
  const size_t n = m_focusList.size();
  if (n == 0) {
    m_focusCursor = kFocusEnd;
    return;
  }
  for (size_t attempt = 0; attempt < n; ++attempt) {
    // kFocusEnd is larger than any size, so an unset position starts at the first or the last
    // entry.
    if (m_focusCursor >= n) m_focusCursor = direction > 0 ? 0 : n - 1;
    else m_focusCursor = direction > 0 ? (m_focusCursor + 1) % n : (m_focusCursor + n - 1) % n;
    // A handler may change the list; the next attempt starts from a valid place.
    if (m_focusCursor < m_focusList.size() && SetFocus(m_focusList[m_focusCursor])) return;
    // A changed size means n and the position no longer fit the list, so the search stops.
    if (m_focusList.size() != n) return;
  }
}

void CUIWidget::FocusNext() { MoveFocus(1); }
void CUIWidget::FocusPrevious() { MoveFocus(-1); }

void CUIWidget::AddToFocusList(CUIWidget* child) {
  if (!child || !child->m_focusable || !child->m_enabled || !child->m_visible ||
      (child->m_parent && !child->m_parent->IsVisibleInHierarchy())) {
    return;
  }
  // One entry per widget: AddChild followed by SetFocusable must not add two.
  if (std::find(m_focusList.begin(), m_focusList.end(), child) != m_focusList.end()) return;
  m_focusList.push_back(child);
  // Only the new last entry can be out of place. Equal indices keep the order in which they were
  // added, and the default index of -1 sorts before 0.
  InsertionSort(m_focusList, [](CUIWidget* a, CUIWidget* b) { return a->m_focusIndex < b->m_focusIndex; });
  m_focusCursor = 0;
}

void CUIWidget::RemoveFromFocusList(CUIWidget* child) {
  auto it = std::find(m_focusList.begin(), m_focusList.end(), child);
  if (it == m_focusList.end()) return;
  const size_t index = static_cast<size_t>(it - m_focusList.begin());
  if (m_focusCursor >= m_focusList.size()) m_focusCursor = kFocusEnd;
  // The focus moves on while the child is still listed, since its place is needed to find the next
  // one.
  if (m_focusCursor == index && g_focus == child) FocusNext();
  // The focus hooks may have changed the list, which would make the earlier iterator and index
  // invalid, so the child is looked up again.
  it = std::find(m_focusList.begin(), m_focusList.end(), child);
  if (it == m_focusList.end()) return;
  const size_t at = static_cast<size_t>(it - m_focusList.begin());
  m_focusList.erase(it);
  // Keeps the position on the same widget: with A, B, C and the position on C at 2, removing A
  // moves it to 1. If the removed entry was the current one, the position becomes unset.
  if (m_focusCursor == at) m_focusCursor = kFocusEnd;
  else if (m_focusCursor != kFocusEnd && m_focusCursor > at) --m_focusCursor;
}

void CUIWidget::ClearFocusList() {
  // Only the tab order is emptied; the widget holding the keyboard focus keeps it.
  m_focusList.clear();
  m_focusCursor = kFocusEnd;
}

// ---- Toolkit reset ----

void UIResetWidgetInputState() {
  // The pointers are dropped without calling any hook, so the widgets they pointed to are not
  // touched.
  g_capture = nullptr;
  g_focus = nullptr;
}
