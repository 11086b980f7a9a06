#pragma once
// The login in front of the Internet lobby when the matchmaking service asks
// for one: the online name (the stored one at first) and the password. The
// typed name is stored at once; the service's answer closes the progress box
// and reports 0 to the result delegate, or offers Retry with the error's
// text; a lost connection offers Retry too. Cancel reports 1.

#include <string>

#include "pg/PGMtMListener.h"
#include "ui/UIDialog.h"

class CPGLayoutFile;
class CPGMain;
class CPGMenuBase;
class CUIButton;
class CUIEdit;
class CUIMessageBoxDialog;

class CPGDialogINetLogin final : public CUIDialog, public CPGMtMListener {
 public:
  CPGDialogINetLogin(CPGMain* main, CPGMenuBase* owner);
  ~CPGDialogINetLogin() override;

  void GetOnlineName(std::u16string& out) const;
  void Login();

  void OnLoggedIn(uint32_t result) override;
  void OnDisconnected() override;

  CUIEdit* GetPasswordEdit() const { return m_passwordEdit; }
  CUIButton* GetLoginButton() const { return m_loginButton; }
  CUIMessageBoxDialog* GetProgressBox() const { return m_progressBox; }

 private:
  CPGDialogINetLogin(CPGMain* main, CPGMenuBase* owner, CPGLayoutFile&& layout);
  void OnPasswordChanged(CUIEdit* edit, const std::u16string& text);
  void OnPasswordEntered(CUIEdit* edit, const std::u16string& text);
  void OnLoginClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnCancelClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnRetryResult(CUIDialog* dialog, EMessageBoxResult result);
  void CloseProgressBox();
  void ShowRetryBox(const std::u16string& caption, const std::u16string& text);
  void SetButtonsEnabled(bool enabled);

  CPGMain* m_main;
  CPGMenuBase* m_owner;
  CUIEdit* m_nameEdit = nullptr;
  CUIEdit* m_passwordEdit = nullptr;
  CUIButton* m_loginButton = nullptr;
  CUIButton* m_createAccountButton = nullptr;
  CUIButton* m_cancelButton = nullptr;
  CUIMessageBoxDialog* m_progressBox = nullptr;
};
