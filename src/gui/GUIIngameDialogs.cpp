#include "gui/GUIIngameDialogs.h"

#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "gui/GUIGameWidget.h"
#include "log/LogCmdSender.h"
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

CGUIEquipmentDialog::CGUIEquipmentDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide)
    : CGUIIngameStandInDialog("gui_equipment_dialog", manager, gameWidget, wide) {}

void CGUIEquipmentDialog::SelectPartyMember(uint32_t member) {
  m_selected = member;
  ShowMember(member);
}

void CGUIEquipmentDialog::ReturnMouseItem() {
  CLogCmdSender* sender = m_gameWidget ? m_gameWidget->GetCmdSender() : nullptr;
  if (sender && sender->GetLocalPlayer()) sender->SendCmdReturnCursorItem();
}

CGUIInventoryDialog::CGUIInventoryDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide)
    : CGUIIngameStandInDialog("gui_inventory_dialog", manager, gameWidget, wide) {}

void CGUIInventoryDialog::BuildPage(uint32_t /*member*/, uint32_t /*flag*/) {}

CGUILootDialog::CGUILootDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide)
    : CGUIIngameStandInDialog("gui_loot_dialog", manager, gameWidget, wide) {}

void CGUILootDialog::Close() {
  ++m_closeCount;
  CLogCmdSender* sender = m_gameWidget ? m_gameWidget->GetCmdSender() : nullptr;
  if (sender) sender->SendCmdLootClose(m_container);
  SetVisible(0);
}

CGUIMerchantDialog::CGUIMerchantDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide)
    : CGUIIngameStandInDialog("gui_merchant_dialog", manager, gameWidget, wide) {}

CGUIQuestDescriptionDialog::CGUIQuestDescriptionDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget,
                                                       bool wide)
    : CGUIIngameStandInDialog("gui_quest_description_dialog", manager, gameWidget, wide) {}

CGUIQuestListDialog::CGUIQuestListDialog(CGUIIngameDialogManager* manager, CGUIQuestDescriptionDialog* description,
                                         CGUIGameWidget* gameWidget, bool wide)
    : CGUIIngameStandInDialog("gui_quest_list_dialog", manager, gameWidget, wide), m_description(description) {}

CGUIWorldMapDialog::CGUIWorldMapDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide)
    : CGUIIngameStandInDialog("gui_world_map_dialog", manager, gameWidget, wide) {}
