#pragma once
// The toolkit's modal message box: a fixed box centred on the screen with a
// caption, the message as centred rich text in a scroll view and one or two
// buttons of a fixed set. A button (or Escape, as Cancel) reports its result
// through the result delegate and closes the box.

#include <cstdint>
#include <string>

#include "ui/UIDialog.h"

class CUIButton;
class CUILabel;
class CUIScrollView;

enum EMessageBoxButtons : int32_t {
  kMessageBoxButtonsOk = 1,
  kMessageBoxButtonsCancel = 2,
  kMessageBoxButtonsOkCancel = 3,
  kMessageBoxButtonsYesNo = 4,
  kMessageBoxButtonsRetryCancel = 5,
};

class CUIMessageBoxDialog : public CUIDialog {
 public:
  static constexpr float kWidth = 375;
  static constexpr float kHeight = 194;

  CUIMessageBoxDialog(CUIWidget* parent, const std::u16string& caption, const std::u16string& message,
                      int32_t buttons, uint32_t flags);
  CUIMessageBoxDialog(CUIWidget* parent, const std::u16string& caption, const std::u16string& message,
                      int32_t buttons, uint32_t flags, const CBaseDelegate2<CUIDialog*, EMessageBoxResult>& result);

  void SetTextA(const std::string&) override {}
  // Replaces the message.
  void SetText(const std::u16string& message) override;
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;
  // What every button does: the result to the delegate, then the close event.
  void Close(EMessageBoxResult result);

  CUIButton* GetFirstButton() const { return m_first; }
  CUIButton* GetSecondButton() const { return m_second; }
  CUIButton* GetRetryButton() const { return m_retry; }
  CUIScrollView* GetMessageArea() const { return m_messageArea; }
  const std::u16string& GetMessage() const { return m_message; }

 private:
  void Build();
  CUIButton* MakeButton(const char* name, const char* tag, const char16_t* fallback, const SUIRect& rect,
                        EMessageBoxResult result);
  void BuildMessageLabel();

  CUILabel* m_caption = nullptr;
  CUIScrollView* m_messageArea = nullptr;
  CUIButton* m_first = nullptr;
  CUIButton* m_second = nullptr;
  CUIButton* m_retry = nullptr;
  std::u16string m_captionText;
  std::u16string m_message;
  int32_t m_buttons = 0;
};
