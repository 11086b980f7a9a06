/*
 * Plays a scripted conversation from one queue, m_queue, that the script's notifications fill with
 * lines, answer choices and a mark for offering them. The line timer, the skip button and the end
 * of the layer's slide all lead to AdvanceQueue, which shows the next line, offers the answers or
 * ends the dialog. m_lineTimer is nonzero while a line is up and m_answers is filled while answers
 * are offered, and the handlers decide by these two what is allowed. OnDialogBegin must come
 * first, since it resets the state that the other notifications test. Answers and the end leave
 * through the widget's command sender.
 */
#include "gui/GUIDialogBottom.h"

#include <cstdio>

#include "base/StringConversion.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIEntityTexts.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUILocalization.h"
#include "gui/GUIMessageLog.h"
#include "gui/GUISpeech.h"
#include "log/LogCmdSender.h"
#include "log/LogTrigger.h"
#include "ui/UIDesktop.h"
#include "res/ResMain.h"
#include "script/actions/ScriptActionCutScene.h"
#include "ui/BaseDelegate.h"
#include "ui/UIEvent.h"
#include "ui/UILayoutFile.h"
#include "ui/UIScreenLayout.h"
#include "ui/UITimerManager.h"

namespace {
constexpr uint32_t kDialogWhite = 0xFFFFFFFFu;
constexpr int32_t kDialogKeyEscape = 48;
// OnDialogBegin fades the music to this level and EndDialog brings it back to 1.0 at the same
// rate.
constexpr float kDialogMusicDimmed = 0.3f;
constexpr float kDialogMusicFadeRate = 1.5f;

const char16_t kDialogSkipWhite[] = u"<body><span style=\"text-align:center;color:#ffffffff\">%1%</span></body>";
const char16_t kDialogSkipHover[] = u"<body><span style=\"text-align:center;color:#ffe0a543\">%1%</span></body>";

// Replaces the first "%1%" only, whose length is the 3 below; "%1%:" with "Anna" gives "Anna:". A
// format without the placeholder comes back unchanged.
std::u16string DialogFill(const std::u16string& format, const std::u16string& text) {
  std::u16string out = format;
  const size_t at = out.find(u"%1%");
  if (at != std::u16string::npos) out.replace(at, 3, text);
  return out;
}

// An empty tag gives null, so m_speakerTag can be passed in before a line has set it.
CGdEntity* DialogEntityByTag(const std::string& tag) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  return registry && !tag.empty() ? registry->GetEntityByScriptTag(tag) : nullptr;
}

bool DialogSpeaks(const CGdEntity* entity) {
  const uint32_t category = entity ? entity->GetCategory() : 0;
  return category == kGdCategoryFigure || category == kGdCategoryObject;
}

// The localized dialog text without its markup, or "[tag] text".
std::u16string DialogLineText(const std::string& textTag, const std::string& text) {
  const CResMain* res = CResMain::Instance();
  if (res && res->StringExistsDialog(textTag)) return GUIStripTags(res->StringGetDialog(textTag).GetText());
  return u"[" + AnsiToWide(textTag) + u"] " + AnsiToWide(text);
}
}  // namespace

// ---- The top layer ---------------------------------------------------------------------------

CGUIDialogTop::CGUIDialogTop(CGUIGameWidget* /*widget*/)
    : CGUIDialogTop(CUILayoutFile(kLayout, UIIsWideScreen() != 0, "GUI")) {}

// The public constructor delegates here so that the temporary layout lives through the whole body,
// which still reads its path.
CGUIDialogTop::CGUIDialogTop(CUILayoutFile&& layout) : CUIScreenLayer(nullptr, layout.Root()) {
  m_text = &UIRequireWidget(*this, layout.GetPath(), "gui_dialog_top_text_lbl");
  m_speaker = &UIRequireWidget(*this, layout.GetPath(), "gui_dialog_top_npc_lbl");
}

CGUIDialogTop::~CGUIDialogTop() = default;

void CGUIDialogTop::SetText(const std::u16string& text) { m_text->SetText(text); }
void CGUIDialogTop::SetSpeaker(const std::u16string& text) { m_speaker->SetText(text); }

// ---- The bar ------------------------------------------------------------------------------------

CGUIDialogBottom::CGUIDialogBottom(CGUIDialogTop* top, CGUIGameWidget* widget)
    : CGUIDialogBottom(top, widget, CUILayoutFile(kLayout, UIIsWideScreen() != 0, "GUI")) {}

// Both pointers may be null; the methods test them before use.
CGUIDialogBottom::CGUIDialogBottom(CGUIDialogTop* top, CGUIGameWidget* widget, CUILayoutFile&& layout)
    : CUIScreenLayer(nullptr, layout.Root()), m_widget(widget), m_top(top) {
  InitControls(layout);
}

// The figures hold this object as a listener, so it must leave them before it goes.
CGUIDialogBottom::~CGUIDialogBottom() {
  StopLineTimer();
  ForgetFigures();
}

void CGUIDialogBottom::InitControls(const CUILayoutFile& layout) {
  using Mouse = CBaseDelegateImpl2<CGUIDialogBottom, CUIWidget*, const CUIMouseEvent*>;
  m_line = &UIRequireWidget(*this, layout.GetPath(), "gui_dialog_bottom_text_lbl");
  m_speaker = &UIRequireWidget(*this, layout.GetPath(), "gui_dialog_bottom_npc_lbl");
  m_line->SetVisible(0);
  m_speaker->SetVisible(0);
  m_skip = &UIRequireWidget(*this, layout.GetPath(), "gui_dialog_bottom_text_skip_btn");
  m_skip->SetText(DialogFill(kDialogSkipWhite, GetLocalizedText("DlgModeSkp")));
  m_skip->SetRecord<kRecMouseEnter>(Mouse(this, &CGUIDialogBottom::OnSkipMouseEnter));
  m_skip->SetRecord<kRecMouseLeave>(Mouse(this, &CGUIDialogBottom::OnSkipMouseLeave));
  m_skip->SetRecord<kRecClick>(Mouse(this, &CGUIDialogBottom::OnSkipClick));
  m_skip->SetVisible(0);
  // The layout numbers its buttons from 1, so the names run from gui_dialog_bottom_choice_1_btn to
  // gui_dialog_bottom_choice_7_btn, while m_choiceButtons counts from 0.
  for (size_t i = 1; i <= kChoiceButtons; ++i) {
    CUIWidget& button =
        UIRequireWidget(*this, layout.GetPath(), "gui_dialog_bottom_choice_" + std::to_string(i) + "_btn");
    button.SetRecord<kRecMouseEnter>(Mouse(this, &CGUIDialogBottom::OnChoiceMouseEnter));
    button.SetRecord<kRecMouseLeave>(Mouse(this, &CGUIDialogBottom::OnChoiceMouseLeave));
    m_choiceButtons.push_back(&button);
  }
  // Has to follow the loop: it hides the collected buttons and gives them their click and key
  // handlers, which are set nowhere else.
  ClearChoices();
  m_lineTimer = 0;
}

// Empty when there is no widget, no local player or no tag aspect. The cast relies on the aspect
// type asked for.
std::string CGUIDialogBottom::GetPlayerTag() const {
  const CGdPlayerBase* player = m_widget ? m_widget->GetLocalPlayer() : nullptr;
  const auto* tag = player ? static_cast<const CGdAspectNPCTag*>(player->GetAspect(kGdAspectTypeNPCTag)) : nullptr;
  return tag ? tag->GetTag() : std::string();
}

// The cast keeps the bits, so -1, the answer that ends the talk, travels as 0xFFFFFFFF.
void CGUIDialogBottom::SendAnswer(int32_t answerId) {
  if (CLogCmdSender* sender = m_widget ? m_widget->GetCmdSender() : nullptr) {
    sender->SendCmdDialogAnswer(GetPlayerTag(), static_cast<uint32_t>(answerId));
  }
}

// ---- The script's notifications ------------------------------------------------------------

void CGUIDialogBottom::OnDialogBegin(const std::string& npcTag) {
  // Leaves the figures of an earlier dialog first; otherwise they would go on reporting to this
  // bar after the pointers are replaced.
  ForgetFigures();
  // A tag that names no figure leaves m_npc null, and the dialog runs without a listener on it.
  if (auto* npc = dynamic_cast<CGdFigure*>(DialogEntityByTag(npcTag))) {
    m_npc = npc;
    m_npc->AddListener(static_cast<CGdFigureListener*>(this), "CGUIDialogBottom::OnDialogBegin() - NPC");
  }
  const CGdPlayerBase* player = m_widget ? m_widget->GetLocalPlayer() : nullptr;
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (player && registry && player->GetAvatarFigure() != 0) {
    if (auto* avatar = dynamic_cast<CGdFigure*>(registry->GetEntity(player->GetAvatarFigure()))) {
      // When the avatar is itself the partner, one registration is enough; a second would report
      // its death twice.
      if (avatar != m_npc) {
        m_avatar = avatar;
        m_avatar->AddListener(static_cast<CGdFigureListener*>(this), "CGUIDialogBottom::OnDialogBegin() - Avatar");
      }
    }
  }
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->HideTooltip();
  m_endRequested = 0;
  // Holds lines back in the queue until OnSlideEnd, so that none starts while the layer is still
  // moving.
  m_waiting = 1;
  m_queue.clear();
  ClearChoices();
  // EndDialog turns both display settings back; the cleared waypoints are not restored.
  if (IGUIVisualWorld* world = m_widget ? m_widget->GetVisualWorld() : nullptr) {
    world->SetCutSceneDisplay(false);
    world->SetFOWDisplayFlag(false, false);
    world->ClearWaypoints();
  }
  if (IGUISpeech* speech = m_widget ? m_widget->GetSpeech() : nullptr) speech->FadeMusic(kDialogMusicDimmed, kDialogMusicFadeRate);
}

void CGUIDialogBottom::OnDialogSay(const std::string& tag, const std::string& textTag, const std::string& text,
                                   int32_t answerId, uint32_t colour) {
  SDialogBarEntry entry;
  entry.Tag = tag;
  entry.TextTag = textTag;
  entry.Text = text;
  entry.AnswerID = answerId;
  entry.Color = colour;
  // Shown at once only if nothing is queued, no line is up and the layer has finished sliding.
  // While answers are offered the timer is 0 too, so a new line then replaces them.
  if (m_queue.empty() && m_lineTimer == 0 && !m_waiting) {
    ShowLine(entry);
    return;
  }
  // Behind a queued choice a further line is dropped, except in a replay.
  if (!m_queue.empty() && m_queue.back().IsChoice) {
    const CLogTriggerBase* trigger = m_widget ? m_widget->GetTrigger() : nullptr;
    if (!trigger || !trigger->IsReplay()) return;
  }
  m_queue.push_back(std::move(entry));
}

void CGUIDialogBottom::OnDialogChoice(const std::string& textTag, const std::string& text, int32_t answerId,
                                      uint32_t colour) {
  SDialogBarEntry entry;
  entry.IsChoice = 1;
  entry.TextTag = textTag;
  entry.Text = text;
  entry.AnswerID = answerId;
  entry.Color = colour;
  m_queue.push_back(std::move(entry));
}

void CGUIDialogBottom::OnDialogShowChoices() {
  // A line still waits in front, so the request is queued as a mark. With line L and choices A and
  // B queued, the queue becomes L, A, B, mark, and the answers appear once L has had its turn.
  if (!m_queue.empty() && !m_queue.front().IsChoice) {
    SDialogBarEntry mark;
    mark.IsShowChoices = 1;
    mark.Color = 0xFFFFFFFFu;
    m_queue.push_back(std::move(mark));
    return;
  }
  // With no line waiting the answers come up at once, even if the current line still has time
  // left. Its timer must then stop, or it would fire and advance the queue under the answers.
  ShowChoices();
  StopLineTimer();
}

// Ends at once only when no line is up and nothing is queued; otherwise the flag stays set and
// AdvanceQueue ends the dialog after the last entry. The tag becomes the speaker whose talk
// animation is stopped next.
void CGUIDialogBottom::OnDialogEnd(const std::string& tag) {
  m_endRequested = 1;
  m_speakerTag = tag;
  if (m_lineTimer == 0 && m_queue.empty()) EndDialog();
}

// ---- Lines and answers ---------------------------------------------------------------------

void CGUIDialogBottom::ShowLine(const SDialogBarEntry& entry) {
  if (m_top) {
    m_top->ClearText();
    m_top->ClearSpeaker();
  }
  ClearChoices();
  IGUISpeech* speech = m_widget ? m_widget->GetSpeech() : nullptr;
  IGUIVisualWorld* world = m_widget ? m_widget->GetVisualWorld() : nullptr;
  if (speech) speech->StopStream();
  // m_speakerTag still names the previous speaker here; it is replaced further down, after that
  // figure's animation has been stopped.
  if (const auto* previous = dynamic_cast<const CGdFigure*>(DialogEntityByTag(m_speakerTag))) {
    if (world) world->StopTalkAnimation(previous->GetRef());
  }
  // Without a speech length the line stays for 1000 seconds, in practice until it is skipped.
  float duration = kNoSpeechSeconds;
  const CGdEntity* speaker = DialogEntityByTag(entry.Tag);
  if (DialogSpeaks(speaker) && ScriptIsSpeechTag(entry.TextTag)) {
    // The path comes back without its extension, so ".mp3" is added again for the stream, while
    // the talk animation takes the bare path.
    const std::string base = BuildSpeechPath(speaker, entry.TextTag, ".mp3");
    float length = 0.0f;
    if (speech && speech->GetLength(base + ".mp3", length)) {
      duration = length;
      speech->PlayStream(base + ".mp3");
    }
    if (world) world->PlayTalkAnimation(speaker->GetRef(), base, duration, 0);
  }
  // A line with an answer ID is answered as soon as it is shown, under its own text tag instead of
  // the player's tag. 0 means that nothing is to be sent.
  if (entry.AnswerID != 0) {
    if (CLogCmdSender* sender = m_widget ? m_widget->GetCmdSender() : nullptr) {
      sender->SendCmdDialogAnswer(entry.TextTag, static_cast<uint32_t>(entry.AnswerID));
    }
  }
  m_speakerTag = entry.Tag;
  const std::u16string line = FormatLineText(entry.TextTag, entry.Text, entry.Color);
  m_line->SetText(line);
  m_line->SetVisible(1);
  const std::u16string name =
      speaker ? GetEntityDisplayName(speaker, m_widget ? m_widget->GetLocalPlayer() : nullptr) : std::u16string();
  const std::u16string speakerText = FormatSpeakerName(name);
  m_speaker->SetText(speakerText);
  m_speaker->SetVisible(1);
  m_skip->SetVisible(1);
  if (CGUIMessageLog* log = m_widget ? m_widget->GetMessageLog() : nullptr) {
    log->AddMessage(0, speakerText + u" " + line);
  }
  // From here on m_lineTimer is nonzero, which makes OnDialogSay queue further lines.
  StartLineTimer(duration);
}

void CGUIDialogBottom::ShowChoices() {
  // The last line moves to the top layer before ClearTexts wipes it. OnTimer and Skip therefore
  // leave the texts alone when a choice is next.
  if (m_top) {
    m_top->SetText(m_line->GetText());
    m_top->SetSpeaker(m_speaker->GetText());
  }
  ClearTexts();
  m_line->SetVisible(0);
  m_speaker->SetVisible(0);
  m_skip->SetVisible(0);
  uint8_t number = 1;
  for (CUIWidget* button : m_choiceButtons) {
    button->SetVisible(1);
    // The choices end at the mark or with the queue, and the next button becomes the end button
    // with number 0. Choices A and B give "1. A", "2. B" and the end button on the third; the
    // other four stay hidden.
    if (m_queue.empty() || m_queue.front().IsShowChoices) {
      button->SetText(GetLocalizedText("DlgModeCcl"));
      m_answers.push_back({button, 0, 0, 1});
      m_buttonColours[button] = kDialogWhite;
      button->SetFontColor(kDialogWhite);
      if (!m_queue.empty()) m_queue.pop_front();
      break;
    }
    const SDialogBarEntry& entry = m_queue.front();
    button->SetText(FormatChoiceText(number, entry.TextTag, entry.Text));
    m_answers.push_back({button, number, entry.AnswerID, 0});
    // Queued colours carry no alpha, so it is set to opaque here: 0x00FF8000 becomes 0xFFFF8000.
    const uint32_t colour = entry.Color | 0xFF000000u;
    m_buttonColours[button] = colour;
    button->SetFontColor(colour);
    // Only now may the entry go, because the reference above points into the queue.
    m_queue.pop_front();
    ++number;
  }
}

void CGUIDialogBottom::AdvanceQueue() {
  if (!m_queue.empty() && !m_queue.front().IsChoice && !m_queue.front().IsShowChoices) {
    // A copy, since the pop destroys the queued entry before ShowLine reads it.
    const SDialogBarEntry entry = m_queue.front();
    m_queue.pop_front();
    ShowLine(entry);
  } else if (!m_queue.empty()) {
    ShowChoices();
    StopLineTimer();
  } else if (m_endRequested) {
    EndDialog();
  }
}

void CGUIDialogBottom::Skip() {
  // Offered answers cannot be skipped; one of them has to be chosen.
  if (!m_answers.empty()) return;
  // If a choice is next, the texts stay for ShowChoices to copy, and AdvanceQueue stops the timer
  // itself.
  if (m_queue.empty() || !m_queue.front().IsChoice) {
    ClearTexts();
    StopLineTimer();
  }
  AdvanceQueue();
}

void CGUIDialogBottom::ChooseAnswer(const SDialogBarAnswer& answer) {
  SendAnswer(answer.IsEnd ? -1 : answer.AnswerID);
  ClearChoices();
}

void CGUIDialogBottom::ClearChoices() {
  using Mouse = CBaseDelegateImpl2<CGUIDialogBottom, CUIWidget*, const CUIMouseEvent*>;
  using Key = CBaseDelegateImpl2<CGUIDialogBottom, CUIWidget*, const CUIKeyboardEvent*>;
  for (CUIWidget* button : m_choiceButtons) {
    button->SetText(u"");
    button->SetVisible(0);
    button->SetRecord<kRecClick>(Mouse(this, &CGUIDialogBottom::OnChoiceClick));
    button->SetRecord<kRecKeyDown>(Key(this, &CGUIDialogBottom::OnChoiceKeyDown));
  }
  // The emptied list is also what lets Skip work again.
  m_answers.clear();
  m_buttonColours.clear();
}

void CGUIDialogBottom::ClearTexts() {
  m_line->SetText(u"");
  m_speaker->SetText(u"");
}

void CGUIDialogBottom::EndDialog() {
  // Comes first so that a figure dying from now on no longer sends an answer. Each caller arrives
  // with the line timer already at 0.
  ForgetFigures();
  if (m_top) {
    m_top->ClearText();
    m_top->ClearSpeaker();
  }
  ClearTexts();
  ClearChoices();
  m_skip->SetVisible(0);
  if (m_widget) m_widget->LeaveDialogueMode();
  if (CLogCmdSender* sender = m_widget ? m_widget->GetCmdSender() : nullptr) sender->SendCmdDialogEnd();
  IGUISpeech* speech = m_widget ? m_widget->GetSpeech() : nullptr;
  if (speech) speech->StopStream();
  if (IGUIVisualWorld* world = m_widget ? m_widget->GetVisualWorld() : nullptr) {
    const CGdPlayerBase* player = m_widget->GetLocalPlayer();
    CGdIdAdministration* registry = GetGdIdAdministration();
    if (player && registry) {
      if (const CGdEntity* avatar = registry->GetEntity(player->GetAvatarFigure())) {
        world->StopTalkAnimation(avatar->GetRef());
      }
    }
    if (const CGdEntity* speaker = DialogEntityByTag(m_speakerTag)) world->StopTalkAnimation(speaker->GetRef());
    world->SetCutSceneDisplay(true);
    world->SetFOWDisplayFlag(true, false);
  }
  if (speech) speech->FadeMusic(1.0f, kDialogMusicFadeRate);
}

// Adds half a second of pause and counts ten timer steps to the second: 2.5 seconds give (2.5 +
// 0.5) * 10 = 30 steps. The old timer is removed first, so at most one runs.
void CGUIDialogBottom::StartLineTimer(float seconds) {
  StopLineTimer();
  m_lineTimer = CUITimerManager::Instance()->AddFrameTimer(static_cast<int32_t>((seconds + 0.5f) * 10.0f), 1);
}

void CGUIDialogBottom::StopLineTimer() {
  if (m_lineTimer != 0) CUITimerManager::Instance()->RemoveTimer(m_lineTimer);
  m_lineTimer = 0;
}

// Can be called repeatedly, as the pointers are null after the first call.
void CGUIDialogBottom::ForgetFigures() {
  if (m_npc) m_npc->RemoveListener(static_cast<CGdFigureListener*>(this));
  if (m_avatar) m_avatar->RemoveListener(static_cast<CGdFigureListener*>(this));
  m_npc = nullptr;
  m_avatar = nullptr;
}

// ---- Events ---------------------------------------------------------------------------------------

int32_t CGUIDialogBottom::OnTimer(int32_t timerId) {
  // 0 stands for "no timer", so an ID of 0 must not match an idle m_lineTimer.
  if (timerId == 0 || timerId != m_lineTimer) return CUIScreenLayer::OnTimer(timerId);
  if (m_queue.empty() || !m_queue.front().IsChoice) ClearTexts();
  // Cleared before advancing, because ShowLine may store a new timer's ID here.
  m_lineTimer = 0;
  AdvanceQueue();
  return 1;
}

void CGUIDialogBottom::OnSlideStart(uint8_t /*value*/) { m_waiting = 1; }

void CGUIDialogBottom::OnSlideEnd(uint8_t /*value*/) {
  m_waiting = 0;
  // m_endRequested stays set after EndDialog, so without this test a later slide would end the
  // dialog a second time.
  if (!(m_endRequested && m_queue.empty())) AdvanceQueue();
}

void CGUIDialogBottom::OnFigureDied(CGdFigure* /*figure*/, uint32_t /*deathKind*/) {
  // Leaving both figures first keeps a second death from sending the answer again.
  ForgetFigures();
  SendAnswer(-1);
  if (m_widget) m_widget->SetCameraMode(0);
}

// Only the pointer is dropped, so that ForgetFigures does not reach for a figure that is gone.
void CGUIDialogBottom::OnFigureDestroyed(CGdFigure* figure) {
  if (figure == m_npc) m_npc = nullptr;
  if (figure == m_avatar) m_avatar = nullptr;
}

void CGUIDialogBottom::OnSkipClick(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) { Skip(); }
void CGUIDialogBottom::OnSkipMouseEnter(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  m_skip->SetText(DialogFill(kDialogSkipHover, GetLocalizedText("DlgModeSkp")));
}
void CGUIDialogBottom::OnSkipMouseLeave(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  m_skip->SetText(DialogFill(kDialogSkipWhite, GetLocalizedText("DlgModeSkp")));
}

void CGUIDialogBottom::OnChoiceClick(CUIWidget* sender, const CUIMouseEvent* /*e*/) {
  for (const SDialogBarAnswer& answer : m_answers) {
    if (answer.Button == sender) {
      // A copy, since ChooseAnswer clears m_answers, where the reference points.
      const SDialogBarAnswer chosen = answer;
      ChooseAnswer(chosen);
      return;
    }
  }
}

void CGUIDialogBottom::OnChoiceKeyDown(CUIWidget* /*sender*/, const CUIKeyboardEvent* e) {
  const int32_t key = e->GetKey();
  int32_t number = -1;
  // Two key ranges stand for answers 1 to 6: key 3 and key 90 (90 - 87) both choose answer 3.
  // Number 0 belongs to the end button, and -1 means that the key is not for the bar.
  if (key >= 1 && key <= 6) number = key;
  if (key >= 88 && key <= 93) number = key - 87;
  if (key == kDialogKeyEscape) number = 0;
  if (number < 0) return;
  for (const SDialogBarAnswer& answer : m_answers) {
    if (answer.Number == number) {
      const SDialogBarAnswer chosen = answer;
      ChooseAnswer(chosen);
      return;
    }
  }
}

void CGUIDialogBottom::OnChoiceMouseEnter(CUIWidget* sender, const CUIMouseEvent* /*e*/) {
  sender->SetFontColor(kHoverColour);
}
void CGUIDialogBottom::OnChoiceMouseLeave(CUIWidget* sender, const CUIMouseEvent* /*e*/) {
  const auto it = m_buttonColours.find(sender);
  // The colours are gone once an answer has been chosen, even if the pointer is still over the
  // button; the colour is then 0.
  sender->SetFontColor(it == m_buttonColours.end() ? 0 : it->second);
}

// ---- Texts and speech files -------------------------------------------------------------------

std::u16string CGUIDialogBottom::FormatLineText(const std::string& textTag, const std::string& text, uint32_t colour) {
  // Six hex digits and the terminating zero need 7 of the 8 bytes. The top byte is masked away and
  // "ff" is put in front as alpha: 0x00FFA040 gives "#ffffa040".
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02x%02x%02x", (colour >> 16) & 0xFFu, (colour >> 8) & 0xFFu, colour & 0xFFu);
  return u"<body bgcolor=\"#888888\"><p style=\"text-align:left><span style=\"color:#ff" + AnsiToWide(hex) + u"\">" +
         DialogLineText(textTag, text) + u"</span></p></body>";
}

std::u16string CGUIDialogBottom::FormatSpeakerName(const std::u16string& name) {
  std::u16string out = u"<body bgcolor=\"#888888\">";
  // Without a name the body stays empty, so no lone colon appears.
  if (!name.empty()) {
    out += DialogFill(u"<p style=\"text-align:right><span style=\"color:#ffc36400\">%1%:</span></p>", name);
  }
  return out + u"</body>";
}

std::u16string CGUIDialogBottom::FormatChoiceText(uint32_t number, const std::string& textTag,
                                                  const std::string& text) {
  return AnsiToWide(std::to_string(number)) + u". " + DialogLineText(textTag, text);
}

std::string CGUIDialogBottom::BuildSpeechPath(const CGdEntity* entity, const std::string& name,
                                              const std::string& extension) {
  // The step waits for the file that this lookup finds.
  return ScriptSpeechPath(entity, name, extension);
}
