#pragma once
// The first menu of the pre-game and the one the others return to: resume
// the newest campaign savegame, single player, LAN, Internet, replays,
// credits, options and quit, with the logo of the newest installed content
// and the version label. It owns the games it starts (resume, replays) and
// shows itself again when their game widget closes.

#include <cstdint>
#include <string>

#include "pg/PGMenuBase.h"
#include "pg/PGMtMListener.h"
#include "pg/PGStandIns.h"

class CGUIGameWidget;
class CUICloseEvent;
class CUIMessageBoxDialog;

class CPGMenuMain final : public CPGMenuBase, public CPGMtMListener {
 public:
  CPGMenuMain(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId);
  CPGMenuMain(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId, EPGWideLayout);
  // Through the constructor the wide-screen flag asks for.
  static CPGMenuMain* Create(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId);
  ~CPGMenuMain() override;

  int32_t GetMenuId() const override { return kPGMenuMain; }

  // "Mythbinder2<suffix>2.02 Build #85918": the suffix is " - Mod installed "
  // with "./mod/data/mod.xml", else a space.
  static std::u16string BuildVersionText();
  // The newest campaign savegame below the save folder, as a savegame load takes it; "" when none.
  static std::string GetResumeSavegamePath();

  void OnQuitClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnCreditsClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnResumeClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnLanClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnInternetClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnSingleplayerClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnReplaysClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnDialogResult(CUIDialog* dialog, EMessageBoxResult result);
  // OK: the LAN session browser with the name; Cancel closes the dialog.
  void OnLanNicknameResult(CUIDialog* dialog, EMessageBoxResult result);
  // OK: the Internet lobby under the dialog's name; Cancel gives the service
  // up; either way the dialog closes (the account dialog's twin alike).
  void OnLoginResult(CUIDialog* dialog, EMessageBoxResult result);
  void OnCreateAccountResult(CUIDialog* dialog, EMessageBoxResult result);
  // A replay from the replay list.
  void StartReplay(const std::string& path);
  void OnGameClosed(CUIWidget* sender, const CUICloseEvent* e);


  // The Internet entry waits this long for the service's welcome.
  static constexpr double kInternetWaitSeconds = 15.0;
  // While the Internet entry waits: the service's welcome leads to the lobby,
  // its failure or the time-out to the connection message.
  void Update() override;
  void OnDisconnected() override;

 private:
  // The lobby under the name (else the stored one, else the default name).
  void EnterInternetLobby(std::u16string name);
  void EndInternetWait(bool connected);
  void OnInternetWaitResult(CUIDialog* dialog, EMessageBoxResult result);
  CPGMenuMain(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId, bool wide);
  void BindWidgets();
  CGUIGameWidget* CreateGameWidget();

  CUIWidget* m_versionLabel = nullptr;
  CUIMessageBoxDialog* m_internetWaitBox = nullptr;
  double m_internetWaitStart = 0.0;
  bool m_internetWaiting = false;
  bool m_internetFailed = false;
  // The name the Internet entry registered with where no login gives one.
  std::u16string m_onlineName;
};
