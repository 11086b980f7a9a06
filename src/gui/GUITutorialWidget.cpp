/*
 * Runs the tutorial's texts one after another in a panel, with speech and a timer. AddText fills
 * the queue, ShowNext moves its front out and ShowText makes it current, starts its speech and
 * sets its timer. The text then leaves through OnTimer, SetSolved or the continue button, which
 * lead back to ShowNext. m_hasCurrent tells a real current text from the blank record ClearCurrent
 * leaves, and m_shown lets Suspend hide the panel without losing the text. Save writes the current
 * text ahead of the queue, and Load puts both back into the queue.
 */
#include "gui/GUITutorialWidget.h"

#include <cmath>
#include <exception>

#include "base/BaseFormat.h"
#include "base/BaseStream.h"
#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIMessageLog.h"
#include "gui/GUISpeech.h"
#include "res/ResMain.h"
#include "ui/BaseDelegate.h"
#include "ui/UIEvent.h"
#include "ui/UILayoutFile.h"
#include "ui/UITimerManager.h"
#include "ui/UIWidgetRecords.h"

namespace {

// A stored text: version, id, two string lengths, kind, colour, solved.
constexpr uint32_t kTutorialTextMinBytes = 1 + 4 + 4 + 4 + 1 + 4 + 4;

using TutorialClick = CBaseDelegateImpl2<CGUITutorialWidget, CUIWidget*, const CUIMouseEvent*>;

}  // namespace

void SGUITutorialText::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, 1);
  StreamWrite<uint32_t>(out, Id);
  StreamWriteString(out, Tag);
  StreamWriteString(out, Text);
  StreamWrite<uint8_t>(out, Kind);
  StreamWrite<uint32_t>(out, Colour);
  StreamWrite<uint32_t>(out, Solved);
  StreamWrite<uint32_t>(out, Elapsed);
}

// Reads the fields in the order Save writes them, so the two must change together.
void SGUITutorialText::Load(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  Id = StreamRead<uint32_t>(in);
  StreamReadString(in, Tag);
  StreamReadString(in, Text);
  Kind = StreamRead<uint8_t>(in);
  Colour = StreamRead<uint32_t>(in);
  Solved = StreamRead<uint32_t>(in);
  Elapsed = version > 0 ? StreamRead<uint32_t>(in) : 0;
}

CGUITutorialWidget::CGUITutorialWidget(CGUIGameWidget* gameWidget, bool wide)
    : CUIWidget("gui_tutorial_widget", u"", SUIRect{0, 0, 1, 1}, nullptr), m_gameWidget(gameWidget) {
  try {
    CUILayoutFile file(kLayout, wide, "GUI");
    ReadXmlAttributes(file.Root());
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->Log(kLogWarn, "GUI", std::string("The tutorial panel stays empty: ") + e.what());
  }
  // The children come from the layout, so they are looked up after it is read. Without a layout
  // they are missing, which is why their uses test for null.
  m_output = FindChild("gui_tutorial_output_lbl");
  m_continue = FindChild("gui_tutorial_continue_btn");
  if (m_continue) m_continue->SetRecord<kRecClick>(TutorialClick(this, &CGUITutorialWidget::OnContinueClicked));
  // The least height FitHeight allows. If the layout cannot be opened it is 1, from the rectangle
  // given to the base class.
  m_initialHeight = GetRect().bottom - GetRect().top;
  ClearCurrent();
  SetVisible(0);
  m_shown = 1;
}

CGUITutorialWidget::~CGUITutorialWidget() {
  // Without an installed speech this asks the game widget for its own, so a game widget that was
  // passed in must still exist here.
  StopSpeech();
  if (m_timer != 0 && CUITimerManager::HasInstance()) CUITimerManager::Instance()->RemoveTimer(m_timer);
}

IGUISpeech* CGUITutorialWidget::Speech() const {
  if (m_speech) return m_speech;
  return m_gameWidget ? m_gameWidget->GetSpeech() : nullptr;
}

void CGUITutorialWidget::StopSpeech() {
  if (IGUISpeech* speech = Speech()) speech->StopStream();
}

void CGUITutorialWidget::ClearCurrent() {
  m_current = SGUITutorialText{};
  m_hasCurrent = false;
}

void CGUITutorialWidget::ShowContinue(bool show) {
  if (m_continue) m_continue->SetVisible(show && m_shown == 1 ? 1 : 0);
}

void CGUITutorialWidget::AddText(uint32_t id, const std::string& tag, const std::string& text, uint8_t kind,
                                 uint32_t colour) {
  m_queue.push_back({id, tag, text, kind, colour, 0, 0});
  // With two loaded texts waiting and none current, an added third makes the size 3 and starts
  // nothing; the loaded ones wait for ShowNext or ShowAtGameStart.
  if (m_queue.size() == 1 && !m_hasCurrent) ShowNext();
}

void CGUITutorialWidget::ShowNext() {
  ClearCurrent();
  SetVisible(m_shown == 1 && !m_queue.empty() ? 1 : 0);
  if (m_queue.empty()) return;
  // Copied, because pop_front destroys the element a reference would name.
  const SGUITutorialText next = m_queue.front();
  m_queue.pop_front();
  // The flag speaks for one text, so it is taken and cleared before that text is shown; the next
  // one is logged as usual.
  const bool logged = m_firstLogged;
  m_firstLogged = false;
  ShowText(next, !logged);
}

void CGUITutorialWidget::ShowAtGameStart() {
  if (!m_hasCurrent) {
    ShowNext();
    return;
  }
  SGUITutorialText again = m_current;
  // Cleared so that SetSolved waits for the new timer instead of moving on at once.
  again.Elapsed = 0;
  // Its line went into the message log when it first came up.
  ShowText(again, false);
}

// A tag unknown to the dialog strings gives "[tag] text" as the body. The colour's low 24 bits are
// red, green and blue, and its top byte is ignored in favour of a fixed ff: 0x00FF8040 becomes
// ffff8040.
std::u16string CGUITutorialWidget::BuildText(const std::string& tag, const std::string& text, uint32_t colour) {
  std::u16string body;
  if (CResMain::HasInstance() && CResMain::Instance()->StringExistsDialog(tag)) {
    body = CResMain::Instance()->StringGetDialog(tag).GetText();
  } else {
    body = FormatPositional(u"[%1%] %2%", {AnsiToWide(tag), AnsiToWide(text)});
  }
  // The literal as the game has it: no quote after "left".
  return u"<body bgcolor=\"#888888\">" +
         FormatPositional(u"<p style=\"text-align:left><span style=\"color:ff%1$02x%2$02x%3$02x\">%4%</span></p>",
                          {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF, body}) +
         u"</body>";
}

void CGUITutorialWidget::FitHeight() {
  const SUIRect r = GetRect();
  const float label = m_output ? m_output->GetRect().bottom - m_output->GetRect().top : 0.0f;
  // The top edge stays and the bottom moves. With an initial height of 120, a label of 90 gives
  // 120 and a label of 200 gives 200.
  SetRect({r.left, r.top, r.right, r.top + std::max(label, m_initialHeight)}, 1);
}

void CGUITutorialWidget::ShowText(const SGUITutorialText& text, bool addToLog) {
  float seconds = kDefaultSeconds;
  IGUISpeech* speech = Speech();
  // Stopped here because a new text without a sound file starts no stream that could take over
  // from the old one.
  if (speech) speech->StopStream();
  m_current = text;
  m_hasCurrent = true;
  const std::u16string built = BuildText(text.Tag, text.Text, text.Colour);
  if (m_output) m_output->SetText(built);
  CGUIMessageLog* log = addToLog && m_gameWidget ? m_gameWidget->GetMessageLog() : nullptr;
  if (log) log->AddMessage(0, built);
  // Measures the label, so it has to follow SetText.
  FitHeight();
  ShowContinue(text.Solved != 0 || text.Kind == kKindInfo);
  if (speech) {
    // The first folder that yields a length wins. If neither does, the text stays silent and keeps
    // the default time.
    for (const char* root : {"./base/sound/speech/", "./addon2/sound/speech/"}) {
      const std::string path = root + text.Tag + ".mp3";
      float length = 0;
      if (speech->GetLength(path, length)) {
        seconds = length;
        speech->PlayStream(path);
        break;
      }
    }
  }
  if (m_timer != 0) CUITimerManager::Instance()->RemoveTimer(m_timer);
  // The speaking time plus half a second, in tenths: the default 5.0 gives 55. The previous text's
  // timer is removed first, so one timer at most belongs to the panel.
  m_timer = CUITimerManager::Instance()->AddFrameTimer(static_cast<int32_t>(std::trunc((seconds + 0.5f) * 10.0f)), 1);
  SetVisible(m_shown == 1 ? 1 : 0);
}

bool CGUITutorialWidget::IsTextFinished(uint32_t id) const {
  for (const SGUITutorialText& t : m_queue) {
    if (t.Id == id) return false;
  }
  // Neither queued nor current means finished, so a nonzero id that was never added counts as
  // finished too.
  return m_current.Id != id;
}

void CGUITutorialWidget::SetSolved(uint32_t id) {
  // A text solved before its turn is just marked; it comes up later with the continue button and
  // leaves when its timer fires.
  for (SGUITutorialText& t : m_queue) {
    if (t.Id == id) {
      t.Solved = 1;
      return;
    }
  }
  if (!m_hasCurrent || m_current.Id != id) return;
  m_current.Solved = 1;
  ShowContinue(true);
  // The timer has already fired and will not come again for this text, so the move to the next one
  // happens here. Before that, OnTimer makes it.
  if (m_current.Elapsed != 0) ShowNext();
}

void CGUITutorialWidget::Suspend() {
  if (!m_hasCurrent) return;
  // Speech and timer are left alone: the hidden text goes on counting down.
  m_shown = 0;
  SetVisible(0);
}

void CGUITutorialWidget::Resume() {
  if (!m_hasCurrent) return;
  m_shown = 1;
  SetVisible(1);
}

void CGUITutorialWidget::OnContinueClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  ClearCurrent();
  // ShowNext stops no speech when the queue is empty, so the dismissed text's voice is stopped
  // here.
  StopSpeech();
  ShowNext();
}

int32_t CGUITutorialWidget::OnTimer(int32_t timerId) {
  // Timer events walk the whole tree until one is handled: reporting other
  // ids handled would swallow them (the desktop's tooltip timer among them).
  if (timerId == 0 || timerId != m_timer) return CUIWidget::OnTimer(timerId);
  m_timer = 0;
  m_current.Elapsed = 1;
  // Kind 1 leaves now, kind 0 only if solved, kind 2 stays. A timer that outlives a dismissed last
  // text finds the blank record, kind 0 and unsolved, and moves nothing.
  if (m_current.Kind == kKindInfo || (m_current.Kind == kKindAction && m_current.Solved != 0)) ShowNext();
  return 1;
}

void CGUITutorialWidget::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, 1);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_queue.size() + (m_hasCurrent ? 1 : 0)));
  StreamWrite<uint32_t>(out, m_shown);
  // Written first so that it heads the queue again after loading.
  if (m_hasCurrent) m_current.Save(out);
  for (const SGUITutorialText& t : m_queue) t.Save(out);
}

void CGUITutorialWidget::Load(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version > 1) return;
  const uint32_t count = StreamReadCount(in, kTutorialTextMinBytes);
  // Version 0 has no shown flag and counts as shown.
  const uint32_t shown = version == 1 ? StreamRead<uint32_t>(in) : 1;
  // Read whole before anything changes: a short record leaves the widget as it was.
  std::deque<SGUITutorialText> texts(count);
  for (SGUITutorialText& t : texts) t.Load(in);
  m_shown = shown;
  // The first stored text was on screen when the game was saved: its line
  // comes back with the saved message log.
  if (m_queue.empty() && !m_hasCurrent && !texts.empty()) m_firstLogged = true;
  m_queue.insert(m_queue.end(), texts.begin(), texts.end());
}
