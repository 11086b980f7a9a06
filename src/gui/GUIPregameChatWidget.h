#pragma once
// The chat panel of the preparation rooms: every line typed goes to all
// players of the room's session as message 711, and every player's panel,
// the sender's included, shows each line when it arrives, under the sender's
// session name. Its edit, output view and send button come from the layout
// file the element names ("chat_config_xml").

#include <cstdint>
#include <string>

#include "gui/GUIPregameChat.h"
#include "net/NetDropLog.h"
#include "net/NetListeners.h"
#include "ui/UIWidget.h"

class CUIEdit;
class CUIScrollView;
class CXmlHandle;

class CGUIPregameChatWidget final : public CUIWidget, public IGUIPregameChat, public CNetJoinedSessionListener {
 public:
  static constexpr const char* kLayoutFolder = "base/ui/dialogs/";
  static constexpr const char* kLineSound = "base/sound/07_ui/ui_goto.wav";
  static constexpr const char* kListenerTag = "CGUIPregameChatWidget::SetJoinedSession()";
  static constexpr uint32_t kEditTextColor = 0xFFBFB6A0;

  CGUIPregameChatWidget(CUIWidget* parent, CXmlHandle& element);
  ~CGUIPregameChatWidget() override;

  // Binds the panel to the session (null unbinds); an earlier session is
  // let go first, so that it never calls a panel that has gone.
  void SetJoinedSession(CNetJoinedSession* session) override;
  CNetJoinedSession* GetJoinedSession() const { return m_session; }
  // Sends a non-empty line while a session is bound and empties the edit;
  // otherwise the edit keeps what was typed.
  void SendChatText(const std::u16string& text);
  void AddChatLine(uint32_t senderId, const std::u16string& text);
  // The player's session name; empty without a session or such a player.
  std::u16string GetPlayerName(uint32_t playerId) const;
  // The rich text of one shown line.
  static std::u16string FormatChatLine(const std::u16string& name, const std::u16string& text);

  void OnMessage(uint32_t senderId, const CNetMsg& msg) override;
  void OnSessionTerminated(uint32_t result) override;
  void OnSessionLeft() override;

  CUIScrollView* GetOutputView() const { return m_output; }
  CUIEdit* GetChatEdit() const { return m_edit; }

 private:
  void LoadChatConfig(CXmlHandle& element);
  void OnChatEditReturn(CUIEdit* edit, const std::u16string& text);
  void OnSendClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void Unbind();

  CUIWidget* m_container = nullptr;
  CUIScrollView* m_output = nullptr;
  CUIEdit* m_edit = nullptr;
  CUIWidget* m_sendButton = nullptr;
  CNetJoinedSession* m_session = nullptr;  // not owned
  CNetDropLog m_dropLog;
};

// The widget factory's maker of "GUIPregameChatWidget".
CUIWidget* CreatePregameChatWidget(CUIWidget* parent, CXmlHandle& element);
