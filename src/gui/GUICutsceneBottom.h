#pragma once
// The subtitle bar of a scripted cut-scene: the line a figure or object
// speaks with the speaker's name, its speech and talk animation, each line up
// for the length of its speech (5.5 s without one). The bar's line timer is
// display only: the scripts wait for the line's countdown that the say action
// sets in the step. Escape skips as command 4050, so every peer and every
// replay skips at the same step; once it ran, the rest of the lines are only
// logged, one a step.

#include <cstdint>
#include <deque>
#include <string>

#include "gd/entity/GdIdAdministrationListener.h"
#include "ui/UIScreenLayer.h"

class CGUIGameWidget;
class CUILayoutFile;

struct SCutsceneLine {
  std::string SpeakerTag;
  std::string TextTag;
  std::string Text;
  uint32_t Gesture = 0;
};

class CGUICutsceneBottom : public CUIScreenLayer, public CGdIdAdministrationListener {
 public:
  static constexpr const char* kLayout = "base\\ui\\dialogs\\gui_cutscene_bottom.xml";
  static constexpr const char* kTopLayout = "base\\ui\\dialogs\\gui_cutscene_top.xml";
  static constexpr float kLineSeconds = 5.0f;

  explicit CGUICutsceneBottom(CGUIGameWidget* widget);
  ~CGUICutsceneBottom() override;

  void Begin(const std::string& music);
  void AddLine(const std::string& textTag, const std::string& speakerTag, const std::string& text, uint32_t gesture);
  void RequestEnd();
  // Escape: the speech stops and command 4050 goes out.
  void Skip();
  void OnSkipCutscene() override;
  int32_t OnTimer(int32_t timerId) override;

  static std::u16string FormatLineText(const std::u16string& name, const std::string& textTag,
                                       const std::string& text, bool withName);
  static std::u16string FormatSpeakerName(const std::u16string& name);

  const std::deque<SCutsceneLine>& GetQueue() const { return m_queue; }
  CUIWidget* GetTextLabel() const { return m_text; }
  int32_t GetLineTimer() const { return m_lineTimer; }

 private:
  CGUICutsceneBottom(CGUIGameWidget* widget, CUILayoutFile&& layout);
  void ShowLine();
  void End();
  void StopSpeaker();

  std::deque<SCutsceneLine> m_queue;
  CGUIGameWidget* m_widget;  // not owned
  CUIWidget* m_text = nullptr;
  CUIWidget* m_speaker = nullptr;
  int32_t m_lineTimer = 0;
  uint32_t m_endRequested = 0;
  uint32_t m_skip = 0;
  std::string m_speakerTag;
  uint32_t m_musicStarted = 0;
};
