#pragma once
// The single-line text entry: entered text kept apart from the widget's own
// text, characters from the window's character messages while focused, a
// blinking caret moved by the editing keys, sideways scrolling that keeps the
// caret in view, password masking and character filters.

#include <cstdint>
#include <string>

#include "ui/UIWidget.h"

class CUICursor;

class CUIEdit : public CUIWidget {
 public:
  CUIEdit();
  CUIEdit(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent);
  CUIEdit(CUIWidget* parent, CXmlHandle& element);

  void Update() override;
  void SetFont(CUIFont* font) override;
  void Draw(CUIBatchRenderer& batches, const SUIRect& screenRect, CDspView* view, const SUIRect& clip) override;
  int32_t OnMouseDown(const CUIMouseEvent* e) override;
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;
  int32_t OnKeyDown(const CUIKeyboardEvent* e) override;
  int32_t OnChar(const CUI_WM_CHAR_Event* e) override;
  int32_t OnWmKeyDown(const CUI_WM_KEYDOWN_Event* e) override;

  virtual void UpdateTextMetrics();
  virtual void SetCaretFromPoint(float x, float y);
  virtual void PlaceCaret();
  virtual void UpdateCaretBlink();
  virtual int32_t Submit();

  using UIEditDelegate = CBaseDelegate2<CUIEdit*, const std::u16string&>;
  void SetSubmitDelegate(const UIEditDelegate& d) { d.GetBinding(m_submitDelegate); }
  void SetChangedDelegate(const UIEditDelegate& d) { d.GetBinding(m_changedDelegate); }

  // Filtered, cut to maxLength and before the first line feed; the caret goes to the end.
  void SetText(const std::u16string& text) override;
  std::u16string GetText() const override { return m_entered; }
  void SetMaxLength(int32_t length) { m_maxLength = length; }
  int32_t GetMaxLength() const { return m_maxLength; }
  void SetTextColor(uint32_t color) { m_textColor = color; }
  void SetTextOutlineColor(uint32_t color) { m_textOutlineColor = color; }
  void SetPasswordMode(int32_t on) { m_passwordMode = on; }
  int32_t GetPasswordMode() const { return m_passwordMode; }
  void SetPasswordChar(char16_t c) { m_passwordChar = c; }
  char16_t GetPasswordChar() const { return m_passwordChar; }
  void SetReadOnly(int32_t readOnly);
  bool IsReadOnly() const { return m_readOnly != 0; }
  void SetExcludedChars(const std::u16string& chars) { m_excluded = chars; }
  const std::u16string& GetExcludedChars() const { return m_excluded; }
  void SetAllowedChars(const std::u16string& chars) { m_allowed = chars; }
  const std::u16string& GetAllowedChars() const { return m_allowed; }

  void InsertChar(char16_t c);
  void DeleteBack();
  void DeleteForward();
  void CaretWordLeft();
  void CaretWordRight();
  // Ctrl+A: the whole text is marked (drawn under a highlight) and the next
  // typed character, Backspace or Delete replaces it; a caret move, a click,
  // SetText or the focus leaving drop the mark.
  void SelectAll();
  bool IsAllSelected() const { return m_allSelected != 0; }

  int32_t GetCaretIndex() const { return m_caretIndex; }
  float GetScrollOffset() const { return m_scrollOffset; }
  float GetCaretX() const { return m_caretX; }
  CUICursor* GetCaret() const { return m_caret; }
  bool IsCaretShown() const { return m_caretShown != 0; }
  bool IsActive() const;

 private:
  void BuildParts();
  float MeasureText(const std::u16string& text) const;
  bool Accepts(char16_t c) const;
  void Changed();
  void Deselect() { m_allSelected = 0; }
  // The marked text goes; false when nothing was marked.
  bool DeleteSelection();

  SBaseDelegateBinding m_submitDelegate;
  SBaseDelegateBinding m_changedDelegate;
  std::u16string m_entered;
  CUIFont* m_editFont = nullptr;
  uint32_t m_textColor = 0xFF000000;
  uint32_t m_textOutlineColor = 0;
  CUICursor* m_caret = nullptr;
  int32_t m_caretIndex = 0;
  float m_margin = 10.0f;
  float m_textWidth = 0;
  float m_textTop = 0;
  float m_scrollOffset = 10.0f;
  float m_caretX = 0;
  float m_lastBlinkTime = 0;
  int32_t m_caretShown = 1;
  int32_t m_passwordMode = 0;
  char16_t m_passwordChar = u'*';
  int32_t m_maxLength = 255;
  int32_t m_readOnly = 0;
  std::u16string m_excluded;
  std::u16string m_allowed;
  uint32_t m_caretColor = 0xFF000000;
  int32_t m_allSelected = 0;
};
