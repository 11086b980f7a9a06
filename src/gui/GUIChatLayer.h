#pragma once
// The chat of a running network game: Return opens the input (Shift+Return
// to the own team), a line goes as message 710 to every player or to the
// team, and every receiver, the sender included, lists it in the sender's
// colour under the sender's name and the target. Lines fade out after 30
// seconds of the frame timer; at most 20 stay. Every line also goes into the
// game's message log. Without a session the layer is hidden and inert.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "log/LogGameSetup.h"
#include "net/NetDropLog.h"
#include "net/NetListeners.h"
#include "ui/UIScreenLayer.h"

class CGUIGameWidget;
class CNetJoinedSession;
class CUIEdit;
class CUILabelExt;
class CUILayoutFile;
class CUIScrollView;

struct SGUIChatLine {
  CUILabelExt* label = nullptr;  // the output view's
  float arrival = 0;
  float fadeStart = 0;
  std::u16string name;
  std::u16string message;
  uint32_t colour = 0;
  uint32_t fadedColour = 0;
  // The target word the line arrived with stays while it fades.
  uint32_t toAll = 1;
};

class CGUIChatLayer final : public CUIScreenLayer, public CNetJoinedSessionListener {
 public:
  static constexpr const char* kLayout = "base\\ui\\dialogs\\gui_chat_layer.xml";
  static constexpr const char* kListenerTag = "CGUIChatLayer::CGUIChatLayer()";
  static constexpr const char* kLineSound = "base/sound/07_ui/ui_goto.wav";
  static constexpr size_t kMaxLines = 20;
  static constexpr float kFadeAfter = 30.0f;
  static constexpr float kFadeSeconds = 5.0f;
  static constexpr uint32_t kMessageLogKind = 3;

  // The game widget may be null (no local player, no message log, white names).
  CGUIChatLayer(CGUIGameWidget* gameWidget, CNetJoinedSession* session, const SGameSetup& setup);
  ~CGUIChatLayer() override;

  void Update() override;
  CUIWidget* GetWidgetAtPoint(SUIPoint) override { return nullptr; }

  // 1 to the own team, 0 to all; the input opens at the next update.
  void OpenInput(uint32_t team);
  bool IsInputOpen() const;
  bool HasSession() const { return m_session != nullptr; }
  void SendChatLine(const std::u16string& text);
  void AddChatLine(uint32_t senderId, uint32_t toAll, const std::u16string& message);
  // The network ids of the own team's players still in the session, the
  // local player's included; empty without a local team.
  std::set<uint32_t> GetTeamRecipients() const;
  std::u16string BuildChatText(const std::u16string& name, const std::u16string& message, uint32_t toAll,
                               uint32_t colour) const;

  void OnMessage(uint32_t senderId, const CNetMsg& msg) override;
  void OnSessionTerminated(uint32_t result) override;
  void OnSessionLeft() override;

  CUIEdit* GetEdit() const { return m_edit; }
  CUIScrollView* GetOutputView() const { return m_output; }
  CUIWidget* GetTargetLabel() const { return m_targetLabel; }
  const std::vector<SGUIChatLine>& GetLines() const { return m_lines; }
  uint32_t GetTarget() const { return m_target; }

 private:
  CGUIChatLayer(CGUIGameWidget* gameWidget, CNetJoinedSession* session, const SGameSetup& setup,
                CUILayoutFile&& layout);
  void InitControls(const CUILayoutFile& layout);
  void OnInputEntered(CUIEdit* edit, const std::u16string& text);
  void OnInputLostFocus(CUIWidget* widget, CUIWidget* next);
  void CloseInput();
  void Unbind();
  const SGameSetupPlayer* FindSetupPlayer(uint32_t networkId) const;
  uint32_t PlayerColour(uint32_t networkId) const;
  bool LocalTeam(uint8_t& team) const;

  uint32_t m_active = 0;
  CNetJoinedSession* m_session = nullptr;  // not owned
  CUIEdit* m_edit = nullptr;
  CUIScrollView* m_output = nullptr;
  SGameSetup m_setup;
  uint32_t m_target = 0;
  CGUIGameWidget* m_gameWidget = nullptr;  // not owned
  CUIWidget* m_targetLabel = nullptr;
  std::vector<SGUIChatLine> m_lines;
  uint32_t m_openRequest = 0;
  CNetDropLog m_dropLog;
};
