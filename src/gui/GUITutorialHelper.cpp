/*
 * Passes the scripts' tutorial calls to the text widget, the marker and the state view, skipping a
 * call whose target is null. In the other direction, SendAnswers sends differing local answers as
 * commands and never writes the table itself. Between frames, m_sent holds answers still under way
 * and m_synced the states last copied.
 */
#include "gui/GUITutorialHelper.h"

#include "gui/GUITutorialMarker.h"
#include "gui/GUITutorialStates.h"
#include "gui/GUITutorialWidget.h"
#include "log/LogCmdSender.h"

void CGUITutorialHelper::Say(uint32_t id, const std::string& tag, const std::string& text, uint8_t kind,
                             uint32_t colour) {
  if (m_widget) m_widget->AddText(id, tag, text, kind, colour);
}

void CGUITutorialHelper::SetSolved(uint32_t id) {
  if (m_widget) m_widget->SetSolved(id);
}

// Takes a size where the marker wants edges: 100, 50, 200, 30 becomes 100, 50, 300, 80.
void CGUITutorialHelper::SetUIMarker(float x, float y, float width, float height, const std::string& texture) {
  if (m_marker) m_marker->SetMarker({x, y, x + width, y + height}, texture);
}

void CGUITutorialHelper::ResetUIMarker() {
  if (m_marker) m_marker->ResetMarker();
}

void CGUITutorialHelper::SetState(const std::string& state) {
  if (m_states) m_states->SetState(state);
}

void CGUITutorialHelper::ResetState(const std::string& state) {
  if (m_states) m_states->ResetState(state);
}

uint32_t CGUITutorialHelper::Answer(const SScriptTutorialQuery& query) const {
  switch (query.hook) {
    // Without a widget both text questions give 0 and do not reach the answerer.
    case EScriptTutorialHook::IsTextOnScreen:
      return m_widget && m_widget->IsTextOnScreen(query.a) ? 1 : 0;
    case EScriptTutorialHook::IsTextFinished:
      return m_widget && m_widget->IsTextFinished(query.a) ? 1 : 0;
    default:
      return m_answerer ? m_answerer(query) : 0;
  }
}

void CGUITutorialHelper::SendAnswers(const CScriptTutorialTable& table, CLogCmdSender& sender) {
  for (const auto& [key, query] : table.GetQueries()) {
    const uint32_t answer = Answer(query);
    auto sent = m_sent.find(key);
    if (answer == query.value) {
      // The table agrees, so the entry goes; if the table's value later moves away, the same
      // answer can be sent again.
      if (sent != m_sent.end()) m_sent.erase(sent);
      continue;
    }
    // Sent already and on its way to a step.
    if (sent != m_sent.end() && sent->second == answer) continue;
    m_sent[key] = answer;
    sender.SendCmdTutorialAnswer(key, answer);
  }
}

void CGUITutorialHelper::SendPortraitClick(CLogCmdSender& sender) {
  sender.SendCmdTutorialAnswer(CScriptTutorialTable::PortraitStateKey(), 1);
}

void CGUITutorialHelper::SyncStates(const CScriptTutorialTable& table) {
  if (!m_states || table.GetStates() == m_synced) return;
  // Resetting only names from the last sync spares the view's own: {a, b} followed by {b, c}
  // resets a, then sets b and c.
  for (const std::string& name : m_synced) {
    if (!table.IsStateSet(name)) m_states->ResetState(name);
  }
  for (const std::string& name : table.GetStates()) m_states->SetState(name);
  m_synced = table.GetStates();
}
