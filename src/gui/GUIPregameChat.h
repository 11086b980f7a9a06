#pragma once
// The pre-game chat of a preparation room: its messages travel on the
// room's joined or hosted session. The room finds the chat in its layout and
// binds it through this; a layout without one has no chat.

class CNetJoinedSession;

class IGUIPregameChat {
 public:
  static constexpr const char* kClassName = "GUIPregameChatWidget";
  virtual ~IGUIPregameChat() = default;
  // Null unbinds.
  virtual void SetJoinedSession(CNetJoinedSession* session) = 0;
};
