#pragma once
// The in-game menu and the pause layer: two small layers of a running game
// that keep it paused while they exist (a networked game's trigger refuses to
// pause, so there they stop nothing). The menu is modal and offers, by game
// mode, loading, saving, the options, the main menu, giving up and going
// back; the pause layer only shows that the game is paused.

#include <cstdint>

#include "ui/UIDialog.h"

class CGUIGameWidget;
class CUILayoutFile;
class CUIMouseEvent;

class CGUIDialogIngameMenu : public CUIDialog {
 public:
  static constexpr const char* kLayout = "base\\ui\\dialogs\\gui_dialog_ingame_menu.xml";
  enum EButton : uint32_t { kLoad, kSave, kOptions, kMainMenu, kBack, kGiveUp, kButtonCount };
  static constexpr const char* kButtonNames[kButtonCount] = {
      "gui_dialog_ingame_load", "gui_dialog_ingame_save", "gui_dialog_ingame_options",
      "gui_dialog_ingame_mainmenu", "gui_dialog_ingame_back", "gui_dialog_ingame_giveup"};
  // The rows of the shown buttons, in the 1024 x 768 interface space.
  static constexpr float kFirstRow = 60.0f;
  static constexpr float kRowStep = 53.0f;
  static constexpr float kButtonHeight = 43.0f;

  explicit CGUIDialogIngameMenu(CGUIGameWidget* widget);
  // The wide-screen ("_01") layout.
  CGUIDialogIngameMenu(CGUIGameWidget* widget, uint32_t wide);
  ~CGUIDialogIngameMenu() override;

  // Escape resumes and reports 1; other keys go to the widget's behaviour.
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;

  CUIWidget* GetButton(EButton button) const { return m_buttons[button]; }
  // The buttons' left edge and width of the layout built last (each
  // constructor writes them).
  static float GetButtonLeft();
  static float GetButtonWidth();

 private:
  CGUIDialogIngameMenu(CGUIGameWidget* widget, CUILayoutFile&& layout, float left, float width);
  void InitButtons(const CUILayoutFile& layout);
  // Opens a sub-dialog over the hidden menu.
  void OpenSubDialog(CUIDialog* dialog, void (CGUIDialogIngameMenu::*onResult)(CUIDialog*, EMessageBoxResult));

  void OnLoadClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnSaveClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnOptionsClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnMainMenuClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnBackClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnGiveUpClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnLoadResult(CUIDialog* dialog, EMessageBoxResult result);
  void OnSaveResult(CUIDialog* dialog, EMessageBoxResult result);
  void OnOptionsResult(CUIDialog* dialog, EMessageBoxResult result);
  void OnQuitAnswered(CUIDialog* dialog, EMessageBoxResult result);

  CGUIGameWidget* m_widget;  // not owned
  CUIWidget* m_buttons[kButtonCount] = {};
  // Give up acts once: a second click queued in the same frame would send
  // the quit command again before the menu's close is handled.
  bool m_gaveUp = false;
};

class CGUIPauseLayerDialog : public CUIDialog {
 public:
  static constexpr const char* kLayout = "base\\ui\\dialogs\\gui_pause_layer_dialog.xml";
  CGUIPauseLayerDialog(CUIWidget* parent, CGUIGameWidget* widget);
  ~CGUIPauseLayerDialog() override;
  // P, Pause and Escape report 1; every key is handled.
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;

 private:
  CGUIPauseLayerDialog(CGUIGameWidget* widget, CUILayoutFile&& layout);
  CGUIGameWidget* m_widget;  // not owned
};

// The defeat dialog of the non-campaign modes: its one button offers to keep
// the replay and leads back to the menus.
class CGUIDialogIngameGameOverPvP : public CUIDialog {
 public:
  static constexpr const char* kLayout = "base\\ui\\dialogs\\gui_dialog_ingame_gameover_pvp.xml";
  static constexpr const char* kMainMenuButton = "gui_dialog_ingame_game_over_pvp_mainmenu_btn";
  explicit CGUIDialogIngameGameOverPvP(CGUIGameWidget* widget);
  ~CGUIDialogIngameGameOverPvP() override;

 protected:
  // A layout whose one button leads out; a host is asked first when askHost.
  CGUIDialogIngameGameOverPvP(CGUIGameWidget* widget, CUILayoutFile&& layout, const char* button, bool askHost);

 private:
  void OnMainMenuClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnLeaveAnswered(CUIDialog* dialog, EMessageBoxResult result);
  void OnReplayAnswered(CUIDialog* dialog, EMessageBoxResult result);
  void AskForReplay();

  CGUIGameWidget* m_widget;  // not owned
  // A question is open: further clicks ask nothing more.
  bool m_asking = false;
  bool m_askHost = true;
};
