/*
 * Plays a cut-scene's spoken lines one after another from a queue, driven by a single timer. Begin
 * prepares the world view and music, AddLine queues a line and shows it at once if nothing else is
 * queued, and OnTimer drops the finished line and shows the next. The front of the queue stays in
 * place while it is on screen, so an empty queue means that no line is running. RequestEnd closes
 * the scene immediately or, with lines still queued, leaves that to the timer after the last one.
 * The world, speech and log services are fetched through the widget on each use and checked for
 * null.
 */
#include "gui/GUICutsceneBottom.h"

#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"
#include "gui/GUIDialogBottom.h"
#include "gui/GUIEntityTexts.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIMessageLog.h"
#include "gui/GUISpeech.h"
#include "log/LogCmdSender.h"
#include "log/LogTypeBase.h"
#include "res/ResMain.h"
#include "script/actions/ScriptActionCutScene.h"
#include "ui/UIDesktop.h"
#include "ui/UILayoutFile.h"
#include "ui/UIScreenLayout.h"
#include "ui/UITimerManager.h"

namespace {
constexpr float kCutsceneMusicDimmed = 0.3f;
constexpr float kCutsceneMusicFadeRate = 1.5f;

CGdEntity* CutsceneEntityByTag(const std::string& tag) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  // An empty tag stands for no speaker and gives null without a lookup, as a line without a
  // speaker and a cleared m_speakerTag both need.
  return registry && !tag.empty() ? registry->GetEntityByScriptTag(tag) : nullptr;
}

// Fills the first %1% and the first %2%; a placeholder the format lacks is skipped. "%1%: %2%"
// with "Ann" and "Hi" becomes "Ann: Hi". The 3 is the length of either placeholder.
std::u16string CutsceneFill(std::u16string format, const std::u16string& a, const std::u16string& b) {
  for (const auto& [key, value] : {std::pair{u"%1%", &a}, std::pair{u"%2%", &b}}) {
    const size_t at = format.find(key);
    if (at != std::u16string::npos) format.replace(at, 3, *value);
  }
  return format;
}
}  // namespace

CGUICutsceneBottom::CGUICutsceneBottom(CGUIGameWidget* widget)
    : CGUICutsceneBottom(widget, CUILayoutFile(kLayout, UIIsWideScreen() != 0, "GUI")) {}

// UIRequireWidget hands back references, so both label pointers are set from here on and the other
// methods use them without a null check.
CGUICutsceneBottom::CGUICutsceneBottom(CGUIGameWidget* widget, CUILayoutFile&& layout)
    : CUIScreenLayer(nullptr, layout.Root()), m_widget(widget) {
  m_speaker = &UIRequireWidget(*this, layout.GetPath(), "gui_cutscene_bottom_npc_lbl");
  m_text = &UIRequireWidget(*this, layout.GetPath(), "gui_cutscene_bottom_text_lbl");
  m_speaker->SetVisible(0);
  m_text->SetVisible(0);
}

CGUICutsceneBottom::~CGUICutsceneBottom() {
  // A timer still pending would otherwise outlive the layer it reports to.
  if (m_lineTimer != 0) CUITimerManager::Instance()->RemoveTimer(m_lineTimer);
}

void CGUICutsceneBottom::Begin(const std::string& music) {
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->HideTooltip();
  // Both flags are cleared here and not in End, so a skip or end request from the previous scene
  // lasts until the next Begin.
  m_endRequested = 0;
  m_skip = 0;
  if (IGUIVisualWorld* world = m_widget ? m_widget->GetVisualWorld() : nullptr) {
    world->SetCutSceneDisplay(false);
    world->SetFOWDisplayFlag(false, false);
    world->SetFogUpdate(false);
    world->ClearWaypoints();
  }
  IGUISpeech* speech = m_widget ? m_widget->GetSpeech() : nullptr;
  // Without a music file on disk m_musicStarted stays as it was, and End then has no cut-scene
  // music to stop. The fade below happens either way.
  if (speech && !music.empty() && CFsFileSystem::Instance()->FileExists(music)) {
    speech->PlayCutsceneMusic(music);
    m_musicStarted = 1;
  }
  if (speech) speech->FadeMusic(kCutsceneMusicDimmed, kCutsceneMusicFadeRate);
  m_text->SetVisible(1);
  m_speaker->SetVisible(1);
}

void CGUICutsceneBottom::AddLine(const std::string& textTag, const std::string& speakerTag, const std::string& text,
                                 uint32_t gesture) {
  m_queue.push_back({speakerTag, textTag, text, gesture});
  // A size of 1 means the queue was empty before the push, so no line timer will come round to
  // show this one. With more entries, OnTimer reaches it in turn.
  if (m_queue.size() == 1) ShowLine();
}

void CGUICutsceneBottom::StopSpeaker() {
  const CGdEntity* speaker = CutsceneEntityByTag(m_speakerTag);
  if (!speaker) return;
  if (IGUISpeech* speech = m_widget ? m_widget->GetSpeech() : nullptr) speech->StopStream();
  if (IGUIVisualWorld* world = m_widget ? m_widget->GetVisualWorld() : nullptr) {
    world->StopTalkAnimation(speaker->GetRef());
  }
}

void CGUICutsceneBottom::ShowLine() {
  // This must run before m_speakerTag changes further down: the tag still names the previous
  // line's speaker, whose stream and talk animation are to stop.
  StopSpeaker();
  const SCutsceneLine& line = m_queue.front();
  const CGdEntity* speaker = CutsceneEntityByTag(line.SpeakerTag);
  const CGdPlayerBase* local = m_widget ? m_widget->GetLocalPlayer() : nullptr;
  CGUIMessageLog* log = m_widget ? m_widget->GetMessageLog() : nullptr;
  const std::u16string name = speaker ? GetEntityDisplayName(speaker, local) : std::u16string();
  if (m_skip) {
    // No speech starts for a skipped line, so the cleared tag leaves the next StopSpeaker with
    // nothing to do.
    m_speakerTag.clear();
    // A zero-length timer, not a loop, moves on to the next line, so OnTimer still pops each one
    // and still notices a requested end.
    m_lineTimer = CUITimerManager::Instance()->AddFrameTimer(0, 1);
    if (log) log->AddMessage(2, FormatLineText(name, line.TextTag, line.Text, true));
    return;
  }
  float duration = kLineSeconds;
  const uint32_t category = speaker ? speaker->GetCategory() : 0;
  const bool audio = m_widget && m_widget->IsCutsceneAudioOn();
  if (category == kGdCategoryFigure || category == kGdCategoryObject) {
    const std::string base = ScriptIsSpeechTag(line.TextTag)
                                 ? CGUIDialogBottom::BuildSpeechPath(speaker, line.TextTag, ".mp3")
                                 : std::string();
    IGUISpeech* speech = m_widget ? m_widget->GetSpeech() : nullptr;
    float length = 0.0f;
    // The length is taken over even with the audio off, so a muted line stays up as long as a
    // spoken one. If no length is found, kLineSeconds remains.
    if (!base.empty() && speech && speech->GetLength(base + ".mp3", length)) {
      duration = length;
      if (audio) speech->PlayStream(base + ".mp3");
    }
    IGUIVisualWorld* world = m_widget ? m_widget->GetVisualWorld() : nullptr;
    if (audio && world && !base.empty()) world->PlayTalkAnimation(speaker->GetRef(), base, duration, line.Gesture);
  }
  const std::u16string text = FormatLineText(name, line.TextTag, line.Text, false);
  m_text->SetText(text);
  m_text->SetVisible(text.empty() ? 0 : 1);
  m_speaker->SetText(FormatSpeakerName(name));
  m_speaker->SetVisible(name.empty() ? 0 : 1);
  m_speakerTag = line.SpeakerTag;
  if (log) log->AddMessage(2, FormatLineText(name, line.TextTag, line.Text, true));
  // The extra half second comes after the talk animation got its duration, so the text outlasts
  // the animation. The timer counts tenths of a second, cut to a whole number: speech of 3.24 s
  // gives 3.74 s and 37 ticks, a line without speech 55.
  duration += 0.5f;
  m_lineTimer = CUITimerManager::Instance()->AddFrameTimer(static_cast<int32_t>(duration * 10.0f), 1);
}

int32_t CGUICutsceneBottom::OnTimer(int32_t timerId) {
  if (timerId == 0 || timerId != m_lineTimer) return CUIScreenLayer::OnTimer(timerId);
  // The id is cleared first because this timer has fired; ShowLine stores a new one if another
  // line follows, and otherwise Skip and the destructor find nothing to remove.
  m_lineTimer = 0;
  if (!m_queue.empty()) {
    m_queue.pop_front();
    if (!m_queue.empty()) {
      ShowLine();
      return 1;
    }
  }
  // The queue is empty here. Without an end request only the labels are hidden, and the scene
  // stays open for further AddLine calls.
  if (m_endRequested) {
    End();
  } else {
    m_text->SetVisible(0);
    m_speaker->SetVisible(0);
  }
  return 1;
}

// Blanks the line on show but keeps the queue, so lines still waiting are shown before OnTimer
// calls End.
void CGUICutsceneBottom::RequestEnd() {
  m_endRequested = 1;
  m_text->SetText(u" ");
  m_speaker->SetText(u" ");
  if (m_queue.empty()) End();
}

void CGUICutsceneBottom::End() {
  if (CLogTypeBase* session = m_widget ? m_widget->GetLogType() : nullptr) session->SetTimeLimited(false);
  if (m_widget) m_widget->SetCutsceneAudio(true);
  m_text->SetVisible(0);
  m_speaker->SetVisible(0);
  if (m_widget) m_widget->LeaveCutsceneMode();
  if (IGUIVisualWorld* world = m_widget ? m_widget->GetVisualWorld() : nullptr) {
    world->SetCutSceneDisplay(true);
    world->SetFOWDisplayFlag(true, false);
    world->SetFogUpdate(true);
  }
  IGUISpeech* speech = m_widget ? m_widget->GetSpeech() : nullptr;
  if (m_musicStarted && speech) speech->StopCutsceneMusic();
  // Cleared whether or not a speech service was there, so a second End does not stop the music
  // again.
  m_musicStarted = 0;
  if (speech) speech->FadeMusic(1.0f, kCutsceneMusicFadeRate);
}

// Cuts the current line short by swapping its timer for a zero-length one. m_skip is not set here
// but in OnSkipCutscene, so lines shown before that call still appear in full.
void CGUICutsceneBottom::Skip() {
  StopSpeaker();
  m_speakerTag.clear();
  if (m_lineTimer != 0) CUITimerManager::Instance()->RemoveTimer(m_lineTimer);
  m_lineTimer = CUITimerManager::Instance()->AddFrameTimer(0, 1);
  if (CLogCmdSender* sender = m_widget ? m_widget->GetCmdSender() : nullptr) sender->SendCmdSkipCutscene();
}

void CGUICutsceneBottom::OnSkipCutscene() { m_skip = 1; }

// Uses the dialog string of the tag if the resources have one, otherwise the tag in brackets and
// the raw text: tag "t1" with text "Hi" gives "[t1] Hi". The log gets the form with the name; the
// bar gets the one without, as its name has a label of its own.
std::u16string CGUICutsceneBottom::FormatLineText(const std::u16string& name, const std::string& textTag,
                                                  const std::string& text, bool withName) {
  const CResMain* res = CResMain::Instance();
  const std::u16string line = res && res->StringExistsDialog(textTag)
                                  ? res->StringGetDialog(textTag).GetText()
                                  : u"[" + AnsiToWide(textTag) + u"] " + AnsiToWide(text);
  std::u16string body = withName && !name.empty()
                            ? CutsceneFill(u"<p style=\"text-align:left><span style=\"color:#ffc36400\">%1%: </span><span "
                                    u"style=\"color:#ffffffff\">%2%</span></p>",
                                    name, line)
                            : CutsceneFill(u"<p style=\"text-align:left><span style=\"color:#ffffffff\">%1%</span></p>", line,
                                    u"");
  return u"<body bgcolor=\"#888888\">" + body + u"</body>";
}

// An empty name would leave a lone colon, which ShowLine avoids by hiding the label.
std::u16string CGUICutsceneBottom::FormatSpeakerName(const std::u16string& name) {
  return u"<body bgcolor=\"#888888\">" +
         CutsceneFill(u"<p style=\"text-align:right><span style=\"color:#ffc36400\">%1%: </span></p>", name, u"") +
         u"</body>";
}
