#include "gui/GUITutorialHelper.h"

#include "gui/GUITutorialMarker.h"
#include "gui/GUITutorialWidget.h"

void CGUITutorialHelper::Say(uint32_t id, const std::string& tag, const std::string& text, uint8_t kind,
                             uint32_t colour) {
  if (m_widget) m_widget->AddText(id, tag, text, kind, colour);
}

void CGUITutorialHelper::SetSolved(uint32_t id) {
  if (m_widget) m_widget->SetSolved(id);
}

void CGUITutorialHelper::SetUIMarker(float x, float y, float width, float height, const std::string& texture) {
  if (m_marker) m_marker->SetMarker({x, y, x + width, y + height}, texture);
}

void CGUITutorialHelper::ResetUIMarker() {
  if (m_marker) m_marker->ResetMarker();
}
