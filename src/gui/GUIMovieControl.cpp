/*
 * Runs the on-screen controls of a replay. Construction loads the layout, then InitControls finds
 * the widgets by name and ties the buttons to their handlers. From then on Update refreshes the
 * bar and the pause caption, while broadcasts refresh the time label and watch for the end. The
 * handlers act on the trigger for pausing, on the shared timer for speed and on the game widget
 * for leaving or restarting.
 */
#include "gui/GUIMovieControl.h"

#include <cstdio>

#include "base/BaseTimer.h"
#include "base/StringConversion.h"
#include "gui/GUIEvents.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUILocalization.h"
#include "log/LogMovie.h"
#include "log/LogTriggerMoviePlayer.h"
#include "ui/BaseDelegate.h"
#include "ui/UIEvent.h"
#include "ui/UILayoutFile.h"
#include "ui/UIProgressBar.h"

namespace {

// Each follows from ten steps a second: 10 * 60 = 600 a minute, 600 * 60 = 36000 an hour.
constexpr uint32_t kStepsPerHour = 36000;
constexpr uint32_t kStepsPerMinute = 600;
constexpr uint32_t kStepsPerSecond = 10;

}  // namespace

// The temporary layout lives until the delegated constructor has finished, so InitControls can
// still read it after the base class was built from its root.
CGUIMovieControl::CGUIMovieControl(CGUIGameWidget* gameWidget, CLogTriggerMoviePlayer* trigger)
    : CGUIMovieControl(gameWidget, trigger, CUILayoutFile(kLayout, false, "GUI")) {}

CGUIMovieControl::CGUIMovieControl(CGUIGameWidget* gameWidget, CLogTriggerMoviePlayer* trigger,
                                   CUILayoutFile&& layout)
    : CUIScreenLayer(nullptr, layout.Root()), m_gameWidget(gameWidget), m_trigger(trigger) {
  InitControls(layout);
}

// The time scale belongs to the shared timer, not to this control, so a triple speed would
// otherwise outlast the replay.
CGUIMovieControl::~CGUIMovieControl() { CBaseTimer::Instance()->SetTimeScale(1.0f); }

void CGUIMovieControl::InitControls(const CUILayoutFile& layout) {
  using Handler = void (CGUIMovieControl::*)(CUIWidget*, const CUIMouseEvent*);
  const auto bind = [&](const char* name, Handler handler) -> CUIWidget& {
    CUIWidget& button = UIRequireWidget(*this, layout.GetPath(), name);
    button.SetRecord<kRecClick>(CBaseDelegateImpl2<CGUIMovieControl, CUIWidget*, const CUIMouseEvent*>(this, handler));
    return button;
  };
  m_progress = &UIRequireWidget<CUIProgressBar>(*this, layout.GetPath(), "gui_movie_control_progress");
  // The range is in steps, the unit GetStep delivers, so Update can set the position without
  // converting.
  m_progress->SetRange(0.0f, static_cast<float>(m_trigger->GetPlayer().GetMovieLength()));
  m_progress->SetPos(0.0f, 0);
  m_pauseButton = &bind("gui_movie_control_pause_resume_btn", &CGUIMovieControl::OnPauseResumeClick);
  m_pauseButton->SetText(PauseText());
  m_timeLabel = &UIRequireWidget(*this, layout.GetPath(), "gui_movie_control_time_lbl");
  bind("gui_movie_control_main_menu_btn", &CGUIMovieControl::OnMainMenuClick);
  bind("gui_movie_control_single_speed_btn", &CGUIMovieControl::OnSingleSpeedClick);
  bind("gui_movie_control_double_speed_btn", &CGUIMovieControl::OnDoubleSpeedClick);
  bind("gui_movie_control_triple_speed_btn", &CGUIMovieControl::OnTripleSpeedClick);
  bind("gui_movie_control_restart_btn", &CGUIMovieControl::OnRestartClick);
  // Comes last because it writes to m_timeLabel, which is null until the lookup above.
  UpdateTime();
}

std::u16string CGUIMovieControl::PauseText() const {
  return GetLocalizedText(m_trigger->IsPaused() ? "ReplayResume" : "ReplayPause");
}

std::u16string CGUIMovieControl::TimeText(uint32_t current, uint32_t length) {
  const auto part = [](uint32_t steps, char* out, size_t size) {
    // Each remainder feeds the next smaller unit: 37265 steps are 1 hour with 1265 left, 2 minutes
    // with 65 left and 6 seconds, shown as 01:02:06. The last 5 steps are dropped, not rounded.
    std::snprintf(out, size, "%02u:%02u:%02u", steps / kStepsPerHour, steps % kStepsPerHour / kStepsPerMinute,
                  steps % kStepsPerHour % kStepsPerMinute / kStepsPerSecond);
  };
  char a[32], b[32];
  part(current, a, sizeof a);
  part(length, b, sizeof b);
  return Utf8ToWide(std::string(a) + " / " + b);
}

void CGUIMovieControl::Update() {
  m_progress->SetPos(static_cast<float>(m_trigger->GetStep()), 0);
  // Read afresh from the trigger each time, so the caption also follows a pause set elsewhere and
  // the click handler need not touch it.
  m_pauseButton->SetText(PauseText());
  CUIScreenLayer::Update();
}

// Reaching the length exactly already counts as the end, so a replay of length 0 ends on the first
// call, made by InitControls.
void CGUIMovieControl::UpdateTime() {
  const uint32_t current = m_trigger->GetStep();
  const uint32_t length = m_trigger->GetPlayer().GetMovieLength();
  // The replay's end closes the game and leads back to the menus.
  if (current >= length && m_gameWidget) m_gameWidget->LeaveReplay();
  m_timeLabel->SetText(TimeText(current, length));
}

void CGUIMovieControl::OnBroadcast(void* data) {
  UpdateTime();
  CUIScreenLayer::OnBroadcast(data);
}

void CGUIMovieControl::OnPauseResumeClick(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  bool atEnd = false;
  // The click is ignored only when the end is known and reached; if the trigger cannot tell,
  // pausing still toggles.
  if (m_trigger->GetReplayEnd(atEnd) && atEnd) return;
  m_trigger->SetPaused(!m_trigger->IsPaused());
}

void CGUIMovieControl::OnMainMenuClick(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (m_gameWidget) m_gameWidget->LeaveReplay();
}

void CGUIMovieControl::OnSingleSpeedClick(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  CBaseTimer::Instance()->SetTimeScale(1.0f);
}

void CGUIMovieControl::OnDoubleSpeedClick(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  // The scale is absolute, not a factor on the current one: triple after double gives 3, not 6.
  CBaseTimer::Instance()->SetTimeScale(2.0f);
}

void CGUIMovieControl::OnTripleSpeedClick(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  CBaseTimer::Instance()->SetTimeScale(3.0f);
}

void CGUIMovieControl::OnRestartClick(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (m_gameWidget) m_gameWidget->PostEvent(new CGUIEvent(kGUIEventRestartReplay, 0));
}
