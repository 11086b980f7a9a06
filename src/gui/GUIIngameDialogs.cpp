#include "gui/GUIIngameDialogs.h"

#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "gui/GUIGameWidget.h"
#include "ui/UILayoutFile.h"

CGUIIngameStandInDialog::CGUIIngameStandInDialog(const std::string& name, CGUIIngameDialogManager* manager,
                                                 CGUIGameWidget* gameWidget, bool wide)
    : CUIWidget(name, u"", SUIRect{0, 0, 1024, 768}, nullptr), m_manager(manager), m_gameWidget(gameWidget) {
  const std::string layout = "base\\ui\\dialogs\\" + name + ".xml";
  if (CFsFileSystem::Instance()->FileExists(layout)) {
    CUILayoutFile file(layout, wide, "GUI");
    ReadXmlAttributes(file.Root());
  }
  SetVisible(0);
}


CGUIQuestDescriptionDialog::CGUIQuestDescriptionDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget,
                                                       bool wide)
    : CGUIIngameStandInDialog("gui_quest_description_dialog", manager, gameWidget, wide) {}

CGUIQuestListDialog::CGUIQuestListDialog(CGUIIngameDialogManager* manager, CGUIQuestDescriptionDialog* description,
                                         CGUIGameWidget* gameWidget, bool wide)
    : CGUIIngameStandInDialog("gui_quest_list_dialog", manager, gameWidget, wide), m_description(description) {}

CGUIWorldMapDialog::CGUIWorldMapDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide)
    : CGUIIngameStandInDialog("gui_world_map_dialog", manager, gameWidget, wide) {}
