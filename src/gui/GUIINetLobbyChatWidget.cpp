#include "gui/GUIINetLobbyChatWidget.h"

namespace {

// Interface state of the running application cycle; DestroyInstance clears it.
CGUIINetLobbyChatWidget* g_lobbyChat = nullptr;

}  // namespace

CGUIINetLobbyChatWidget::CGUIINetLobbyChatWidget() : CUIWidget(kName, u"", SUIRect{0, 0, 1, 1}, nullptr) {}

CGUIINetLobbyChatWidget::~CGUIINetLobbyChatWidget() {
  if (g_lobbyChat == this) g_lobbyChat = nullptr;
}

CGUIINetLobbyChatWidget* CGUIINetLobbyChatWidget::GetInstance() { return g_lobbyChat; }

CGUIINetLobbyChatWidget* CGUIINetLobbyChatWidget::Acquire() {
  if (!g_lobbyChat) g_lobbyChat = new CGUIINetLobbyChatWidget();
  return g_lobbyChat;
}

void CGUIINetLobbyChatWidget::DestroyInstance() {
  CGUIINetLobbyChatWidget* chat = g_lobbyChat;
  if (!chat) return;
  g_lobbyChat = nullptr;
  if (CUIWidget* parent = chat->GetParent()) parent->RemoveChild(chat, 0);
  delete chat;
}

CGUISharedWidgetSlot::CGUISharedWidgetSlot(CUIWidget* parent, CXmlHandle& element, CUIWidget* shared)
    : CUIWidget(parent, element), m_shared(shared) {
  SetBackgroundColor(0);
  if (CUIWidget* previous = m_shared->GetParent()) previous->RemoveChild(m_shared, 0);
  const SUIRect& r = GetRect();
  m_shared->SetRect(SUIRect{0, 0, r.right - r.left, r.bottom - r.top}, 1);
  AddChild(m_shared);
}

CGUISharedWidgetSlot::~CGUISharedWidgetSlot() {
  // Another layout may have taken the panel over since, or it may be gone:
  // only a pointer comparison, never a look at it.
  if (IndexOfChild(m_shared) >= 0) RemoveChild(m_shared, 0);
}
