#pragma once
// The root widget of a running game ("gui_game_widget"). It owns the game
// (session and step trigger), the in-game controls and its own queue of GUI
// events; every frame it handles the queued events, runs the game logic (the
// only place where simulation steps run), advances the panels, tells the
// interface about new steps and routes the toolkit's input to the current
// mouse tool and keyboard handler.
//
// The controls (picking cache, selection manager, cursor manager, action
// bars, keyboard handlers, top bar, minimap, detail view, portraits,
// tutorial, chat, the cut-scene and dialogue bars ...) are made with the
// game's interface, and a layout that lacks one leaves it null: every use
// of them is null-safe.

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gd/entity/GdIdAdministrationListener.h"
#include "gui/GUISessionNotices.h"
#include "gui/GUIVisualWorld.h"
#include "gui/GUITutorialStates.h"
#include "gd/entity/GdPlayerBase.h"
#include "script/ScriptMainListener.h"
#include "ui/UIDialog.h"
#include "ui/UIWidget.h"

class CDspView;
class CGUIActionBar;
struct SGUISaveStateOwners;
class CGUIActionCnFBar;
class CGUITextDisplay;
class CGUITopBar;
class CGUIMiniMap;
class CGUITutorialHelper;
class CGUITutorialMarker;
class CGUITutorialWidget;
class CGUIOutcryLayer;
class CGUIDetailView;
class CGUITimerDisplay;
class CGUIActionMain;
class CGUIBinkVideoLayer;
class CGUIChatLayer;
class CGUIAutoSave;
class CGUICutsceneBottom;
class CGUIDialogBottom;
class CGUIDialogTop;
class CGUIKeyboardHandlerBinkVideo;
class CGUIKeyboardHandlerCutscene;
class CGUIKeyboardHandlerDialog;
class CGUIKeyboardHandlerGameOver;
class CGUIMessageLog;
class CGUIMouseToolBinkVideo;
class CGUIMouseToolCutscene;
class CGUIMouseToolDialog;
class CGUIMouseToolGameOver;
class CUIScreenLayer;
class IGUISpeech;
class CGUIEvent;
class CGUIEventDetailView;
class CGUIEventManager;
class CGUIDebugLogFileOutput;
class CGUIGameConsole;
class CGUIGameControls;
class CGUIIngameDialogManager;
class CGUIKeyboardHandler;
class CGUIKeyboardHandlerDefault;
class CGUILoadScreen;
class CGUIMouseTool;
class CGUIMovieControl;
class CGUIPanelSlider;
class CGUIPortraitManager;
class CCnkFileInput;
class CCnkFileOutput;
class CGdMain;
class CGdPlayerBase;
class CGdFigure;
class CGtLoadProgressListener;
class CLogCheckBattleAnalyser;
class CLogCmdSender;
class CLogGameStart;
class CLogSaveGame;
struct SGUILoadedMapState;
class CLogTriggerBase;
class CLogTypeBase;
class CNetJoinedSession;
class CRPGData;
class CScriptMain;
class CSndMain;
class ILogClock;
struct SDspImage;
struct SGameSetup;

// What the layer that builds the game screen is given to make a game's
// visual world.
struct SGUIVisualWorldStart {
  CLogGameStart* game = nullptr;
  CSndMain* sound = nullptr;
  CLogCheckBattleAnalyser* battleAnalyser = nullptr;
  CDspView* view = nullptr;  // the game widget's view
  std::function<void()> progress;  // one report to the load screen
  std::function<SUIRect()> viewRect;  // the widget's rectangle on the virtual screen
};
using GUIVisualWorldFactory = std::function<std::unique_ptr<IGUIVisualWorld>(const SGUIVisualWorldStart&)>;

struct SGUIGameStart {
  enum class EKind { Map, Replay, Savegame } kind = EKind::Map;
  std::string path;
  // The game's set-up for a map or replay start; null for a savegame.
  const SGameSetup* setup = nullptr;
};

// Deletes "workingset" in the save folder; never throws.
void DeleteWorkingSet();
// The part of a full path below the folder, when it lies there by whole path
// components (letters in any case, either separator); else the path itself.
std::string GUIMakeRelativeToFolder(const std::string& full, const std::string& folder);

// What the console's "PlaceUnit" chose for the debug key that places a unit
// at the mouse: the kind ("RTS" or "NPC"), the unit, the owner's tag, the
// team, the level and the count.
struct SGUIPlaceUnitChoice {
  std::string kind;
  uint32_t unit = 0;
  std::string ownerTag;
  std::string teamName;
  uint16_t level = 0;
  uint32_t count = 0;
};

class CGUIGameWidget : public CUIWidget,
                       public CScriptMainListener,
                       public CGdIdAdministrationListener,
                       public CGdPlayerBaseListener,
                       public IGUISessionNotices {
 public:
  static constexpr const char* kName = "gui_game_widget";
  // The camera modes of the visual world.
  using enum IGUIVisualWorld::ECameraMode;
  // Where every camera starts.
  static constexpr float kCameraStart[3] = {150.0f, 30.0f, 150.0f};
  // The world's far filter distance while a game runs.
  static constexpr float kFarFilterDistance = 250.0f;
  // A hook that takes the starts instead of the widget (menu tests).
  using StartHook = std::function<void(CGUIGameWidget&, const SGUIGameStart&)>;

  // Joins the desktop's list of game widgets; makes the widget's event queue.
  CGUIGameWidget(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent);
  ~CGUIGameWidget() override;

  // A map, or a replay with playReplay set; keepTrigger carries the running
  // step trigger on into the new map. A replay file that cannot be read is
  // refused before the running game is touched.
  void LoadMapFile(const std::string& path, const SGameSetup& setup, uint32_t playReplay, uint32_t keepTrigger,
                   CNetJoinedSession* session, uint32_t host);
  // A savegame below the save folder: nothing when no file is there. The
  // savegame is read whole (its party, and its map state into a new game
  // with its message log and a walk over the interface's chunk) before the
  // running game and the working set are touched; a bad one shows "Error
  // while loading savegame!" and the running game goes on (without one, the
  // widget closes to the menus). Only a failure of building the new game's
  // interface after that closes the game to the menus.
  void LoadSavegame(const std::string& pathBelowSaveFolder);

  // ---- Savegames ----
  // The running map's state: the session's chunks, then the interface's
  // (chunk 9007).
  void SaveMapState(CCnkFileOutput& container);
  // The interface's chunk of a loaded map state; without one the interface
  // keeps its defaults (a log line). A damaged chunk throws before any part
  // of the interface changed.
  void Load(CCnkFileInput& container, CGtLoadProgressListener* progress);
  // The party and the running map into the working set, copied to `name`
  // below the save folder: 1 on success; 0 after the save-failed box.
  uint32_t Save(const std::string& name);
  // Quick save (only a single-player game that is not a replay and not over),
  // its load with the question first, and their file below the save folder:
  // empty when the avatar's name cannot name a file.
  void QuickSave();
  void RequestQuickLoad();
  std::string GetQuickSavePath() const;
  std::string GetAutoSavePath() const;
  // Every savegame path of the avatar, below the save folder: the campaign
  // folder of `product`, "\" and the avatar's name followed by `tail`; empty
  // when the two cannot name a file in that folder.
  std::string MakeSavegamePath(uint32_t product, const std::string& tail) const;
  // A script's request: the local player's game-over value when the game is
  // over (nothing is asked), else 1 and the auto-save waits for a frame
  // outside cut-scenes and conversations.
  uint32_t OnAutoSaveRequest();
  // A quest solved by a map script asks for an auto-save.
  void OnQuestSolved() override;
  void AutoSave();
  // Every frame: a pending auto-save is written 3 frames after the first
  // frame without a cut-scene or conversation.
  void UpdateAutoSave();
  uint32_t IsAutoSavePending() const { return m_autoSavePending; }

  // The hook of every game widget, until replaced (an empty one removes it).
  static void SetStartHook(StartHook hook);
  static bool HasStartHook();

  // Controls of the session LoadMapFile made, and their release.
  void InitGameWidgetControls(CGtLoadProgressListener* progress, CNetJoinedSession* session);
  void ReleaseGameWidgetControls();
  // The timer display and the three team-score texts, hidden, on the panel
  // slider's cut-scene, dialogue and game-over groups.
  void CreateTimerAndTextDisplays();
  // Registers a HUD panel under the cut-scene, dialogue and game-over groups.
  void AddHudPanel(CUIWidget* panel, uint32_t direction);
  void RemoveHudPanel(CUIWidget* panel);
  void ReleaseTimerAndTextDisplays();

  // The frame, drawing and GUI events.
  void Update() override;
  void PostUpdate() override;
  void Render(CUIBatchRenderer& batches, CDspView* view, const SUIRect& clip, int32_t drawWhileDragged) override;
  int32_t HandleEvent(CUIEvent* event) override;

  // Input: the current mouse tool first, then (keys) the keyboard handler,
  // then the widget's own delegates; every event counts as handled.
  int32_t OnMouseMove(const CUIMouseEvent* e) override;
  int32_t OnDoubleClick(const CUIMouseEvent* e) override;
  int32_t OnMouseDown(const CUIMouseEvent* e) override;
  int32_t OnMouseUp(const CUIMouseEvent* e) override;
  int32_t OnClick(const CUIMouseEvent* e) override;
  int32_t OnMouseWheel(const CUIMouseEvent* e) override;
  void OnBroadcast(void* data) override;
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;
  int32_t OnKeyDown(const CUIKeyboardEvent* e) override;
  int32_t OnKeyRepeat(const CUIKeyboardEvent* e) override;
  int32_t OnWmKeyDown(const CUI_WM_KEYDOWN_Event* e) override;

  // Pause through the trigger (and the sound output, reason 1).
  bool CanPause() const;
  bool IsPaused() const;
  void SetPaused(bool paused);
  // Off: the screen is cleared and nothing drawn, while the frame runs on.
  void SetDrawingEnabled(bool on);
  // Off while a video plays: the world is not drawn, the children are.
  void SetWorldDrawingEnabled(bool on) { m_worldDrawingOn = on ? 1 : 0; }

  // Accessors.
  CLogTypeBase* GetLogType() const;
  CLogTriggerBase* GetTrigger() const;
  CLogGameStart* GetGame() const { return m_game.get(); }
  CLogCmdSender* GetCmdSender() const;
  CGdPlayerBase* GetLocalPlayer() const;
  CRPGData* GetLocalRPGData() const;
  // A single-player game of one human whose avatar lives: its dragon may be
  // called or sent away.
  bool CanToggleAvatarDragon() const;
  CGUIIngameDialogManager* GetIngameDialogManager() const { return m_dialogManager; }
  CGUITutorialStates* GetTutorialStates() const { return m_tutorialStates.get(); }
  // Other states (a test's) for the games started from now on: the dialogs
  // register with them when they are built.
  void SetTutorialStates(std::unique_ptr<CGUITutorialStates> states) { m_tutorialStates = std::move(states); }
  CGUIPanelSlider* GetPanelSlider() const { return m_panelSlider; }
  CGUIAutoSave* GetAutoSave() const { return m_autoSave; }
  // Selection, picking, cursor and the selection tool; null without a game.
  CGUIGameControls* GetControls() const { return m_controls.get(); }
  CGUIActionBar* GetActionBar() const { return m_actionBar; }
  CGUIActionCnFBar* GetActionCnFBar() const { return m_actionCnFBar; }
  CGUITimerDisplay* GetTimerDisplay() const { return m_timerDisplay; }
  // Null when its layout could not be read.
  CGUITopBar* GetTopBar() const { return m_topBar; }
  // The portraits of the running game (null between games).
  CGUIPortraitManager* GetPortraitManager() const { return m_portraits.get(); }
  CGUIMiniMap* GetMiniMap() const { return m_miniMap; }
  CGUIOutcryLayer* GetOutcryLayer() const { return m_outcryLayer; }
  // The tutorial's panel and marker hide while a cut-scene or a conversation runs.
  void SuspendTutorial(bool suspend);
  // This machine's answer to a tutorial question about selections, dialogs,
  // the camera or the mouse tool (the texts are the helper's own).
  uint32_t AnswerTutorialQuery(const struct SScriptTutorialQuery& query) const;
  // Once a frame: the tutorial states' view follows the runtime, and in a
  // single-player game (not a replay) the answers that changed are sent.
  void UpdateTutorialAnswers();
  // Sets the portrait's tutorial state through a command.
  void OnAvatarPortraitRightClick();
  CGUITutorialWidget* GetTutorialWidget() const { return m_tutorialWidget; }
  CGUITutorialMarker* GetTutorialMarker() const { return m_tutorialMarker; }
  CGUIDetailView* GetDetailView() const { return m_detailView; }
  // The minimap's fog of war (not in cooperative and versus games).
  void FOWEnable(bool on);
  CGUITextDisplay* GetTextDisplay(uint32_t index) const { return index < 3 ? m_textDisplays[index] : nullptr; }
  CGUIMouseTool* GetCurrentMouseTool() const { return m_currentTool; }
  CGUIKeyboardHandler* GetCurrentKeyboardHandler() const { return m_currentHandler; }
  CLogCheckBattleAnalyser* GetBattleAnalyser() const { return m_battleAnalyser.get(); }
  // The running game's script runtime while the controls live (null without one).
  CScriptMain* GetScriptMain() const { return m_scriptMain; }
  // The game's visual world while the controls live (null without one).
  IGUIVisualWorld* GetVisualWorld() const { return m_visualWorld.get(); }
  // What makes the visual world of each game from now on; without one a game
  // runs with none (and so runs no steps).
  void SetVisualWorldFactory(GUIVisualWorldFactory factory) { m_visualWorldFactory = std::move(factory); }
  CDspView* GetView() const { return m_view; }
  CSndMain* GetSound() const;
  const std::string& GetMapPath() const { return m_mapPath; }
  const SGameSetup& GetGameSetup() const { return *m_setup; }
  uint32_t IsReplay() const { return m_replay; }
  uint32_t GetLastStep() const { return m_lastStep; }
  // The visual main refreshes its view for that many frames (load screen).
  void RequestViewRefresh(uint32_t frames) { m_viewRefreshFrames = frames; }

  // The current tool (set by the controls' tool switches) and handler (not
  // owned).
  void SetCurrentMouseTool(CGUIMouseTool* tool) { m_currentTool = tool; }
  void SetCurrentKeyboardHandler(CGUIKeyboardHandler* handler) { m_currentHandler = handler; }
  // The clock of the triggers made from now on (tests run a manual one).
  void SetLogClock(ILogClock* clock) { m_logClock = clock; }

  // A hold command on a selection: only own living figures, dead heroes, the
  // avatar and pets (kinds above 13) hold, and never during a replay.
  static bool CanSendGroupHold(size_t selectionCount, uint32_t selectionKind, bool replay);

  // The replay's end: a trigger that can pause holds there.
  void OnReplayEnd();
  // Closes the game of a replay, which leads back to the menus that started
  // it (Escape, the replay controls' button and their end of the replay);
  // asked again before the close is handled, it posts nothing more.
  void LeaveReplay();
  // The replay controls, null unless a replay plays.
  CGUIMovieControl* GetMovieControl() const { return m_movieControl; }

  // The running game's mode (1 single player, 2 cooperative, 3 versus), 0
  // without a game; whether this widget hosts a networked game.
  uint32_t GetGameMode() const;
  bool IsHost() const;
  // The developers' keys act while this is non-zero; decided when the
  // controls are built (debug mode and "DebugControls" of "gui").
  uint32_t GetDebugControls() const { return m_debugControls; }
  void SetDebugControls(uint32_t value) { m_debugControls = value; }
  // The game console, null without controls or without its layout.
  CGUIGameConsole* GetGameConsole() const { return m_console; }
  // Null when its layout could not be read.
  CGUIChatLayer* GetChatLayer() const { return m_chatLayer; }

  // The console's log lines over the game: with debug controls only, hidden
  // until F10.
  CGUIDebugLogFileOutput* GetDebugLogOutput() const { return m_debugLog; }

  // ---- The developers' operations (console and debug keys) ----
  // The HUD panels, the replay controls and the debug labels shown or
  // hidden; the chat, the outcries and the dialogs stay.
  void ShowUI(bool on);
  bool IsUIVisible() const { return m_uiVisible != 0; }
  void DumpAtlases();
  // The console's square shot of the given file name and size: 0 without a
  // visual world or a name, else 1.
  int32_t ConsoleScreenshot(const std::string& file, int32_t size);
  void StartMovieRecording(int32_t withHud);
  void StopMovieRecording();
  void ConsoleSave(const std::string& name);
  // Only while the iso camera is current: its field of view, and the
  // distance and pitch (degrees) of its current zoom step.
  void SetIsoCameraParam(float fov, float distance, float pitchDegrees);
  void DumpIsoCameraPosition();
  // The current camera's field of view (radians).
  void SetCameraFOV(float fov);
  // The selection tool's camera speeds, written to the configuration at once.
  void SetCamMoveSpeed(float value);
  void SetCamZoomSpeed(float value);
  void SetCamRotationSpeed(float value);
  void SetPlaceUnitChoice(const SGUIPlaceUnitChoice& choice) { m_placeUnit = choice; }
  // Command 4038 with the place-unit choice at the terrain under the mouse;
  // nothing for another kind, a missing unit or no terrain hit.
  void DebugPlaceUnit();
  // Command 4018 code 4 (the avatar to the point) at the terrain under the
  // mouse, with debug controls and a local player.
  void DebugCheatAtMouse();
  // The debug labels' reload button: the running map starts again.
  void ReloadMap();
  // The developers' list of the maps below "base/map"; the chosen one starts.
  void OpenMapPicker();
  // The widget's page of the debug overlay: the terrain and the entities
  // under the mouse, those in the selection band, the map.
  std::string GetDebugPageText() const;
  // The in-game menu (modal) and the pause layer; each pauses the game while
  // it exists and is closed by its result.
  void OpenIngameMenu();
  void OpenPauseLayer();
  // The local player quit (command 4053): the defeat dialog, unless a replay plays.
  void OnPlayerQuit(CGdPlayerBase* player) override;
  // The party reached a portal: the local player is asked (not in a replay);
  // Ok travels (command 4044 with the portal), in a cooperative game leaves
  // it; the other button does nothing.
  void OnPortalReached(CGdPlayerBase* player, uint32_t portal) override;
  uint32_t GetPortalValue() const { return m_portalValue; }
  // A map switch to a map file that does not exist ends the game; another
  // is posted to the widget for the local player.
  void OnSwitchPlatform(CGdPlayerBase* player, const std::string& map, const std::string& entry) override;
  // A networked game's session: a box "Network" / "%1% has left the
  // session!" for a leaver; the session-ended box, whose answer closes the
  // game (in a versus game after asking whether to keep the replay).
  void OnPlayerLeftSession(const std::u16string& playerName) override;
  void OnSessionTerminated() override;
  // ---- The end of the game and the session's notices ----
  // The local player's defeat and victory (not in a replay). With "gui"
  // "ignore_gameover" set only an outcry line tells of them. A campaign whose
  // avatar (tag, or tag with "_DEAD") still exists plays the game-over camera
  // first; other modes show their own dialogs.
  void OnGameOver(CGdPlayerBase* player, const std::string& avatarTag, const std::string& text) override;
  void OnGameWon(CGdPlayerBase* player) override;
  void OnFigureTeleported(CGdPlayerBase* player, CGdFigure* figure) override;
  void OnPlayerDestroyed(CGdPlayerBase* player) override;
  // The campaign's game-over dialog, modal over the game.
  void ShowGameOverDialog();
  // Every frame: a desync of the running game shows its notice once ("gui"
  // "mp_ignore_desync" set: only a label over the game).
  void CheckDesync();
  // The campaign's end asked for by the script in this frame's steps: the
  // credits, unless the local player's game is over by then.
  void CheckEndGame();
  // A map script's message of the domination game: "start", "give" and
  // "dom" with their digits at fixed places of the text.
  void OnDisplayVisualText(std::string text) override;
  struct SDominationScore {
    int32_t teams = 0;
    int32_t points = 0;
    int32_t owners[5] = {-1, -1, -1, -1, -1};
    uint32_t scores[4] = {};
  };
  const SDominationScore& GetDominationScore() const { return m_domination; }
  // A map script's visual timer: shown at its start, counted down, hidden at its end.
  void OnVisualTimerStarted(uint32_t seconds) override;
  void OnVisualTimerTick(uint32_t secondsLeft) override;
  void OnVisualTimerStopped(uint32_t seconds) override;
  void OnMinimapAlert(const CGeoVector3& position, uint8_t kind) override;
  // ---- The map scripts' requests and the interface's modes ----
  // A cut-scene: its tool, keys and bar; the HUD slides off (group 0).
  void OnCutSceneBegin(const std::string& music) override;
  void OnCutSceneEnd() override;
  void OnCutSceneOutCry(const std::string& textTag, const std::string& speakerTag, const std::string& text,
                        uint32_t colour, uint8_t priorityOffset, const std::string& mapTag) override;
  void OnCutSceneSay(const std::string& textTag, const std::string& speakerTag, const std::string& text,
                     uint32_t colour, uint32_t gesture) override;
  // A conversation of the local player: its tool, keys and bar (group 1).
  // Lines, choices and the show-choices mark reach the bar whoever speaks.
  void OnDialogBegin(const std::string& playerTag, const std::string& npcTag) override;
  void OnDialogSay(const std::string& tag, const std::string& textTag, const std::string& text, int32_t answerId,
                   uint32_t colour) override;
  void OnDialogChoice(const std::string& textTag, const std::string& text, int32_t answerId,
                      uint32_t colour) override;
  void OnDialogShowChoices() override;
  void OnDialogRequestEnd(const std::string& playerTag, const std::string& npcTag) override;
  // Camera place, reset and jump (only the iso camera jumps).
  void OnSetStillCamera(const CGeoVector3& position, const CGeoVector3& lookAt) override;
  void OnStopStillCamera() override;
  void OnSetCamera(const std::string& tag, uint8_t zoomStep) override;
  // In third person the view turns to look where the tagged figure faces.
  void OnThirdPersonFigureLookAtDirection(const std::string& tag) override;
  // The track camera: a take added, all takes flown once (the track camera
  // current while it holds one), and back to the iso camera without them.
  // A script's choice of the current take changes nothing on screen (the
  // listener's empty slot stays): a track always flies its takes in order,
  // from the first.
  void OnAddCameraTake(const std::string& take, const std::string& sourceTag, const std::string& targetTag) override;
  void OnCameraTrackBegin() override;
  void OnCameraTrackEnd() override;
  void OnPlayBinkVideo(const std::string& file) override;
  void OnEndGame() override;
  // Script sounds, under their own volume tag; a sound is stopped by the
  // file name it was started with.
  void OnStartSound(const std::string& file, uint32_t loop) override;
  void OnStartSound3D(const SScriptSound3D& sound) override;
  void OnStopSound(const std::string& file) override;

  // ---- The campaign's game-over camera ----
  // The game-over tool and keys become current, the HUD's game-over group
  // slides off, and the track camera flies the game-over take (both its
  // tracks relative to the avatar's tag) to the place of the defeat; then every
  // click over the view and every key release opens one more game-over
  // dialog through `open`. Without the take the camera stays where it is.
  static constexpr const char* kGameOverTake = "base\\script\\DialogCameraTakes\\GameOver_Camera.tak";
  void RunGameOverCamera(const std::string& avatarTag, std::function<void()> open);
  void ActivateGameOverTool();
  // What the game-over pair calls: the dialog `RunGameOverCamera` was given.
  void OpenGameOverDialog();
  bool IsGameOverModeActive() const;

  // The bars' calls back: the HUD comes back.
  void LeaveCutsceneMode();
  void LeaveDialogueMode();
  void SyncVisualModeFlags();
  // Escape in a cut-scene: fast running, world and effects off, the bar skips
  // (once a cut-scene).
  void SkipCutscene();
  // Effects at full level, speech and talk animations allowed; or muted.
  void SetCutsceneAudio(bool on);
  bool IsCutsceneAudioOn() const { return m_cutsceneAudio != 0; }
  uint32_t IsCutsceneActive() const { return m_cutsceneActive; }
  uint32_t IsDialogueRunning() const { return m_dialogueRunning; }
  // Camera controller 0 (iso) or another mode of the visual world.
  void SetCameraMode(uint32_t mode);
  bool IsLocalPlayerTag(const std::string& tag) const;
  // A script's full-screen video: nothing for a missing file or while one
  // plays; a game that can pause holds under it, its keys and clicks go to
  // the video's tool and handler. Its end (played out, Escape or Space)
  // removes the layer and resumes the game.
  void PlayVideo(const std::string& file);
  void OnVideoEnd();
  // What makes the video layer (the game widget is its parent); by default
  // a CGUIBinkVideoLayer whose end calls OnVideoEnd.
  using VideoLayerFactory = std::function<CUIWidget*(CGUIGameWidget&, const std::string&)>;
  void SetVideoLayerFactory(VideoLayerFactory factory) { m_videoFactory = std::move(factory); }
  CUIWidget* GetVideoLayer() const { return m_videoLayer; }
  // The bars' speech: the installed one, else one over the desktop's sound
  // system, else none.
  IGUISpeech* GetSpeech();
  void SetSpeech(std::unique_ptr<IGUISpeech> speech);
  CGUIMessageLog* GetMessageLog() const { return m_messageLog.get(); }
  CGUIDialogBottom* GetDialogBottom() const { return m_dialogBottom; }
  CGUIDialogTop* GetDialogTop() const { return m_dialogTop; }
  CGUICutsceneBottom* GetCutsceneBottom() const { return m_cutsceneBottom; }

  // The screen as "screenshots/<date><time>.bmp" in the user folder; returns 1.
  uint32_t TakeScreenshot();
  // Copies "movie.zrv" to "replays/<date>_<time>_<map>.zrv" in the user
  // folder: 1 on success, 0 when the folder or the copy fails.
  uint32_t SaveReplay();
  // "Keep the replay?" is asked once a game, whichever end asks first (the
  // game-over dialog or the session's end): open while its box is up, then
  // answered.
  enum class EReplayQuestion : uint8_t { None, Open, Answered };
  EReplayQuestion GetReplayQuestion() const { return m_replayQuestion; }
  void SetReplayQuestion(EReplayQuestion state) { m_replayQuestion = state; }
  // The file names of a screenshot and a kept replay taken at that local time.
  static std::string MakeScreenshotName(const std::tm& time);
  static std::string MakeReplayName(const std::tm& time, const std::string& mapPath);

 protected:
  // Camera moves of the GUI events; the cameras come with the visual world.
  virtual void JumpCameraToEntities(const std::vector<struct SGdEntityRef>& entities);
  // The current camera onto an entity (unless frozen, or with force); onto
  // the local player's avatar; onto its faction's central building. The two
  // last answer whether they found one.
  void JumpCameraToEntity(const struct SGdEntityRef& entity, uint32_t force);
  bool JumpCameraToAvatar();
  bool JumpCameraToFactionUnit();
  // The idle-worker button: a left press selects the next idle worker, a
  // right press looks at a selection of own workers.
  void OnIdleWorkerEvent(const CGUIEventDetailView& e);

 public:
  // Minimap alert kinds the HUD raises.
  static constexpr uint32_t kMiniMapAlertDeath = 6;
  // A marker on the minimap at the ground point; nothing without a minimap.
  void AddMiniMapAlert(uint32_t kind, float x, float z);

 protected:
  virtual void PingEntitiesOnMiniMap(const std::vector<struct SGdEntityRef>& entities);
  virtual void OnMiniMapPoint(float x, float y, float z);
  // The visual world's start-of-game work (loading finished).
  virtual void OnLoadingFinished();
  // The local time that names screenshots and kept replays.
  virtual std::tm GetLocalTime() const;
  // The back buffer; false without a display.
  virtual bool CaptureScreen(SDspImage& image);

 private:
  // A script sound that plays, kept to be stopped by its file name.
  void KeepScriptSound(uint32_t handle, const std::string& file);
  // Stops every script sound still kept and forgets them all.
  void StopAllScriptSounds();
  // The interface chunk's owners, shared by saving and loading.
  SGUISaveStateOwners SaveStateOwners();
  void Start(const SGUIGameStart& start);
  // The savegame's chosen map state in place of the running game, which is
  // torn down first (a map switch hands its trigger on with keepTrigger).
  void QuickLoad(CLogSaveGame& save, const std::string& mapName, bool keepTrigger = false);
  // Every reader of a map state that can refuse it, into new objects beside
  // the running game; their errors pass through. `progress` is the load
  // screen, drawn with the running game current.
  SGUILoadedMapState ReadMapState(CCnkFileInput& container, CGtLoadProgressListener* progress,
                                  std::unique_ptr<CLogTriggerBase> carried = nullptr, bool keepTrigger = false);
  // The read map state in place of the running game: its interface built and
  // the interface's chunk handed to its owners.
  void SwapInGame(SGUILoadedMapState& state, CCnkFileInput& container, const std::string& mapName,
                  CGUILoadScreen* loadScreen, bool keepTrigger);
  void SetAutoSaveProgress(uint32_t percent);
  void OnQuickLoadAnswered(CUIDialog* dialog, EMessageBoxResult result);
  void OnPortalAnswered(CUIDialog* dialog, EMessageBoxResult result);
  void OnDesyncAnswered(CUIDialog* dialog, EMessageBoxResult result);
  void OnSessionEndAnswered(CUIDialog* dialog, EMessageBoxResult result);
  void OnSessionReplayAnswered(CUIDialog* dialog, EMessageBoxResult result);
  // The platform switch of GUI event 0x1000018.
  void SwitchPlatform(const class CGUIEventSwitchPlatform& e);
  void HandleGuiEvent(CUIEvent* event);
  void BroadcastStep();
  // The running game and its controls go; with keepTrigger its trigger
  // is handed to `carried`.
  void TearDownGame(bool keepTrigger, std::unique_ptr<CLogTriggerBase>& carried);
  // The modes' bars, tools and handlers, with the controls.
  void CreateModeControls();
  void ReleaseModeControls();
  void EnterSpecialMode(CGUIMouseTool* tool, CGUIKeyboardHandler* handler, uint32_t group);
  // The developers' labels (frame rate, step, speed ...) and their buttons.
  void CreateDebugLabels();
  void UpdateDebugLabels();
  void LeaveSpecialMode(uint32_t group);
  // The menu's and the pause layer's result: either value closes the layer.
  void OnLayerResult(CUIDialog* dialog, EMessageBoxResult result);

  // The game: session and step trigger (and on a network host its host object).
  std::unique_ptr<CLogGameStart> m_game;
  std::unique_ptr<CLogCheckBattleAnalyser> m_battleAnalyser;
  // The visual world; its update runs the game's due steps.
  GUIVisualWorldFactory m_visualWorldFactory;
  std::unique_ptr<IGUIVisualWorld> m_visualWorld;
  std::unique_ptr<SGameSetup> m_setup;
  std::string m_mapPath;
  std::string m_replayPath;  // the replay playing now, for its restart
  ILogClock* m_logClock = nullptr;

  CGUIEventManager* m_events = nullptr;  // owned through the widget base
  CGUIMouseTool* m_currentTool = nullptr;
  CGUIKeyboardHandler* m_currentHandler = nullptr;
  std::unique_ptr<CGUIKeyboardHandlerDefault> m_defaultHandler;
  CGUIGameConsole* m_console = nullptr;  // a child
  CGUIChatLayer* m_chatLayer = nullptr;  // a child
  CGUIDebugLogFileOutput* m_debugLog = nullptr;  // a child with debug controls
  CGUIPanelSlider* m_panelSlider = nullptr;
  CGUIIngameDialogManager* m_dialogManager = nullptr;
  std::unique_ptr<CGUITutorialStates> m_tutorialStates = std::make_unique<CGUITutorialStates>();
  CGUIAutoSave* m_autoSave = nullptr;  // a child
  CGUIMovieControl* m_movieControl = nullptr;  // a child while a replay plays
  std::unique_ptr<CGUIGameControls> m_controls;
  std::unique_ptr<CGUIPortraitManager> m_portraits;
  uint32_t m_portraitDeviceResets = 0;  // the display's resets the portraits and the world were drawn after
  std::unique_ptr<CGUIActionMain> m_actionMain;
  CGUIActionBar* m_actionBar = nullptr;  // a child
  CGUIActionCnFBar* m_actionCnFBar = nullptr;  // a child
  CGUITimerDisplay* m_timerDisplay = nullptr;  // a child
  CGUITopBar* m_topBar = nullptr;              // a child
  CGUIMiniMap* m_miniMap = nullptr;            // a child
  CGUIOutcryLayer* m_outcryLayer = nullptr;    // a child
  CGUITutorialWidget* m_tutorialWidget = nullptr;  // a child
  CGUITutorialMarker* m_tutorialMarker = nullptr;  // a child
  std::unique_ptr<CGUITutorialHelper> m_tutorialHelper;  // the script runtime's tutorial listener
  CGUIDetailView* m_detailView = nullptr;      // a child
  CGUITextDisplay* m_textDisplays[3] = {};     // children
  CDspView* m_view = nullptr;
  CGdPlayerBase* m_localPlayer = nullptr;  // registered with while the controls live
  CGdMain* m_gdMain = nullptr;             // registered with its id administration
  CScriptMain* m_scriptMain = nullptr;  // the game's script runtime, registered with

  CUIScreenLayer* m_cutsceneTop = nullptr;         // a child
  CGUICutsceneBottom* m_cutsceneBottom = nullptr;  // a child
  CGUIDialogTop* m_dialogTop = nullptr;            // a child
  CGUIDialogBottom* m_dialogBottom = nullptr;      // a child
  std::unique_ptr<CGUIMessageLog> m_messageLog;
  std::unique_ptr<IGUISpeech> m_speech;       // installed
  std::unique_ptr<IGUISpeech> m_soundSpeech;  // over the desktop's sound system
  std::unique_ptr<CGUIMouseToolCutscene> m_cutsceneTool;
  std::unique_ptr<CGUIMouseToolDialog> m_dialogTool;
  std::unique_ptr<CGUIMouseToolBinkVideo> m_videoTool;
  std::unique_ptr<CGUIKeyboardHandlerCutscene> m_cutsceneHandler;
  std::unique_ptr<CGUIKeyboardHandlerDialog> m_dialogHandler;
  std::unique_ptr<CGUIKeyboardHandlerBinkVideo> m_videoHandler;
  std::unique_ptr<CGUIMouseToolGameOver> m_gameOverTool;
  std::unique_ptr<CGUIKeyboardHandlerGameOver> m_gameOverHandler;
  std::function<void()> m_openGameOverDialog;
  VideoLayerFactory m_videoFactory;
  CUIWidget* m_videoLayer = nullptr;  // a child while a video plays
  std::map<uint32_t, std::string> m_scriptSounds;  // playing handle -> the file it was started with
  CGUIMouseTool* m_toolBeforeVideo = nullptr;
  CGUIKeyboardHandler* m_handlerBeforeVideo = nullptr;
  uint32_t m_cutsceneActive = 0;
  uint32_t m_cutsceneSkipped = 0;
  uint32_t m_cutsceneAudio = 1;
  uint32_t m_dialogueRunning = 0;

  uint32_t m_lastStep = 0;
  uint32_t m_frameCount = 0;  // the widget's frames, for the auto-save's wait
  uint32_t m_autoSavePending = 0;
  uint32_t m_portalValue = 0;
  uint32_t m_desyncShown = 0;
  uint32_t m_endGameRequested = 0;
  SDominationScore m_domination;
  // The players the domination game has ended (bit per "pl_player" 1-4): the
  // notices are the interface's, the game data does not note them.
  uint32_t m_dominationEnded = 0;
  uint32_t m_autoSaveAllowed = 0;
  uint32_t m_autoSaveFrame = 0;
  uint32_t m_uiVisible = 1;
  uint32_t m_worldDrawingOn = 1;
  uint32_t m_drawingOn = 1;
  uint32_t m_replay = 0;
  uint32_t m_leavingReplay = 0;
  uint32_t m_replayEndReached = 0;  // set by the replay trigger's end notice
  uint32_t m_viewRefreshFrames = 0;
  uint32_t m_debugControls = 0;
  uint32_t m_debugPageId = 0;  // 0: no page in the overlay
  EReplayQuestion m_replayQuestion = EReplayQuestion::None;
  SGUIPlaceUnitChoice m_placeUnit;
  // The frame rate of the debug label, smoothed with a light overshoot.
  struct SFpsMeter {
    uint32_t frames = 0;
    float stamp = 0.0f;
    float value = 0.0f;
    float velocity = 0.0f;
  } m_fps;
};

// The load screen's flag for a savegame load; it reads and resets it when built.
void SetLoadScreenSavegameFlag(uint32_t flag);
uint32_t GetLoadScreenSavegameFlag();
