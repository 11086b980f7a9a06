#pragma once
// The common frame of the quest book's pages and the world map: a screen
// layer built from its layout (the "_01" twin on wide screens), hidden until
// the dialog manager shows it, with the open and close sounds, and the local
// player's data and command sender when the game has a local player.

#include <cstdint>
#include <string>

#include "ui/UIScreenLayer.h"

class CGUIGameWidget;
class CGUIIngameDialogManager;
class CGdPlayerBase;
class CLogCmdSender;
class CRPGData;

class CGUIIngameLayoutDialog : public CUIScreenLayer {
 public:
  static constexpr const char* kOpenSound = "base/sound/07_ui/ui_default_open.wav";
  static constexpr const char* kCloseSound = "base/sound/07_ui/ui_default_close.wav";

  // The layout "base\ui\dialogs\<name>.xml" (its "_01" twin when wide) when
  // it exists, else an empty full-screen layer of that name.
  CGUIIngameLayoutDialog(const std::string& name, CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget,
                         bool wide);

  void OnVisibleChanged(int32_t visible) override;

 protected:
  CGdPlayerBase* GetLocalPlayer() const;
  CRPGData* GetLocalData() const;
  // Null without a local player.
  CLogCmdSender* GetSender() const;

  CGUIIngameDialogManager* m_manager;  // not owned
  CGUIGameWidget* m_gameWidget;        // not owned

 private:
  bool m_wide;
  bool m_built = false;  // no sound for the hiding while it is built
};
