#pragma once
// The in-game interface's side of the tutorial hooks of the map scripts: the
// texts, their solving and the marker, which only change what this machine
// shows. The questions about the interface are not answered from it (each
// peer's interface differs, and the answers would steer the scripts apart):
// they keep the runtime's answer 0.

#include <cstdint>
#include <string>

#include "script/ScriptMainListener.h"

class CGUITutorialMarker;
class CGUITutorialWidget;

class CGUITutorialHelper final : public CScriptTutorialListener {
 public:
  CGUITutorialHelper(CGUITutorialWidget* widget, CGUITutorialMarker* marker) : m_widget(widget), m_marker(marker) {}

  void Say(uint32_t id, const std::string& tag, const std::string& text, uint8_t kind, uint32_t colour) override;
  void SetSolved(uint32_t id) override;
  // A rectangle of the virtual 1024 x 768 screen.
  void SetUIMarker(float x, float y, float width, float height, const std::string& texture) override;
  void ResetUIMarker() override;

 private:
  CGUITutorialWidget* m_widget;  // not owned, may be null
  CGUITutorialMarker* m_marker;  // not owned, may be null
};
