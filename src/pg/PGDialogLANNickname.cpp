/*
 * Fills the name field from the stored online name or the localized default, and keeps OK enabled
 * only while the field has text. OK, submitting the field and Cancel all end in FireResult. The
 * name itself stays in the edit until the opener fetches it with GetNickname; nothing here writes
 * it to the configuration.
 */
#include "pg/PGDialogLANNickname.h"

#include "base/Config.h"
#include "base/StringConversion.h"
#include "gui/GUILocalization.h"
#include "pg/PGLayoutFile.h"
#include "pg/PGLayoutNames.h"
#include "pg/PGMenuBase.h"
#include "ui/UIButton.h"
#include "ui/UIEdit.h"
#include "ui/UIScreenLayout.h"

namespace {

template <class Handler>
void BindNicknameClick(CPGDialogLANNickname* self, CUIWidget& widget, Handler handler) {
  widget.SetRecord<kRecClick>(
      CBaseDelegateImpl2<CPGDialogLANNickname, CUIWidget*, const CUIMouseEvent*>(self, handler));
}

}  // namespace

// The parent is ignored: the dialog is created without one.
CPGDialogLANNickname::CPGDialogLANNickname(CUIWidget* /*parent*/)
    : CPGDialogLANNickname(CPGLayoutFile(pglayout::kLanNicknameDialog, UIIsWideScreen() != 0)) {}

CPGDialogLANNickname::CPGDialogLANNickname(CPGLayoutFile&& layout) : CUIDialog(nullptr, layout.Root()) {
  const std::string& path = layout.GetPath();
  m_okButton = &PGRequireWidget<CUIButton>(*this, path, "pg_dialog_lan_nickname_ok_btn");
  m_nameEdit = &PGRequireWidget<CUIEdit>(*this, path, "pg_dialog_lan_nickname_name_edit");
  m_nameEdit->SetMaxLength(kMaxNameLength);
  m_nameEdit->SetTextColor(kPGMenuTextColor);
  std::u16string name = Utf8ToWide(CConfig::Instance()->GetString("pregame", "mtm_online_name", ""));
  if (name.empty()) name = GetLocalizedText("PGDefaultPlayerName");
  m_nameEdit->SetText(name);
  m_nameEdit->SetExcludedChars(u"&<>\u20AC");
  m_nameEdit->SetChangedDelegate(CBaseDelegateImpl2<CPGDialogLANNickname, CUIEdit*, const std::u16string&>(
      this, &CPGDialogLANNickname::OnNameChanged));
  m_nameEdit->SetSubmitDelegate(CBaseDelegateImpl2<CPGDialogLANNickname, CUIEdit*, const std::u16string&>(
      this, &CPGDialogLANNickname::OnNameEntered));
  // OnNameChanged was not yet bound when the first name was set, so the button's first state is
  // set by hand. It is taken from the edit because that is the text GetNickname returns.
  m_okButton->SetEnabled(m_nameEdit->GetText().empty() ? 0 : 1);
  FocusChild(m_nameEdit);
  BindNicknameClick(this, *m_okButton, &CPGDialogLANNickname::OnOkClicked);
  BindNicknameClick(this, PGRequireWidget(*this, path, "pg_dialog_lan_nickname_cancel_btn"),
                    &CPGDialogLANNickname::OnCancelClicked);
}

CPGDialogLANNickname::~CPGDialogLANNickname() = default;

void CPGDialogLANNickname::GetNickname(std::u16string& out) const { out = m_nameEdit->GetText(); }

void CPGDialogLANNickname::OnNameChanged(CUIEdit* /*edit*/, const std::u16string& text) {
  m_okButton->SetEnabled(text.empty() ? 0 : 1);
}

void CPGDialogLANNickname::OnNameEntered(CUIEdit* /*edit*/, const std::u16string& text) {
  // Submitting bypasses the OK button, so an empty name must be stopped here too.
  if (!text.empty()) FireResult(kMessageBoxOk);
}

// Has no check for an empty name, since the button is disabled then.
void CPGDialogLANNickname::OnOkClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  FireResult(kMessageBoxOk);
}

void CPGDialogLANNickname::OnCancelClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  FireResult(kMessageBoxCancel);
}
