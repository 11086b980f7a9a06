/*
 * Keeps one line of entered text and a caret index, and mirrors them in a child cursor widget.
 * Characters come in through OnChar, editing keys through OnWmKeyDown and Ctrl+A through
 * OnKeyDown, and they act only while the edit is active. An edit changes the text and index first,
 * then tells the changed delegate, and then measures and places again from the members. PlaceCaret
 * also picks the scroll offset, which Draw and SetCaretFromPoint share, so text, caret and clicks
 * agree. Positions are in virtual units until Draw turns them into pixels.
 */
#include "ui/UIEdit.h"

#include <algorithm>

#include "base/BaseTimer.h"
#include "base/XmlHandle.h"
#include "ui/InpControlsDX8.h"
#include "ui/UICanvas.h"
#include "ui/UIEvent.h"
#include "ui/UIFont.h"
#include "ui/UIToolkit.h"

namespace {

constexpr float kBlinkPeriod = 0.5f;
constexpr float kCaretWidth = 2;
constexpr int32_t kColorEditFont = 3, kColorEditOutline = 4, kColorCursor = 5;
// The key of the letter A, and the see-through blue that marks a selected text.
constexpr int32_t kKeyA = 10;
constexpr uint32_t kSelectionColor = 0x803070D0;

float Now() { return CBaseTimer::Instance()->GetTime(); }

// Reads the device's present state for the word moves; without an input device Ctrl counts as not
// held.
bool CtrlHeld() {
  const CInpControlsDX8* input = CInpControlsDX8::Get();
  return input && (input->GetState(kKeyRightCtrl) > 0 || input->GetState(kKeyLeftCtrl) > 0);
}

}  // namespace

CUIEdit::CUIEdit() { BuildParts(); }

CUIEdit::CUIEdit(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent)
    : CUIWidget(name, text, rect, parent) {
  BuildParts();
}

// BuildParts must come first: it writes the defaults that the attributes then override. The base
// takes the widget's own text, so the entered text starts empty.
CUIEdit::CUIEdit(CUIWidget* parent, CXmlHandle& element) : CUIWidget(parent, element) {
  BuildParts();
  float value = 0;
  if (element.GetAttribute("password", value)) SetPasswordMode(value != 0 ? 1 : 0);
  // The range check keeps the value within one UTF-16 unit before the cast; 42 gives '*'.
  if (element.GetAttribute("password_char", value) && value >= 0 && value <= 0xFFFF) {
    SetPasswordChar(static_cast<char16_t>(value));
  }
  // What a line may hold where peers receive it (the chat edits): their
  // receivers refuse longer lines.
  if (element.GetAttribute("max_length", value) && value >= 0 && value <= 1048576) {
    m_maxLength = static_cast<int32_t>(value);
  }
  std::u16string chars;
  if (ReadTextAttribute(element, "excluded_chars", chars)) SetExcludedChars(chars);
  if (ReadTextAttribute(element, "allowed_chars", chars)) SetAllowedChars(chars);
  m_textColor = ReadColor(element, kColorEditFont);
  m_textOutlineColor = ReadColor(element, kColorEditOutline);
  m_caretColor = ReadColor(element, kColorCursor);
  UpdateTextMetrics();
  PlaceCaret();
  UpdateCaretBlink();
}

// The caret must exist before the calls at the end, since PlaceCaret uses it unchecked. Those
// calls are virtual, but during construction they run CUIEdit's versions even for a derived class.
void CUIEdit::BuildParts() {
  m_caretColor = 0xFF000000;
  m_caret = new CUICursor("edit_caret", u"", GetRect(), this);
  m_caret->SetBackgroundColor(m_caretColor);
  m_editFont = GetFont();
  m_textColor = GetFontColor();
  m_textOutlineColor = GetFontOutlineColor();
  m_margin = 10.0f;
  m_caretIndex = 0;
  SetFocusable(1);
  m_scrollOffset = m_margin;
  m_lastBlinkTime = 0;
  m_caretShown = 1;
  m_maxLength = 255;
  m_readOnly = 0;
  m_passwordMode = 0;
  m_passwordChar = u'*';
  UpdateTextMetrics();
  PlaceCaret();
  UpdateCaretBlink();
}

// A read-only edit is never active, even with the focus, so it takes no typing and shows no caret.
bool CUIEdit::IsActive() const { return GetKeyboardFocus() == this && !m_readOnly; }

void CUIEdit::SetFont(CUIFont* font) {
  CUIWidget::SetFont(font);
  // Read back from the base rather than taken from the argument, so both use the same font.
  m_editFont = GetFont();
  if (m_caret) {
    UpdateTextMetrics();
    PlaceCaret();
  }
}

void CUIEdit::SetReadOnly(int32_t readOnly) {
  m_readOnly = readOnly;
  // Applied at once: an edit that turns read-only loses its caret and any mark here, not at the
  // next Update.
  UpdateCaretBlink();
}

// SetText calls this even when the text stays equal, so a delegate that sets the text must end the
// recursion itself.
void CUIEdit::Changed() { InvokeBinding<CUIEdit*, const std::u16string&>(m_changedDelegate, this, m_entered); }

int32_t CUIEdit::Submit() {
  InvokeBinding<CUIEdit*, const std::u16string&>(m_submitDelegate, this, m_entered);
  return 1;
}

// Exclusion wins over permission, and an empty allowed set permits whatever is not excluded. With
// "a" excluded and "ab" allowed, only 'b' passes.
bool CUIEdit::Accepts(char16_t c) const {
  if (m_excluded.find(c) != std::u16string::npos) return false;
  return m_allowed.empty() || m_allowed.find(c) != std::u16string::npos;
}

void CUIEdit::SetText(const std::u16string& text) {
  std::u16string t;
  for (char16_t c : text) {
    if (Accepts(c)) t.push_back(c);
  }
  // The length is cut before the line feed is sought: with a limit of 3, "a\nbcd" becomes "a\nb"
  // and then "a". A line feed the filter has already dropped cuts nothing.
  if (m_maxLength >= 0 && t.size() > static_cast<size_t>(m_maxLength)) t.resize(static_cast<size_t>(m_maxLength));
  if (const size_t lf = t.find(u'\n'); lf != std::u16string::npos) t.resize(lf);
  m_entered = t;
  m_caretIndex = static_cast<int32_t>(m_entered.size());
  Deselect();
  Changed();
  UpdateTextMetrics();
  PlaceCaret();
}

void CUIEdit::InsertChar(char16_t c) {
  if (!Accepts(c)) return;
  if (c == u'\n' || c == u'\r') return;
  // Only codes in the font's range get in, apart from the space; without a font the space alone is
  // taken.
  if (c != u' ' && (!m_editFont || c < m_editFont->GetFirstCode() || c > m_editFont->GetLastCode())) return;
  // Comes after the filters, so a refused character leaves the marked text alone, and before the
  // length check, so a full line can still be replaced by typing.
  if (m_allSelected) {
    m_allSelected = 0;
    m_entered.clear();
    m_caretIndex = 0;
  }
  if (static_cast<int64_t>(m_entered.size()) + 1 > m_maxLength) return;
  m_entered.insert(m_entered.begin() + m_caretIndex, c);
  ++m_caretIndex;
  Changed();
  UpdateTextMetrics();
  PlaceCaret();
}

// True tells the delete keys that their press is used up, so no further character goes.
bool CUIEdit::DeleteSelection() {
  if (!m_allSelected) return false;
  m_allSelected = 0;
  m_entered.clear();
  m_caretIndex = 0;
  Changed();
  UpdateTextMetrics();
  PlaceCaret();
  return true;
}

void CUIEdit::SelectAll() {
  if (m_entered.empty()) return;
  m_caretIndex = static_cast<int32_t>(m_entered.size());
  PlaceCaret();
  // Set after PlaceCaret, which clears the mark. UpdateCaretBlink then draws the highlight, or
  // drops the mark again if the edit is not active.
  m_allSelected = 1;
  UpdateCaretBlink();
}

void CUIEdit::DeleteBack() {
  if (DeleteSelection()) return;
  if (m_entered.empty() || m_caretIndex <= 0) return;
  --m_caretIndex;
  m_entered.erase(static_cast<size_t>(m_caretIndex), 1);
  Changed();
  UpdateTextMetrics();
  PlaceCaret();
}

void CUIEdit::DeleteForward() {
  if (DeleteSelection()) return;
  if (m_caretIndex >= static_cast<int32_t>(m_entered.size())) return;
  m_entered.erase(static_cast<size_t>(m_caretIndex), 1);
  // The text before the caret is unchanged, so its place holds and only the metrics need
  // refreshing.
  Changed();
  UpdateTextMetrics();
}

void CUIEdit::CaretWordLeft() {
  if (m_caretIndex > 0) {
    // The search starts two back to step over a space right before the caret. In "ab cd", index 5
    // searches from 3, finds the space at 2 and lands on 3; from 3 it finds none and goes to 0.
    const size_t from = m_caretIndex >= 2 ? static_cast<size_t>(m_caretIndex - 2) : std::u16string::npos;
    const size_t space = m_caretIndex >= 2 ? m_entered.rfind(u' ', from) : std::u16string::npos;
    m_caretIndex = space == std::u16string::npos ? 0 : static_cast<int32_t>(space) + 1;
  }
  PlaceCaret();
}

void CUIEdit::CaretWordRight() {
  const size_t space = m_entered.find(u' ', static_cast<size_t>(m_caretIndex));
  m_caretIndex = space == std::u16string::npos ? static_cast<int32_t>(m_entered.size()) : static_cast<int32_t>(space) + 1;
  PlaceCaret();
}

float CUIEdit::MeasureText(const std::u16string& text) const {
  if (!m_editFont) return 0;
  // Measures the mask, not the hidden letters, so caret and clicks match what Draw shows.
  const std::u16string shown = m_passwordMode ? std::u16string(text.size(), m_passwordChar) : text;
  return m_editFont->GetTextWidth(shown) * UIGetScreenScale().pixelToVirtualX;
}

void CUIEdit::UpdateTextMetrics() {
  m_textWidth = MeasureText(m_entered);
  const float lineHeight = m_editFont ? m_editFont->GetLineHeight() * UIGetScreenScale().pixelToVirtualY : 0;
  // Centres the line within the widget: a height of 30 and a line of 20 give 5. A line taller than
  // the box gives a negative top.
  m_textTop = GetRect().Height() * 0.5f - lineHeight * 0.5f;
}

// Drops the mark and restarts the blink with the caret lit, then scrolls just enough to keep it
// between the margins. The index must lie within the text.
void CUIEdit::PlaceCaret() {
  Deselect();
  m_lastBlinkTime = Now();
  m_caretShown = 1;
  m_caret->SetBackgroundColor(m_caretColor);
  const float b = MeasureText(m_entered.substr(0, static_cast<size_t>(m_caretIndex)));
  const float c = b + m_scrollOffset;
  const float w = GetRect().Width();
  // With width 100, margin 10, offset 10 and 120 of text before the caret, c is 130, so the offset
  // becomes -30 and the caret sits at 90. Home then gives c = -30, and both return to 10.
  if (c > w - m_margin) {
    m_scrollOffset = w - m_margin - b;
    m_caretX = w - m_margin;
  } else if (c < m_margin) {
    m_scrollOffset = m_margin - b;
    m_caretX = m_margin;
  } else {
    m_caretX = c;
  }
  const float lineHeight = m_editFont ? m_editFont->GetLineHeight() * UIGetScreenScale().pixelToVirtualY : 0;
  m_caret->SetRect({m_caretX, m_textTop, m_caretX + kCaretWidth, m_textTop + lineHeight}, 0);
}

void CUIEdit::SetCaretFromPoint(float x, float /*y*/) {
  const float start = GetAbsoluteRect().left + m_scrollOffset;
  const float end = start + m_textWidth;
  const auto length = static_cast<int32_t>(m_entered.size());
  if (x > end) {
    m_caretIndex = length;
  } else if (x < GetAbsoluteRect().left) {
    return;
  } else {
    m_caretIndex = length;
    float previous = 0;
    for (int32_t i = 1; i < length; ++i) {
      const float w = MeasureText(m_entered.substr(0, static_cast<size_t>(i)));
      // The caret goes after character i until the point passes three quarters of that character's
      // width beyond its end. With characters 10 wide, 17 gives index 1 and 18 gives index 2; if
      // no step matches, the caret stays at the end.
      if (x < start + w + 0.75f * (w - previous)) {
        m_caretIndex = i;
        break;
      }
      previous = w;
    }
  }
  PlaceCaret();
}

void CUIEdit::UpdateCaretBlink() {
  // The focus gone, the mark goes and the caret takes its own shape again.
  if (!IsActive() && m_allSelected) PlaceCaret();
  if (m_allSelected) {
    // The caret widget stretches over the text as its highlight.
    const float lineHeight = m_editFont ? m_editFont->GetLineHeight() * UIGetScreenScale().pixelToVirtualY : 0;
    m_caret->SetRect({m_scrollOffset, m_textTop, m_scrollOffset + m_textWidth, m_textTop + lineHeight}, 0);
    m_caret->SetBackgroundColor(kSelectionColor);
    return;
  }
  if (!IsActive()) {
    m_caretShown = 0;
  } else if (const float now = Now(); now > m_lastBlinkTime + kBlinkPeriod) {
    m_caretShown = m_caretShown ? 0 : 1;
    m_lastBlinkTime = now;
  }
  m_caret->SetBackgroundColor(m_caretShown ? m_caretColor : 0);
}

void CUIEdit::Update() {
  UpdateCaretBlink();
  CUIWidget::Update();
}

int32_t CUIEdit::OnChar(const CUI_WM_CHAR_Event* e) {
  if (!IsActive()) return CUIWidget::OnChar(e);
  // A refused character is still reported as handled, so it does not fall through to the base.
  InsertChar(e->GetChar());
  return 1;
}

int32_t CUIEdit::OnWmKeyDown(const CUI_WM_KEYDOWN_Event* e) {
  if (!IsActive()) return CUIWidget::OnWmKeyDown(e);
  const auto length = static_cast<int32_t>(m_entered.size());
  switch (e->GetKeyCode()) {
    case kKeyBackspace:
      DeleteBack();
      return 1;
    case kKeyReturn:
      return Submit();
    case kKeyDelete:
      DeleteForward();
      return 1;
    case kKeyHome:
      m_caretIndex = 0;
      PlaceCaret();
      return 1;
    case kKeyEnd:
      m_caretIndex = length;
      PlaceCaret();
      return 1;
    case kKeyLeft:
      if (CtrlHeld()) CaretWordLeft();
      else if (m_caretIndex > 0) --m_caretIndex;
      // Runs even when the index cannot move, so an arrow key at either end still drops the mark.
      PlaceCaret();
      return 1;
    case kKeyRight:
      if (CtrlHeld()) CaretWordRight();
      else if (m_caretIndex < length) ++m_caretIndex;
      PlaceCaret();
      return 1;
    default:
      return CUIWidget::OnWmKeyDown(e);
  }
}

int32_t CUIEdit::OnKeyDown(const CUIKeyboardEvent* e) {
  if (!IsActive()) return 0;
  // The window's key messages carry the editing keys alone: Ctrl+A comes as
  // the device's key, with the modifiers held when it went down. The
  // device's state is the one after the whole frame's input: a quick chord
  // has let go of Ctrl by then, more often the busier the screen.
  if (e->GetKey() == kKeyA && (e->GetModifiers() & (kUIModLeftCtrl | kUIModRightCtrl)) != 0) SelectAll();
  CUIWidget::OnKeyDown(e);
  return 1;
}

int32_t CUIEdit::OnKeyUp(const CUIKeyboardEvent* e) {
  // The release of Escape is left unhandled even while the edit is active.
  if (!IsActive() || e->GetKey() == kKeyEscape) return 0;
  CUIWidget::OnKeyUp(e);
  return 1;
}

int32_t CUIEdit::OnMouseDown(const CUIMouseEvent* e) {
  // Tests read-only rather than IsActive, so a click on an edit without the focus places the caret
  // too.
  if (e->GetKind() == kUIEventLeftDown && !m_readOnly) SetCaretFromPoint(e->GetX(), e->GetY());
  return CUIWidget::OnMouseDown(e);
}

void CUIEdit::Draw(CUIBatchRenderer& batches, const SUIRect& screenRect, CDspView* view, const SUIRect& clip) {
  if (!DrawBackground(batches, screenRect, view, clip) || !m_editFont) return;
  const SUIRect& a = GetAbsoluteRect();
  SUIRect textClip{std::max(a.left, clip.left), std::max(a.top, clip.top), std::min(a.right, clip.right),
                   std::min(a.bottom, clip.bottom)};
  // The margins stay free for the caret where the box's edge is on screen.
  if (a.left >= clip.left && a.left <= clip.right) textClip.left += m_margin;
  // An edge cut off by the outer clip gets no margin, so the text runs right up to the cut.
  if (a.right >= clip.left && a.right <= clip.right) textClip.right -= m_margin;
  const SUIScreenScale& s = UIGetScreenScale();
  const SUIRect pixelClip{textClip.left * s.virtualToPixelX, textClip.top * s.virtualToPixelY,
                          textClip.right * s.virtualToPixelX, textClip.bottom * s.virtualToPixelY};
  const std::u16string shown = m_passwordMode ? std::u16string(m_entered.size(), m_passwordChar) : m_entered;
  // The line height holds the font's descent below its ascent (the rich
  // text sets its baseline so): the baseline sits that descent above the
  // line box's bottom, so that "g" and "y" stay inside the centred line box
  // and the box's clip, and the text spans the caret's height. A baseline a
  // whole line height below the box's top would hang the descenders below
  // the line box, where a box a line and a little high cuts them off.
  const float baseline = (a.top + m_textTop) * s.virtualToPixelY + m_editFont->GetLineHeight() -
                         m_editFont->GetSize() * m_editFont->GetDescentFactor();
  // The text starts at the same offset the caret uses. With the box at 50 and an offset of -30 it
  // starts at 20, and the clip hides what lies left of 60.
  m_editFont->DrawText(batches, view, GetDepth() + 1, shown, m_textOutlineColor, m_textColor,
                       (a.left + m_scrollOffset) * s.virtualToPixelX, baseline, &pixelClip);
}
