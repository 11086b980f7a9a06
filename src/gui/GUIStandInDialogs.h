#pragma once
// Dialogs whose only answer is Cancel (their close button or Escape),
// standing in for the ones their own work builds: the options dialog (over
// its real layout) and the in-game load and save dialogs (built here, until
// their layouts come).

#include <cstdint>
#include <string>

#include "ui/UIDialog.h"

class CUILayoutFile;
class CUIMouseEvent;

class CGUIStandInDialog : public CUIDialog {
 public:
  // Over a layout: its close button answers Cancel.
  CGUIStandInDialog(CUILayoutFile&& layout, const std::string& closeButton);
  // Without a layout: a titled box with the line that the part is not
  // available yet and one Back button named `closeButton`.
  CGUIStandInDialog(const std::string& name, const std::string& titleTag, const std::string& closeButton);
  void OnCloseClicked(CUIWidget* sender, const CUIMouseEvent* e);
};

class CGUIDialogOptions final : public CGUIStandInDialog {
 public:
  static constexpr const char* kLayout = "base\\ui\\dialogs\\pg_dialog_options.xml";
  static constexpr const char* kCloseButton = "gui_dialog_options_cancel_button";
  // inGame 1 in a running game; `wide` takes the "_01" layout.
  CGUIDialogOptions(CUIWidget* parent, uint32_t inGame);
  CGUIDialogOptions(CUIWidget* parent, uint32_t inGame, uint32_t wide);
  uint32_t IsInGame() const { return m_inGame; }

 private:
  uint32_t m_inGame;
};

// The in-game load and save stand-ins.
inline constexpr const char* kGUIIngameLoadStandIn = "gui_dialog_ingame_load_campaign";
inline constexpr const char* kGUIIngameSaveStandIn = "gui_dialog_ingame_save_campaign";
inline constexpr const char* kGUIStandInBackButton = "gui_dialog_standin_back_btn";
