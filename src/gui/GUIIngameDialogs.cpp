/*
 * Builds a screen layer from its named layout when that file exists, plays a sound when its
 * visibility changes after construction, and gives derived dialogs null-checked access to the
 * local player, its data and its command sender through the game widget.
 */
#include "gui/GUIIngameDialogs.h"

#include "base/FsFileSystem.h"
#include "gui/GUIGameWidget.h"
#include "log/LogCmdSender.h"
#include "ui/UIDesktop.h"
#include "ui/UILayoutFile.h"

CGUIIngameLayoutDialog::CGUIIngameLayoutDialog(const std::string& name, CGUIIngameDialogManager* manager,
                                               CGUIGameWidget* gameWidget, bool wide)
    : CUIScreenLayer(name, u"", SUIRect{0, 0, 1024, 768}, nullptr),
      m_manager(manager),
      m_gameWidget(gameWidget),
      m_wide(wide) {
  const std::string layout = "base\\ui\\dialogs\\" + name + ".xml";
  if (CFsFileSystem::Instance()->FileExists(layout)) {
    CUILayoutFile file(layout, wide, "GUI");
    ReadXmlAttributes(file.Root());
  }
  // Hiding comes before m_built is set, so this first visibility change stays silent.
  SetVisible(0);
  m_built = true;
}

void CGUIIngameLayoutDialog::OnVisibleChanged(int32_t visible) {
  if (CUIDesktop* desktop = CUIDesktop::Instance(); desktop && m_built) {
    desktop->PlayUISound(visible ? kOpenSound : kCloseSound, 1);
  }
  CUIScreenLayer::OnVisibleChanged(visible);
}

CGdPlayerBase* CGUIIngameLayoutDialog::GetLocalPlayer() const {
  return m_gameWidget ? m_gameWidget->GetLocalPlayer() : nullptr;
}

CRPGData* CGUIIngameLayoutDialog::GetLocalData() const {
  return m_gameWidget ? m_gameWidget->GetLocalRPGData() : nullptr;
}

CLogCmdSender* CGUIIngameLayoutDialog::GetSender() const {
  CLogCmdSender* sender = m_gameWidget ? m_gameWidget->GetCmdSender() : nullptr;
  // A sender without a local player counts as none, so callers need just one null test before
  // sending.
  return sender && sender->GetLocalPlayer() ? sender : nullptr;
}
