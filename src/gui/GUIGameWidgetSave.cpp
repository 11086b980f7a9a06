// The game widget's savegames: the running map's state with the interface's
// chunk, named saves, quick save and quick load, the auto-save and loading a
// savegame in place of the running game.
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/BaseConstants.h"
#include "base/BaseErrorText.h"
#include "base/BaseMemoryStream.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "gd/GdMain.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIEvents.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUILoadScreen.h"
#include "gui/GUILocalization.h"
#include "gui/GUIMessageLog.h"
#include "gui/GUIMouseTool.h"
#include "gui/GUIOutcryLayer.h"
#include "gui/GUISaveState.h"
#include "log/LogAvatarSaveGame.h"
#include "log/LogCampaign.h"
#include "log/LogCheckBattleAnalyser.h"
#include "log/LogCmdSender.h"
#include "log/LogGenTeamStartup.h"
#include "log/LogGameStart.h"
#include "log/LogSaveGame.h"
#include "log/LogTeamSetup.h"
#include "log/LogTrigger.h"
#include "log/LogTypeBase.h"
#include "platform/MessageBox.h"
#include "rpg/RPGData.h"
#include "snd/SndMain.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIScreenLayout.h"
#include "ui/UITimerManager.h"

namespace {

// A pending auto-save waits this many frames after the first quiet frame.
constexpr uint32_t kAutoSaveFrames = 2;

void ShowSaveFailed() {
  GUIShowMessageBox(GetLocalizedText("ErrCaption"), GetLocalizedText("MBMessageSaveFailed"), kMessageBoxButtonsOk);
}

void SaveLogWarning(const char* what, const std::exception& e) {
  CDbgLogger::Instance()->LogFormatted(kLogWarn, "GUI", "%s: %s", what, BaseDescribeError(e).c_str());
}

void SavePostClose(const CUIWidget* widget) {
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->PostEvent(new CUICloseEvent(widget));
}

// The map a savegame keeps a state of: its file name without folder.
std::string MapStateNameOf(const std::string& mapPath) {
  const std::string name = LogMapStateName(mapPath);
  return name.empty() ? std::string("empty") : name;
}

// With two games in the widget's hands, the one it turns to next.
void MakeGameCurrent(CLogTypeBase* session) {
  if (CGdMain* main = session ? session->GetGdMain() : nullptr) main->MakeCurrent();
}

// Runs `read` over the chunk when the container holds it, and closes it
// again also when `read` throws; false without the chunk.
template <class Read>
bool ReadChunkIfThere(CCnkFileInput& container, uint16_t id, Read read) {
  if (!container.FindChunk(id, 0, 1)) return false;
  CBaseMemoryStreamInput* chunk = container.GetChunk(id, 0, 1);
  try {
    read(*chunk);
  } catch (...) {
    container.CloseChunk();
    throw;
  }
  container.CloseChunk();
  return true;
}

// The load screen's progress while a game loads beside the running one: the
// screen is drawn with the running game current, as every frame draws it,
// and the loading game is current again for its next step.
class CGUIProgressBesideRunningGame final : public CGtLoadProgressListener {
 public:
  CGUIProgressBesideRunningGame(CGtLoadProgressListener* screen, CGdMain* running)
      : m_screen(screen), m_running(running) {}
  void OnLoadProgress() override {
    if (!m_screen) return;
    if (!m_running) {
      m_screen->OnLoadProgress();
      return;
    }
    const SGdServices loading = GdGetServices();
    m_running->MakeCurrent();
    m_screen->OnLoadProgress();
    GdGetServices() = loading;
  }

 private:
  CGtLoadProgressListener* m_screen;
  CGdMain* m_running;
};

}  // namespace

// A savegame's map state read whole into new objects, beside the running game it may replace.
struct SGUILoadedMapState {
  std::unique_ptr<CLogGameStart> game;
  std::unique_ptr<CGUIMessageLog> messageLog;
};

// ---- Writing ----------------------------------------------------------------------

void CGUIGameWidget::SaveMapState(CCnkFileOutput& container) {
  if (!m_game) throw std::runtime_error("CGUIGameWidget::SaveMapState: no game runs");
  SetAutoSaveProgress(1);
  m_game->Save(container, kGdModeSavegame);
  SetAutoSaveProgress(15);
  if (m_messageLog) m_messageLog->Save(container);
  SetAutoSaveProgress(20);
  CBaseMemoryStreamOutput* out = container.BeginChunk(kLogChunkLoadSaveGUI, 0, 1, kGUISaveStateBuffer);
  if (!out) throw std::runtime_error("CGUIGameWidget::SaveMapState: no room for the interface's chunk");
  SGUISaveStateOwners owners = SaveStateOwners();
  owners.cameraMode = m_visualWorld && m_visualWorld->GetCameraMode() < IGUIVisualWorld::kCameraCount
                          ? m_visualWorld->GetCameraMode()
                          : 0;
  owners.tutorialStates = m_tutorialStates.get();
  owners.progress = [this](uint32_t percent) { SetAutoSaveProgress(percent); };
  GUIWriteSaveState(*out, owners);
  if (!container.EndChunk()) throw std::runtime_error("CGUIGameWidget::SaveMapState: the interface's chunk failed");
  SetAutoSaveProgress(100);
  m_autoSavePending = 0;
}

void CGUIGameWidget::SetAutoSaveProgress(uint32_t percent) {
  if (m_autoSavePending && m_autoSave) m_autoSave->SetProgress(percent);
}

uint32_t CGUIGameWidget::Save(const std::string& name) {
  try {
    if (!m_game || name.empty()) throw std::runtime_error("CGUIGameWidget::Save: nothing to save as \"" + name + "\"");
    {
      CLogSaveGameWriter writer(kLogWorkingSetName);
      if (m_game->GetTrigger().CanSave()) SaveMapState(*writer.GetMapStateOutput(MapStateNameOf(m_mapPath)));
      if (const CRPGData* party = GetLocalRPGData()) LogWriteSaveGameParty(writer, *party);
      writer.Pack();
    }
    if (name != kLogWorkingSetName) {
      const std::string folder = GetSaveFolder();
      LogCopyFileSafely(folder + kLogWorkingSetName, folder + name);
    }
    return 1;
  } catch (const std::exception& e) {
    SaveLogWarning("The game could not be saved", e);
    ShowSaveFailed();
    return 0;
  }
}

std::string CGUIGameWidget::MakeSavegamePath(uint32_t product, const std::string& tail) const {
  const CRPGData* party = GetLocalRPGData();
  const std::u16string avatar = party ? party->GetAvatar().GetName() : std::u16string();
  if (!CanNameSavegame(avatar, tail)) return {};
  return GetCampaignSaveFolder(product) + "\\" + WideToUtf8(avatar) + tail;
}

std::string CGUIGameWidget::GetQuickSavePath() const { return MakeSavegamePath(kProductAddon2, "~Quicksave.sav"); }

std::string CGUIGameWidget::GetAutoSavePath() const {
  return MakeSavegamePath(GetLocalRPGData() ? kProductAddon2 : kProductBase, "~Autosave.sav");
}

void CGUIGameWidget::QuickSave() {
  if (GetGameMode() != kGdGameModeSingle || m_replay) return;
  const CGdPlayerBase* player = GetLocalPlayer();
  if (player && player->GetGameOver() != 0) return;
  const std::string path = GetQuickSavePath();
  if (path.empty()) {
    ShowSaveFailed();
    return;
  }
  // Save reports its own failure; a success is told on screen.
  if (Save(path) && m_outcryLayer) m_outcryLayer->AddSavegameSaved();
}

// ---- Quick load and savegames -----------------------------------------------------

void CGUIGameWidget::RequestQuickLoad() {
  if (GetGameMode() != kGdGameModeSingle || m_replay) return;
  const std::string path = GetQuickSavePath();
  if (path.empty() || !CFsFileSystem::Instance()->FileExists(GetSaveFolder() + path)) return;
  if (CLogTriggerBase* trigger = GetTrigger()) trigger->SetPaused(true);
  const CBaseDelegateImpl2<CGUIGameWidget, CUIDialog*, EMessageBoxResult> answer(
      this, &CGUIGameWidget::OnQuickLoadAnswered);
  GUIShowMessageBox(GetLocalizedText("MBQuickLoadCaption"), GetLocalizedText("MBQuickLoadText"),
                    kMessageBoxButtonsOkCancel, &answer);
}

void CGUIGameWidget::OnQuickLoadAnswered(CUIDialog* /*dialog*/, EMessageBoxResult result) {
  if (CLogTriggerBase* trigger = GetTrigger()) trigger->SetPaused(false);
  if (result == kMessageBoxOk) PostEvent(new CGUIEvent(kGUIEventQuickLoadConfirmed, 0));
}

void CGUIGameWidget::LoadSavegame(const std::string& name) {
  if (name.empty() || !CFsFileSystem::Instance()->FileExists(GetSaveFolder() + name)) return;
  if (HasStartHook()) {
    Start({SGUIGameStart::EKind::Savegame, name, nullptr});
    return;
  }
  // Every reader that can refuse the savegame runs into new objects while
  // the running game and the working set are untouched: a bad file leaves
  // both as they were. A networked game goes on in any case; only its
  // working set becomes the savegame.
  const bool replace = !m_game || m_game->CanQuickLoad();
  std::unique_ptr<CLogSaveGame> save;
  std::string mapName;
  CCnkFileInput* map = nullptr;
  SGUILoadedMapState loaded;
  CGUILoadScreen* loadScreen = nullptr;
  try {
    save = std::make_unique<CLogSaveGame>(name);
    mapName = save->GetCurrentMap();
    map = save->GetMapContainer(mapName);
    if (!map || !map->FindChunk(kLogChunkLoadSaveLogic, 0, 1)) {
      throw std::runtime_error("CGUIGameWidget::QuickLoad: Chunk kLogChunkLoadSaveLogic (9009) does not exist.");
    }
    CCnkFileInput* party = save->GetRPGDataContainer();
    if (!party || !party->FindChunk(kLogChunkSaveGameRPGData, 0, 1)) {
      throw std::runtime_error("CGUIGameWidget::LoadSavegame: the savegame holds no party (9003)");
    }
    // The next map switch reads the party from the working set.
    (void)LogReadSaveGameParty(*save);
    if (replace) {
      SetLoadScreenSavegameFlag(1);
      loadScreen = m_game ? new CGUILoadScreen(this, mapName, CGUILoadScreen::SBesideRunningGame{})
                          : new CGUILoadScreen(this, mapName);
      // The map path is the file name alone: its title comes from the savegame.
      loadScreen->ShowMapDescription(*map);
      loaded = ReadMapState(*map, loadScreen);
    }
  } catch (const std::exception& e) {
    loaded = {};
    // The refused game was current last; the running one is again.
    MakeGameCurrent(GetLogType());
    if (loadScreen) RemoveChild(loadScreen, 1);
    SaveLogWarning("The savegame cannot be loaded", e);
    plat::ShowMessageBox("Error while loading savegame!", "Error!", plat::EMessageBoxButtons::Ok,
                         plat::EMessageBoxIcon::Error);
    // Without a running game there is nothing to go back to but the menus.
    if (!m_game) SavePostClose(this);
    return;
  }
  if (replace) {
    DeleteWorkingSet();
    try {
      SwapInGame(loaded, *map, mapName, loadScreen, false);
    } catch (const std::exception& e) {
      // Building the interface failed with the running game gone already:
      // back to the menus.
      RemoveChild(loadScreen, 1);
      SaveLogWarning("The savegame failed while loading", e);
      plat::ShowMessageBox("Error while loading savegame!", "Error!", plat::EMessageBoxButtons::Ok,
                           plat::EMessageBoxIcon::Error);
      save.reset();
      SavePostClose(this);
      return;
    }
  }
  save->Close();
  save.reset();
  try {
    const std::string folder = GetSaveFolder();
    LogCopyFileSafely(folder + name, folder + kLogWorkingSetName);
  } catch (const std::exception& e) {
    SaveLogWarning("The savegame could not become the working set", e);
  }
  GdResetCombatTurnOffAll();
  if (CUIWidget* reload = FindChild("btn_reload_map")) reload->SetVisible(0);
}

SGUILoadedMapState CGUIGameWidget::ReadMapState(CCnkFileInput& container, CGtLoadProgressListener* progress,
                                                std::unique_ptr<CLogTriggerBase> carried, bool keepTrigger) {
  SGUILoadedMapState state;
  CGUIProgressBesideRunningGame besideRunning(progress, GetLogType() ? GetLogType()->GetGdMain() : nullptr);
  state.game = CLogGameStart::QuickLoad(container, *m_setup, m_logClock, std::move(carried), keepTrigger,
                                        progress ? &besideRunning : nullptr, UIIsWideScreen() != 0);
  // Without a local player nobody could play the loaded game: no avatar, no
  // orders, no quick save.
  const CLogCmdSender* sender = state.game->GetSession().GetCmdSender();
  if (!sender || !sender->GetLocalPlayer()) {
    throw std::runtime_error(
        "CLogTypeGameLoadSavegameSinglePlayer: the savegame names player 0 as the local player, and its map holds "
        "no such player");
  }
  state.messageLog = std::make_unique<CGUIMessageLog>();
  state.messageLog->Load(container);
  // Its owners read it once the new game's interface is built.
  (void)ReadChunkIfThere(container, kLogChunkLoadSaveGUI,
                         [](CBaseMemoryStreamInput& chunk) { (void)GUICheckSaveState(chunk); });
  return state;
}

void CGUIGameWidget::SwapInGame(SGUILoadedMapState& state, CCnkFileInput& container, const std::string& mapName,
                                CGUILoadScreen* loadScreen, bool keepTrigger) {
  // The teardown deletes every child; the load screen stays on. The game
  // that goes is current while its controls let go of it.
  RemoveChild(loadScreen, 0);
  MakeGameCurrent(GetLogType());
  std::unique_ptr<CLogTriggerBase> none;
  TearDownGame(false, none);
  // The running game is gone: its music and effect sounds with it.
  loadScreen->TakeSound();
  AddChild(loadScreen);
  m_replay = 0;
  m_replayPath.clear();
  m_mapPath = mapName;
  m_game = std::move(state.game);
  MakeGameCurrent(&m_game->GetSession());
  loadScreen->SetSession(&m_game->GetTrigger(), &m_game->GetSession());
  m_battleAnalyser = std::make_unique<CLogCheckBattleAnalyser>(m_game->GetSession());
  InitGameWidgetControls(loadScreen, nullptr);
  m_messageLog = std::move(state.messageLog);
  Load(container, loadScreen);
  if (keepTrigger && !JumpCameraToAvatar()) JumpCameraToFactionUnit();
  if (m_currentTool) m_currentTool->Reset(1);
  loadScreen->OnLoadFinished();
}

void CGUIGameWidget::QuickLoad(CLogSaveGame& save, const std::string& mapName, bool keepTrigger) {
  CCnkFileInput& container = *save.GetMapContainer(mapName);
  std::unique_ptr<CLogTriggerBase> carried;
  TearDownGame(keepTrigger, carried);
  CGUILoadScreen* loadScreen = new CGUILoadScreen(this, mapName);
  // The map path is the file name alone: its title comes from the savegame.
  loadScreen->ShowMapDescription(container);
  try {
    SGUILoadedMapState state = ReadMapState(container, loadScreen, std::move(carried), keepTrigger);
    SwapInGame(state, container, mapName, loadScreen, keepTrigger);
  } catch (...) {
    RemoveChild(loadScreen, 1);
    throw;
  }
}

SGUISaveStateOwners CGUIGameWidget::SaveStateOwners() {
  SGUISaveStateOwners owners;
  owners.world = m_visualWorld.get();
  if (m_controls) {
    owners.selection = &m_controls->GetSelectionManager();
    owners.selectionTool = &m_controls->GetSelectionTool();
    owners.cursors = &m_controls->GetCursorManager();
  }
  owners.detailView = m_detailView;
  owners.miniMap = m_miniMap;
  owners.outcries = m_outcryLayer;
  owners.tutorialWidget = m_tutorialWidget;
  owners.tutorialMarker = m_tutorialMarker;
  return owners;
}

void CGUIGameWidget::Load(CCnkFileInput& container, CGtLoadProgressListener* /*progress*/) {
  const SGUISaveStateOwners owners = SaveStateOwners();
  SGUISaveStateInfo info;
  const bool found = ReadChunkIfThere(container, kLogChunkLoadSaveGUI, [&](CBaseMemoryStreamInput& chunk) {
    info = GUIReadSaveState(chunk.GetData(), chunk.GetSize(), owners);
  });
  if (!found) {
    CDbgLogger::Instance()->Log(kLogWarn, "GUI",
                                "CGUIGameWidget::Load: Chunk kLogChunkLoadSaveGUI (9007) does not exist.");
    return;
  }
  if (info.cameraMode < IGUIVisualWorld::kCameraCount) SetCameraMode(info.cameraMode);
  if (CLogTriggerBase* trigger = GetTrigger()) CUITimerManager::Instance()->SetFrame(trigger->GetStep());
}

// ---- Auto-save ----------------------------------------------------------------------

uint32_t CGUIGameWidget::OnAutoSaveRequest() {
  if (const CGdPlayerBase* player = GetLocalPlayer()) {
    if (player->GetGameOver() != 0) return player->GetGameOver();
  }
  m_autoSavePending = 1;
  m_autoSaveFrame = 0;
  m_autoSaveAllowed = 1;
  return 1;
}

void CGUIGameWidget::OnQuestSolved() { OnAutoSaveRequest(); }

void CGUIGameWidget::UpdateAutoSave() {
  if (!m_autoSavePending || !m_autoSaveAllowed || m_cutsceneActive || m_dialogueRunning) return;
  if (m_autoSaveFrame == 0) {
    m_autoSaveFrame = m_frameCount;
  } else if (m_frameCount > m_autoSaveFrame + kAutoSaveFrames) {
    AutoSave();
    m_autoSavePending = 0;
    m_autoSaveAllowed = 0;
  }
}

void CGUIGameWidget::AutoSave() {
  CLogTriggerBase* trigger = GetTrigger();
  const bool pause = trigger && trigger->CanPause() && !trigger->IsPaused();
  if (pause) SetPaused(true);
  if (m_autoSave) {
    if (!m_autoSave->IsVisible()) m_autoSave->SetVisible(1);
    m_autoSave->SetProgress(5);
  }
  const std::string path = GetAutoSavePath();
  const uint32_t saved = path.empty() ? 0 : Save(path);
  if (path.empty()) ShowSaveFailed();
  if (saved && m_autoSave && m_autoSave->IsVisible()) m_autoSave->SetVisible(0);
  if (saved && m_outcryLayer) m_outcryLayer->AddSavegameSaved();
  m_autoSavePending = 0;
  if (pause && trigger == GetTrigger() && trigger->IsPaused()) SetPaused(false);
}

// ---- Portals and map switches -------------------------------------------------------

void CGUIGameWidget::OnPortalReached(CGdPlayerBase* player, uint32_t portal) {
  m_portalValue = portal;
  if (player == nullptr || player != m_localPlayer || m_replay) return;
  const bool coop = GetGameMode() == kGdGameModeCoop;
  const CBaseDelegateImpl2<CGUIGameWidget, CUIDialog*, EMessageBoxResult> answer(this,
                                                                                  &CGUIGameWidget::OnPortalAnswered);
  GUIShowMessageBox(GetLocalizedText(coop ? "MBPfCoopLeaveGameCaption" : "MBPfSwitchCaption"),
                    GetLocalizedText(coop ? "MBPfCoopLeaveGameText" : "MBPfSwitchText"), kMessageBoxButtonsOkCancel,
                    &answer);
}

void CGUIGameWidget::OnPortalAnswered(CUIDialog* /*dialog*/, EMessageBoxResult result) {
  if (result != kMessageBoxOk) return;
  if (GetGameMode() == kGdGameModeCoop) {
    SavePostClose(this);  // the cooperative game is left
  } else if (CLogCmdSender* sender = GetCmdSender()) {
    sender->SendCmdChangeMap(m_portalValue);
  }
}

void CGUIGameWidget::OnSwitchPlatform(CGdPlayerBase* player, const std::string& map, const std::string& entry) {
  if (!CFsFileSystem::Instance()->FileExists(map)) {
    SavePostClose(this);
    return;
  }
  if (player != nullptr && player == m_localPlayer) PostEvent(new CGUIEventSwitchPlatform(map, entry, player));
}

void CGUIGameWidget::SwitchPlatform(const CGUIEventSwitchPlatform& e) {
  m_portalValue = 0;
  const CRPGData* party = GetLocalRPGData();
  if (!m_game || !party) return;
  const std::string target = e.GetMap();
  const uint32_t difficulty = m_setup->Difficulty;
  bool tornDown = false;
  try {
    {
      CLogSaveGameWriter writer(kLogWorkingSetName);
      LogLeaveMapWithParty(writer, *party, e.GetPlayerLink() == m_localPlayer ? m_localPlayer : nullptr, [&] {
        if (m_game->GetTrigger().CanSave()) SaveMapState(*writer.GetMapStateOutput(MapStateNameOf(m_mapPath)));
      });
      writer.Pack();
    }
    const std::unique_ptr<CRPGData> stored = LogReadSaveGameParty(GetSaveFolder() + kLogWorkingSetName);
    CLogSaveGame save(kLogWorkingSetName);
    const std::string stateName = LogMapStateName(target);
    if (CCnkFileInput* state = save.GetMapContainer(stateName)) {
      // The party was there before: the map as it left it.
      CLogGenTeamStartupCampaign startup(*state, *stored, e.GetEntry());
      *m_setup = startup.GetGameSetup();
      m_setup->Difficulty = difficulty;
      tornDown = true;
      QuickLoad(save, stateName, true);
      m_mapPath = target;
      save.Close();
    } else {
      CLogGenTeamStartupCampaign startup(target, *stored, e.GetEntry());
      SGameSetup setup = startup.GetGameSetup();
      setup.Difficulty = difficulty;
      save.Close();
      tornDown = true;
      LoadMapFile(target, setup, 0, 1, nullptr, 0);
    }
  } catch (const std::exception& ex) {
    SaveLogWarning("The platform switch failed", ex);
    plat::ShowMessageBox("Error during platform-switch!", "Error!", plat::EMessageBoxButtons::Ok,
                         plat::EMessageBoxIcon::Error);
    // Half a switch leaves no game to go on with.
    if (tornDown || !m_game) SavePostClose(this);
    return;
  }
  if (GetGameMode() == kGdGameModeSingle) AutoSave();
}
