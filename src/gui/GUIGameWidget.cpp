/*
 * Runs a game on screen: starts it from a map, replay or network session, builds the HUD around
 * it, drives it frame by frame and takes it down again. LoadMapFile checks its input first, tears
 * down the old game, creates the new one and hands it to InitGameWidgetControls.
 * ReleaseGameWidgetControls undoes that work and has to run before m_game goes, since the controls
 * and listeners hold pointers into it. Update handles queued events, then simulation, picking and
 * HUD; Render draws the world below the interface. HandleGuiEvent and the input methods pass
 * events on to the current mouse tool, the controls or the camera. Most members may be null
 * between games or when a layout failed, hence the many checks.
 */
#include "gui/GUIGameWidget.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <set>
#include <stdexcept>
#include <utility>

#include "base/FsFile.h"
#include "dsp/DspBaseMain.h"
#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "base/Config.h"
#include "gd/GdMain.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdEntityRef.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIChatLayer.h"
#include "gui/GUIDetailView.h"
#include "gui/GUIPortraitManager.h"
#include "gui/GUIActionBar.h"
#include "gui/GUIActionMain.h"
#include "gui/GUIEvents.h"
#include "gui/GUIMouseToolSelection.h"
#include "gui/GUISelection.h"
#include "gui/GUISelectionController.h"
#include "gui/GUISelectionManager.h"
#include "gui/GUIDebugLogFileOutput.h"
#include "gui/GUIDebugOverlay.h"
#include "gui/GUIGameConsole.h"
#include "gui/GUIMessageLog.h"
#include "gui/GUIMouseToolModes.h"
#include "gui/GUISpeech.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIHelpers.h"
#include "gui/GUIIngameDialogManager.h"
#include "gui/GUIKeyboardHandler.h"
#include "gui/GUILoadScreen.h"
#include "gui/GUIMouseTool.h"
#include "gui/GUIMovieControl.h"
#include "gui/GUIPanelSlider.h"
#include "gui/GUITimerDisplay.h"
#include "gui/GUITopBar.h"
#include "gui/GUITutorialHelper.h"
#include "gui/GUITutorialMarker.h"
#include "gui/GUITutorialWidget.h"
#include "ui/UIFX.h"
#include "gui/GUIMiniMap.h"
#include "gui/GUIOutcryLayer.h"
#include "log/LogCheckBattleAnalyser.h"
#include "log/LogCmdSender.h"
#include "log/LogGameSetup.h"
#include "log/LogGameStart.h"
#include "log/LogMovie.h"
#include "log/LogReplayPrefix.h"
#include "log/LogSaveGame.h"
#include "log/LogTrigger.h"
#include "log/LogTriggerMoviePlayer.h"
#include "log/LogTypeBase.h"
#include "res/ResFactionTables.h"
#include "rpg/RPGData.h"
#include "script/ScriptMain.h"
#include "snd/SndMain.h"
#include "snd/SndMusicManager.h"
#include "snd/SndVolumeControl.h"
#include "ui/UIDesktop.h"
#include "ui/UIMovieRecorder.h"
#include "ui/UIDrawSurface.h"
#include "ui/UIEvent.h"
#include "ui/UIScreenLayout.h"
#include "ui/UITimerManager.h"

namespace {

// One hook for the whole program, not one per widget: while it is set, LoadMapFile on any
// CGUIGameWidget goes to it instead of starting a game.
CGUIGameWidget::StartHook g_startHook;
uint32_t g_loadScreenSavegameFlag = 0;

// Passed along when the widget registers with the id administration and the local player. Removal
// goes by the listener pointer, not by this tag.
constexpr const char* kListenerTag = "CGUIGameWidget::InitGameWidgetControls";

// Gives 0 while there is no display driver, so callers can compare counts without a null check.
// Only a change between two readings matters to PostUpdate, not the value itself.
uint32_t GameWidgetDeviceResets() {
  const CDspBaseMain* main = GetDisplayDriver();
  return main ? main->GetDeviceResets() : 0;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The step through unsigned char is needed because std::toupper is undefined for negative values
// other than EOF, and a plain char above 127 may be negative.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Both slashes count as one letter and case is ignored, so "C:\Game" and "c:/game" match character
// by character.
bool SameLetters(char a, char b) { return (IsSeparator(a) && IsSeparator(b)) || Upper(a) == Upper(b); }

}  // namespace

// Cuts the folder off the front of a full path and returns the path unchanged when it lies
// elsewhere. With full "C:\Game\maps\a.map" and folder "c:/game/", n drops from 8 to 7, the seven
// characters match, full[7] is a separator, and the result is "maps\a.map". The rest keeps the
// spelling it had in full.
std::string GUIMakeRelativeToFolder(const std::string& full, const std::string& folder) {
  size_t n = folder.size();
  while (n > 0 && IsSeparator(folder[n - 1])) --n;  // "/g/game/" is "/g/game"
  // A folder that is empty or only separators leaves n at 0 and strips nothing. The size check
  // also makes full[n] a valid index and ensures something remains after the separator: "c:/game/"
  // against "c:/game" has 8 characters, not more than 7 + 1, and comes back whole.
  if (n == 0 || full.size() <= n + 1) return full;
  for (size_t i = 0; i < n; ++i) {
    if (!SameLetters(full[i], folder[i])) return full;
  }
  // Whole components only: "/g/game2/x" does not lie in "/g/game".
  if (!IsSeparator(full[n])) return full;
  return full.substr(n + 1);
}

// Runs when a widget is made, when it is destroyed, and before a start that does not keep the
// trigger, so a working set does not carry over into an unrelated game. A std::exception is
// swallowed, which lets the destructor call it too.
void DeleteWorkingSet() {
  try {
    CFsFileSystem::Instance()->DeleteFile(GetSaveFolder() + kLogWorkingSetName);
  } catch (const std::exception&) {
    // No save folder (or no file) means no working set to drop.
  }
}

// ---- Construction and destruction ----------------------------------------------

CGUIGameWidget::CGUIGameWidget(const std::string& name, const std::u16string& text, const SUIRect& rect,
                               CUIWidget* parent)
    : CUIWidget(name, text, rect, parent), m_setup(std::make_unique<SGameSetup>()) {
  DeleteWorkingSet();
  // One queue for the widget's whole life: a load handled from the queue
  // must not replace the queue that runs it.
  m_events = new CGUIEventManager(this);
  SetEventManager(m_events);
  if (CUIDesktop* desktop = CUIDesktop::Instance()) {
    desktop->AddGameWidget(this);
    // The events no widget of the tree took are the running game's.
    desktop->AddUnhandledEventsLayer(this);
  }
}

// The order matters: the controls go first because they point into the game, then the battle
// analyser, which was built on the game's session, and the game last. The desktop is told before
// any of this, so that it drops its entry while the widget is still whole.
CGUIGameWidget::~CGUIGameWidget() {
  if (CSndMain* sound = GetSound()) {
    // No battle music and no positioned sound outlives the map.
    sound->GetMusicManager().StopBattleMusic(0);
    sound->EndAll3d();
    CSndPlaylist playlist;
    playlist.AddTrack(GetMenuMusicTrack());
    sound->GetMusicManager().PlayMenuMusic(playlist, false);
  }
  DeleteWorkingSet();
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->RemoveGameWidget(this);
  ReleaseGameWidgetControls();
  m_battleAnalyser.reset();
  m_game.reset();
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->SetMouseCursor("Default_Cursor");
}

void CGUIGameWidget::SetStartHook(StartHook hook) { g_startHook = std::move(hook); }

bool CGUIGameWidget::HasStartHook() { return static_cast<bool>(g_startHook); }

// Needs a hook to be set: calling an empty std::function throws std::bad_function_call.
// LoadMapFile tests for it first, and HasStartHook lets other callers do the same.
void CGUIGameWidget::Start(const SGUIGameStart& start) { g_startHook(*this, start); }

// ---- Starting a game --------------------------------------------------------------

void CGUIGameWidget::LoadMapFile(const std::string& path, const SGameSetup& setup, uint32_t playReplay,
                                 uint32_t keepTrigger, CNetJoinedSession* session, uint32_t /*host*/) {
  // With a hook, nothing below runs: the old game, its controls and the working set are left as
  // they are. The start record holds only the address of the caller's setup, so a hook that needs
  // the setup after this call has to copy it.
  if (g_startHook) {
    Start({playReplay ? SGUIGameStart::EKind::Replay : SGUIGameStart::EKind::Map, path, &setup});
    return;
  }
  CFsFileSystem* fs = CFsFileSystem::Instance();
  // Everything that can refuse the start runs while the old game is whole,
  // so that a bad file leaves it running.
  std::string mapPath = playReplay ? "" : path;
  // From here on play, not playReplay, decides the kind of start, because a replay whose file is
  // missing is turned into a start without one.
  bool play = playReplay != 0;
  // A copy rather than a reference: on a restart the path passed in is m_replayPath itself, which
  // is assigned again further down. An empty path stands for the default movie.
  std::string replayFile = path.empty() ? CLogGameStart::DefaultMoviePath() : path;
  // Kept apart from setup because a replay's prefix is read into it, while the parameter is const
  // and is what m_setup receives.
  SGameSetup sessionSetup = setup;
  if (!mapPath.empty()) {
    const std::string full = PathGetFullPath(mapPath);
    if (full.empty()) throw std::runtime_error("CGUIGameWidget::LoadMapFile: Given mapname invalid or buffer issue.");
    // Paths below the current directory become relative to it; a map elsewhere keeps its full
    // path.
    mapPath = GUIMakeRelativeToFolder(full, fs->GetCurrentDirectory());
    // A map that resolves to a name but does not exist is no error here. The cleared path selects
    // the empty map below when there is neither a session nor a replay.
    if (!fs->FileExists(mapPath)) mapPath.clear();
  }
  if (play && fs->FileExists(replayFile)) {
    CFsFileInput file(replayFile);
    // Fills mapPath and sessionSetup from the replay itself, which is why mapPath started out
    // empty for a replay. The map named there must pass the path check and exist, or the start is
    // refused while the old game still runs.
    LogReadReplayPrefix(file, mapPath, sessionSetup);
    if (!LogIsSafeMapPath(mapPath) || !fs->FileExists(mapPath)) {
      throw std::runtime_error("CGUIGameWidget::LoadMapFile: the movie's map cannot be used (" + mapPath + ")");
    }
  } else if (play) {
    // A replay without its file: the empty map, and nothing is recorded.
    play = false;
    mapPath.clear();
    replayFile.clear();
  } else {
    replayFile = CLogGameStart::DefaultMoviePath();
  }

  *m_setup = setup;
  m_mapPath = mapPath;
  // A start that keeps the trigger continues what went before, so it keeps the working set as
  // well.
  if (!keepTrigger) DeleteWorkingSet();
  std::unique_ptr<CLogTriggerBase> carried;
  // After this call the old game is gone, and a failure further down no longer brings it back. The
  // variable carried stays empty unless keepTrigger is set and there was a game.
  TearDownGame(keepTrigger != 0, carried);

  // Created only after the teardown, which ends in RemoveAllChildren and would take the load
  // screen with it. It is passed on as the progress listener for both the game start and the
  // controls.
  CGUILoadScreen* loadScreen = new CGUILoadScreen(this, m_mapPath);
  try {
    // A session is tested first, then a replay, then a map. Only the map and empty-map starts take
    // the carried trigger over; in the other cases it is destroyed when this method returns.
    if (session) {
      m_game = CLogGameStart::StartNetwork(mapPath, sessionSetup, session, SLogSyncSettings{}, m_logClock, loadScreen,
                                           nullptr, replayFile);
    } else if (play) {
      m_game = CLogGameStart::StartReplay(replayFile, "", m_logClock, loadScreen, UIIsWideScreen() != 0);
    } else if (!mapPath.empty()) {
      m_game = CLogGameStart::StartMap(mapPath, sessionSetup, replayFile, m_logClock, std::move(carried), loadScreen,
                                       UIIsWideScreen() != 0);
    } else {
      m_game = CLogGameStart::StartEmptyMap(m_logClock, std::move(carried), loadScreen);
    }
    // Set only once a game has started, and empty for anything but a replay. The restart event
    // relies on that and does nothing when the path is empty.
    m_replayPath = play ? replayFile : "";
    loadScreen->SetSession(&m_game->GetTrigger(), &m_game->GetSession());
    // Has to exist before the controls are set up, because the visual world is given a pointer to
    // it.
    m_battleAnalyser = std::make_unique<CLogCheckBattleAnalyser>(m_game->GetSession());
    InitGameWidgetControls(loadScreen, session);
  } catch (...) {
    // Without this a failed start would leave the load screen covering the widget. The exception
    // still goes on to the caller, who has to deal with it.
    RemoveChild(loadScreen, 1);
    throw;
  }
  if (m_currentTool) m_currentTool->Reset(1);
  // The player starts looking at the avatar, or else at the home building.
  if (!JumpCameraToAvatar()) JumpCameraToFactionUnit();
  // Reported only after the camera has been placed, so the player's first view is already the
  // right one when the screen is told it may finish.
  loadScreen->OnLoadFinished();
  GdResetCombatTurnOffAll();
}

// Takes the game down in dependency order: controls, analyser, then the game. With keepTrigger the
// trigger is taken out of the game before the reset and so survives in carried. Without a game
// nothing happens, and carried is left untouched.
void CGUIGameWidget::TearDownGame(bool keepTrigger, std::unique_ptr<CLogTriggerBase>& carried) {
  if (!m_game) return;
  ReleaseGameWidgetControls();
  m_battleAnalyser.reset();
  if (keepTrigger) carried = m_game->ReleaseTrigger();
  m_game.reset();
}

namespace {
// The HUD's panel groups: cut-scene, dialogue, game over. The top bars slide
// up, the bottom ones down.
constexpr uint32_t kHudPanelGroups[] = {1, 0, 6};
// These are slide directions, handed to the slider beside the group number. The 6 for down has
// nothing to do with the 6 in the group list.
constexpr uint32_t kHudPanelUp = 4;
constexpr uint32_t kHudPanelDown = 6;
constexpr float kHudPanelSlide = 1.0f;
}  // namespace

// Enters the panel once per HUD group, so that a cut-scene, a dialogue and the end of the game can
// each slide it away. A null panel is accepted, which covers controls that could not be created.
void CGUIGameWidget::AddHudPanel(CUIWidget* panel, uint32_t direction) {
  if (!panel || !m_panelSlider) return;
  for (uint32_t group : kHudPanelGroups) m_panelSlider->AddPanel(panel, group, direction, kHudPanelSlide);
}

// Has to be called before the panel is removed from the widget tree, since the slider would
// otherwise keep a pointer to a widget that is gone. It walks the same group list as AddHudPanel,
// so the two stay in step.
void CGUIGameWidget::RemoveHudPanel(CUIWidget* panel) {
  if (!panel || !m_panelSlider) return;
  for (uint32_t group : kHudPanelGroups) m_panelSlider->RemovePanel(panel, group);
}

// ---- Controls -------------------------------------------------------------------------

void CGUIGameWidget::InitGameWidgetControls(CGtLoadProgressListener* progress, CNetJoinedSession* session) {
  // Twenty reports in all, one per control the load screen waits for.
  auto report = [progress] {
    if (progress) progress->OnLoadProgress();
  };
  ResetFocusCursor();
  m_uiVisible = 1;
  CLogTriggerBase* trigger = GetTrigger();
  // Fixed for the whole game and read by much of what follows: order bars, fog of war, movie
  // controls and LeaveReplay all depend on it. Without a trigger it counts as no replay.
  m_replay = trigger && trigger->IsReplay() ? 1 : 0;
  if (IUIDrawSurface* surface = UIGetDrawSurface()) m_view = surface->CreateView("game_widget_view");
  // The interface's step timers count the new game's steps.
  CUITimerManager::Instance()->SetFrame(0);
  CUIDesktop* desktop = CUIDesktop::Instance();
  if (desktop) desktop->SetTabNavigation(0);
  // The visual world with its cameras (the iso camera current).
  if (m_visualWorldFactory) {
    // Collects what the visual world needs from a game that already exists. The view rectangle is
    // passed as a function, so the world gets the widget's current rectangle each time it asks and
    // not the one at load time.
    SGUIVisualWorldStart start;
    start.game = m_game.get();
    start.sound = GetSound();
    start.battleAnalyser = m_battleAnalyser.get();
    start.view = m_view;
    start.progress = report;
    start.viewRect = [this] { return GetAbsoluteRect(); };
    m_visualWorld = m_visualWorldFactory(start);
  }

  if (CLogTypeBase* logType = GetLogType()) {
    m_gdMain = logType->GetGdMain();
    if (m_gdMain) m_gdMain->GetIdAdministration().AddListener(this, kListenerTag);
    // Both flags belong to one game and are cleared here, as the widget itself lives on from game
    // to game.
    m_desyncShown = 0;
    m_endGameRequested = 0;
    CLogCmdSender* sender = logType->GetCmdSender();
    m_localPlayer = sender ? dynamic_cast<CGdPlayerBase*>(sender->GetLocalPlayer()) : nullptr;
    // The player is remembered in m_localPlayer so that the release removes the listener from the
    // very object it was added to, even if GetLocalPlayer would by then give another. The cast to
    // the listener base is repeated there for the same reason.
    if (m_localPlayer) m_localPlayer->AddListener(static_cast<CGdPlayerBaseListener*>(this), kListenerTag);
    // The script's requests to the interface (cut-scenes, dialogues, camera moves).
    m_scriptMain = m_gdMain ? dynamic_cast<CScriptMain*>(&m_gdMain->GetScriptMain()) : nullptr;
    if (m_scriptMain) m_scriptMain->AddListener(this, "CGUIGameWidget::SetDefaultProperties");
  }
  // The queue outlives the game: what the old game posted after the event
  // being handled now no longer applies.
  m_events->DeleteQueuedEvents();

  auto step = report;
  // Comes after the visual world, which it is given next, and before everything that registers
  // with its selection manager.
  m_controls = std::make_unique<CGUIGameControls>(this, GetLogType(), m_replay != 0);
  m_controls->SetVisualWorld(m_visualWorld.get());
  m_controls->ActivateSelectionTool();
  m_actionMain = std::make_unique<CGUIActionMain>(this, GetLogType(), &m_controls->GetSelectionManager());
  // The action main is now known to the selection manager, so the release has to take it off the
  // list before either of the two is destroyed.
  m_controls->GetSelectionManager().AddListener(m_actionMain.get(), "CGUIGameWidget::SetDefaultProperties");
  step();  // mouse tools
  m_debugControls = 0;
  // The configuration is consulted only in debug mode. Otherwise the value stays 0, and neither
  // the debug labels nor the debug log window are made.
  if (IsDebugModeEnabled()) m_debugControls = static_cast<uint32_t>(CConfig::Instance()->GetInt("gui", "DebugControls", 0));
  if (m_debugControls != 0) CreateDebugLabels();
  m_defaultHandler = std::make_unique<CGUIKeyboardHandlerDefault>(this);
  m_currentHandler = m_defaultHandler.get();
  step();  // keyboard handlers
  // Held by a plain pointer and deleted by hand in ReleaseGameWidgetControls. It must exist before
  // the first AddHudPanel, which does nothing at all without a slider.
  m_panelSlider = new CGUIPanelSlider();
  // A replay shows no orders of its own.
  m_actionCnFBar = new CGUIActionCnFBar(this, m_actionMain.get(), UIIsWideScreen() != 0);
  AddChild(m_actionCnFBar);
  if (m_replay) m_actionCnFBar->SetVisible(0);
  AddHudPanel(m_actionCnFBar, kHudPanelUp);
  // The visual world draws the portraits (without one the cells are handed
  // out, not drawn).
  m_portraits = std::make_unique<CGUIPortraitManager>(
      GetLocalRPGData(), m_visualWorld ? m_visualWorld->CreatePortraitRenderer() : nullptr);
  // Remembers the device count at the time the portraits are made. PostUpdate compares against it,
  // so the first frame does not redraw everything without a cause.
  m_portraitDeviceResets = GameWidgetDeviceResets();
  try {
    m_topBar = new CGUITopBar(this, GetLogType(), UIIsWideScreen() != 0);
    m_controls->GetSelectionManager().AddListener(m_topBar, "CGUIGameWidget::SetDefaultProperties");
    AddChild(m_topBar);
    AddHudPanel(m_topBar, kHudPanelUp);
  } catch (const std::exception& e) {
    // The game plays on without its top bar; the log names the layout.
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "GUI", "The top bar cannot be shown: %s", e.what());
    // If the constructor throws, the pointer was never assigned, and null marks the control as
    // absent for the checks elsewhere. The chat, detail view, minimap, outcries and console follow
    // the same pattern.
    m_topBar = nullptr;
  }
  step();  // top bar
  try {
    m_chatLayer = new CGUIChatLayer(this, session, *m_setup);
    AddChild(m_chatLayer);
  } catch (const std::exception& e) {
    // The game plays on without its chat; the log names the layout.
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "GUI", "The chat cannot be shown: %s", e.what());
    m_chatLayer = nullptr;
  }
  step();  // chat layer
  try {
    m_detailView = new CGUIDetailView(this, m_panelSlider, GetLogType(), &m_controls->GetSelectionManager(),
                                      UIIsWideScreen() != 0);
    AddChild(m_detailView);
    AddHudPanel(m_detailView, kHudPanelDown);
    m_controls->GetSelectionManager().AddListener(m_detailView, "CGUIGameWidget::SetDefaultProperties");
  } catch (const std::exception& e) {
    // The game plays on without its detail view; the log names the layout.
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "GUI", "The detail view cannot be shown: %s", e.what());
    m_detailView = nullptr;
  }
  try {
    m_miniMap = new CGUIMiniMap(m_panelSlider, this, GetLogType(), m_visualWorld.get(), UIIsWideScreen() != 0);
    m_controls->GetSelectionManager().AddListener(m_miniMap, "CGUIMiniMap::CGUIMiniMap()");
    // The desktop is looked up when an alert sounds rather than captured here, so the minimap
    // holds no pointer to it.
    m_miniMap->SetAlertSoundPlayer([](const std::string& file) {
      if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->PlayUISound(file, 1);
    });
    AddChild(m_miniMap);
    AddHudPanel(m_miniMap, kHudPanelDown);
    // Has to follow the creation of the minimap, as FOWEnable returns early without one. A running
    // game gets the fog, a replay shows the map without it.
    FOWEnable(m_replay == 0);
  } catch (const std::exception& e) {
    // The game plays on without its minimap; the log names the layout.
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "GUI", "The minimap cannot be shown: %s", e.what());
    m_miniMap = nullptr;
  }
  CreateModeControls();
  for (int i = 0; i < 8; ++i) step();  // command bar ... dialogue bottom
  CreateTimerAndTextDisplays();
  step();  // timer display
  step();  // team score texts
  m_actionBar = new CGUIActionBar(this, m_actionMain.get(), m_replay, UIIsWideScreen() != 0);
  AddChild(m_actionBar);
  AddHudPanel(m_actionBar, kHudPanelDown);
  m_dialogManager = new CGUIIngameDialogManager(this, UIIsWideScreen() != 0);
  step();
  try {
    // The minimap pointer may be null here if its layout failed above.
    m_outcryLayer = new CGUIOutcryLayer(this, m_miniMap);
    AddChild(m_outcryLayer);
  } catch (const std::exception& e) {
    // The game plays on without its outcries; the log names the layout.
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "GUI", "The outcry layer cannot be shown: %s", e.what());
    m_outcryLayer = nullptr;
  }
  step();  // outcry layer
  m_autoSave = new CGUIAutoSave(this);
  m_autoSave->SetVisible(0);
  AddChild(m_autoSave);
  // Cleared before the replay is tested, because LeaveReplay, which may be called a few lines
  // down, sets it and ignores a second call. Clearing it afterwards would let Update run steps of
  // a replay that cannot be played.
  m_leavingReplay = 0;
  auto* movie = m_replay ? dynamic_cast<CLogTriggerMoviePlayer*>(trigger) : nullptr;
  if (movie) {
    try {
      (void)movie->GetPlayer().GetMovieLength();
    } catch (const std::exception& e) {
      // A replay without a readable length cannot be played to its end:
      // back to the menus.
      CDbgLogger::Instance()->LogFormatted(kLogError, "GUI", "The replay cannot be played: %s", e.what());
      // With movie null, neither the end delegate nor the movie controls are set up below,
      // although the widget still counts as a replay until the close event is handled.
      movie = nullptr;
      LeaveReplay();
    }
  }
  // The delegate only raises this flag; Update looks at it after the visual world has run its
  // steps. The trigger is therefore not paused from within its own callback.
  m_replayEndReached = 0;
  if (movie) {
    // The file runs out before its last records' steps have run: the end is
    // the step that reaches the last recorded one, as the trigger tells.
    movie->SetEndDelegate([this](CLogTriggerMoviePlayer&, uint32_t) { m_replayEndReached = 1; });
    try {
      m_movieControl = new CGUIMovieControl(this, movie);
      AddChild(m_movieControl);
    } catch (const std::exception& e) {
      // Without its layout the replay still plays; Escape still leads out.
      CDbgLogger::Instance()->LogFormatted(kLogWarn, "GUI", "The replay controls cannot be shown: %s", e.what());
    }
  }
  step();
  m_tutorialWidget = new CGUITutorialWidget(this, UIIsWideScreen() != 0);
  AddChild(m_tutorialWidget);
  m_tutorialMarker = new CGUITutorialMarker(nullptr);
  AddChild(m_tutorialMarker);
  m_tutorialMarker->AddEffect(new CUIFXPulse(0xFFFFFFFF, 0xFFFF0000, 0.3f), 0.0f, 0.0f, 1);
  step();  // tutorial marker
  try {
    m_console = new CGUIGameConsole(nullptr);
    m_console->SetVisible(0);
    AddChild(m_console);
    // The widget first: the script runtime is found through it.
    m_console->SetGameWidget(this);
    m_console->SetVisMain(m_visualWorld.get());
    m_console->SetSession(GetLogType());
  } catch (const std::exception& e) {
    // The game plays on without its console; the log names the layout.
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "GUI", "The game console cannot be shown: %s", e.what());
    m_console = nullptr;
  }
  step();  // game console
  if (m_debugControls != 0 && IsDebugModeEnabled()) {
    m_debugLog = new CGUIDebugLogFileOutput(CGUIDebugLogFileOutput::kName, u"", SUIRect{227, 480, 797, 600}, nullptr);
    AddChild(m_debugLog);
    m_debugLog->SetVisible(0);
  }
  // Starts at 0 with the new game, so the first step above that is broadcast again even if the
  // previous game had reached a higher one.
  m_lastStep = 0;
  // Holds plain pointers to the tutorial widget and marker and so must be made after them. The
  // release drops it before the children are removed.
  m_tutorialHelper =
      std::make_unique<CGUITutorialHelper>(m_tutorialWidget, m_tutorialMarker, m_tutorialStates.get());
  m_tutorialHelper->SetAnswerer([this](const SScriptTutorialQuery& q) { return AnswerTutorialQuery(q); });
  if (m_scriptMain) m_scriptMain->SetTutorialListener(m_tutorialHelper.get());
  step();  // tutorial helper
}

// Makes the timer and the three text displays and enters them in the slider's groups.
// ReleaseTimerAndTextDisplays is the counterpart and goes through the same four widgets.
void CGUIGameWidget::CreateTimerAndTextDisplays() {
  m_timerDisplay = new CGUITimerDisplay(CGUITimerDisplay::kName, u"", SUIRect{874, 106, 974, 126}, nullptr);
  AddChild(m_timerDisplay);
  AddHudPanel(m_timerDisplay, kHudPanelUp);
  const SUIRect rects[3] = {{800, 236, 1000, 356}, {800, 236, 1000, 356}, {402, 566, 602, 606}};
  const char* textures[3] = {"base/gfx/ui/main_menu/Team_Score_Back.tga", "base/gfx/ui/main_menu/Team_Score_Back.tga",
                             "addon2/gfx/ui/main_menu/main_button_up_01.tga"};
  for (int k = 0; k < 3; ++k) {
    auto* text = new CGUITextDisplay(CGUITextDisplay::kName, u"", rects[k], nullptr);
    text->SetBackgroundColor(0xFF646482);
    text->SetFontColor(0xFFFFFFFF);
    text->SetTexture(textures[k], 0);  // the normal state
    AddChild(text);
    AddHudPanel(text, kHudPanelUp);
    m_textDisplays[k] = text;
  }
}

void CGUIGameWidget::ReleaseTimerAndTextDisplays() {
  // Leaves the slider first and the widget tree second, and accepts null, so the release can run
  // for controls that were not created.
  const auto release = [this](CUIWidget* w) {
    if (!w) return;
    RemoveHudPanel(w);
    RemoveChild(w, 1);
  };
  release(m_timerDisplay);
  m_timerDisplay = nullptr;
  // The loop variable is a reference to the array element. With a copy the widgets would be
  // removed but m_textDisplays would keep the old pointers.
  for (CGUITextDisplay*& text : m_textDisplays) {
    release(text);
    text = nullptr;
  }
}

void CGUIGameWidget::OnVisualTimerStarted(uint32_t seconds) {
  if (!m_timerDisplay) return;
  m_timerDisplay->SetSeconds(seconds);
  m_timerDisplay->SetVisible(1);
}

// Only x and z are passed on: the minimap is a plan view, and the height plays no part in an
// alert. AddMiniMapAlert is the same route for callers that have no vector.
void CGUIGameWidget::OnMinimapAlert(const CGeoVector3& position, uint8_t kind) {
  if (m_miniMap) m_miniMap->AddAlert(position.x, position.z, kind);
}

void CGUIGameWidget::OnVisualTimerTick(uint32_t secondsLeft) {
  if (m_timerDisplay) m_timerDisplay->ShowSeconds(secondsLeft);
}

void CGUIGameWidget::OnVisualTimerStopped(uint32_t /*seconds*/) {
  if (m_timerDisplay) m_timerDisplay->Hide();
}

// Undoes InitGameWidgetControls while m_game is still there. Listeners come off their sources
// first, then each control leaves the selection manager, the slider and the widget tree in that
// order. Pointers are set to null on the way, so a second call, or one after a partly failed
// setup, finds nothing left to release.
void CGUIGameWidget::ReleaseGameWidgetControls() {
  // A trigger carried on must not call a widget that lets it go.
  if (auto* movie = m_game ? dynamic_cast<CLogTriggerMoviePlayer*>(&m_game->GetTrigger()) : nullptr)
    movie->SetEndDelegate(nullptr);
  // The console's globals name the game's objects, which go now.
  if (m_console) m_console->ReleaseTargets();
  ReleaseModeControls();
  if (m_scriptMain) {
    m_scriptMain->RemoveListener(this);
    m_scriptMain->SetTutorialListener(nullptr);
    m_scriptMain = nullptr;
  }
  // Goes after the script main has let go of it as tutorial listener, so the script side is not
  // left with a pointer to a destroyed helper.
  m_tutorialHelper.reset();
  if (m_localPlayer) {
    m_localPlayer->RemoveListener(static_cast<CGdPlayerBaseListener*>(this));
    m_localPlayer = nullptr;
  }
  if (m_gdMain) {
    m_gdMain->GetIdAdministration().RemoveListener(this);
    m_gdMain = nullptr;
  }
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->SetTabNavigation(1);
  // The bar listens to the action main, which listens to the selection manager.
  if (m_actionBar) {
    RemoveHudPanel(m_actionBar);
    RemoveChild(m_actionBar, 1);
    m_actionBar = nullptr;
  }
  if (m_actionCnFBar) {
    RemoveHudPanel(m_actionCnFBar);
    RemoveChild(m_actionCnFBar, 1);
    m_actionCnFBar = nullptr;
  }
  ReleaseTimerAndTextDisplays();
  if (m_detailView) {
    if (m_controls) m_controls->GetSelectionManager().RemoveListener(m_detailView);
    RemoveHudPanel(m_detailView);
    RemoveChild(m_detailView, 1);
    m_detailView = nullptr;
  }
  // It marks outcries on the minimap and listens to the local player.
  if (m_outcryLayer) {
    RemoveChild(m_outcryLayer, 1);
    m_outcryLayer = nullptr;
  }
  if (m_miniMap) {
    if (m_controls) m_controls->GetSelectionManager().RemoveListener(m_miniMap);
    RemoveHudPanel(m_miniMap);
    RemoveChild(m_miniMap, 1);
    m_miniMap = nullptr;
  }
  // The bar listens to the selection manager and to the game's figures.
  if (m_topBar) {
    if (m_controls) m_controls->GetSelectionManager().RemoveListener(m_topBar);
    RemoveHudPanel(m_topBar);
    RemoveChild(m_topBar, 1);
    m_topBar = nullptr;
  }
  if (m_chatLayer) {
    RemoveChild(m_chatLayer, 1);
    m_chatLayer = nullptr;
  }
  // It listens to the game's campaign data.
  m_portraits.reset();
  // The controls own the selection manager, so they are reset only after its listeners, the action
  // main last among them, have been taken off.
  if (m_actionMain && m_controls) m_controls->GetSelectionManager().RemoveListener(m_actionMain.get());
  m_actionMain.reset();
  m_controls.reset();
  if (m_autoSave) {
    RemoveChild(m_autoSave, 1);
    m_autoSave = nullptr;
  }
  if (m_movieControl) {
    RemoveChild(m_movieControl, 1);
    m_movieControl = nullptr;
  }
  // By now the HUD panels handled above have been taken out of its groups, so no further
  // RemoveHudPanel call needs it. Deleting it earlier would turn those calls into no-ops.
  delete m_panelSlider;
  m_panelSlider = nullptr;
  delete m_dialogManager;
  m_dialogManager = nullptr;
  m_currentTool = nullptr;
  m_currentHandler = nullptr;
  m_defaultHandler.reset();
  if (m_view) {
    if (IUIDrawSurface* surface = UIGetDrawSurface()) surface->ReleaseView(m_view);
    m_view = nullptr;
  }
  // The page can only be removed through the world's overlay, so this has to precede the reset of
  // m_visualWorld. The id is cleared in any case; 0 means that there is no page.
  if (m_debugPageId != 0 && m_visualWorld) {
    if (IGUIDebugOverlay* overlay = m_visualWorld->GetDebugOverlay()) overlay->RemovePage(m_debugPageId);
  }
  m_debugPageId = 0;
  StopAllScriptSounds();
  m_visualWorld.reset();
  // Takes the children that have no removal of their own above, such as the console, the tutorial
  // widgets and the debug log. Their pointers are cleared right after, since nothing else would
  // show that the widgets are gone.
  RemoveAllChildren(1);
  m_console = nullptr;
  m_tutorialWidget = nullptr;
  m_tutorialMarker = nullptr;
  m_debugLog = nullptr;
}

// ---- The frame --------------------------------------------------------------------------

void CGUIGameWidget::Update() {
  // Queued events come first, and one of them may load another game and replace the controls, the
  // world and the tool. That is why the lines below read each member anew and test it instead of
  // working with pointers taken earlier.
  m_events->ProcessEvents();
  // The visual world's update is the only place where simulation steps run;
  // a replay being left runs none (its length may be unreadable).
  if (m_visualWorld && !m_leavingReplay) m_visualWorld->Update();
  CheckEndGame();
  if (m_replayEndReached) {
    // Cleared before the call, so one end of the replay is handled once and not again in each
    // following frame.
    m_replayEndReached = 0;
    OnReplayEnd();
  }
  UpdateTutorialAnswers();
  if (m_controls) m_controls->UpdatePicking();
  if (m_currentTool) m_currentTool->Update();
  if (m_visualWorld) m_visualWorld->PrepareFrame();
  if (m_battleAnalyser && m_game) m_battleAnalyser->Update(&m_game->GetTrigger());
  if (m_panelSlider) m_panelSlider->Update();
  if (m_debugControls != 0) UpdateDebugLabels();
  ++m_frameCount;
  CheckDesync();
  UpdateAutoSave();
  BroadcastStep();
  CUIWidget::Update();
}

void CGUIGameWidget::PostUpdate() {
  CUIWidget::PostUpdate();
  // The post-update runs every frame: only a device made anew (render
  // targets lost their pictures) draws every portrait and the world's far
  // ground again.
  const uint32_t resets = GameWidgetDeviceResets();
  // If the count was 1 and is now 2, portraits and far ground are refreshed in this frame; the
  // next frame compares 2 with 2 and does nothing. The test is for inequality, so several resets
  // between two frames cost one refresh.
  if (resets != m_portraitDeviceResets) {
    if (m_portraits) m_portraits->InvalidateAll();
    if (m_visualWorld) m_visualWorld->OnDeviceReset();
  }
  m_portraitDeviceResets = resets;
}

// Tells the interface about simulation progress at most once per frame. With the last step at 10
// and the trigger now at 12, one broadcast carrying 12 goes out, not one for 11 and one for 12, so
// receivers must not count broadcasts as steps. While the step stands still, as in a pause,
// nothing is sent.
void CGUIGameWidget::BroadcastStep() {
  CLogTriggerBase* trigger = GetTrigger();
  if (!trigger) return;
  const uint32_t step = trigger->GetStep();
  CUITimerManager::Instance()->SetFrame(step);
  if (step > m_lastStep && m_actionMain) m_actionMain->RefreshLists();
  if (step > m_lastStep) {
    if (CUIDesktop* desktop = CUIDesktop::Instance()) {
      desktop->PostEvent(new CUIBroadcastEvent(kUIEventBroadcast, nullptr, static_cast<int32_t>(step)));
    }
  }
  m_lastStep = step;
}

void CGUIGameWidget::OnReplayEnd() {
  CLogTriggerBase* trigger = GetTrigger();
  // Pauses the trigger directly and not through SetPaused, so the sound system is not paused along
  // with it. The check keeps a replay that is already paused as it is.
  if (trigger && trigger->CanPause() && !trigger->IsPaused()) trigger->SetPaused(true);
}

// Posts the closing instead of doing it, since it may be called in the middle of
// InitGameWidgetControls, when the widget is still being worked on. The flag ensures one close
// event per game and stops the simulation in Update until it is handled.
void CGUIGameWidget::LeaveReplay() {
  if (!m_replay || m_leavingReplay) return;
  m_leavingReplay = 1;
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->PostEvent(new CUICloseEvent(this));
}

void CGUIGameWidget::Render(CUIBatchRenderer& batches, CDspView* view, const SUIRect& clip, int32_t drawWhileDragged) {
  // The game covers the screen: nothing of the menus' last frame may show
  // where the world leaves the back buffer untouched.
  if (IUIDrawSurface* surface = UIGetDrawSurface()) surface->ClearScreen(0, 1.0f);
  // Comes after the clearing on purpose: with drawing switched off the screen is blank rather than
  // showing an old picture.
  if (!m_drawingOn) return;
  if (m_portraits) m_portraits->RenderDirtyPortraits();
  if (m_visualWorld && m_worldDrawingOn) {
    // Behind an open character, quest or world-map dialog the world is drawn
    // as its background (the dialog blur when post effects are on); loot and
    // merchant leave it sharp, as the trade happens in it. A trade always
    // opens the equipment and the inventory beside the merchant (and any
    // other dialog closes it), so while it runs they do not count.
    const CGUIIngameDialogManager* dialogs = m_dialogManager;
    bool dialogOpen = false;
    if (dialogs) {
      if (!dialogs->IsMerchantOpen()) {
        for (int32_t i : {CGUIIngameDialogManager::kEquipment, CGUIIngameDialogManager::kSpellBook,
                          CGUIIngameDialogManager::kInventory, CGUIIngameDialogManager::kSkillTree})
          dialogOpen = dialogOpen || dialogs->IsCharacterDialogVisible(i);
      }
      // Quest and world-map dialogs count even during a trade, unlike the character dialogs above.
      // Merchant, equipment and inventory open give false, and the world stays sharp; an open
      // quest dialog makes it true.
      dialogOpen = dialogOpen || dialogs->IsQuestDialogVisible(0) || dialogs->IsQuestDialogVisible(1) ||
                   dialogs->IsWorldMapDialogVisible(0);
    }
    // Read every frame: the options' shader choice takes effect at once.
    m_visualWorld->Render(dialogOpen, g_UseShaderModel2);
    // A movie without the interface takes its frame here, before the HUD.
    if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->GetMovieRecorder().CaptureFrame(0);
  }
  // A script's fade-in: this widget's own quad lays the black over the
  // world, below the interface.
  const float cover = m_visualWorld && m_worldDrawingOn ? std::clamp(m_visualWorld->GetFadeCover(), 0.0f, 1.0f) : 0.0f;
  // Puts the cover into the alpha byte and leaves the colour black. A cover of 0.5 gives 127.5,
  // rounded to 128, and so 0x80000000. The clamp keeps the value within 0 to 255, so the shift
  // cannot lose bits. Without a drawn world the cover is 0 and the quad is fully transparent.
  SetBackgroundColor(static_cast<uint32_t>(std::lround(cover * 255.0f)) << 24);
  if (m_currentTool) m_currentTool->Draw();
  CUIWidget::Render(batches, view, clip, drawWhileDragged);
}

// ---- GUI events ---------------------------------------------------------------------------

int32_t CGUIGameWidget::HandleEvent(CUIEvent* event) {
  // The game's own handling is an addition: the base class receives the event as well and alone
  // supplies the return value.
  if (IsGUIEventCode(event->GetKind())) HandleGuiEvent(event);
  return CUIWidget::HandleEvent(event);
}

void CGUIGameWidget::HandleGuiEvent(CUIEvent* event) {
  const int32_t code = event->GetKind();
  const int32_t argument = event->GetArgument();
  // Read once for the whole method. The cases that load a game must not use it after the load,
  // because the release clears m_currentTool and resets the controls behind it.
  CGUIMouseTool* tool = m_currentTool;
  // The whole range of quick actions goes to the tool without a look at the event's content, and
  // does not reach the switch below.
  if (code >= kGUIEventQuickActionFirst && code <= kGUIEventQuickActionLast) {
    if (tool) tool->OnGuiEvent(static_cast<CGUIEvent*>(event));
    return;
  }
  switch (code) {
    case kGUIEventDetailViewClick: {
      auto* e = static_cast<CGUIEventDetailView*>(event);
      const uint32_t kind = e->GetMouseKind();
      // Either edge of the right button moves the camera, provided the argument is 0 and there are
      // entities to look at. The tool receives the click regardless.
      if ((kind == kUIEventRightDown || kind == kUIEventRightUp) && argument == 0 && !e->Entities().empty())
        JumpCameraToEntities(e->Entities());
      if (tool) tool->OnDetailViewClick(e);
      break;
    }
    case kGUIEventMiniMapClick: {
      auto* e = static_cast<CGUIEventMiniMap*>(event);
      if (tool) tool->OnMiniMapClick(e);
      OnMiniMapPoint(e->GetPoint().x, e->GetPoint().y, e->GetPoint().z);
      break;
    }
    case kGUIEventMiniMapCommand:
      // Goes to the selection tool whichever tool is current, unlike the minimap click above it.
      if (m_controls) m_controls->GetSelectionTool().OnMiniMapCommand(static_cast<CGUIEventMiniMap*>(event));
      break;
    case kGUIEventIdleWorker:
      OnIdleWorkerEvent(*static_cast<CGUIEventDetailView*>(event));
      break;
    case kGUIEventArmy:
      if (m_controls) {
        auto* e = static_cast<CGUIEventDetailView*>(event);
        m_controls->GetSelectionTool().GetController().SelectArmy(static_cast<int32_t>(e->GetMouseKind()),
                                                                  static_cast<uint32_t>(argument));
      }
      break;
    case kGUIEventTopBarFirst:
    case kGUIEventTopBarFirst + 1:
    case kGUIEventTopBarJumpLast:
    case kGUIEventTopBarNoJump: {
      auto* e = static_cast<CGUIEventTopBar*>(event);
      // The last of the four codes is kept from moving the camera but still reaches the tool and
      // the minimap ping. The ping does not ask for a mouse button, so a left press pings without
      // a jump.
      if (code != kGUIEventTopBarNoJump && e->GetMouseKind() == kUIEventRightDown && argument == 0 &&
          !e->Entities().empty())
        JumpCameraToEntities(e->Entities());
      if (code == kGUIEventTopBarFirst && e->GetMouseKind() == kUIEventRightDown) OnAvatarPortraitRightClick();
      if (tool) tool->OnTopBarEvent(e);
      if (argument == 0 && !e->Entities().empty()) PingEntitiesOnMiniMap(e->Entities());
      break;
    }
    case kGUIEventSelect:
      if (tool) tool->OnSelectionEvent(static_cast<CGUIEventSelection*>(event));
      break;
    case kGUIEventHoldPosition:
      if (m_controls) m_controls->SendGroupHold(static_cast<CGUIEventGroupCommand*>(event)->GetSlot());
      break;
    case kGUIEventQuickSave:
      QuickSave();
      break;
    case kGUIEventQuickLoad:
      RequestQuickLoad();
      break;
    case kGUIEventQuickLoadConfirmed:
      LoadSavegame(GetQuickSavePath());
      break;
    case kGUIEventLoadSavegame:
      LoadSavegame(static_cast<CGUIEventLoadSavegame*>(event)->GetName());
      break;
    case kGUIEventLoadMap: {
      auto* e = static_cast<CGUIEventLoadMap*>(event);
      // A plain new game: no replay, no kept trigger and no session, so the working set is dropped
      // on the way. Path and setup are read from the event, which has to stay alive until the call
      // returns.
      LoadMapFile(e->GetMapPath(), e->GetSetup(), 0, 0, nullptr, 0);
      break;
    }
    case kGUIEventNextEnemy:
      if (tool) tool->OnDetailViewCommand(static_cast<CGUIEvent*>(event));
      break;
    case kGUIEventLoadingFinished:
      OnLoadingFinished();
      break;
    case kGUIEventNewestAlert:
      if (m_miniMap) m_miniMap->JumpToNewestAlert();
      break;
    case kGUIEventOlderAlert:
      if (m_miniMap) m_miniMap->JumpToOlderAlert();
      break;
    case kGUIEventSwitchPlatform:
      SwitchPlatform(*static_cast<CGUIEventSwitchPlatform*>(event));
      break;
    case kGUIEventRestartReplay:
      // Starts the same file again with a default setup, since the map and the session's setup are
      // read from the replay's prefix. Outside a replay the path is empty and the event has no
      // effect.
      if (!m_replayPath.empty()) LoadMapFile(m_replayPath, SGameSetup(), 1, 0, nullptr, 0);
      break;
    default:
      // A code without a case of its own goes to the current tool.
      if (tool) tool->OnGuiEvent(static_cast<CGUIEvent*>(event));
      break;
  }
}

void CGUIGameWidget::OnIdleWorkerEvent(const CGUIEventDetailView& e) {
  if (!m_controls) return;
  if (e.GetMouseKind() == kUIEventLeftDown) {
    // The next idle worker nearest the ground the camera looks at; the
    // button's modifier keys change nothing (no rule of the pick reads them).
    const IGUICamera* camera = m_visualWorld ? m_visualWorld->GetCamera() : nullptr;
    const CGeoVector3 look = camera ? camera->GetLookAtPoint() : CGeoVector3();
    // Without a camera the search starts from a default-constructed point, so the button still
    // works.
    m_controls->GetSelectionTool().GetController().SelectIdleWorker(look.x, look.z);
  } else if (e.GetMouseKind() == kUIEventRightDown) {
    const CGUISelection& active = *m_controls->GetSelectionManager().GetSelection(kGUISlotActive);
    // The jump needs a selection made up of the player's own workers alone; one other unit in it
    // and the right click does nothing.
    if (active.GetCount() != 0 && active.IsAllOwnWorkers()) {
      const GUIEntityRefSet refs = active.GetEntities();
      JumpCameraToEntities(std::vector<SGdEntityRef>(refs.begin(), refs.end()));
    }
  }
}

// Static and free of widget state, so the rule can be tested by itself. Two units of kind 14 in a
// running game may hold; kind 13, an empty selection or a replay may not.
bool CGUIGameWidget::CanSendGroupHold(size_t selectionCount, uint32_t selectionKind, bool replay) {
  return selectionCount > 0 && selectionKind > 13 && !replay;
}

void CGUIGameWidget::JumpCameraToEntities(const std::vector<SGdEntityRef>& entities) {
  if (m_controls) m_controls->JumpCameraToEntities(entities);
}
void CGUIGameWidget::JumpCameraToEntity(const SGdEntityRef& entity, uint32_t force) {
  if (m_controls) m_controls->JumpCameraToEntity(entity, force);
}

// Returns false when there is no local player, no game, no avatar (figure id 0) or no entity for
// that id. LoadMapFile uses this to fall back to JumpCameraToFactionUnit. The current tool is
// reset even when no jump follows.
bool CGUIGameWidget::JumpCameraToAvatar() {
  if (m_currentTool) m_currentTool->Reset(1);
  auto* player = dynamic_cast<CGdPlayerBase*>(m_controls ? m_controls->GetLocalPlayer() : nullptr);
  CGdMain* main = m_game ? m_game->GetSession().GetGdMain() : nullptr;
  if (!player || !main || player->GetAvatarFigure() == 0) return false;
  const CGdEntity* avatar = main->GetIdAdministration().GetEntity(player->GetAvatarFigure());
  if (!avatar) return false;
  JumpCameraToEntity(avatar->GetRef(), 0);
  return true;
}

bool CGUIGameWidget::JumpCameraToFactionUnit() {
  auto* player = dynamic_cast<CGdPlayerBase*>(m_controls ? m_controls->GetLocalPlayer() : nullptr);
  CGdMain* main = m_game ? m_game->GetSession().GetGdMain() : nullptr;
  if (!player || !main) return false;
  const std::set<uint32_t> homes = player->GetBuildingsOfType(GetFactionTypeId09(player->GetFraction()));
  if (homes.empty()) return false;
  // The set is ordered, so this is the building with the lowest id and the choice is the same each
  // time. If that id has no entity, the others are not tried.
  const CGdEntity* home = main->GetIdAdministration().GetEntity(*homes.begin());
  if (!home) return false;
  JumpCameraToEntity(home->GetRef(), 0);
  return true;
}

void CGUIGameWidget::AddMiniMapAlert(uint32_t kind, float x, float z) {
  if (m_miniMap) m_miniMap->AddAlert(x, z, kind);
}

void CGUIGameWidget::PingEntitiesOnMiniMap(const std::vector<SGdEntityRef>& entities) {
  if (m_controls) m_controls->PingEntitiesOnMiniMap(entities);
}

// Switches the fog on the minimap and in the world together. Missing settings count as single
// player. In the coop and versus modes the request is ignored, and without a minimap the world's
// fog is left alone too.
void CGUIGameWidget::FOWEnable(bool on) {
  const CGtGameSettings* settings = GetGdGameSettings();
  const uint32_t mode = settings ? settings->GetGameMode() : kGdGameModeSingle;
  if (mode == kGdGameModeCoop || mode == kGdGameModeVersus) return;
  if (!m_miniMap) return;
  m_miniMap->SetFogOfWarVisible(on);
  if (m_visualWorld) m_visualWorld->SetFOWDisplayFlag(on, true);
}
void CGUIGameWidget::OnMiniMapPoint(float x, float y, float z) {
  if (m_controls) m_controls->MoveCameraToPoint(CGeoVector3{x, y, z});
}
void CGUIGameWidget::OnLoadingFinished() {
  if (m_outcryLayer) m_outcryLayer->ShowFirstEntry();
  if (m_tutorialWidget) m_tutorialWidget->ShowAtGameStart();
  if (m_visualWorld) m_visualWorld->OnLoadingFinished();
}

// ---- Input --------------------------------------------------------------------------------

int32_t CGUIGameWidget::OnMouseMove(const CUIMouseEvent* e) {
  // The tool sees the input before the base class does, and the result is 1 whatever either of
  // them made of it. The other mouse and key methods follow this pattern; the key methods add the
  // keyboard handler between the two.
  if (m_currentTool) m_currentTool->OnMouseMove(e);
  CUIWidget::OnMouseMove(e);
  return 1;
}
int32_t CGUIGameWidget::OnDoubleClick(const CUIMouseEvent* e) {
  if (m_currentTool) m_currentTool->OnDoubleClick(e);
  CUIWidget::OnDoubleClick(e);
  return 1;
}
int32_t CGUIGameWidget::OnMouseDown(const CUIMouseEvent* e) {
  if (m_currentTool) m_currentTool->OnMouseDown(e);
  CUIWidget::OnMouseDown(e);
  return 1;
}
int32_t CGUIGameWidget::OnMouseUp(const CUIMouseEvent* e) {
  if (m_currentTool) m_currentTool->OnMouseUp(e);
  CUIWidget::OnMouseUp(e);
  return 1;
}
int32_t CGUIGameWidget::OnClick(const CUIMouseEvent* e) {
  if (m_currentTool) m_currentTool->OnClick(e);
  CUIWidget::OnClick(e);
  return 1;
}
int32_t CGUIGameWidget::OnMouseWheel(const CUIMouseEvent* e) {
  if (m_currentTool) m_currentTool->OnMouseWheel(e);
  CUIWidget::OnMouseWheel(e);
  return 1;
}
void CGUIGameWidget::OnBroadcast(void* data) {
  if (m_currentTool) m_currentTool->OnBroadcast(data);
  CUIWidget::OnBroadcast(data);
}
int32_t CGUIGameWidget::OnKeyDown(const CUIKeyboardEvent* e) {
  if (m_currentTool) m_currentTool->OnKeyDown(e);
  if (m_currentHandler) m_currentHandler->OnKeyDown(e);
  CUIWidget::OnKeyDown(e);
  return 1;
}
int32_t CGUIGameWidget::OnKeyUp(const CUIKeyboardEvent* e) {
  if (m_currentTool) m_currentTool->OnKeyUp(e);
  if (m_currentHandler) m_currentHandler->OnKeyUp(e);
  CUIWidget::OnKeyUp(e);
  return 1;
}
int32_t CGUIGameWidget::OnKeyRepeat(const CUIKeyboardEvent* e) {
  if (m_currentTool) m_currentTool->OnKeyRepeat(e);
  if (m_currentHandler) m_currentHandler->OnKeyRepeat(e);
  CUIWidget::OnKeyRepeat(e);
  return 1;
}
int32_t CGUIGameWidget::OnWmKeyDown(const CUI_WM_KEYDOWN_Event* e) {
  // This raw key message goes to the keyboard handler only; the mouse tool is not asked.
  if (m_currentHandler) m_currentHandler->OnWmKeyDown(e);
  CUIWidget::OnWmKeyDown(e);
  return 1;
}

// ---- Pause, drawing, accessors ------------------------------------------------------------

bool CGUIGameWidget::CanPause() const {
  const CLogTriggerBase* trigger = GetTrigger();
  return trigger && trigger->CanPause();
}

// CanPause is also the null check for the trigger, so it has to stand on the left. Without a game
// the answer is false.
bool CGUIGameWidget::IsPaused() const { return CanPause() && GetTrigger()->IsPaused(); }

void CGUIGameWidget::SetPaused(bool paused) {
  // A request for the state already in force ends here, so sound Pause and Resume are not called
  // twice in a row from this method. A trigger that cannot be paused leaves the sound running as
  // well.
  if (!CanPause() || GetTrigger()->IsPaused() == paused) return;
  if (CSndMain* sound = GetSound()) {
    if (paused) sound->Pause(1);
    else sound->Resume(1);
  }
  GetTrigger()->SetPaused(paused);
}

// Also mutes the sound effects while drawing is off. The simulation goes on, since Update does not
// look at this flag.
void CGUIGameWidget::SetDrawingEnabled(bool on) {
  m_drawingOn = on ? 1 : 0;
  if (CSndMain* sound = GetSound()) sound->GetVolumeControl().MuteEffects(!on);
}

// The session belongs to m_game, so the pointer is good only until the next load or teardown.
// Callers should ask again rather than keep it; null means no game.
CLogTypeBase* CGUIGameWidget::GetLogType() const { return m_game ? &m_game->GetSession() : nullptr; }
CLogTriggerBase* CGUIGameWidget::GetTrigger() const { return m_game ? &m_game->GetTrigger() : nullptr; }

CLogCmdSender* CGUIGameWidget::GetCmdSender() const {
  CLogTypeBase* session = GetLogType();
  return session ? session->GetCmdSender() : nullptr;
}

// Looks the player up anew through the command sender on each call. Null covers no game, no
// sender, no player and a player of another class alike.
CGdPlayerBase* CGUIGameWidget::GetLocalPlayer() const {
  CLogCmdSender* sender = GetCmdSender();
  return sender ? dynamic_cast<CGdPlayerBase*>(sender->GetLocalPlayer()) : nullptr;
}

CRPGData* CGUIGameWidget::GetLocalRPGData() const {
  CGdPlayerBase* player = GetLocalPlayer();
  return player ? dynamic_cast<CRPGData*>(player->GetRPGData()) : nullptr;
}

CSndMain* CGUIGameWidget::GetSound() const {
  CUIDesktop* desktop = CUIDesktop::Instance();
  return desktop ? desktop->GetSound() : nullptr;
}

// The flag is shared by the whole program and is not tied to a widget or a game; it keeps its
// value until the next call sets another.
void SetLoadScreenSavegameFlag(uint32_t flag) { g_loadScreenSavegameFlag = flag; }
uint32_t GetLoadScreenSavegameFlag() { return g_loadScreenSavegameFlag; }
