/*
 * Maps class names to creator functions, so a layout element that names a class yields a new
 * widget under its parent.
 */
#include "gui/GUIFactory.h"

#include "gui/GUIActionButton.h"
#include "gui/GUICreateLoadAvatarWidget.h"
#include "gui/GUIDayTimeWidget.h"
#include "gui/GUIEntityGroupButton.h"
#include "gui/GUIEntityPreviewWidget.h"
#include "gui/GUIINetLobbyChatWidget.h"
#include "gui/GUIPregameChatWidget.h"
#include "gui/GUISkillTreeButton.h"

namespace {

// The new object is a slot around the widget Acquire() hands out: two elements of this class give
// two slots.
CUIWidget* CreateINetLobbyChatWidget(CUIWidget* parent, CXmlHandle& element) {
  return new CGUISharedWidgetSlot(parent, element, CGUIINetLobbyChatWidget::Acquire());
}

// Fits classes with a (parent, element) constructor; others need their own creator, as above.
template <class T>
CUIWidget* Create(CUIWidget* parent, CXmlHandle& element) {
  return new T(parent, element);
}

}  // namespace

CGUIFactory::CGUIFactory() {
  RegisterClass(CGUIINetLobbyChatWidget::kName, &CreateINetLobbyChatWidget);
  RegisterClass(IGUIPregameChat::kClassName, &CreatePregameChatWidget);
  RegisterClass(CGUICreateLoadAvatarWidget::kName, &Create<CGUICreateLoadAvatarWidget>);
  RegisterClass(CGUIEntityPreviewWidget::kName, &Create<CGUIEntityPreviewWidget>);
  RegisterClass(CGUIActionButton::kName, &Create<CGUIActionButton>);
  RegisterClass(CGUIDayTimeWidget::kName, &Create<CGUIDayTimeWidget>);
  RegisterClass(CGUIEntityGroupButton::kName, &Create<CGUIEntityGroupButton>);
  RegisterClass(CGUISkillTreeButton::kName, &Create<CGUISkillTreeButton>);
}

// Ends the widget the slots were given, so no slot may use it afterwards.
CGUIFactory::~CGUIFactory() { CGUIINetLobbyChatWidget::DestroyInstance(); }
