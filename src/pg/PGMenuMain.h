#pragma once
// The first menu of the pre-game and the one the others return to: resume
// the newest campaign savegame, single player, LAN, Internet, replays,
// credits, options and quit, with the logo of the newest installed content
// and the version label. It owns the games it starts (resume, replays) and
// shows itself again when their game widget closes.

#include <cstdint>
#include <string>

#include "pg/PGMenuBase.h"
#include "pg/PGStandIns.h"

class CGUIGameWidget;
class CUICloseEvent;

class CPGMenuMain final : public CPGMenuBase {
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
  // A replay from the replay list.
  void StartReplay(const std::string& path);
  void OnGameClosed(CUIWidget* sender, const CUICloseEvent* e);

  CUIWidget* GetVersionLabel() const { return m_versionLabel; }

 private:
  CPGMenuMain(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId, bool wide);
  void BindWidgets();
  CGUIGameWidget* CreateGameWidget();

  CUIWidget* m_versionLabel = nullptr;
};
