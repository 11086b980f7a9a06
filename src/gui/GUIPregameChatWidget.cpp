/*
 * Builds the chat panel from its layout file and ties its edit and button to a bound session.
 * Return and the send button both end in SendChatText, which only sends; a line becomes a row when
 * the session delivers it to OnMessage. The session pointer is not owned, so each way of losing it
 * goes through Unbind, which also takes the listener off.
 */
#include "gui/GUIPregameChatWidget.h"

#include <stdexcept>

#include "base/BaseFormat.h"
#include "base/BaseMemoryStream.h"
#include "base/DbgLogger.h"
#include "base/XmlFile.h"
#include "base/XmlHandle.h"
#include "net/NetChatMessage.h"
#include "net/NetJoinedSession.h"
#include "net/NetMsg.h"
#include "net/NetPlayer.h"
#include "ui/UICanvas.h"
#include "ui/UIDesktop.h"
#include "ui/UIEdit.h"
#include "ui/UILabelExt.h"
#include "ui/UIScrollView.h"

namespace {

constexpr const char16_t* kLineFormat =
    u"<body><span style=\"color:#ffc36400\">%1%:</span><span style=\"color:#ffffffff\"> %2%</span></body>";

// The layout file is named by game data: it stays below the dialogs folder.
bool IsPlainLayoutName(const std::string& name) {
  // Refuses empty names, names that start at a root and names with a colon. The loop then compares
  // whole path parts with "..", so "a/../b.xml" is refused while "a..b.xml" passes.
  if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos) return false;
  size_t start = 0;
  // The bound includes the end of the name: after a trailing separator the last part is empty,
  // finds no further separator and ends the loop.
  while (start <= name.size()) {
    const size_t end = name.find_first_of("/\\", start);
    const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..") return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

}  // namespace

CUIWidget* CreatePregameChatWidget(CUIWidget* parent, CXmlHandle& element) {
  return new CGUIPregameChatWidget(parent, element);
}

CGUIPregameChatWidget::CGUIPregameChatWidget(CUIWidget* parent, CXmlHandle& element) : CUIWidget(parent, element) {
  // Has to come before the FindChild calls, since the children they look for come from that file.
  // Each of them may be missing, and the later code tests for null.
  LoadChatConfig(element);
  m_output = dynamic_cast<CUIScrollView*>(FindChild("chat_output_view"));
  if (m_output) m_output->SetLayout(new CUILayoutList(0, -1));
  m_edit = dynamic_cast<CUIEdit*>(FindChild("chat_edit"));
  if (m_edit) {
    m_edit->SetTextColor(kEditTextColor);
    m_edit->SetSubmitDelegate(CBaseDelegateImpl2<CGUIPregameChatWidget, CUIEdit*, const std::u16string&>(
        this, &CGUIPregameChatWidget::OnChatEditReturn));
  }
  m_sendButton = FindChild("chat_send_btn");
  if (m_sendButton) {
    m_sendButton->SetRecord<kRecClick>(CBaseDelegateImpl2<CGUIPregameChatWidget, CUIWidget*, const CUIMouseEvent*>(
        this, &CGUIPregameChatWidget::OnSendClicked));
  }
}

CGUIPregameChatWidget::~CGUIPregameChatWidget() { Unbind(); }

void CGUIPregameChatWidget::LoadChatConfig(CXmlHandle& element) {
  std::string name;
  // Without the attribute nothing is loaded and the constructor goes on; a refused name or a file
  // that does not load throws out of it.
  if (!element.GetAttribute("chat_config_xml", name)) return;
  if (!IsPlainLayoutName(name)) throw std::runtime_error("CGUIPregameChatWidget: chat layout outside the dialogs: " + name);
  const std::string path = kLayoutFolder + name;
  CXmlFile file(path);
  if (!file.IsLoaded()) throw std::runtime_error("CGUIPregameChatWidget: chat layout missing or no XML: " + path);
  CXmlHandle root(file);
  m_container = new CUIWidget(this, root);
  AddChild(m_container);
}

void CGUIPregameChatWidget::SetJoinedSession(CNetJoinedSession* session) {
  // Binding the same session again must not register the listener twice.
  if (session == m_session) return;
  Unbind();
  m_session = session;
  if (m_session) m_session->AddListener(this, kListenerTag);
}

// Does nothing when no session is bound, so the destructor can call it after the session has
// already ended.
void CGUIPregameChatWidget::Unbind() {
  if (!m_session) return;
  m_session->RemoveListener(this);
  m_session = nullptr;
}

// Drops the pointer while the session reports its end, so that neither SendChatText nor the
// destructor uses it later.
void CGUIPregameChatWidget::OnSessionTerminated(uint32_t /*result*/) { Unbind(); }

void CGUIPregameChatWidget::OnSessionLeft() { Unbind(); }

void CGUIPregameChatWidget::SendChatText(const std::u16string& text) {
  if (text.empty() || !m_session) return;
  CBaseMemoryStreamOutput out;
  SChatMessage(text, 1).Write(out);
  m_session->SendToAll(kNetChannelChat, kNetMsgPregameChat,
                       CBaseMemoryStreamInput(out.GetData(), out.GetSize(), false), 0);
  // The line shows when the session brings it back, in the order lines arrive.
  if (m_edit) m_edit->SetText(u"");
}

void CGUIPregameChatWidget::OnChatEditReturn(CUIEdit* /*edit*/, const std::u16string& text) { SendChatText(text); }

void CGUIPregameChatWidget::OnSendClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (!m_edit) return;
  SendChatText(m_edit->GetText());
  // The click may have taken the focus from the edit; giving it back lets the next line be typed
  // at once.
  if (m_container) m_container->FocusChild(m_edit);
}

std::u16string CGUIPregameChatWidget::GetPlayerName(uint32_t playerId) const {
  if (!m_session) return {};
  for (CNetPlayer* player : m_session->GetPlayers()) {
    if (player && player->GetId() == playerId) return player->GetName();
  }
  return {};
}

// Name and text are typed by players, so both go through EscapeRichText before they join the
// markup.
std::u16string CGUIPregameChatWidget::FormatChatLine(const std::u16string& name, const std::u16string& text) {
  return FormatPositional(kLineFormat, {EscapeRichText(name), EscapeRichText(text)});
}

void CGUIPregameChatWidget::OnMessage(uint32_t senderId, const CNetMsg& msg) {
  if (msg.GetChannel() != kNetChannelChat || msg.GetKind() != kNetMsgPregameChat) return;
  // A line no edit could have typed is no line of this room.
  const int32_t editMax = m_edit ? m_edit->GetMaxLength() : -1;
  // An edit limit of 100 gives 100. No edit, or a negative limit, gives the payload limit instead,
  // since casting -1 would allow 4294967295.
  const uint32_t maxLength = editMax >= 0 ? static_cast<uint32_t>(editMax) : CNetMsg::kMaxPayload;
  SChatMessage line;
  // The sender's name comes from the session's player list, not from the message; a line that
  // fails the check adds no row.
  if (!NetReadChatLine(senderId, GetPlayerName(senderId), msg, maxLength, line, m_dropLog)) return;
  AddChatLine(senderId, line.GetText());
}

void CGUIPregameChatWidget::AddChatLine(uint32_t senderId, const std::u16string& text) {
  if (!m_output) return;
  // Leaves 15 units of the view's width free beside the text.
  const float width = m_output->GetRect().Width() - 15.0f;
  auto* label = new CUILabelExt("", u"", SUIRect{0, 0, width, 20}, nullptr);
  label->SetText(FormatChatLine(GetPlayerName(senderId), text));
  m_output->AddChild(label);
  // Has to follow AddChild, so that the end scrolled to includes the new line.
  m_output->ScrollToEnd();
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->PlayUISound(kLineSound, 1);
}
