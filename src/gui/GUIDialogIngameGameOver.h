#pragma once
// The end of a game for the local player: the campaign's game-over dialog
// (load the avatar's newest savegame, choose one, or leave to the menus; the
// game runs on a few steps behind it, then holds) and the victory dialog of
// the other modes, whose one button leads to the menus after offering to
// keep the replay.

#include <cstdint>
#include <string>

#include "gui/GUIDialogIngameMenu.h"
#include "ui/UIDialog.h"

class CGUIGameWidget;
class CUILayoutFile;
class CUIMouseEvent;

class CGUIDialogIngameGameOver : public CUIDialog {
 public:
  static constexpr const char* kLayout = "base\\ui\\dialogs\\gui_dialog_ingame_gameover.xml";
  static constexpr const char* kLastSavegameButton = "gui_dialog_ingame_game_over_lastsavegame_btn";
  static constexpr const char* kLoadMenuButton = "gui_dialog_ingame_game_over_savemenu_btn";
  static constexpr const char* kMainMenuButton = "gui_dialog_ingame_game_over_mainmenu_btn";
  // The game runs on this many steps after the dialog came, then holds.
  static constexpr uint32_t kStepsBeforePause = 5;

  // Throws std::runtime_error naming the layout when it or a button is missing.
  explicit CGUIDialogIngameGameOver(CGUIGameWidget* widget);
  ~CGUIDialogIngameGameOver() override;
  void Update() override;

  // Below the save folder; empty without a savegame of the avatar.
  const std::string& GetLastSavegame() const { return m_lastSavegame; }

 private:
  CGUIDialogIngameGameOver(CGUIGameWidget* widget, CUILayoutFile&& layout);
  uint32_t CurrentStep() const;
  void OnLastSavegameClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnLoadMenuClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnMainMenuClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnLoadResult(CUIDialog* dialog, EMessageBoxResult result);

  CGUIGameWidget* m_widget;  // not owned
  uint32_t m_startStep = 0;
  std::string m_lastSavegame;
  bool m_paused = false;
};

// The victory dialog: the defeat dialog's way out without the host's question.
class CGUIDialogIngameVictoryPvP : public CGUIDialogIngameGameOverPvP {
 public:
  static constexpr const char* kLayout = "base\\ui\\dialogs\\gui_dialog_ingame_victory_pvp.xml";
  static constexpr const char* kMainMenuButton = "gui_dialog_ingame_victory_pvp_mainmenu_btn";
  explicit CGUIDialogIngameVictoryPvP(CGUIGameWidget* widget);
};

// The avatar's newest campaign savegame below the save folder, across the
// installed products' folders; empty when there is none or the name cannot
// name a file.
std::string GUIFindLatestSavegame(const std::u16string& avatarName);
