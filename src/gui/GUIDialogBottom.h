#pragma once
// The conversation bar of a running game: the bottom layer shows one spoken
// line at a time with its speaker, speech and skip button, and up to seven
// numbered answers; the top layer keeps the last line up while the answers
// are offered. The map's dialog scripts drive it through the game widget;
// what the player decides goes back to them only as commands 4035 (an
// answer) and 4034 (the end), so the bar changes no game data itself. The
// line timer counts the game's steps but is local display only.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "gd/entity/GdFigure.h"
#include "ui/UIScreenLayer.h"

class CGUIGameWidget;
class CUIKeyboardEvent;
class CUILayoutFile;
class CUIMouseEvent;

// A line, an answer choice or the show-choices mark, waiting to be shown.
struct SDialogBarEntry {
  uint32_t IsShowChoices = 0;
  uint32_t IsChoice = 0;
  std::string Tag;
  std::string TextTag;
  std::string Text;
  int32_t AnswerID = 0;
  uint32_t Color = 0xFFFFFF;  // 0x00RRGGBB
};

// An answer on a choice button; the end button answers -1.
struct SDialogBarAnswer {
  CUIWidget* Button = nullptr;
  uint8_t Number = 0;
  int32_t AnswerID = 0;
  uint32_t IsEnd = 0;
};

class CGUIDialogTop : public CUIScreenLayer {
 public:
  static constexpr const char* kLayout = "base\\ui\\dialogs\\gui_dialog_top.xml";

  explicit CGUIDialogTop(CGUIGameWidget* widget);
  ~CGUIDialogTop() override;

  void SetText(const std::u16string& text);
  void SetSpeaker(const std::u16string& text);
  void ClearText() { SetText(u""); }
  void ClearSpeaker() { SetSpeaker(u""); }
  CUIWidget* GetTextLabel() const { return m_text; }

 private:
  CGUIDialogTop(CUILayoutFile&& layout);
  CUIWidget* m_text = nullptr;
  CUIWidget* m_speaker = nullptr;
};

class CGUIDialogBottom : public CUIScreenLayer, public CGdFigureListener {
 public:
  static constexpr const char* kLayout = "base\\ui\\dialogs\\gui_dialog_bottom.xml";
  static constexpr size_t kChoiceButtons = 7;
  static constexpr float kNoSpeechSeconds = 1000.0f;
  static constexpr uint32_t kHoverColour = 0xFFE0A543;

  CGUIDialogBottom(CGUIDialogTop* top, CGUIGameWidget* widget);
  // Leaves the figures it listens to.
  ~CGUIDialogBottom() override;

  // The script's notifications (the game widget forwards them).
  void OnDialogBegin(const std::string& npcTag);
  void OnDialogSay(const std::string& tag, const std::string& textTag, const std::string& text, int32_t answerId,
                   uint32_t colour);
  void OnDialogChoice(const std::string& textTag, const std::string& text, int32_t answerId, uint32_t colour);
  void OnDialogShowChoices();
  void OnDialogEnd(const std::string& tag);

  // Space and the skip button: the next line, unless answers are offered.
  void Skip();

  int32_t OnTimer(int32_t timerId) override;
  void OnSlideStart(uint8_t value) override;
  void OnSlideEnd(uint8_t value) override;
  void OnFigureDied(CGdFigure* figure, uint32_t deathKind) override;
  void OnFigureDestroyed(CGdFigure* figure) override;

  // The line's and the speaker's text of a queued entry (markup).
  static std::u16string FormatLineText(const std::string& textTag, const std::string& text, uint32_t colour);
  static std::u16string FormatSpeakerName(const std::u16string& name);
  static std::u16string FormatChoiceText(uint32_t number, const std::string& textTag, const std::string& text);
  // The speech file's path without extension for the entity and the name:
  // the first that exists of root + gender folder + name and root + name
  // over the four data roots, else the last root's + name.
  static std::string BuildSpeechPath(const CGdEntity* entity, const std::string& name, const std::string& extension);

  // Inspection.
  const std::deque<SDialogBarEntry>& GetQueue() const { return m_queue; }
  const std::vector<SDialogBarAnswer>& GetAnswers() const { return m_answers; }
  const std::vector<CUIWidget*>& GetChoiceButtons() const { return m_choiceButtons; }
  CUIWidget* GetLineLabel() const { return m_line; }
  int32_t GetLineTimer() const { return m_lineTimer; }

 private:
  CGUIDialogBottom(CGUIDialogTop* top, CGUIGameWidget* widget, CUILayoutFile&& layout);
  void InitControls(const CUILayoutFile& layout);
  void ShowLine(const SDialogBarEntry& entry);
  void ShowChoices();
  void AdvanceQueue();
  void ChooseAnswer(const SDialogBarAnswer& answer);
  void ClearChoices();
  void ClearTexts();
  void EndDialog();
  void StartLineTimer(float seconds);
  void StopLineTimer();
  void ForgetFigures();
  void SendAnswer(int32_t answerId);
  std::string GetPlayerTag() const;

  void OnSkipClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnSkipMouseEnter(CUIWidget* sender, const CUIMouseEvent* e);
  void OnSkipMouseLeave(CUIWidget* sender, const CUIMouseEvent* e);
  void OnChoiceClick(CUIWidget* sender, const CUIMouseEvent* e);
  void OnChoiceKeyDown(CUIWidget* sender, const CUIKeyboardEvent* e);
  void OnChoiceMouseEnter(CUIWidget* sender, const CUIMouseEvent* e);
  void OnChoiceMouseLeave(CUIWidget* sender, const CUIMouseEvent* e);

  CGUIGameWidget* m_widget;  // not owned
  CGUIDialogTop* m_top;      // not owned
  std::deque<SDialogBarEntry> m_queue;
  std::vector<SDialogBarAnswer> m_answers;
  std::map<CUIWidget*, uint32_t> m_buttonColours;
  CUIWidget* m_line = nullptr;
  CUIWidget* m_speaker = nullptr;
  CUIWidget* m_skip = nullptr;
  std::vector<CUIWidget*> m_choiceButtons;
  int32_t m_lineTimer = 0;
  uint32_t m_waiting = 1;
  uint32_t m_endRequested = 0;
  std::string m_speakerTag;
  CGdFigure* m_npc = nullptr;     // listened to
  CGdFigure* m_avatar = nullptr;  // listened to
};
