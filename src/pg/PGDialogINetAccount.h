#pragma once
// The two dialogs in front of the Internet lobby when the matchmaking service
// asks for a login: CPGDialogINetLogin logs in with an online name and a
// password, CPGDialogINetCreateAccount makes a new account first. Each sends
// its request, shows a box without buttons until the service answers, offers
// Retry with the error's text on a refusal, and reports 0 (the service said
// yes) or 1 (Cancel) to its result delegate; each can replace itself by the
// other. Passwords and e-mail go to the service only: never stored or logged.

#include <string>

#include "pg/PGMtMListener.h"
#include "ui/UIDialog.h"

class CPGLayoutFile;
class CPGMain;
class CPGMenuBase;
class CUIButton;
class CUIEdit;
class CUIMessageBoxDialog;

// What both dialogs share: the owner, the progress box and its Retry.
class CPGDialogINetAccountBase : public CUIDialog, public CPGMtMListener {
 public:
  ~CPGDialogINetAccountBase() override;
  virtual void GetOnlineName(std::u16string& out) const = 0;
  CUIMessageBoxDialog* GetProgressBox() const { return m_progressBox; }

 protected:
  CPGDialogINetAccountBase(CPGMain* main, CPGMenuBase* owner, CPGLayoutFile& layout, const char* tag);
  // The request again (Retry).
  virtual void Send() = 0;
  void ShowProgress(const std::u16string& caption, const std::u16string& text);
  void ShowRetry(const std::u16string& caption, const std::u16string& text);
  void CloseProgressBox();
  // Closes this dialog and opens the other in its place.
  template <class Other>
  void SwitchTo();

  CPGMain* m_main;
  CPGMenuBase* m_owner;

 private:
  void OnRetryResult(CUIDialog* dialog, EMessageBoxResult result);
  CUIMessageBoxDialog* m_progressBox = nullptr;
};

class CPGDialogINetLogin final : public CPGDialogINetAccountBase {
 public:
  CPGDialogINetLogin(CPGMain* main, CPGMenuBase* owner);

  void GetOnlineName(std::u16string& out) const override;
  void Login();
  void SwitchToCreateAccount();

  void OnLoggedIn(uint32_t result) override;
  void OnDisconnected() override;

  CUIEdit* GetPasswordEdit() const { return m_passwordEdit; }
  CUIButton* GetLoginButton() const { return m_loginButton; }

 private:
  CPGDialogINetLogin(CPGMain* main, CPGMenuBase* owner, CPGLayoutFile&& layout);
  void Send() override { Login(); }
  void OnPasswordChanged(CUIEdit* edit, const std::u16string& text);
  void OnPasswordEntered(CUIEdit* edit, const std::u16string& text);
  void OnLoginClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnCreateAccountClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnCancelClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void SetButtonsEnabled(bool enabled);

  CUIEdit* m_nameEdit = nullptr;
  CUIEdit* m_passwordEdit = nullptr;
  CUIButton* m_loginButton = nullptr;
  CUIButton* m_cancelButton = nullptr;
};

class CPGDialogINetCreateAccount final : public CPGDialogINetAccountBase {
 public:
  static constexpr int32_t kMaxNameLength = 20;
  static constexpr int32_t kMaxPasswordLength = 10;
  static constexpr int32_t kMaxEmailLength = 50;

  CPGDialogINetCreateAccount(CPGMain* main, CPGMenuBase* owner);

  void GetOnlineName(std::u16string& out) const override;
  // The input checks in order; false with the first failure's text.
  bool Validate(std::u16string& error) const;
  void CreateAccount();
  void SwitchToLogin();

  void OnAccountCreated(uint32_t result) override;

  CUIEdit* GetNameEdit() const { return m_nameEdit; }
  CUIEdit* GetPasswordEdit() const { return m_passwordEdit; }
  CUIEdit* GetRepeatEdit() const { return m_repeatEdit; }
  CUIEdit* GetEmailEdit() const { return m_emailEdit; }

 private:
  CPGDialogINetCreateAccount(CPGMain* main, CPGMenuBase* owner, CPGLayoutFile&& layout);
  void Send() override { CreateAccount(); }
  void OnCreateClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnCancelClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnLoginClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void SetButtonsEnabled(bool enabled);

  CUIEdit* m_nameEdit = nullptr;
  CUIEdit* m_passwordEdit = nullptr;
  CUIEdit* m_repeatEdit = nullptr;
  CUIEdit* m_emailEdit = nullptr;
  CUIButton* m_createButton = nullptr;
  CUIButton* m_cancelButton = nullptr;
};
