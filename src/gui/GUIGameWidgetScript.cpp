// The game widget as the map scripts' listener: cut-scenes, conversations,
// camera requests and videos, and the interface modes they bring (a tool, a
// keyboard handler and panels slid off the screen). Nothing here writes game
// data: what a mode changes in the game happens in the script's step, and
// the player's answers and skips go out as commands.

#include <cmath>
#include <string>

#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUICutsceneBottom.h"
#include "gui/GUIDialogBottom.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIIngameDialogManager.h"
#include "gui/GUIInventoryDialog.h"
#include "gui/GUIMessageLog.h"
#include "gui/GUIOutcryLayer.h"
#include "gui/GUISelectionManager.h"
#include "gui/GUITutorialHelper.h"
#include "gui/GUITutorialMarker.h"
#include "gui/GUIMouseToolBuildHouse.h"
#include "gui/GUITutorialWidget.h"
#include "gui/GUIMiniMap.h"
#include "gui/GUIMouseCursorManager.h"
#include "gui/GUIMouseToolModes.h"
#include "gui/GUIMouseToolSelection.h"
#include "gui/GUIPanelSlider.h"
#include "gui/GUISpeech.h"
#include "gui/GUIActionBar.h"
#include "gui/GUIBinkVideoLayer.h"
#include "log/LogCmdSender.h"
#include "log/LogTrigger.h"
#include "log/LogTypeBase.h"
#include "script/ScriptMain.h"
#include "snd/SndMain.h"
#include "snd/SndSfxManager.h"
#include "snd/SndVolumeControl.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UILayoutFile.h"
#include "ui/UIPressedKeys.h"
#include "ui/UIScreenLayer.h"
#include "ui/UIScreenLayout.h"

namespace {
constexpr uint32_t kModeCutsceneGroup = 0;
constexpr uint32_t kModeDialogueGroup = 1;
constexpr uint32_t kModeGameOverGroup = 6;
constexpr const char* kModeRegistrant = "CGUIGameWidget::InitGameWidgetControls()";
constexpr uint32_t kScriptSoundTag = SndPackTag("scri");
// A script's loop flag as the effect player's loop count: 0 plays endlessly.
int32_t ScriptSoundLoops(uint32_t loop) { return loop != 0 ? 0 : 1; }
constexpr int32_t kScriptSound3DPlayMode = 2;
}  // namespace

void CGUIGameWidget::CreateModeControls() {
  m_messageLog = std::make_unique<CGUIMessageLog>();
  CGUIGameControls* controls = m_controls.get();
  m_cutsceneTool = std::make_unique<CGUIMouseToolCutscene>(controls);
  m_dialogTool = std::make_unique<CGUIMouseToolDialog>(controls);
  m_videoTool = std::make_unique<CGUIMouseToolBinkVideo>(this, controls);
  m_cutsceneHandler = std::make_unique<CGUIKeyboardHandlerCutscene>(this);
  m_dialogHandler = std::make_unique<CGUIKeyboardHandlerDialog>(this);
  m_videoHandler = std::make_unique<CGUIKeyboardHandlerBinkVideo>(this);
  m_gameOverTool = std::make_unique<CGUIMouseToolGameOver>(this, controls);
  m_gameOverHandler = std::make_unique<CGUIKeyboardHandlerGameOver>(this);
  const bool wide = UIIsWideScreen() != 0;
  try {
    CUILayoutFile top(CGUICutsceneBottom::kTopLayout, wide, "GUI");
    m_cutsceneTop = new CUIScreenLayer(nullptr, top.Root());
    AddChild(m_cutsceneTop);
    m_cutsceneBottom = new CGUICutsceneBottom(this);
    AddChild(m_cutsceneBottom);
    m_dialogTop = new CGUIDialogTop(this);
    AddChild(m_dialogTop);
    m_dialogBottom = new CGUIDialogBottom(m_dialogTop, this);
    AddChild(m_dialogBottom);
  } catch (const std::exception& e) {
    // The game plays on; its cut-scenes and conversations show no text.
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "GUI", "The cut-scene and conversation bars cannot be shown: %s",
                                         e.what());
  }
  // The bars stand where they show and appear with their mode, without a
  // slide of their own.
  for (CUIWidget* w : {static_cast<CUIWidget*>(m_cutsceneTop), static_cast<CUIWidget*>(m_cutsceneBottom),
                       static_cast<CUIWidget*>(m_dialogTop), static_cast<CUIWidget*>(m_dialogBottom)}) {
    if (w) w->SetVisible(0);
  }
  if (m_cutsceneBottom && m_gdMain) m_gdMain->GetIdAdministration().AddListener(m_cutsceneBottom, kModeRegistrant);
  m_cutsceneActive = 0;
  m_dialogueRunning = 0;
  m_cutsceneAudio = 1;
}

void CGUIGameWidget::ReleaseModeControls() {
  if (m_cutsceneBottom && m_gdMain) m_gdMain->GetIdAdministration().RemoveListener(m_cutsceneBottom);
  for (CUIWidget* w : {static_cast<CUIWidget*>(m_cutsceneTop), static_cast<CUIWidget*>(m_cutsceneBottom),
                       static_cast<CUIWidget*>(m_dialogTop), static_cast<CUIWidget*>(m_dialogBottom), m_videoLayer}) {
    if (w) RemoveChild(w, 1);
  }
  m_cutsceneTop = nullptr;
  m_cutsceneBottom = nullptr;
  m_dialogTop = nullptr;
  m_dialogBottom = nullptr;
  m_videoLayer = nullptr;
  m_toolBeforeVideo = nullptr;
  m_handlerBeforeVideo = nullptr;
  m_cutsceneTool.reset();
  m_dialogTool.reset();
  m_videoTool.reset();
  m_cutsceneHandler.reset();
  m_dialogHandler.reset();
  m_videoHandler.reset();
  m_gameOverTool.reset();
  m_gameOverHandler.reset();
  m_openGameOverDialog = nullptr;
  m_soundSpeech.reset();
}

IGUISpeech* CGUIGameWidget::GetSpeech() {
  if (m_speech) return m_speech.get();
  CSndMain* sound = GetSound();
  if (!sound) return nullptr;
  if (!m_soundSpeech) m_soundSpeech = std::make_unique<CGUISoundSpeech>(*sound);
  return m_soundSpeech.get();
}

void CGUIGameWidget::SetSpeech(std::unique_ptr<IGUISpeech> speech) { m_speech = std::move(speech); }

bool CGUIGameWidget::IsLocalPlayerTag(const std::string& tag) const {
  const CGdPlayerBase* player = GetLocalPlayer();
  const auto* aspect = player ? static_cast<const CGdAspectNPCTag*>(player->GetAspect(kGdAspectTypeNPCTag)) : nullptr;
  return aspect && aspect->GetTag() == tag;
}

void CGUIGameWidget::SetCameraMode(uint32_t mode) {
  if (m_visualWorld) m_visualWorld->SetCameraMode(mode);
}

void CGUIGameWidget::SetCutsceneAudio(bool on) {
  m_cutsceneAudio = on ? 1 : 0;
  if (CSndMain* sound = GetSound()) sound->GetVolumeControl().MuteEffects(!on);
}

// ---- Modes -------------------------------------------------------------------------------------

void CGUIGameWidget::EnterSpecialMode(CGUIMouseTool* tool, CGUIKeyboardHandler* handler, uint32_t group) {
  if (m_controls) {
    m_controls->ResetMouseTool();
    CGUIMouseToolSelection& selection = m_controls->GetSelectionTool();
    if (group == kModeDialogueGroup) {
      selection.EnterDialogMode();
    } else {
      selection.EnterCutsceneMode();
    }
  }
  m_currentTool = tool;
  if (tool) tool->Activate();
  m_currentHandler = handler;
  if (m_panelSlider) m_panelSlider->SlideGroup(group, false);
  // A cut-scene plays by itself; a conversation waits for clicks on its
  // answers and its skip button, so its pointer stays.
  if (m_controls && group == kModeCutsceneGroup) m_controls->GetCursorManager().HideCursor();
  // The command bar alone: the selection's bar shows and hides itself with its list.
  if (m_actionCnFBar) m_actionCnFBar->SetVisible(0);
  if (m_dialogManager) {
    // A cut-scene holds the dialogs back without being a conversation.
    if (group == kModeCutsceneGroup) m_dialogManager->SetCutSceneStartMarker();
    m_dialogManager->SuspendDialogs();
  }
  if (m_miniMap) {
    m_miniMap->CloseKillConfirmation();
    m_miniMap->SetShowDots(false);
  }
}

void CGUIGameWidget::LeaveSpecialMode(uint32_t group) {
  if (m_visualWorld) m_visualWorld->RemoveToolEffect();
  if (m_controls) {
    m_controls->ActivateSelectionTool();
  } else {
    m_currentTool = nullptr;
  }
  UIPressedKeys().clear();
  m_currentHandler = m_defaultHandler.get();
  if (m_controls) {
    CGUIMouseToolSelection& selection = m_controls->GetSelectionTool();
    if (group == kModeDialogueGroup) {
      selection.LeaveDialogMode();
    } else {
      selection.LeaveCutsceneMode();
    }
  }
  if (m_panelSlider) m_panelSlider->SlideGroup(group, true);
  if (m_controls) m_controls->GetCursorManager().RefreshVisibility();
  if (m_actionCnFBar) m_actionCnFBar->SetVisible(m_replay ? 0 : 1);
  if (m_miniMap) m_miniMap->SetRefreshAfterSlide();
  if (m_dialogManager) m_dialogManager->ResumeDialogs();
  JumpCameraToAvatar();
}

bool CGUIGameWidget::CanToggleAvatarDragon() const {
  const CLogTypeBase* session = GetLogType();
  CGdMain* main = session ? session->GetGdMain() : nullptr;
  const CGdPlayerBase* player = GetLocalPlayer();
  if (!main || !player) return false;
  const CGtGameSettings& settings = main->GetGameSettings();
  if (settings.GetGameMode() != kGdGameModeSingle || settings.GetPlayerCount() != 1) return false;
  const auto* avatar = dynamic_cast<const CGdFigure*>(main->GetIdAdministration().GetEntity(player->GetAvatarFigure()));
  return avatar && avatar->IsAlive();
}

void CGUIGameWidget::OnCutSceneBegin(const std::string& music) {
  m_cutsceneActive = 1;
  if (m_outcryLayer) m_outcryLayer->SetCutsceneMode(true);
  SuspendTutorial(true);
  m_cutsceneSkipped = 0;
  EnterSpecialMode(m_cutsceneTool.get(), m_cutsceneHandler.get(), kModeCutsceneGroup);
  SyncVisualModeFlags();
  if (m_cutsceneTop) m_cutsceneTop->SetVisible(1);
  if (m_cutsceneBottom) {
    m_cutsceneBottom->SetVisible(1);
    m_cutsceneBottom->Begin(music);
  }
  // No dragon toggle here: the cut-scene's begin already took every party
  // off its dragon in the step, and a toggle would mount it again.
}

void CGUIGameWidget::OnCutSceneEnd() {
  if (m_cutsceneBottom) {
    m_cutsceneBottom->RequestEnd();
  } else {
    LeaveCutsceneMode();
  }
}

void CGUIGameWidget::OnCutSceneSay(const std::string& textTag, const std::string& speakerTag, const std::string& text,
                                   uint32_t /*colour*/, uint32_t gesture) {
  if (m_cutsceneBottom) m_cutsceneBottom->AddLine(textTag, speakerTag, text, gesture);
}

void CGUIGameWidget::OnCutSceneOutCry(const std::string& textTag, const std::string& speakerTag,
                                      const std::string& text, uint32_t colour, uint8_t priorityOffset,
                                      const std::string& mapTag) {
  if (m_outcryLayer) m_outcryLayer->AddOutcry(textTag, speakerTag, text, colour, priorityOffset, mapTag);
}

void CGUIGameWidget::LeaveCutsceneMode() {
  if (m_outcryLayer) m_outcryLayer->SetCutsceneMode(false);
  SuspendTutorial(false);
  if (m_cutsceneTop) m_cutsceneTop->SetVisible(0);
  if (m_cutsceneBottom) m_cutsceneBottom->SetVisible(0);
  LeaveSpecialMode(kModeCutsceneGroup);
  SetWorldDrawingEnabled(true);
  m_cutsceneActive = 0;
  SyncVisualModeFlags();
}

void CGUIGameWidget::SuspendTutorial(bool suspend) {
  if (m_tutorialWidget) suspend ? m_tutorialWidget->Suspend() : m_tutorialWidget->Resume();
  if (m_tutorialMarker) suspend ? m_tutorialMarker->Suspend() : m_tutorialMarker->Resume();
}

void CGUIGameWidget::SkipCutscene() {
  if (!m_cutsceneActive || m_cutsceneSkipped) return;
  m_cutsceneSkipped = 1;
  if (CLogTypeBase* session = GetLogType()) session->SetTimeLimited(true);
  SetWorldDrawingEnabled(false);
  SetCutsceneAudio(false);
  if (m_cutsceneBottom) m_cutsceneBottom->Skip();
}

void CGUIGameWidget::OnDialogBegin(const std::string& playerTag, const std::string& npcTag) {
  if (!IsLocalPlayerTag(playerTag)) return;
  m_dialogueRunning = 1;
  if (m_outcryLayer) m_outcryLayer->SetCutsceneMode(true);
  SuspendTutorial(true);
  EnterSpecialMode(m_dialogTool.get(), m_dialogHandler.get(), kModeDialogueGroup);
  SyncVisualModeFlags();
  if (m_dialogTop) m_dialogTop->SetVisible(1);
  if (m_dialogBottom) {
    m_dialogBottom->SetVisible(1);
    m_dialogBottom->OnSlideStart(0);
    m_dialogBottom->OnDialogBegin(npcTag);
    // In place at once: the lines may start.
    m_dialogBottom->OnSlideEnd(0);
  }
}

void CGUIGameWidget::OnDialogSay(const std::string& tag, const std::string& textTag, const std::string& text,
                                 int32_t answerId, uint32_t colour) {
  if (m_dialogBottom) m_dialogBottom->OnDialogSay(tag, textTag, text, answerId, colour);
}

void CGUIGameWidget::OnDialogChoice(const std::string& textTag, const std::string& text, int32_t answerId,
                                    uint32_t colour) {
  if (m_dialogBottom) m_dialogBottom->OnDialogChoice(textTag, text, answerId, colour);
}

void CGUIGameWidget::OnDialogShowChoices() {
  if (m_dialogBottom) m_dialogBottom->OnDialogShowChoices();
}

void CGUIGameWidget::OnDialogRequestEnd(const std::string& playerTag, const std::string& npcTag) {
  if (IsLocalPlayerTag(playerTag) && m_dialogBottom) m_dialogBottom->OnDialogEnd(npcTag);
}

void CGUIGameWidget::LeaveDialogueMode() {
  m_dialogueRunning = 0;
  if (m_outcryLayer) m_outcryLayer->SetCutsceneMode(false);
  SuspendTutorial(false);
  if (m_dialogTop) m_dialogTop->SetVisible(0);
  if (m_dialogBottom) m_dialogBottom->SetVisible(0);
  LeaveSpecialMode(kModeDialogueGroup);
  SyncVisualModeFlags();
}

// The close-up follows the dialog manager's conversation view, which a
// cut-scene holding the dialogs back does not set.
void CGUIGameWidget::SyncVisualModeFlags() {
  if (m_visualWorld) {
    m_visualWorld->SetModeFlags(m_cutsceneActive != 0, m_dialogManager && m_dialogManager->GetConversationView() != 0);
  }
}

// ---- Cameras -----------------------------------------------------------------------------------

// The still camera takes over unless the free one is current (a developer
// looking around keeps it); the eye first, then the point looked at.
void CGUIGameWidget::OnSetStillCamera(const CGeoVector3& position, const CGeoVector3& lookAt) {
  if (!m_visualWorld || (m_controls && m_controls->IsCameraFrozen())) return;
  if (m_controls) m_controls->LeaveThirdPerson();
  if (m_visualWorld->GetCameraMode() != kCameraFree) m_visualWorld->SetCameraMode(kCameraStill);
  if (IGUICamera* camera = m_visualWorld->GetCamera()) {
    camera->SetPosition(position);
    camera->MoveTo(lookAt);
  }
}

void CGUIGameWidget::OnStopStillCamera() {
  if (!m_visualWorld) return;
  if (m_controls) m_controls->LeaveThirdPerson();
  if (m_visualWorld->GetCameraMode() != kCameraIso) m_visualWorld->SetCameraMode(kCameraIso);
}

void CGUIGameWidget::OnSetCamera(const std::string& tag, uint8_t zoomStep) {
  if (!m_visualWorld || m_visualWorld->GetCameraMode() != kCameraIso) return;
  CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdEntity* entity = registry ? registry->GetEntityByScriptTag(tag) : nullptr;
  if (entity) JumpCameraToEntity(entity->GetRef(), 1);
  if (IGUICamera* camera = m_visualWorld->GetCamera()) camera->SetZoomStep(static_cast<int8_t>(zoomStep));
}

// A figure's yaw turns its front from the ground's -z toward +x (the way
// the third-person steering sets it).
void CGUIGameWidget::OnThirdPersonFigureLookAtDirection(const std::string& tag) {
  if (!m_visualWorld || m_visualWorld->GetCameraMode() != IGUIVisualWorld::kCameraThirdPerson) return;
  CGdIdAdministration* registry = GetGdIdAdministration();
  const auto* figure = dynamic_cast<const CGdFigure*>(registry ? registry->GetEntityByScriptTag(tag) : nullptr);
  IGUICamera* camera = m_visualWorld->GetCamera();
  if (figure == nullptr || camera == nullptr) return;
  camera->TurnToDirection(std::sin(figure->GetYaw()), -std::cos(figure->GetYaw()));
}

void CGUIGameWidget::OnAddCameraTake(const std::string& take, const std::string& sourceTag,
                                     const std::string& targetTag) {
  if (m_visualWorld) m_visualWorld->AddCameraTake(take, sourceTag, targetTag);
}

void CGUIGameWidget::OnCameraTrackBegin() {
  if (!m_visualWorld || !m_visualWorld->PlayCameraTakes(false)) return;
  if (m_controls) m_controls->LeaveThirdPerson();
  m_visualWorld->SetCameraMode(IGUIVisualWorld::kCameraTrack);
}

void CGUIGameWidget::OnCameraTrackEnd() {
  if (!m_visualWorld) return;
  m_visualWorld->ClearCameraTakes();
  m_visualWorld->SetCameraMode(kCameraIso);
}

// ---- Script sounds -----------------------------------------------------------------------------

void CGUIGameWidget::OnStartSound(const std::string& file, uint32_t loop) {
  CSndMain* sound = GetSound();
  if (!sound) return;
  const uint32_t handle = sound->GetSfxManager().PlaySound2D(kScriptSoundTag, file, ScriptSoundLoops(loop));
  KeepScriptSound(handle, file);
}

void CGUIGameWidget::OnStartSound3D(const SScriptSound3D& s) {
  CSndMain* sound = GetSound();
  if (!sound) return;
  // The far distance is where the sound falls silent, the near one where it
  // starts to fall off.
  const uint32_t handle = sound->GetSfxManager().PlaySound3D(kScriptSoundTag, s.file, s.x, s.y, s.z, s.farDistance,
                                                             s.nearDistance, ScriptSoundLoops(s.loop), 1.0f, 1.0f,
                                                             kScriptSound3DPlayMode);
  KeepScriptSound(handle, s.file);
}

void CGUIGameWidget::KeepScriptSound(uint32_t handle, const std::string& file) {
  if (handle == 0) return;
  // Sounds that ended on their own are forgotten, so the map holds only
  // what a script may still stop.
  const CSndSfxManager& sfx = GetSound()->GetSfxManager();
  std::erase_if(m_scriptSounds, [&](const auto& entry) { return sfx.GetChannel(entry.first) == nullptr; });
  m_scriptSounds[handle] = file;
}

void CGUIGameWidget::OnStopSound(const std::string& file) {
  CSndMain* sound = GetSound();
  // Every sound started with the file stops: a script names sounds by file.
  for (auto it = m_scriptSounds.begin(); it != m_scriptSounds.end();) {
    if (it->second != file) {
      ++it;
      continue;
    }
    if (sound) sound->GetSfxManager().StopSound(it->first, 0);
    it = m_scriptSounds.erase(it);
  }
}

void CGUIGameWidget::StopAllScriptSounds() {
  // A looping script sound must not play on over the next game or the menus.
  if (CSndMain* sound = GetSound()) {
    for (const auto& [handle, file] : m_scriptSounds) sound->GetSfxManager().StopSound(handle, 0);
  }
  m_scriptSounds.clear();
}

// ---- The game-over camera -------------------------------------------------------------------

// No replay check of its own, unlike the other tool switches: the game over
// that calls it is shown only outside a replay (OnGameOver).
void CGUIGameWidget::ActivateGameOverTool() {
  if (m_controls) m_controls->ResetMouseTool();
  m_currentTool = m_gameOverTool.get();
  if (m_currentTool) m_currentTool->Activate();
}

bool CGUIGameWidget::IsGameOverModeActive() const {
  return m_currentTool != nullptr && m_currentTool == m_gameOverTool.get();
}

void CGUIGameWidget::RunGameOverCamera(const std::string& avatarTag, std::function<void()> open) {
  m_openGameOverDialog = std::move(open);
  if (m_controls) {
    m_controls->LeaveThirdPerson();
    // No selection marks over the game-over scene.
    m_controls->GetSelectionTool().EnterCutsceneMode();
  }
  ActivateGameOverTool();
  m_currentHandler = m_gameOverHandler.get();
  if (m_visualWorld) {
    m_visualWorld->ClearCameraTakes();
    // Both tracks are relative to the avatar, so that the one take flies
    // to it wherever on whichever map it fell.
    m_visualWorld->AddCameraTake(kGameOverTake, avatarTag, avatarTag);
    // It circles on until the player leaves the dialog.
    if (m_visualWorld->PlayCameraTakes(true)) m_visualWorld->SetCameraMode(IGUIVisualWorld::kCameraTrack);
  }
  if (m_panelSlider) m_panelSlider->SlideGroup(kModeGameOverGroup, false);
}

void CGUIGameWidget::OpenGameOverDialog() {
  if (m_openGameOverDialog) m_openGameOverDialog();
}

// ---- Video ---------------------------------------------------------------------------------------

void CGUIGameWidget::OnPlayBinkVideo(const std::string& file) { PlayVideo(file); }

void CGUIGameWidget::PlayVideo(const std::string& file) {
  if (m_videoLayer || !CFsFileSystem::Instance()->FileExists(file)) return;
  SetPaused(true);
  SetWorldDrawingEnabled(false);
  m_videoLayer = m_videoFactory
                     ? m_videoFactory(*this, file)
                     : new CGUIBinkVideoLayer(this, file,
                                              CBaseDelegateImpl0<CGUIGameWidget>(this, &CGUIGameWidget::OnVideoEnd));
  if (!m_videoLayer) {
    SetWorldDrawingEnabled(true);
    SetPaused(false);
    return;
  }
  m_videoLayer->SetVisible(1);
  m_handlerBeforeVideo = m_currentHandler;
  m_currentHandler = m_videoHandler.get();
  m_toolBeforeVideo = m_currentTool;
  m_currentTool = m_videoTool.get();
  if (m_videoTool) m_videoTool->Activate();
}

void CGUIGameWidget::OnVideoEnd() {
  if (!m_videoLayer) return;
  SetWorldDrawingEnabled(true);
  SetPaused(false);
  if (CUIDesktop* desktop = CUIDesktop::Instance()) {
    if (m_videoTool) desktop->ShowMouseCursor(m_videoTool->GetSavedCursorVisibility() != 0);
    desktop->PostEvent(new CUICloseEvent(m_videoLayer));
  }
  m_videoLayer->SetVisible(0);
  m_videoLayer = nullptr;
  m_currentHandler = m_handlerBeforeVideo;
  m_currentTool = m_toolBeforeVideo;
  m_handlerBeforeVideo = nullptr;
  m_toolBeforeVideo = nullptr;
}

// The campaign's end: the pre-game shows the credits when it takes over
// again. Noted only: the step that ends the campaign may also end the local
// player's game (the avatar falls as the last foe does), and the script's
// transitions fire in any order; the frame decides once the steps are run.
void CGUIGameWidget::OnEndGame() { m_endGameRequested = 1; }

void CGUIGameWidget::CheckEndGame() {
  if (!m_endGameRequested) return;
  m_endGameRequested = 0;
  // A game over stands: its camera and dialog lead on, never the credits.
  if (m_localPlayer && m_localPlayer->GetGameOver() != 0) {
    CDbgLogger::Instance()->LogFormatted(kLogInfo, "GUI", "The campaign's end comes after the game is over: ignored");
    return;
  }
  CUIDesktop* desktop = CUIDesktop::Instance();
  if (!desktop) return;
  // The campaign's newest savegame is kept past its end: the one before it
  // (the solved quest's auto-save) would only lead to the end again when the
  // main menu continues the campaign.
  if (GetGameMode() == kGdGameModeSingle && !m_replay) AutoSave();
  desktop->m_creditsPending = 1;
  desktop->PostEvent(new CUICloseEvent(this));
}

// ---- Tutorial answers ------------------------------------------------------------------

namespace {
constexpr uint32_t kCategoryFigure = 1;
constexpr uint32_t kCategoryBuilding = 2;
}  // namespace

uint32_t CGUIGameWidget::AnswerTutorialQuery(const SScriptTutorialQuery& q) const {
  const CGdIdAdministration* ids = GetGdIdAdministration();
  const CGUISelectionManager* selection = m_controls ? &m_controls->GetSelectionManager() : nullptr;
  switch (q.hook) {
    case EScriptTutorialHook::FigureSelected: {
      const CGdEntity* e = ids ? ids->GetEntityByScriptTag(q.tag) : nullptr;
      if (!e || !selection) return 0;
      for (const SGdEntityRef& ref : selection->GetEntities(0)) {
        if (ref.id == e->GetId()) return 1;
      }
      return 0;
    }
    case EScriptTutorialHook::GroupContainsUnits: {
      // Group 0 is the current selection, groups 1 to 10 the unit groups.
      if (q.a > 10) return 0;
      if (q.c == 0) return 1;
      if (!selection || !ids) return 0;
      const int32_t slot = q.a == 0 ? 0 : static_cast<int32_t>(q.a) + 2;
      uint32_t count = 0;
      for (const SGdEntityRef& ref : selection->GetEntities(slot)) {
        if (ref.category != kCategoryFigure) continue;
        const auto* figure = dynamic_cast<const CGdFigure*>(ids->GetEntityByRef(ref));
        if (figure && (q.b == 0 || figure->GetUnitId() == q.b)) ++count;
      }
      return count >= q.c ? 1 : 0;
    }
    case EScriptTutorialHook::UnitAmountSelected:
      if (q.a == 0) return 1;
      return selection && selection->GetEntities(0).size() >= q.a ? 1 : 0;
    case EScriptTutorialHook::EquipmentDialogVisible:
      if (!m_dialogManager) return 0;
      if (q.a == CGUIIngameDialogManager::kLoot) return m_dialogManager->IsLootDialogVisible() ? 1 : 0;
      if (q.a == CGUIIngameDialogManager::kMerchant) return m_dialogManager->IsMerchantOpen() ? 1 : 0;
      return q.a < CGUIIngameDialogManager::kLoot &&
                     m_dialogManager->IsCharacterDialogVisible(static_cast<int32_t>(q.a))
                 ? 1
                 : 0;
    case EScriptTutorialHook::QuestbookDialogVisible:
      return m_dialogManager && q.a <= 1 && m_dialogManager->IsQuestDialogVisible(static_cast<int32_t>(q.a)) ? 1 : 0;
    case EScriptTutorialHook::IsLootDialogVisible:
      return m_dialogManager && m_dialogManager->IsLootDialogVisible() ? 1 : 0;
    case EScriptTutorialHook::IsCameraActive:
      return m_visualWorld && m_visualWorld->GetCameraMode() == q.a ? 1 : 0;
    case EScriptTutorialHook::GetBuildingTypeSelected:
      if (!selection || !ids) return 0;
      for (const SGdEntityRef& ref : selection->GetEntities(0)) {
        if (ref.category != kCategoryBuilding) continue;
        const auto* building = dynamic_cast<const CGdBuilding*>(ids->GetEntityByRef(ref));
        if (building && building->GetTypeId() == q.a) return 1;
      }
      return 0;
    case EScriptTutorialHook::GetBuildHouseMouseToolActive:
      return m_controls && m_currentTool == &m_controls->GetBuildHouseTool() &&
                     m_controls->GetBuildHouseTool().GetBuilding() == q.a
                 ? 1
                 : 0;
    case EScriptTutorialHook::InventoryPageSelected: {
      const CGUIInventoryDialog* inventory = m_dialogManager ? m_dialogManager->GetInventoryDialog() : nullptr;
      return inventory && inventory->GetPage() == q.a ? 1 : 0;
    }
    default:
      // The texts on screen are the helper's answers.
      return 0;
  }
}

void CGUIGameWidget::UpdateTutorialAnswers() {
  if (!m_tutorialHelper || !m_scriptMain) return;
  const CScriptTutorialTable& table = m_scriptMain->GetTutorialTable();
  m_tutorialHelper->SyncStates(table);
  if (m_replay || GetGameMode() != kGdGameModeSingle) return;
  if (CLogCmdSender* sender = GetCmdSender()) m_tutorialHelper->SendAnswers(table, *sender);
}

void CGUIGameWidget::OnAvatarPortraitRightClick() {
  if (m_replay || GetGameMode() != kGdGameModeSingle) return;
  if (CLogCmdSender* sender = GetCmdSender()) CGUITutorialHelper::SendPortraitClick(*sender);
}
