#include "gui/GUIFactory.h"

#include "gui/GUIINetLobbyChatWidget.h"

namespace {

CUIWidget* CreateINetLobbyChatWidget(CUIWidget* parent, CXmlHandle& element) {
  return new CGUISharedWidgetSlot(parent, element, CGUIINetLobbyChatWidget::Acquire());
}

}  // namespace

CGUIFactory::CGUIFactory() {
  // The other game classes ("GUIActionButton", "GUICreateLoadAvatarWidget",
  // "GUIDaytimeWidget", "GUIEntityGroupButton", "GUIEntityPreviewWidget",
  // "GUIPregameChatWidget", "GUISkillTreeButton") register here with their widgets.
  RegisterClass(CGUIINetLobbyChatWidget::kName, &CreateINetLobbyChatWidget);
}

CGUIFactory::~CGUIFactory() { CGUIINetLobbyChatWidget::DestroyInstance(); }
