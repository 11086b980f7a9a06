#pragma once
// The owner of the action lists of the action bars. Actions reach the game
// widget and the session's command sender through it.

class CGUIGameWidget;
class CLogCmdSender;

class CGUIActionMain {
 public:
  CGUIActionMain(CGUIGameWidget* gameWidget, CLogCmdSender* sender) : m_gameWidget(gameWidget), m_sender(sender) {}
  virtual ~CGUIActionMain() = default;
  CGUIActionMain(const CGUIActionMain&) = delete;
  CGUIActionMain& operator=(const CGUIActionMain&) = delete;

  CGUIGameWidget* GetGameWidget() const { return m_gameWidget; }
  CLogCmdSender* GetCmdSender() const { return m_sender; }

 private:
  CGUIGameWidget* m_gameWidget;
  CLogCmdSender* m_sender;
};
