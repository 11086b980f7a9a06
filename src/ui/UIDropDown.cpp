/*
 * Builds a drop-down out of an opener button and a scroll view, and keeps one chosen entry.
 * CUIWidget sets itself up first, then BuildParts adds the parts and moves children already
 * present into the list. Toggling shows the list and captures input at the desktop; a left release
 * or Escape can hide it and give the capture back. Choosing runs through the virtual OnSelect or
 * OnClearSelection, where subclasses update their text before the base fires the delegate.
 */
#include "ui/UIDropDown.h"

#include <algorithm>
#include <vector>

#include "base/XmlHandle.h"
#include "ui/InpControlsDX8.h"
#include "ui/UIButton.h"
#include "ui/UICanvas.h"
#include "ui/UIDesktop.h"
#include "ui/UIEdit.h"
#include "ui/UIEvent.h"
#include "ui/UIScrollView.h"

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr float kOpener = 15;
constexpr float kListHeight = 80;

}  // namespace

CUIDropDown::CUIDropDown() { BuildParts(); }

CUIDropDown::CUIDropDown(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent)
    : CUIWidget(name, text, rect, parent) {
  BuildParts();
}

CUIDropDown::CUIDropDown(CUIWidget* parent, CXmlHandle& element) : CUIWidget(parent, element) {
  BuildParts();
  // Has to follow BuildParts: the setters it calls write straight to m_list, which is null until
  // then.
  ReadDropDownAttributes(element);
}

void CUIDropDown::ReadDropDownAttributes(CXmlHandle& element) {
  float height = 0;
  if (element.GetAttribute("dropdown_height", height)) SetDropDownHeight(height);
  float parts[4] = {255, 255, 255, 255};
  const char* names[4] = {"dropdown_bg_red", "dropdown_bg_green", "dropdown_bg_blue", "dropdown_bg_alpha"};
  for (int i = 0; i < 4; ++i) element.GetAttribute(names[i], parts[i]);
  // Clamping keeps each channel within its own byte: 300 becomes 255, -5 becomes 0, and 127.9
  // truncates to 127. Alpha 128, red 255 and zero green and blue pack to 0x80FF0000.
  auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 255.0f)); };
  SetListBackgroundColor(byte(parts[3]) << 24 | byte(parts[0]) << 16 | byte(parts[1]) << 8 | byte(parts[2]));
}

void CUIDropDown::BuildParts() {
  const float w = GetRect().Width(), h = GetRect().Height();
  // A copy, because the removals change the child list while the loop runs. The 0 detaches the
  // entries without deleting them, and the last loop hands them to m_list.
  const std::vector<CUIWidget*> early = GetChildren();
  for (CUIWidget* entry : early) CUIWidget::RemoveChild(entry, 0);
  m_openButton = new CUIButton("drop_down_btn", u"", SUIRect{}, nullptr);
  // In a 100 by 20 cell the opener spans x 85 to 100 and the list y 20 to 100, directly below.
  m_openButton->SetRect({w - kOpener, 0, w, h}, 0);
  // In a short cell the opener covered the text's end (right-aligned) or
  // middle (centred): the text lives left of it.
  SetTextRightInset(kOpener);
  m_openButton->SetBackgroundColor(kOpaqueWhite);
  m_openButton->SetTexture(kOpenerTexture, 0);
  m_openButton->SetTexture(kOpenerDisabledTexture, 1);
  m_openButton->SetRecordBinding(
      kRecClick, BindCallable<CUIWidget*, const CUIMouseEvent*>([this](CUIWidget*, const CUIMouseEvent*) { ToggleList(); }));
  m_list = new CUIScrollView("drop_down_list", u"", SUIRect{0, h, w, h + kListHeight}, new CUILayoutList(), nullptr);
  m_list->SetBackgroundColor(kOpaqueWhite);
  // The base version is named because m_list is already set: the overridden AddChild would put
  // both parts among the entries.
  CUIWidget::AddChild(m_openButton);
  CUIWidget::AddChild(m_list);
  m_list->SetVisible(0);
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->AddOverlay(m_list);
  m_selected = nullptr;
  for (CUIWidget* entry : early) m_list->AddChild(entry);
}

CUIDropDown::~CUIDropDown() {
  // The list must not outlive its owner in the desktop's lists.
  CloseList();
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->RemoveOverlay(m_list);
}

bool CUIDropDown::IsListOpen() const { return m_list && m_list->IsVisible(); }

void CUIDropDown::ToggleList() {
  m_list->SetVisible(m_list->IsVisible() ? 0 : 1);
  CUIDesktop* desktop = CUIDesktop::Instance();
  if (!desktop) return;
  // Visibility was flipped above, so this tests the new state: capture is taken on opening and
  // dropped on closing.
  if (m_list->IsVisible()) desktop->AddInputCapture(this);
  else desktop->RemoveInputCapture(this);
}

void CUIDropDown::CloseList() {
  if (!m_list) return;
  m_list->SetVisible(0);
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->RemoveInputCapture(this);
}

void CUIDropDown::AddChild(CUIWidget* child) {
  if (m_list) m_list->AddChild(child);
  else CUIWidget::AddChild(child);  // entries of a dialog file, before the parts exist
}

void CUIDropDown::RemoveChild(CUIWidget* child, int32_t deleteIt) {
  if (child == m_list || child == m_openButton || !m_list) {
    CUIWidget::RemoveChild(child, deleteIt);
    return;
  }
  const bool wasSelected = child == m_selected;
  // Dropped before the removal, which may delete the entry. The notification waits until the
  // removal is done, so a receiver that asks for the selection gets null and index -1.
  if (wasSelected) m_selected = nullptr;
  m_list->RemoveChild(child, deleteIt);
  if (wasSelected) OnClearSelection();
}

void CUIDropDown::RemoveAllChildren(int32_t deleteThem) {
  if (!m_list) {
    CUIWidget::RemoveAllChildren(deleteThem);
    return;
  }
  m_list->RemoveAllChildren(deleteThem);
  m_selected = nullptr;
  OnClearSelection();
}

void CUIDropDown::SetEnabled(int32_t enabled) {
  if (m_openButton) m_openButton->SetEnabled(enabled);
  CUIWidget::SetEnabled(enabled);
}

// While the list is open every point counts as inside, so a release elsewhere can still reach
// OnMouseEvent and close it.
bool CUIDropDown::IsPointInside(SUIPoint p) const { return IsListOpen() || CUIWidget::IsPointInside(p); }

CUIWidget* CUIDropDown::GetWidgetAtPoint(SUIPoint p) {
  if (CUIWidget* w = CUIWidget::GetWidgetAtPoint(p)) return w;
  return IsListOpen() ? m_list->GetWidgetAtPoint(p) : nullptr;
}

int32_t CUIDropDown::OnMouseEvent(CUIMouseEvent* e) {
  bool close = false;
  if (IsListOpen() && e->GetKind() == kUIEventLeftUp) {
    const SUIRect& l = m_list->GetAbsoluteRect();
    const float x = e->GetX(), y = e->GetY();
    close = x <= l.left || x > l.right || y <= l.top || y > l.bottom;
    const SUIRect& v = m_list->GetViewArea();
    // A release inside the list but outside its view area, such as x 195 in a list from 100 to 200
    // with a view 85 wide, leaves it open. One in the view area closes it even when no entry lies
    // there.
    if (l.left <= x && x < l.left + v.Width() && l.top <= y && y < l.top + v.Height()) {
      // The entry is the list's content child that holds the widget under the pointer.
      CUIWidget* under = m_list->GetContent()->GetWidgetAtPoint(e->GetPosition());
      while (under && under->GetParent() != m_list->GetContent()) under = under->GetParent();
      if (under) {
        m_selected = under;
        OnSelect(under);
      }
      close = true;
    }
  }
  // The base runs first because its handling may itself toggle the list. Hiding the list earlier
  // would let such a toggle open it again; the second IsListOpen test skips a list already closed.
  const int32_t r = CUIWidget::OnMouseEvent(e);
  if (close && IsListOpen()) CloseList();
  return r;
}

int32_t CUIDropDown::OnKeyboardEvent(CUIKeyboardEvent* e) {
  const int32_t r = CUIWidget::OnKeyboardEvent(e);
  if (e->GetKey() == kKeyEscape && IsListOpen()) CloseList();
  return r;
}

void CUIDropDown::OnSelect(CUIWidget* entry) { FireSelection(entry); }

void CUIDropDown::OnClearSelection() { FireSelection(nullptr); }

int32_t CUIDropDown::GetItemCount() const { return m_list->GetEntryCount(false); }

int32_t CUIDropDown::GetSelectedIndex() const {
  if (!m_selected) return -1;
  return m_list->GetContent()->IndexOfChild(m_selected);
}

int32_t CUIDropDown::SetSelectedIndex(int32_t index) {
  if (index == -1) {
    m_selected = nullptr;
    OnClearSelection();
    return -1;
  }
  // A negative index other than -1, or one for which GetEntry gives null, returns -1 and keeps the
  // current selection without a notification.
  CUIWidget* entry = index >= 0 ? m_list->GetEntry(static_cast<size_t>(index)) : nullptr;
  if (!entry) return -1;
  m_selected = entry;
  OnSelect(entry);
  return index;
}

void CUIDropDown::SetDropDownHeight(float height) {
  SUIRect r = m_list->GetRect();
  r.bottom = r.top + height;
  m_list->SetRect(r, 0);
}

float CUIDropDown::GetDropDownHeight() const { return m_list->GetRect().Height(); }

void CUIDropDown::SetListBackgroundColor(uint32_t color) { m_list->SetBackgroundColor(color); }

void CUIDropDown::SetListClickState(int32_t state) { m_list->SetClickSelectionState(state); }

int32_t CUIDropDown::GetListClickState() const { return m_list->GetClickSelectionState(); }

// ---- Static ----

CUIDropDownStatic::CUIDropDownStatic() { BindOwnClick(); }

CUIDropDownStatic::CUIDropDownStatic(const std::string& name, const std::u16string& text, const SUIRect& rect,
                                     CUIWidget* parent)
    : CUIDropDown(name, text, rect, parent) {
  BindOwnClick();
}

CUIDropDownStatic::CUIDropDownStatic(CUIWidget* parent, CXmlHandle& element) : CUIDropDown(parent, element) {
  BindOwnClick();
}

void CUIDropDownStatic::BindOwnClick() {
  SetTextAlignHoriz(kAlignLeft, 0);
  SetTextAlignVert(kAlignCenter, 0);
  SetRecordBinding(kRecClick, BindCallable<CUIWidget*, const CUIMouseEvent*>(
                                  [this](CUIWidget*, const CUIMouseEvent*) { ToggleList(); }));
}

void CUIDropDownStatic::OnSelect(CUIWidget* entry) {
  // The text changes first, so the delegate's receiver sees the new one.
  SetText(entry->GetText());
  CUIDropDown::OnSelect(entry);
}

void CUIDropDownStatic::OnClearSelection() {
  SetText(u"");
  CUIDropDown::OnClearSelection();
}

// ---- Editable ----

CUIDropDownEdit::CUIDropDownEdit() { BuildEdit(); }

CUIDropDownEdit::CUIDropDownEdit(const std::string& name, const std::u16string& text, const SUIRect& rect,
                                 CUIWidget* parent)
    : CUIDropDown(name, text, rect, parent) {
  BuildEdit();
}

CUIDropDownEdit::CUIDropDownEdit(CUIWidget* parent, CXmlHandle& element) : CUIDropDown(parent, element) {
  BuildEdit();
}

void CUIDropDownEdit::BuildEdit() {
  const float w = GetRect().Width(), h = GetRect().Height();
  // Ends where the opener begins: 85 wide in a 100-wide cell. It joins the direct children below
  // through the base, since the overridden AddChild would file it as an entry.
  m_edit = new CUIEdit("drop_down_edit", u"", SUIRect{0, 0, w - kOpener, h}, nullptr);
  m_edit->SetBackgroundColor(GetBackgroundColor());
  m_edit->SetTextColor(0xFF000000);
  CUIWidget::AddChild(m_edit);
}

void CUIDropDownEdit::RemoveAllChildren(int32_t deleteThem) {
  // Emptied before the base call, whose clear notification then finds no old text in the box.
  if (m_edit) m_edit->SetText(u"");
  CUIDropDown::RemoveAllChildren(deleteThem);
}

void CUIDropDownEdit::OnSelect(CUIWidget* entry) {
  m_edit->SetText(entry->GetText());
  FocusChild(m_edit);
  CUIDropDown::OnSelect(entry);
}
