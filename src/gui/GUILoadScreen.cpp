/*
 * Puts a layer over the screen while a load or a save keeps the program busy, and draws it by hand
 * because no ordinary frame comes in between. A load screen is built first, gets its game through
 * `SetSession`, counts steps in `OnLoadProgress` and changes its text in `OnLoadFinished`. From
 * then on input or `Update` calls `Close`, which only marks the layer closed; a later `Update`
 * posts the events that end it, once the game has moved on. The load-unblocked flag in the game
 * settings ties these phases together. The auto-save notice is the simpler case, with a percentage
 * pushed in from outside.
 */
#include "gui/GUILoadScreen.h"

#include <algorithm>
#include <exception>

#include "base/BaseFormat.h"
#include "base/BaseTimer.h"
#include "base/CnkFileInput.h"
#include "base/Config.h"
#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "gd/GdMain.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtGameSettings.h"
#include "gui/GUIEvents.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUILocalization.h"
#include "log/LogTeamSetup.h"
#include "log/LogTrigger.h"
#include "log/LogTypeBase.h"
#include "res/ResMain.h"
#include "snd/SndMain.h"
#include "snd/SndMusicManager.h"
#include "snd/SndVolumeControl.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UIFX.h"
#include "ui/UILayoutFile.h"
#include "ui/UIProgressBar.h"
#include "ui/UIScreenLayout.h"

namespace {

constexpr uint32_t kMenuMusicFadeMs = 3000;

// The constructor and each load step set this flag; `Close` and the destructor clear it. While it
// is set, `Update` returns early in single player mode.
void SetLoadingFlag(CGtGameSettings* settings, bool on) {
  if (on) CGtGameSettings::SetLoadUnblocked(settings);
  else CGtGameSettings::ClearLoadUnblocked(settings);
}

void DrawFrameNow() {
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->Draw(true);
}

CSndMain* SoundOf(CGUIGameWidget* gameWidget) { return gameWidget ? gameWidget->GetSound() : nullptr; }

// A UI text when the database knows the tag, else the tag itself.
std::u16string UITextOrTag(const std::string& tag) {
  // A map may carry a plain title instead of a tag, so an unknown tag is shown as it stands rather
  // than as a missing-tag text.
  if (CResMain::HasInstance() && CResMain::Instance()->StringExistsUI(tag))
    return CResMain::Instance()->StringGetUI(tag).GetText();
  return AnsiToWide(tag);
}

}  // namespace

// ---- Load screen ----------------------------------------------------------------

CGUILoadScreen::CGUILoadScreen(CGUIGameWidget* gameWidget, const std::string& mapFile)
    : CGUILoadScreen(gameWidget, mapFile, CUILayoutFile(kLayout, UIIsWideScreen() != 0, "GUI"), true) {}

CGUILoadScreen::CGUILoadScreen(CGUIGameWidget* gameWidget, const std::string& mapFile, SBesideRunningGame)
    : CGUILoadScreen(gameWidget, mapFile, CUILayoutFile(kLayout, UIIsWideScreen() != 0, "GUI"), false) {}

// The layout is a temporary of the delegating constructor. It lives until this body has ended, so
// its root and path can be read here, but nothing may keep a reference to it.
CGUILoadScreen::CGUILoadScreen(CGUIGameWidget* gameWidget, const std::string& mapFile, CUILayoutFile&& layout,
                               bool takeSound)
    : CUIScreenLayer(gameWidget, layout.Root()), m_gameWidget(gameWidget), m_mapFile(mapFile) {
  CUIDesktop* desktop = CUIDesktop::Instance();
  if (desktop) {
    desktop->ShowMouseCursor(false);
    desktop->AddAllEventsLayer(this);
  }
  if (takeSound) TakeSound();
  if (gameWidget) gameWidget->AddChild(this);
  // The widgets have to be found before the picture is set, because `SetMapPicture` goes on to
  // write the title and description into them.
  FindWidgets(layout.GetPath());
  SetMapPicture(m_mapFile);
  DrawFrameNow();
  // Taken after the first drawing, so the first load steps don't draw again until a frame's time
  // has passed.
  m_lastDrawn = CBaseTimer::Instance()->GetClockSeconds();
  m_startImmediate = CConfig::Instance()->GetUInt("gui", "sp_start_immediate", 0);
  SetLoadingFlag(Settings(), true);
}

CGUILoadScreen::~CGUILoadScreen() {
  SetLoadingFlag(Settings(), false);
  CSndMain* sound = SoundOf(m_gameWidget);
  // A screen that never took the sound must leave the running game's music and effects alone.
  // Effects are unmuted here and not in `Close`, so they stay muted until the layer is destroyed.
  if (sound && m_soundTaken) {
    sound->GetMusicManager().StopMenuMusic(kMenuMusicFadeMs);
    sound->GetVolumeControl().MuteEffects(false);
  }
  if (CUIDesktop* desktop = CUIDesktop::Instance()) {
    desktop->RemoveAllEventsLayer(this);
    desktop->ShowMouseCursor(true);
  }
}

void CGUILoadScreen::TakeSound() {
  if (m_soundTaken) return;
  // Set before the sound object is looked for, so a call without one also counts and later calls
  // do nothing.
  m_soundTaken = true;
  if (CSndMain* sound = SoundOf(m_gameWidget)) {
    sound->GetVolumeControl().MuteEffects(true);
    CSndPlaylist playlist;
    playlist.AddTrack(GetMenuMusicTrack());
    sound->GetMusicManager().PlayMenuMusic(playlist, false);
  }
}

void CGUILoadScreen::FindWidgets(const std::string& layout) {
  m_progress = &UIRequireWidget<CUIProgressBar>(*this, layout, "gui_load_screen_progress");
  m_loadState = &UIRequireWidget(*this, layout, "gui_load_screen_load_state");
  m_mapNameText = &UIRequireWidget(*this, layout, "gui_load_screen_mapname_text");
  m_mapNameBack = &UIRequireWidget(*this, layout, "gui_load_screen_mapname_back");
  m_descText = &UIRequireWidget(*this, layout, "gui_load_screen_desc_text");
  m_progress->SetRange(0.0f, kBarMaximum);
  SetInputCapture(1);
}

std::string CGUILoadScreen::GetPicturePath(const std::string& mapFile, uint32_t gameMode) {
  const std::string drive = PathGetDrive(mapFile);
  const std::string folder = drive + PathGetDirectory(mapFile);
  const std::string name = PathGetFileName(mapFile);
  // The search is case-sensitive and matches anywhere in the path. In single player mode a path
  // containing "addon2" therefore keeps its own folder, while one without it is led below the
  // campaign folder. A path with a drive goes there in every mode.
  const bool campaign = gameMode == kGdGameModeSingle && mapFile.find("addon2") == std::string::npos;
  if (!drive.empty() || campaign) return folder + "addon2\\map\\Campaign\\" + name + "\\loadingscreen.jpg";
  return folder + name + "\\loadingscreen.jpg";
}

void CGUILoadScreen::SetMapPicture(const std::string& mapFile) {
  const CGtGameSettings* settings = GetGdGameSettings();
  // Without settings no mode applies: only a drive leads below the add-on.
  const std::string picture = GetPicturePath(mapFile, settings ? settings->GetGameMode() : 0);
  // Without a picture file the texture from the layout stays.
  if (CFsFileSystem::Instance()->FileExists(picture)) SetTexture(picture, 0);
  ShowMapDescription();
}

void CGUILoadScreen::ShowMapDescription() {
  try {
    // This try is for a container that can't be opened; the overload catches errors in the
    // description itself, as it can also be called directly with another container.
    CCnkFileInput container(m_mapFile);
    ShowMapDescription(container);
  } catch (const std::exception&) {
    // A map without a readable description still loads; only its name goes.
    m_mapNameBack->SetVisible(0);
  }
}

void CGUILoadScreen::ShowMapDescription(CCnkFileInput& container) {
  try {
    // Both texts are read before any widget changes, so a description that fails to parse leaves
    // the former texts in place and hides only the name's background.
    const CLogMapDescription description(container);
    const std::u16string title = UITextOrTag(description.GetTitle());
    const std::u16string text = UITextOrTag(description.GetDescription());
    m_mapNameBack->SetVisible(title.empty() ? 0 : 1);
    m_mapNameText->SetText(title);
    m_descText->SetText(FormatPositional(
        u"<body><p style=\"text-align:left\"><span style=\"color:#ff7f5f2f\">%1%</span></p></body>", {text}));
  } catch (const std::exception&) {
    // A map without a readable description still loads; only its name goes.
    m_mapNameBack->SetVisible(0);
  }
}

CGtGameSettings* CGUILoadScreen::Settings() const {
  // Once the session is known its own game's: with several games in one
  // process (peers of a test hub) the current one may be another's.
  CGdMain* main = m_session ? m_session->GetGdMain() : nullptr;
  return main ? &main->GetGameSettings() : GetGdGameSettings();
}

// All three answers are false until `SetSession` has supplied a trigger or session, so no input
// can close the screen before then.
bool CGUILoadScreen::IsReadyToStart() const { return m_trigger && m_trigger->IsReadyToRun(); }
bool CGUILoadScreen::IsNetworked() const { return m_session && m_session->IsNetworked(); }
bool CGUILoadScreen::IsLocal() const { return m_trigger && m_trigger->IsLocal(); }

void CGUILoadScreen::SetSession(CLogTriggerBase* trigger, CLogTypeBase* session) {
  m_trigger = trigger;
  m_session = session;
  // `Update` measures from this step how far the game has run. A savegame may start at a high
  // step, so counting from zero would end the screen too early.
  m_startStep = trigger ? trigger->GetStep() : 0;
  if (IsLocal() && !IsNetworked()) m_trigger->SetPaused(true);
}

void CGUILoadScreen::OnLoadProgress() {
  ++m_progressCount;
  // Set again on every step because `Settings()` may return another game's settings once the
  // session is known, and the constructor could not reach those.
  SetLoadingFlag(Settings(), true);
  // The bar stops at its maximum while the count goes on: step 139 gives 139, and step 200 still
  // gives 139.
  m_progress->SetPos(m_progressCount < 140 ? static_cast<float>(m_progressCount) : kBarMaximum, 0);
  if (CSndMain* sound = SoundOf(m_gameWidget)) sound->Update();
  // Load steps come far faster than frames on a fast machine and far slower
  // ones on a software rasteriser, where drawing every step would make up
  // most of the load: the screen is drawn again once a frame's time has
  // passed on the frame clock since it was last drawn.
  const CBaseTimer* timer = CBaseTimer::Instance();
  if (timer->GetClockSeconds() - m_lastDrawn >= kRedrawSeconds) {
    DrawFrameNow();
    // The clock is read again so that the time spent drawing doesn't count towards the next
    // interval; otherwise a slow drawing would be followed by another at once.
    m_lastDrawn = timer->GetClockSeconds();
  }
}

void CGUILoadScreen::OnLoadFinished() {
  m_loadState->SetText(GetLocalizedText(IsNetworked() ? "LoadScrWaitingForOthers" : "LoadScrPressKey"));
  m_loadState->AddEffect(new CUIFXPulseText(m_loadState->GetFontColor(), 0xFFEFAE23, 1.0f), 0, 0, 1);
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->ShowMouseCursor(true);
}

void CGUILoadScreen::Close() {
  // This covers networked local games too, although `SetSession` pauses only those without a
  // network.
  if (IsLocal()) {
    m_trigger->SetPaused(false);
    if (m_gameWidget) m_gameWidget->RequestViewRefresh(2);
  }
  m_closed = 1;
  // Clearing the flag lets `Update` get past its early return in single player mode and reach the
  // closing events.
  SetLoadingFlag(Settings(), false);
  if (CSndMain* sound = SoundOf(m_gameWidget)) sound->GetMusicManager().StopMenuMusic(kMenuMusicFadeMs);
}

// Returns 0 until the game is ready and 1 afterwards, even if the click closes nothing, as in a
// network game. `OnKeyDown` returns 1 in either case.
int32_t CGUILoadScreen::OnClick(const CUIMouseEvent* /*e*/) {
  if (!IsReadyToStart()) return 0;
  if (!IsNetworked() && !m_closed) Close();
  return 1;
}

int32_t CGUILoadScreen::OnKeyDown(const CUIKeyboardEvent* /*e*/) {
  if (IsReadyToStart() && !IsNetworked() && !m_closed) Close();
  return 1;
}

// Key releases of the key that started the game must not reach it.
int32_t CGUILoadScreen::OnKeyUp(const CUIKeyboardEvent* /*e*/) { return 1; }

void CGUILoadScreen::Update() {
  // Network games need no key, and neither does a local one when "sp_start_immediate" is set.
  // `m_closed` keeps `Close` from running on every update.
  if (!m_closed && IsReadyToStart() && (IsNetworked() || m_startImmediate != 0)) Close();
  const CGtGameSettings* settings = Settings();
  if (settings && settings->GetGameMode() == kGdGameModeSingle && settings->GetLoadUnblocked() != 0) return;
  // The screen goes a few steps into the game, or at the last step a game
  // runs: a savegame just before it never reaches the others.
  const uint32_t lastStep = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{m_startStep} + 3, kLogLastStep));
  // The sum above is made in 64 bits so that it can't wrap before the limit is applied: a start
  // step of 10 gives 13, while 4294967295 would wrap to 2 in 32 bits. `m_closePosted` keeps the
  // two events from being posted again if `Update` runs before the layer is gone.
  if (m_closed && m_trigger && !m_closePosted && m_trigger->GetStep() >= lastStep) {
    m_closePosted = true;
    if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->PostEvent(new CUICloseEvent(this));
    if (m_gameWidget) m_gameWidget->PostEvent(new CGUIEvent(kGUIEventLoadingFinished, 0));
  }
  CUIScreenLayer::Update();
}

// ---- Auto-save notice -------------------------------------------------------------

CGUIAutoSave::CGUIAutoSave(CGUIGameWidget* gameWidget)
    : CGUIAutoSave(gameWidget, CUILayoutFile(kLayout, UIIsWideScreen() != 0, "GUI")) {}

CGUIAutoSave::CGUIAutoSave(CGUIGameWidget* gameWidget, CUILayoutFile&& layout)
    : CUIScreenLayer(gameWidget, layout.Root()), m_gameWidget(gameWidget) {
  CUIDesktop* desktop = CUIDesktop::Instance();
  if (desktop) desktop->AddAllEventsLayer(this);
  DrawFrameNow();
  m_progress = &UIRequireWidget<CUIProgressBar>(*this, layout.GetPath(), "gui_load_screen_progress");
  m_progress->SetRange(0.0f, 100.0f);
}

CGUIAutoSave::~CGUIAutoSave() {
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->RemoveAllEventsLayer(this);
}

void CGUIAutoSave::SetProgress(uint32_t percent) {
  m_progressValue = percent;
  // Values above 100 only fill the bar: 120 shows as 100, while `GetProgress` still returns 120.
  m_progress->SetPos(percent <= 100 ? static_cast<float>(percent) : 100.0f, 0);
  DrawFrameNow();
  CUIScreenLayer::Update();
}
