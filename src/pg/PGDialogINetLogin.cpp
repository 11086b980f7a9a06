/*
 * Runs a login request from a small dialog. The widgets' delegates lead to Login(), which stores
 * the typed name, sends name and password to the matchmaking service and covers the dialog with a
 * box that has no buttons. The answer arrives through OnLoggedIn or OnDisconnected, which report
 * success or put up a Retry box; Retry leads back to Login(). m_progressBox holds whichever of the
 * two boxes is open, so it must be emptied before a new one is stored in it.
 */
#include "pg/PGDialogINetLogin.h"

#include "base/Config.h"
#include "base/StringConversion.h"
#include "gui/GUILocalization.h"
#include "mtm/MtMMain.h"
#include "pg/PGLayoutFile.h"
#include "pg/PGLayoutNames.h"
#include "pg/PGMain.h"
#include "pg/PGMenuBase.h"
#include "pg/PGMultiplayerTexts.h"
#include "ui/UIButton.h"
#include "ui/UIEdit.h"
#include "ui/UIMessageBoxDialog.h"

namespace {

using LoginClick = CBaseDelegateImpl2<CPGDialogINetLogin, CUIWidget*, const CUIMouseEvent*>;
using LoginEdit = CBaseDelegateImpl2<CPGDialogINetLogin, CUIEdit*, const std::u16string&>;

}  // namespace

CPGDialogINetLogin::CPGDialogINetLogin(CPGMain* main, CPGMenuBase* owner)
    : CPGDialogINetLogin(main, owner, CPGLayoutFile(pglayout::kInternetLoginDialog, false)) {}

CPGDialogINetLogin::CPGDialogINetLogin(CPGMain* main, CPGMenuBase* owner, CPGLayoutFile&& layout)
    : CUIDialog(nullptr, layout.Root()), m_main(main), m_owner(owner) {
  // A reference into the layout file, which is a temporary of the public constructor: good only
  // until this constructor ends.
  const std::string& path = layout.GetPath();
  m_nameEdit = &PGRequireWidget<CUIEdit>(*this, path, "pg_dialog_inet_login_online_name_edit");
  m_passwordEdit = &PGRequireWidget<CUIEdit>(*this, path, "pg_dialog_inet_login_password_edit");
  m_loginButton = &PGRequireWidget<CUIButton>(*this, path, "pg_dialog_inet_login_btn");
  m_createAccountButton = &PGRequireWidget<CUIButton>(*this, path, "pg_dialog_inet_login_create_account_btn");
  m_cancelButton = &PGRequireWidget<CUIButton>(*this, path, "pg_dialog_inet_login_cancel_btn");
  m_nameEdit->SetText(Utf8ToWide(CConfig::Instance()->GetString("pregame", "mtm_online_name", "")));
  m_nameEdit->SetExcludedChars(u"&<>\u20AC");
  m_nameEdit->SetTextColor(kPGMenuTextColor);
  m_passwordEdit->SetTextColor(kPGMenuTextColor);
  m_passwordEdit->SetSubmitDelegate(LoginEdit(this, &CPGDialogINetLogin::OnPasswordEntered));
  m_passwordEdit->SetChangedDelegate(LoginEdit(this, &CPGDialogINetLogin::OnPasswordChanged));
  FocusChild(m_passwordEdit);
  m_loginButton->SetRecord<kRecClick>(LoginClick(this, &CPGDialogINetLogin::OnLoginClicked));
  // The password starts empty, so Login stays off until OnPasswordChanged sees text.
  m_loginButton->SetEnabled(0);
  m_cancelButton->SetRecord<kRecClick>(LoginClick(this, &CPGDialogINetLogin::OnCancelClicked));
  // The account dialog is not there yet: its button stays off.
  m_createAccountButton->SetEnabled(0);
  if (m_main) m_main->AddMtMListener(this, "CPGDialogINetLogin::CPGDialogINetLogin()");
}

CPGDialogINetLogin::~CPGDialogINetLogin() {
  // Pairs with AddMtMListener in the constructor; without it the dialog would stay registered
  // after its destruction.
  if (m_main) m_main->RemoveMtMListener(this);
}

void CPGDialogINetLogin::GetOnlineName(std::u16string& out) const { out = m_nameEdit->GetText(); }

void CPGDialogINetLogin::OnPasswordChanged(CUIEdit* /*edit*/, const std::u16string& text) {
  m_loginButton->SetEnabled(text.empty() ? 0 : 1);
}

void CPGDialogINetLogin::OnPasswordEntered(CUIEdit* /*edit*/, const std::u16string& text) {
  // Submitting from the edit does not go through the Login button, so the rule against an empty
  // password is repeated here.
  if (!text.empty()) Login();
}

void CPGDialogINetLogin::OnLoginClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) { Login(); }

void CPGDialogINetLogin::OnCancelClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  FireResult(kMessageBoxCancel);
}

void CPGDialogINetLogin::SetButtonsEnabled(bool enabled) {
  // With an empty password only Cancel comes back on, the same rule as in OnPasswordChanged.
  m_loginButton->SetEnabled(enabled && !m_passwordEdit->GetText().empty() ? 1 : 0);
  m_cancelButton->SetEnabled(enabled ? 1 : 0);
}

void CPGDialogINetLogin::Login() {
  const std::string name = WideToUtf8(m_nameEdit->GetText());
  // Kept even when the login fails: the player typed it.
  CConfig::Instance()->SetString("pregame", "mtm_online_name", name);
  CMtMMain* mtm = m_main ? m_main->GetMatchmaking() : nullptr;
  // Without a service nothing is sent and no box appears, but the name is already stored.
  if (!mtm) return;
  CloseProgressBox();
  // The password goes to the service only; it is neither stored nor logged.
  mtm->Login(name, WideToUtf8(m_passwordEdit->GetText()));
  SetButtonsEnabled(false);
  m_progressBox = new CUIMessageBoxDialog(this, GetLocalizedText("MBTopicConnecting"),
                                          GetLocalizedText("MBMessageConnecting"), 0, 0);
  m_progressBox->SetModal(1);
  AddChild(m_progressBox);
}

void CPGDialogINetLogin::CloseProgressBox() {
  if (!m_progressBox) return;
  CUIMessageBoxDialog* box = m_progressBox;
  // Cleared before the removal, so code that runs during RemoveChild finds no box to close a
  // second time.
  m_progressBox = nullptr;
  RemoveChild(box, 1);
}

void CPGDialogINetLogin::ShowRetryBox(const std::u16string& caption, const std::u16string& text) {
  // Overwrites m_progressBox without closing what it held, so callers run CloseProgressBox()
  // first.
  m_progressBox = new CUIMessageBoxDialog(
      this, caption, text, kMessageBoxButtonsRetryCancel, 0,
      CBaseDelegateImpl2<CPGDialogINetLogin, CUIDialog*, EMessageBoxResult>(this, &CPGDialogINetLogin::OnRetryResult));
  m_progressBox->SetModal(1);
  AddChild(m_progressBox);
}

void CPGDialogINetLogin::OnRetryResult(CUIDialog* dialog, EMessageBoxResult result) {
  // The box closes itself after this answer.
  if (m_progressBox == dialog) m_progressBox = nullptr;
  // Login() begins with CloseProgressBox(), which must not remove the box that is still delivering
  // this answer; hence the reset above.
  if (result == kMessageBoxRetry) Login();
}

void CPGDialogINetLogin::OnLoggedIn(uint32_t result) {
  CloseProgressBox();
  SetButtonsEnabled(true);
  // Zero is success; any other code is turned into the text of the Retry box.
  if (result != 0) {
    ShowRetryBox(GetLocalizedText("MBTopicConnecting"), GetMatchmakingErrorText(result));
    return;
  }
  FireResult(kMessageBoxOk);
}

void CPGDialogINetLogin::OnDisconnected() {
  // The service reports a lost connection every frame until a new attempt.
  if (m_progressBox && m_progressBox->GetMessage() == u"Connection failed!") return;
  // An open connecting box, or a box with another error, is replaced by this one.
  CloseProgressBox();
  SetButtonsEnabled(true);
  ShowRetryBox(u"Connecting", u"Connection failed!");
}
