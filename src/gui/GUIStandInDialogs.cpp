/*
 * Builds a fixed box with a title, a line of text and one Back button, whose click reports
 * kMessageBoxCancel as the dialog's result.
 */
#include "gui/GUIStandInDialogs.h"

#include "gui/GUILocalization.h"
#include "ui/UIButton.h"
#include "ui/UIEvent.h"
#include "ui/UILabel.h"

namespace {
// The stand-in box, centred in the 1024 x 768 interface space.
constexpr SUIRect kBox{262, 214, 762, 514};
constexpr uint32_t kTextColour = 0xFFBFB6A0;
}  // namespace

CGUIStandInDialog::CGUIStandInDialog(const std::string& name, const std::string& titleTag,
                                     const std::string& closeButton)
    : CUIDialog(name, u"", kBox, nullptr) {
  SetBackgroundColor(0xE0202020);
  // The children get this dialog as parent and no pointer to them is kept, since nothing changes
  // them later. Label names derive from the dialog's name.
  auto* title = new CUILabel(name + "_standin_title_lbl", GetLocalizedText(titleTag), SUIRect{20, 20, 480, 60}, this);
  title->SetFontColor(kTextColour);
  auto* line = new CUILabel(name + "_standin_lbl", GetLocalizedText("PGStandInNotAvailable"),
                            SUIRect{20, 90, 480, 170}, this);
  line->SetFontColor(kTextColour);
  // The box is 500 wide, so a button from 143 to 357 leaves 143 on either side.
  auto* back = new CUIButton(closeButton, GetLocalizedText("PGBtnBack"), SUIRect{143, 220, 357, 263}, this);
  back->SetFontColor(kTextColour);
  back->SetRecord<kRecClick>(CBaseDelegateImpl2<CGUIStandInDialog, CUIWidget*, const CUIMouseEvent*>(
      this, &CGUIStandInDialog::OnCloseClicked));
}

void CGUIStandInDialog::OnCloseClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  FireResult(kMessageBoxCancel);
}
