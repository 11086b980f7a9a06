/*
 * Implements the login and the account creation dialogs of the Internet game over a common base.
 * The base listens to the matchmaking service for as long as the dialog lives and owns the one
 * message box shown over it. A click or a submitted password sends a request and puts up a
 * progress box; the service's answer closes it and either fires the dialog's result or offers a
 * retry, which goes through Send(). Each dialog can also replace itself with the other.
 */
#include "pg/PGDialogINetAccount.h"

#include <type_traits>

#include "base/Config.h"
#include "base/StringConversion.h"
#include "gui/GUIHelpers.h"
#include "gui/GUILocalization.h"
#include "mtm/MtMMain.h"
#include "pg/PGLayoutFile.h"
#include "pg/PGLayoutNames.h"
#include "pg/PGMain.h"
#include "pg/PGMenuMain.h"
#include "pg/PGMultiplayerTexts.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIEdit.h"
#include "ui/UIEvent.h"
#include "ui/UIMessageBoxDialog.h"

namespace {

// The last character is the euro sign. Both dialogs exclude the same set, so any name that can be
// typed at creation can also be typed at login.
constexpr const char16_t* kAccountNameExcluded = u"&<>\u20AC";
const char16_t* const kConnectionLostCaption = u"Connecting";
// OnDisconnected recognises its own box by this text, so the box must show exactly this constant.
const char16_t* const kConnectionLostText = u"Connection failed!";

// Dialog is deduced from both `self` and `handler`, so the handler must be a member of the very
// class whose `this` is passed, not of a base.
template <class Dialog>
void AccountBindClick(Dialog* self, CUIWidget& widget, void (Dialog::*handler)(CUIWidget*, const CUIMouseEvent*)) {
  widget.SetRecord<kRecClick>(CBaseDelegateImpl2<Dialog, CUIWidget*, const CUIMouseEvent*>(self, handler));
}

CUIEdit& AccountEdit(CUIWidget& dialog, const std::string& path, const std::string& name, int32_t maxLength) {
  CUIEdit& edit = PGRequireWidget<CUIEdit>(dialog, path, name);
  edit.SetTextColor(kPGMenuTextColor);
  // A maxLength of 0 leaves the edit's own limit alone; the login dialog uses that for both
  // fields.
  if (maxLength > 0) edit.SetMaxLength(maxLength);
  return edit;
}

}  // namespace

// A null main is allowed: the dialog then simply hears nothing from the service, and the
// destructor skips the removal in the same way.
CPGDialogINetAccountBase::CPGDialogINetAccountBase(CPGMain* main, CPGMenuBase* owner, CPGLayoutFile& layout,
                                                   const char* tag)
    : CUIDialog(nullptr, layout.Root()), m_main(main), m_owner(owner) {
  if (m_main) m_main->AddMtMListener(this, tag);
}

CPGDialogINetAccountBase::~CPGDialogINetAccountBase() {
  // The service was given a plain pointer to this dialog, so it has to be taken back before the
  // dialog is gone.
  if (m_main) m_main->RemoveMtMListener(this);
}

// Removes any earlier box first, so there is at most one. This box has no result delegate; it
// stays until CloseProgressBox is called or another box takes its place.
void CPGDialogINetAccountBase::ShowProgress(const std::u16string& caption, const std::u16string& text) {
  CloseProgressBox();
  m_progressBox = new CUIMessageBoxDialog(this, caption, text, 0, 0);
  m_progressBox->SetModal(1);
  AddChild(m_progressBox);
}

// Shows a failure in place of the progress box; the answer arrives in OnRetryResult.
void CPGDialogINetAccountBase::ShowRetry(const std::u16string& caption, const std::u16string& text) {
  CloseProgressBox();
  m_progressBox = new CUIMessageBoxDialog(this, caption, text, kMessageBoxButtonsRetryCancel, 0,
                                          CBaseDelegateImpl2<CPGDialogINetAccountBase, CUIDialog*, EMessageBoxResult>(
                                              this, &CPGDialogINetAccountBase::OnRetryResult));
  m_progressBox->SetModal(1);
  AddChild(m_progressBox);
}

void CPGDialogINetAccountBase::CloseProgressBox() {
  if (CUIMessageBoxDialog* box = m_progressBox) {
    // Cleared before the removal, so code that runs during RemoveChild no longer finds the box.
    // With no box nothing happens, which lets callers close without asking.
    m_progressBox = nullptr;
    RemoveChild(box, 1);
  }
}

void CPGDialogINetAccountBase::OnRetryResult(CUIDialog* dialog, EMessageBoxResult result) {
  // The box closes itself after this answer.
  if (m_progressBox == dialog) m_progressBox = nullptr;
  // The pointer has to be cleared by now: a new attempt puts up a new progress box, and its
  // CloseProgressBox would otherwise remove the closing box a second time. After any other answer
  // the dialog just stays open.
  if (result == kMessageBoxRetry) Send();
}

// Replaces this dialog with one of type Other under the same owner.
template <class Other>
void CPGDialogINetAccountBase::SwitchTo() {
  // The close is posted, not carried out here, because m_main and m_owner are still read below.
  CUIDesktop::Instance()->PostEvent(new CUICloseEvent(this));
  auto* other = new Other(m_main, m_owner);
  // Only the main menu has handlers for these results; under another owner the new dialog gets no
  // delegate from here. SwitchTo<CPGDialogINetCreateAccount>, for example, binds
  // OnCreateAccountResult.
  if (auto* menu = dynamic_cast<CPGMenuMain*>(m_owner)) {
    other->SetResultDelegate(CBaseDelegateImpl2<CPGMenuMain, CUIDialog*, EMessageBoxResult>(
        menu, std::is_same_v<Other, CPGDialogINetLogin> ? &CPGMenuMain::OnLoginResult
                                                        : &CPGMenuMain::OnCreateAccountResult));
  }
  if (m_owner) m_owner->AddChild(other);
  other->SetModal(1);
}

// ---------------------------------------------------------------------------

CPGDialogINetLogin::CPGDialogINetLogin(CPGMain* main, CPGMenuBase* owner)
    : CPGDialogINetLogin(main, owner, CPGLayoutFile(pglayout::kInternetLoginDialog, false)) {}

// The public constructor delegates here with a temporary layout, so one layout object serves both
// the base, which needs its root, and the path below. The temporary lives until this body has
// finished.
CPGDialogINetLogin::CPGDialogINetLogin(CPGMain* main, CPGMenuBase* owner, CPGLayoutFile&& layout)
    : CPGDialogINetAccountBase(main, owner, layout, "CPGDialogINetLogin::CPGDialogINetLogin()") {
  const std::string& path = layout.GetPath();
  m_nameEdit = &AccountEdit(*this, path, "pg_dialog_inet_login_online_name_edit", 0);
  // Prefilled with the name last stored by Login or OnAccountCreated.
  m_nameEdit->SetText(Utf8ToWide(CConfig::Instance()->GetString("pregame", "mtm_online_name", "")));
  m_nameEdit->SetExcludedChars(kAccountNameExcluded);
  m_passwordEdit = &AccountEdit(*this, path, "pg_dialog_inet_login_password_edit", 0);
  m_passwordEdit->SetSubmitDelegate(CBaseDelegateImpl2<CPGDialogINetLogin, CUIEdit*, const std::u16string&>(
      this, &CPGDialogINetLogin::OnPasswordEntered));
  m_passwordEdit->SetChangedDelegate(CBaseDelegateImpl2<CPGDialogINetLogin, CUIEdit*, const std::u16string&>(
      this, &CPGDialogINetLogin::OnPasswordChanged));
  FocusChild(m_passwordEdit);
  m_loginButton = &PGRequireWidget<CUIButton>(*this, path, "pg_dialog_inet_login_btn");
  // The password starts empty; OnPasswordChanged enables the button with the first character.
  m_loginButton->SetEnabled(0);
  m_cancelButton = &PGRequireWidget<CUIButton>(*this, path, "pg_dialog_inet_login_cancel_btn");
  AccountBindClick(this, *m_loginButton, &CPGDialogINetLogin::OnLoginClicked);
  AccountBindClick(this, PGRequireWidget(*this, path, "pg_dialog_inet_login_create_account_btn"),
                   &CPGDialogINetLogin::OnCreateAccountClicked);
  AccountBindClick(this, *m_cancelButton, &CPGDialogINetLogin::OnCancelClicked);
}

void CPGDialogINetLogin::GetOnlineName(std::u16string& out) const { out = m_nameEdit->GetText(); }

void CPGDialogINetLogin::OnPasswordChanged(CUIEdit* /*edit*/, const std::u16string& text) {
  m_loginButton->SetEnabled(text.empty() ? 0 : 1);
}

void CPGDialogINetLogin::OnPasswordEntered(CUIEdit* /*edit*/, const std::u16string& text) {
  // Submitting from the edit does not go through the button, so the rule against empty passwords
  // is checked again.
  if (!text.empty()) Login();
}

void CPGDialogINetLogin::OnLoginClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) { Login(); }

void CPGDialogINetLogin::OnCreateAccountClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  SwitchToCreateAccount();
}

void CPGDialogINetLogin::OnCancelClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  FireResult(kMessageBoxCancel);
}

void CPGDialogINetLogin::SwitchToCreateAccount() { SwitchTo<CPGDialogINetCreateAccount>(); }

// Enabling keeps the rule of OnPasswordChanged: with an empty password the login button stays off
// even when the dialog is released again.
void CPGDialogINetLogin::SetButtonsEnabled(bool enabled) {
  m_loginButton->SetEnabled(enabled && !m_passwordEdit->GetText().empty() ? 1 : 0);
  m_cancelButton->SetEnabled(enabled ? 1 : 0);
}

// Sends the typed name and password and locks the buttons; OnLoggedIn or OnDisconnected unlocks
// them. Only the name goes into the configuration.
void CPGDialogINetLogin::Login() {
  const std::string name = WideToUtf8(m_nameEdit->GetText());
  // Kept even when the login fails: the player typed it.
  CConfig::Instance()->SetString("pregame", "mtm_online_name", name);
  CMtMMain* mtm = m_main ? m_main->GetMatchmaking() : nullptr;
  // Without a matchmaking service nothing is sent, and the buttons stay as they are.
  if (!mtm) return;
  mtm->Login(name, WideToUtf8(m_passwordEdit->GetText()));
  SetButtonsEnabled(false);
  ShowProgress(GetLocalizedText("MBTopicConnecting"), GetLocalizedText("MBMessageConnecting"));
}

// A result of 0 is success and ends the dialog with OK; any other value is turned into its error
// text in a retry box. The buttons are released in both cases.
void CPGDialogINetLogin::OnLoggedIn(uint32_t result) {
  CloseProgressBox();
  SetButtonsEnabled(true);
  if (result != 0) {
    ShowRetry(GetLocalizedText("MBTopicConnecting"), GetMatchmakingErrorText(result));
    return;
  }
  FireResult(kMessageBoxOk);
}

void CPGDialogINetLogin::OnDisconnected() {
  // The service tells of a lost connection every frame until a new attempt.
  if (GetProgressBox() && GetProgressBox()->GetMessage() == kConnectionLostText) return;
  SetButtonsEnabled(true);
  // Also replaces a "connecting" box that is still up, since its message differs from the text
  // tested above.
  ShowRetry(kConnectionLostCaption, kConnectionLostText);
}

// ---------------------------------------------------------------------------

CPGDialogINetCreateAccount::CPGDialogINetCreateAccount(CPGMain* main, CPGMenuBase* owner)
    : CPGDialogINetCreateAccount(main, owner, CPGLayoutFile(pglayout::kInternetCreateAccountDialog, false)) {}

// No button is disabled at the start as in the login dialog; Validate reports missing input on the
// click.
CPGDialogINetCreateAccount::CPGDialogINetCreateAccount(CPGMain* main, CPGMenuBase* owner, CPGLayoutFile&& layout)
    : CPGDialogINetAccountBase(main, owner, layout, "CPGDialogINetCreateAccount::CPGDialogINetCreateAccount()") {
  const std::string& path = layout.GetPath();
  m_nameEdit = &AccountEdit(*this, path, "pg_dialog_inet_create_account_online_name_edit", kMaxNameLength);
  m_nameEdit->SetExcludedChars(kAccountNameExcluded);
  FocusChild(m_nameEdit);
  m_passwordEdit = &AccountEdit(*this, path, "pg_dialog_inet_create_account_password_edit", kMaxPasswordLength);
  // Needs the same limit as the first password field, or a long password could not be repeated.
  m_repeatEdit = &AccountEdit(*this, path, "pg_dialog_inet_create_account_password_repeat_edit", kMaxPasswordLength);
  m_emailEdit = &AccountEdit(*this, path, "pg_dialog_inet_create_account_email_edit", kMaxEmailLength);
  m_createButton = &PGRequireWidget<CUIButton>(*this, path, "pg_dialog_inet_create_account_btn");
  m_cancelButton = &PGRequireWidget<CUIButton>(*this, path, "pg_dialog_inet_create_account_cancel_btn");
  AccountBindClick(this, *m_createButton, &CPGDialogINetCreateAccount::OnCreateClicked);
  AccountBindClick(this, *m_cancelButton, &CPGDialogINetCreateAccount::OnCancelClicked);
  AccountBindClick(this, PGRequireWidget(*this, path, "pg_dialog_inet_create_account_login_btn"),
                   &CPGDialogINetCreateAccount::OnLoginClicked);
}

void CPGDialogINetCreateAccount::GetOnlineName(std::u16string& out) const { out = m_nameEdit->GetText(); }

// Reports the first problem only, from the name down to the e-mail address: with both of these
// empty, the name is named. `error` is written only on failure, and the address is merely checked
// for being non-empty.
bool CPGDialogINetCreateAccount::Validate(std::u16string& error) const {
  const char* tag = nullptr;
  if (m_nameEdit->GetText().empty()) {
    tag = "MBMessageInvalidNickname";
  } else if (m_passwordEdit->GetText().empty()) {
    tag = "MBMessageFirstPWError";
  } else if (m_repeatEdit->GetText().empty()) {
    tag = "MBMessageSecondPWError";
  } else if (m_passwordEdit->GetText() != m_repeatEdit->GetText()) {
    tag = "MBMessagePasswordsMismatch";  // exact: letter case counts
  } else if (m_emailEdit->GetText().empty()) {
    tag = "MBMessageEmailError";
  }
  if (tag) error = GetLocalizedText(tag);
  return tag == nullptr;
}

void CPGDialogINetCreateAccount::OnCreateClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) { CreateAccount(); }

void CPGDialogINetCreateAccount::OnCancelClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  FireResult(kMessageBoxCancel);
}

void CPGDialogINetCreateAccount::OnLoginClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) { SwitchToLogin(); }

void CPGDialogINetCreateAccount::SwitchToLogin() { SwitchTo<CPGDialogINetLogin>(); }

void CPGDialogINetCreateAccount::SetButtonsEnabled(bool enabled) {
  m_createButton->SetEnabled(enabled ? 1 : 0);
  m_cancelButton->SetEnabled(enabled ? 1 : 0);
}

// Nothing is sent until Validate passes. The answer comes back through OnAccountCreated, which
// closes the progress box and unlocks the buttons.
void CPGDialogINetCreateAccount::CreateAccount() {
  std::u16string error;
  if (!Validate(error)) {
    GUIShowMessageBox(GetLocalizedText("MBTopicAccountCreation"), error, kMessageBoxButtonsOk);
    return;
  }
  CMtMMain* mtm = m_main ? m_main->GetMatchmaking() : nullptr;
  if (!mtm) return;
  // The repetition stays here.
  mtm->CreateAccount(WideToUtf8(m_nameEdit->GetText()), WideToUtf8(m_passwordEdit->GetText()),
                     WideToUtf8(m_emailEdit->GetText()));
  ShowProgress(GetLocalizedText("MBTopicAccountCreation"), GetLocalizedText("MBMessageCreatingAccount"));
  SetButtonsEnabled(false);
}

void CPGDialogINetCreateAccount::OnAccountCreated(uint32_t result) {
  CloseProgressBox();
  if (result != 0) {
    ShowRetry(GetLocalizedText("MBTopicAccountCreation"), GetMatchmakingErrorText(result));
  } else {
    // Stored only on success, unlike in Login, so a refused name does not replace the one the
    // login dialog is prefilled with.
    CConfig::Instance()->SetString("pregame", "mtm_online_name", WideToUtf8(m_nameEdit->GetText()));
    FireResult(kMessageBoxOk);
  }
  // Runs after FireResult as well, so the result's handler must not delete this dialog on the
  // spot.
  SetButtonsEnabled(true);
}
