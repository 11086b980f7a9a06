#pragma once
// The panel in which the tutorial talks to the player: texts queued by the
// map's scripts, shown one at a time as rich text with their speech, each for
// at least its speaking time, then gone by themselves (kind 1, "Info"), once
// solved (kind 0, "Action") or only through the continue button (other
// kinds). Every text shown also goes to the message log. The queue and the
// current text are a record of the savegame's interface state.

#include <cstdint>
#include <deque>
#include <string>

#include "ui/UIWidget.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CGUIGameWidget;
class IGUISpeech;

struct SGUITutorialText {
  uint32_t Id = 0;
  std::string Tag;
  std::string Text;  // shown with the tag when the tag has no text
  uint8_t Kind = 0;  // 0 Action, 1 Info
  uint32_t Colour = 0;
  uint32_t Solved = 0;
  uint32_t Elapsed = 0;

  // Version 1; version 0 has no elapsed field.
  void Save(CBaseStreamOutput& out) const;
  void Load(CBaseStreamInput& in);
};

class CGUITutorialWidget : public CUIWidget {
 public:
  static constexpr const char* kLayout = "base\\ui\\dialogs\\gui_tutorial_widget.xml";
  static constexpr float kDefaultSeconds = 5.0f;
  static constexpr uint8_t kKindAction = 0;
  static constexpr uint8_t kKindInfo = 1;

  // The layout's "_01" twin when wide; a missing layout leaves an empty panel.
  CGUITutorialWidget(CGUIGameWidget* gameWidget, bool wide);
  ~CGUITutorialWidget() override;

  void AddText(uint32_t id, const std::string& tag, const std::string& text, uint8_t kind, uint32_t colour);
  void ShowNext();
  // The game's start behind the load screen: a text that became current
  // while the load screen hid it is shown again from its start (the map
  // script's first line comes in the first step); without one, ShowNext.
  // Either way its line is in the message log once.
  void ShowAtGameStart();
  void SetSolved(uint32_t id);
  bool IsTextOnScreen(uint32_t id) const { return m_current.Id == id; }
  bool IsTextFinished(uint32_t id) const;
  void Suspend();
  void Resume();
  void OnContinueClicked(CUIWidget* sender, const CUIMouseEvent* e);
  int32_t OnTimer(int32_t timerId) override;

  // Version 1: u8 version, u32 count (queue + current), u32 shown flag, the texts.
  void Save(CBaseStreamOutput& out) const;
  // Appends the stored texts to the queue; none becomes current.
  void Load(CBaseStreamInput& in);

  static std::u16string BuildText(const std::string& tag, const std::string& text, uint32_t colour);

  // Tests install a speech of their own; else the game widget's.
  void SetSpeech(IGUISpeech* speech) { m_speech = speech; }
  bool HasCurrent() const { return m_hasCurrent; }
  const SGUITutorialText& GetCurrent() const { return m_current; }
  const std::deque<SGUITutorialText>& GetQueue() const { return m_queue; }
  uint32_t GetShownFlag() const { return m_shown; }
  int32_t GetTimerId() const { return m_timer; }
  CUIWidget* GetContinueButton() const { return m_continue; }

 private:
  // Shown again (the game's start), a text is not written to the log again.
  void ShowText(const SGUITutorialText& text, bool addToLog);
  void ClearCurrent();
  void FitHeight();
  void StopSpeech();
  IGUISpeech* Speech() const;
  void ShowContinue(bool show);

  CGUIGameWidget* m_gameWidget;  // not owned
  IGUISpeech* m_speech = nullptr;
  std::deque<SGUITutorialText> m_queue;
  SGUITutorialText m_current;
  bool m_hasCurrent = false;
  // The queue's first text is a loaded one whose line the log already holds.
  bool m_firstLogged = false;
  uint32_t m_shown = 1;
  int32_t m_timer = 0;
  float m_initialHeight = 0;
  CUIWidget* m_output = nullptr;
  CUIWidget* m_continue = nullptr;
};
