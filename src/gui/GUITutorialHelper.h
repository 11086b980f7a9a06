#pragma once
// The in-game interface's side of the tutorial hooks of the map scripts: the
// texts, their solving and the marker, which only change what this machine
// shows, and the interface's view of the tutorial states. The questions about
// the interface are never answered inside a step (each peer's interface
// differs, and a replay has none): the script runtime keeps a table of the
// agreed answers, and once a frame this helper answers every question in it
// from the local interface and sends the answers that differ as commands.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "script/ScriptMainListener.h"
#include "script/ScriptTutorialTable.h"

class CGUITutorialMarker;
class CGUITutorialStates;
class CGUITutorialWidget;
class CLogCmdSender;

class CGUITutorialHelper final : public CScriptTutorialListener {
 public:
  // The game widget's answers to the questions about selections, dialogs,
  // the camera and the mouse tool.
  using Answerer = std::function<uint32_t(const SScriptTutorialQuery&)>;

  CGUITutorialHelper(CGUITutorialWidget* widget, CGUITutorialMarker* marker, CGUITutorialStates* states = nullptr)
      : m_widget(widget), m_marker(marker), m_states(states) {}

  void Say(uint32_t id, const std::string& tag, const std::string& text, uint8_t kind, uint32_t colour) override;
  void SetSolved(uint32_t id) override;
  // A rectangle of the virtual 1024 x 768 screen.
  void SetUIMarker(float x, float y, float width, float height, const std::string& texture) override;
  void ResetUIMarker() override;
  // The runtime's states changed in a step: the view follows.
  void SetState(const std::string& state) override;
  void ResetState(const std::string& state) override;

  void SetAnswerer(Answerer answerer) { m_answerer = std::move(answerer); }
  // This machine's answer: the texts from the tutorial panel, the rest from
  // the answerer (0 without one).
  uint32_t Answer(const SScriptTutorialQuery& query) const;
  // Once a frame, in a game whose player answers (single player, no
  // replay): sends each answer that differs from the table's, once until the
  // local answer changes again.
  void SendAnswers(const CScriptTutorialTable& table, CLogCmdSender& sender);
  // The avatar portrait's right click sets its tutorial state in a step.
  static void SendPortraitClick(CLogCmdSender& sender);
  // Once a frame: the view follows the runtime's states where they changed
  // since the last call (a savegame loaded); states the view holds on its
  // own stay.
  void SyncStates(const CScriptTutorialTable& table);

 private:
  CGUITutorialWidget* m_widget;   // not owned, may be null
  CGUITutorialMarker* m_marker;   // not owned, may be null
  CGUITutorialStates* m_states;   // not owned, may be null
  Answerer m_answerer;
  std::map<std::string, uint32_t> m_sent;  // key -> the answer last sent
  std::set<std::string> m_synced;          // the runtime's states at the last sync
};
