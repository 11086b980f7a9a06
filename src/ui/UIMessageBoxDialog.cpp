/*
 * Puts a modal box together from a caption label, a scroll view holding one rich-text label and up
 * to two buttons, then waits for a click or Escape. Both constructors go through Build, which
 * places the box, adds its children and picks the buttons from m_buttons. Each button carries its
 * result in its click binding and hands it to Close, as Escape does with Cancel. Close reports to
 * the result delegate first and then posts the close event to the desktop.
 */
#include "ui/UIMessageBoxDialog.h"

#include "ui/InpControlsDX8.h"
#include "ui/UIButton.h"
#include "ui/UICanvas.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UILabel.h"
#include "ui/UILabelExt.h"
#include "ui/UILocalization.h"
#include "ui/UIScrollView.h"

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
// Alpha 0 in the top byte, so the caption and the message area let the box's own texture show
// through.
constexpr uint32_t kClearWhite = 0x00FFFFFF;
constexpr uint32_t kCaptionColor = 0xFFBFB6A0;
constexpr const char* kBackTexture = "base/gfx/ui/message_box/message_back.tga";
// The index is the button state that MakeButton passes to SetTexture, so the order up, disabled,
// over, down is fixed.
constexpr const char* kButtonTextures[] = {
    "base/gfx/ui/message_box/choose_button_big_up.tga", "base/gfx/ui/message_box/choose_button_big_disabled.tga",
    "base/gfx/ui/message_box/choose_button_big_over.tga", "base/gfx/ui/message_box/choose_button_big_down.tga"};
// Each is 110 by 29. A lone button is centred, (375 - 110) / 2 = 132.5; a pair leaves 59 at the
// left, 36 between and 60 at the right.
constexpr SUIRect kSingle{132, 145, 242, 174}, kLeft{59, 145, 169, 174}, kRight{205, 145, 315, 174};
constexpr const char* kOkName = "CUIMessageBoxDialog::m_pBtnOK";
constexpr const char* kCancelName = "CUIMessageBoxDialog::m_pBtnCancel";
constexpr const char* kRetryName = "CUIMessageBoxDialog::m_pBtnRetry";

}  // namespace

CUIMessageBoxDialog::CUIMessageBoxDialog(CUIWidget* parent, const std::u16string& caption,
                                         const std::u16string& message, int32_t buttons, uint32_t /*flags*/)
    : CUIDialog("UIMessageBoxDialog", u"", SUIRect{}, parent), m_captionText(caption), m_message(message),
      m_buttons(buttons) {
  Build();
}

CUIMessageBoxDialog::CUIMessageBoxDialog(CUIWidget* parent, const std::u16string& caption,
                                         const std::u16string& message, int32_t buttons, uint32_t flags,
                                         const CBaseDelegate2<CUIDialog*, EMessageBoxResult>& result)
    : CUIMessageBoxDialog(parent, caption, message, buttons, flags) {
  SetResultDelegate(result);
}

void CUIMessageBoxDialog::Build() {
  // Centred on the virtual screen whatever the parent's place.
  float x = 1024 / 2.0f - kWidth / 2, y = 768 / 2.0f - kHeight / 2;
  // Child rects count from the parent's corner, so its place is taken off: the box starts at
  // 324.5, 287 on the screen, and under a parent at 100, 50 it gets 224.5, 237.
  if (const CUIWidget* parent = GetParent()) {
    x -= parent->GetAbsoluteRect().left;
    y -= parent->GetAbsoluteRect().top;
  }
  CUIWidget::SetRect({x, y, x + kWidth, y + kHeight}, 0);
  SetBackgroundColor(kOpaqueWhite);
  SetTexture(kBackTexture, 0);

  m_caption = new CUILabel("CUIMessageBoxDialog::m_pCaption", m_captionText, SUIRect{8, 10, 366, 26}, nullptr);
  m_caption->SetBackgroundColor(kClearWhite);
  m_caption->SetTextAlignHoriz(kAlignCenter, 0);
  m_caption->SetTextAlignVert(kAlignCenter, 0);
  m_caption->SetFontColor(kCaptionColor);
  m_messageArea = new CUIScrollView("CUIMessageBoxDialog::m_pMessageScroll", u"", SUIRect{23, 41, 352, 137},
                                    new CUILayoutList(), nullptr);
  m_messageArea->SetBackgroundColor(kClearWhite);
  // Needs m_messageArea already set: the label takes its size from it and becomes its child.
  BuildMessageLabel();
  CUIWidget::AddChild(m_caption);
  CUIWidget::AddChild(m_messageArea);

  // m_first holds OK or Yes and m_second Cancel or No, so a box with only Cancel has a null
  // m_first. Members without a button stay null, and callers of the getters must expect that.
  switch (m_buttons) {
    case kMessageBoxButtonsOk:
      m_first = MakeButton(kOkName, "MBBtnOk", u"OK", kSingle, kMessageBoxOk);
      break;
    case kMessageBoxButtonsCancel:
      m_second = MakeButton(kCancelName, "MBBtnCancel", u"Cancel", kSingle, kMessageBoxCancel);
      break;
    case kMessageBoxButtonsOkCancel:
      m_first = MakeButton(kOkName, "MBBtnOk", u"OK", kLeft, kMessageBoxOk);
      m_second = MakeButton(kCancelName, "MBBtnCancel", u"Cancel", kRight, kMessageBoxCancel);
      break;
    case kMessageBoxButtonsYesNo:
      m_first = MakeButton(kOkName, "MBBtnYes", u"Yes", kLeft, kMessageBoxYes);
      m_second = MakeButton(kOkName, "MBBtnNo", u"No", kRight, kMessageBoxNo);
      break;
    case kMessageBoxButtonsRetryCancel:
      m_retry = MakeButton(kRetryName, "MBBtnRetry", u"Retry", kLeft, kMessageBoxRetry);
      m_second = MakeButton(kCancelName, "MBBtnCancel", u"Cancel", kRight, kMessageBoxCancel);
      break;
    default:
      break;  // no button: only code closes the box
  }
  SetModal(1);
}

CUIButton* CUIMessageBoxDialog::MakeButton(const char* name, const char* tag, const char16_t* fallback,
                                           const SUIRect& rect, EMessageBoxResult result) {
  // Without a desktop or a localization the English fallback is shown.
  CUILocalization* loca = CUIDesktop::Instance() ? CUIDesktop::Instance()->GetLocalization() : nullptr;
  auto* button = new CUIButton(name, loca ? loca->GetLocalizedText(tag) : std::u16string(fallback), rect, nullptr);
  // The result rides in the binding: the box and the value fit its two words.
  button->SetRecordBinding(kRecClick, BindCallable<CUIWidget*, const CUIMouseEvent*>(
                                          [this, result](CUIWidget*, const CUIMouseEvent*) { Close(result); }));
  CUIWidget::AddChild(button);
  button->SetBackgroundColor(kOpaqueWhite);
  button->SetFontColor(kOpaqueWhite);
  for (int32_t state = 0; state < 4; ++state) button->SetTexture(kButtonTextures[state], state);
  return button;
}

void CUIMessageBoxDialog::BuildMessageLabel() {
  const std::u16string markup =
      u"<body><p style=\"text-align:center\" style=\"color:#ffff0000\">" + m_message + u"</p></body>";
  const SUIRect area = m_messageArea->GetRect();
  // A text given to the constructor would be the label's plain text, drawn
  // as it stands (tags and all); the markup goes in through SetText.
  auto* label = new CUILabelExt("CUIMessageBoxDialog::pMessageLbl", u"",
                                SUIRect{0, 0, area.Width() - 15, area.Height() - 15}, m_messageArea);
  label->SetText(markup);
}

// Throws the old label away and builds a new one; the message is stored first because
// BuildMessageLabel reads m_message.
void CUIMessageBoxDialog::SetText(const std::u16string& message) {
  m_message = message;
  if (!m_messageArea) return;  // the base constructor's empty text
  m_messageArea->RemoveAllChildren(1);
  BuildMessageLabel();
}

// Escape reports Cancel for every button set, also where no Cancel button exists, so a result
// delegate must handle that value even for OK or Yes and No.
int32_t CUIMessageBoxDialog::OnKeyUp(const CUIKeyboardEvent* e) {
  // Escape ends the box as its Cancel button does, so no button can report a second result later.
  if (e->GetKey() != kKeyEscape) return CUIDialog::OnKeyUp(e);
  Close(kMessageBoxCancel);
  return 1;
}

// Runs inside the button's click binding, so the box is not deleted here but named in a posted
// event. Without a desktop only the result is reported.
void CUIMessageBoxDialog::Close(EMessageBoxResult result) {
  FireResult(result);
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->PostEvent(new CUICloseEvent(this));
}
