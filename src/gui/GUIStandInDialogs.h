#pragma once
// Dialogs whose only answer is Cancel (their close button or Escape),
// standing in for the ones their own work builds: the in-game load and save
// dialogs (built here, until their layouts come).

#include <cstdint>
#include <string>

#include "ui/UIDialog.h"

class CUIMouseEvent;

class CGUIStandInDialog : public CUIDialog {
 public:
  // A titled box with the line that the part is not
  // available yet and one Back button named `closeButton`.
  CGUIStandInDialog(const std::string& name, const std::string& titleTag, const std::string& closeButton);
  void OnCloseClicked(CUIWidget* sender, const CUIMouseEvent* e);
};

// The in-game load and save stand-ins.
inline constexpr const char* kGUIIngameLoadStandIn = "gui_dialog_ingame_load_campaign";
inline constexpr const char* kGUIIngameSaveStandIn = "gui_dialog_ingame_save_campaign";
inline constexpr const char* kGUIStandInBackButton = "gui_dialog_standin_back_btn";
