/*
 * Turns the host's choices into an announced matchmaking game in asynchronous steps. OnHostClicked
 * checks the choices and calls CreateGame, which fills the set-up records and sends the channel
 * request; OnChannelCreated takes the waiting box down, and OnChannelJoined opens the versus or
 * cooperative room from m_pvpSetup or m_coopSetup. The service's answers arrive as listener calls,
 * registered in the constructor and withdrawn in the destructor. One pointer, m_box, holds the
 * current message box for all these steps, while m_listRequested and m_lastListTime pace the
 * channel list.
 */
#include "pg/PGMenuINetSetupHost.h"

#include <exception>

#include "base/BaseTimer.h"
#include "base/Config.h"
#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "gui/GUIINetLobbyChatWidget.h"
#include "gui/GUICreateLoadAvatarWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUILocalization.h"
#include "log/LogTeamSetup.h"
#include "mtm/MtMMain.h"
#include "pg/PGINetPrepareHost.h"
#include "pg/PGLayoutNames.h"
#include "pg/PGMenuINetLobby.h"
#include "pg/PGMain.h"
#include "pg/PGMenuMain.h"
#include "pg/PGMultiplayerTexts.h"
#include "pg/PGStandIns.h"
#include "rpg/RPGFigureBase.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIDropDown.h"
#include "ui/UIEdit.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIScrollView.h"

// The values are matched to the members of SPGSetupHostNames by position alone, so a new or moved
// member there needs the same change here. The inner braces list the game type entries in the
// order versus, cooperative, domination.
const SPGSetupHostNames CPGMenuINetSetupHost::kNames = {
    pglayout::kInternetSetupHost,
    false,
    "PGINETPvPSetupTitle",
    "pg_menu_inet_setup_host_maps_view",
    "pg_menu_inet_setup_host_ok_btn",
    "pg_menu_inet_setup_host_teamsetups_drop_down_static",
    "pg_menu_inet_setup_host_game_name_edit",
    "pg_menu_inet_setup_host_password_edit",
    "pg_menu_inet_pvp_setup_host_password_label",
    "pg_menu_inet_setup_host_gametype_drop",
    {"pg_menu_inet_setup_host_gametype_pvp_entry_btn", "pg_menu_inet_setup_host_gametype_coop_entry_btn",
     "pg_menu_inet_setup_host_gametype_domination_entry_btn"},
    "pg_menu_inet_pvp_setup_host_minimap_label",
    "pg_menu_inet_pvp_setup_host_mapname_label",
    "pg_menu_inet_setup_host_createloadavatar_widget",
    "pg_menu_inet_pvp_setup_host_official_maps_btn",
    "pg_menu_inet_pvp_setup_host_community_maps_btn",
    "pg_menu_inet_setup_host_team_setup_entry_btn",
    "host_game_mode_inet",
    "CPGMenuINetSetupHost",
};

CPGMenuINetSetupHost::CPGMenuINetSetupHost(CUIWidget* desktop, const std::u16string& onlineName, CPGMain* main,
                                           uint32_t gameMode, int32_t previousMenuId)
    : CPGSetupHostMenu(desktop, kNames, onlineName, main, gameMode, previousMenuId) {
  m_pvpSetup.OnlineName = m_playerName;
  m_coopSetup.OnlineName = m_playerName;
  // Called here and not from the base constructor, because virtual calls reach this class's
  // overrides, InitContent among them, only once the base part is complete.
  InitWidgets();
  // The first list is asked for at the first update: a fresh menu refuses
  // the names of the games listed now.
  m_lastListTime = CBaseTimer::Instance()->GetTime() - kChannelListPause - 1.0f;
  if (main) main->AddMtMListener(this, "CPGMenuINetSetupHost::CPGMenuINetSetupHost()");
}

// Ends the registration made in the constructor, so that no listener call reaches a deleted menu.
CPGMenuINetSetupHost::~CPGMenuINetSetupHost() {
  if (GetMain()) GetMain()->RemoveMtMListener(this);
}

// The add-on choice is settled first, because the map list and the avatar import further down
// depend on m_addon1.
void CPGMenuINetSetupHost::InitContent() {
  m_addon1Toggle = dynamic_cast<CUIPushButton*>(FindChild(kAddon1Toggle));
  if (m_addon1Toggle) BindClick(*m_addon1Toggle, &CPGMenuINetSetupHost::OnToggleAddon1);
  bool addon1 = false;
  if (!IsAddon1Installed()) {
    if (m_addon1Toggle) m_addon1Toggle->SetVisible(0);
  } else {
    // Read only with the add-on installed. Otherwise the choice stays false, and
    // SetAddon1FeaturesEnabled then stores 0 over the saved setting.
    addon1 = CConfig::Instance()->GetInt("pregame", "mp_inet_addon_1_features_enabled", 0) != 0;
  }
  SetAddon1FeaturesEnabled(addon1);
  SetCurrentGameMode(m_gameMode);
  RefreshMapList(m_community);
  m_avatar->EnableImport(IsAddon1Installed() && m_addon1);
}

// Lets either the base game's or the first add-on's avatars through, following m_addon1. Each
// branch removes the other product as well as adding its own, so toggling back and forth leaves
// nothing of the earlier choice. The second add-on is removed in both cases.
void CPGMenuINetSetupHost::UpdateAvatarFilter() {
  m_avatar->RemoveValidProduct(kProductAddon2);
  if (m_addon1) {
    m_avatar->RemoveValidProduct(kProductBase);
    m_avatar->AddValidProduct(kProductAddon1);
  } else {
    m_avatar->RemoveValidProduct(kProductAddon1);
    m_avatar->AddValidProduct(kProductBase);
  }
}

bool CPGMenuINetSetupHost::SearchesAddon1Maps() const { return m_addon1 && IsAddon1Installed(); }

// m_addon1 is set before ApplyContent because UpdateAvatarFilter and SearchesAddon1Maps read it.
// InitContent and OnToggleAddon1 follow this call with RefreshMapList, so that the map list
// matches the new content.
void CPGMenuINetSetupHost::SetAddon1FeaturesEnabled(bool enabled) {
  m_addon1 = enabled;
  std::vector<uint32_t> templates;
  if (enabled) GetPlayerTemplatesAddon1(templates);
  else GetPlayerTemplatesBase(templates);
  ApplyContent(templates, enabled ? kProductAddon1 : kProductBase, enabled);
  // The button's states run the other way round: 0 stands for features on, 1 for off.
  if (m_addon1Toggle) m_addon1Toggle->SetState(enabled ? 0 : 1);
  CConfig::Instance()->SetInt("pregame", "mp_inet_addon_1_features_enabled", enabled ? 1 : 0);
}

void CPGMenuINetSetupHost::OnToggleAddon1(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  SetAddon1FeaturesEnabled(!m_addon1);
  RefreshMapList(m_community);
}

void CPGMenuINetSetupHost::Back() {
  GUIReleaseLobbyChat(*this);
  SwitchToNew([&] { return new CPGMenuINetLobby(CUIDesktop::Instance(), m_playerName, GetMain(), GetMenuId()); });
}

void CPGMenuINetSetupHost::Update() {
  CMtMMain* mtm = GetMain() ? GetMain()->GetMatchmaking() : nullptr;
  const float now = CBaseTimer::Instance()->GetTime();
  // With an answer at 100.0 s, the next request goes out at the first update after 105.0 s. While
  // a request is open the condition stays false, however long the answer takes, until
  // OnChannelList clears the flag.
  if (mtm && !m_listRequested && now - m_lastListTime > kChannelListPause) {
    mtm->RefreshChannelList(kChannelListSize);
    mtm->GetChannelUser();
    m_listRequested = true;
  }
  CPGSetupHostMenu::Update();
}

void CPGMenuINetSetupHost::OnChannelList(const std::vector<SMtMChannel>& /*channels*/) {
  // The shell keeps the list; the menu only paces the requests.
  m_lastListTime = CBaseTimer::Instance()->GetTime();
  m_listRequested = false;
}

// Shows one modal box in place of the current one. A box with a handler relies on that handler to
// clear m_box when it closes; a box without one stays in m_box until RemoveBox deletes it, which
// is how the waiting box of CreateGame ends.
void CPGMenuINetSetupHost::ShowBox(const char* captionTag, const std::u16string& text, int32_t buttons,
                                   void (CPGMenuINetSetupHost::*closed)(CUIDialog*, EMessageBoxResult)) {
  RemoveBox();
  CUIMessageBoxDialog* box = nullptr;
  if (closed) {
    box = new CUIMessageBoxDialog(this, GetLocalizedText(captionTag), text, buttons, 0,
                                  CBaseDelegateImpl2<CPGMenuINetSetupHost, CUIDialog*, EMessageBoxResult>(this, closed));
  } else {
    box = new CUIMessageBoxDialog(this, GetLocalizedText(captionTag), text, buttons, 0);
  }
  box->SetModal(1);
  m_box = box;
}

void CPGMenuINetSetupHost::RemoveBox() {
  if (!m_box) return;
  CUIDialog* box = m_box;
  // Cleared before the delete, so that code run by the deletion finds no box and cannot delete it
  // a second time.
  m_box = nullptr;
  delete box;
}

// The first failed check ends the click, and a channel is requested after the last one passes.
// Import mode and a missing map file return without a message. Retry in the failure box goes
// straight to CreateGame and does not repeat these checks.
void CPGMenuINetSetupHost::OnHostClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (m_avatar->GetMode() == CGUICreateLoadAvatarWidget::kModeImport) return;
  if (!CFsFileSystem::Instance()->FileExists(SetupOfMode().MapPath)) return;
  const std::u16string name = m_gameName->GetText();
  std::vector<SMtMChannel> listed;
  if (GetMain()) GetMain()->GetChannelList(listed);
  for (const SMtMChannel& channel : listed) {
    // Titles travel as UTF-8, as CreateGame writes them, so they are widened first. The comparison
    // is exact: "Arena" and "arena" count as two names.
    if (Utf8ToWide(channel.Title) == name) {
      ShowError("MBSessionNameAlreadyExists");
      return;
    }
  }
  StoreNameAndTeamSetup();
  if (!CheckGameName(name)) return;
  if (!m_mapView->GetSelectedEntry()) {
    ShowError("MBMessageSelectMap");
    return;
  }
  // The channel record carries the path in 127 characters: a longer one
  // would reach the joiners cut, naming no file.
  if (SetupOfMode().MapPath.size() > SMtMGameDescription::kMapNameChars) {
    ShowError("MBMessageMapPathTooLong");
    return;
  }
  if (!CheckTeamSetup() || !CheckNewAvatarName()) return;
  // OnChannelJoined looks for savegames and names the avatar by this stem, so an empty one ends
  // the click here, before a channel exists.
  if (m_gameMode == kPGGameModeCoop && AvatarSaveStem().empty()) return;
  CreateGame();
}

void CPGMenuINetSetupHost::CreateGame() {
  CMtMMain* mtm = GetMain() ? GetMain()->GetMatchmaking() : nullptr;
  if (!mtm) return;
  const std::u16string name = m_gameName->GetText();
  const int32_t index = m_teamSetups->GetSelectedIndex();
  const std::string mapPath = SetupOfMode().MapPath;
  uint32_t humanPlaces = 0;
  if (index >= 0) {
    CLogTeamSetupList setups;
    // Read when it was chosen: a map changed since announces no human place.
    PGReadMapTeamSetups(mapPath, setups);
    if (static_cast<uint32_t>(index) < setups.GetCount()) {
      for (const SLogTeam& team : setups.GetTeam(static_cast<uint8_t>(index)).GetTeams()) {
        for (const SLogTeamSlot& slot : team.Slots) {
          // Counts the places a person can take: two human slots, one human-or-computer slot and
          // one computer slot give 3. The sum becomes the channel's MaxUsers.
          humanPlaces += slot.Type == kSlotHuman || slot.Type == kSlotHumanOrComputer ? 1 : 0;
        }
      }
    }
  }
  // Both records are filled whatever the mode is, and any earlier password is emptied in both.
  for (SPGHostSetup* setup : {&m_pvpSetup, &m_coopSetup}) {
    setup->TeamSetupIndex = index;
    setup->Password.clear();
    setup->SessionName = name;
  }
  std::vector<std::string> gameData = {kPGGameDataBase};
  // The add-on's data enters the checksum only while its features are on, so the switch changes
  // the announced GameDataCrc along with Content.
  if (m_addon1) gameData.push_back(kPGGameDataAddon1);
  uint32_t mapCrc = 0;
  uint32_t gameDataCrc = 0;
  // Both checksums are computed before m_channel is touched: a failed read sends nothing and
  // leaves the earlier record as it was.
  try {
    mapCrc = ComputeFileCrc(m_pvpSetup.MapPath);
    gameDataCrc = ComputeFilesCrc(gameData);
  } catch (const std::exception& e) {
    // Without its game data or map the game cannot be checked by joiners,
    // nor played: the creation fails as a refused one does.
    CDbgLogger::Instance()->LogFormatted(kLogError, "PREGAME", "The game cannot be announced: %s", e.what());
    ShowBox("MBTopicCreateGame", GetMatchmakingErrorText(kMtMFailed), kMessageBoxButtonsRetryCancel,
            &CPGMenuINetSetupHost::OnCreateGameBoxClosed);
    return;
  }
  m_channel = SMtMChannel();
  m_channel.Title = WideToUtf8(name);
  m_channel.MaxUsers = humanPlaces;
  m_channel.Type = kMtMChannelTypeGame;
  SMtMGameDescription& game = m_channel.Game;
  game.BuildKind = SSessionInfo::kBuildKindFinal;
  game.Version = kVersionWord;
  game.MapName = m_pvpSetup.MapPath.substr(0, SMtMGameDescription::kMapNameChars);
  game.MapCrc = mapCrc;
  game.GameDataCrc = gameDataCrc;
  game.TeamSetupIndex = static_cast<uint32_t>(index);
  game.GameMode = static_cast<uint16_t>(m_gameMode);
  game.ByteC = 0;
  game.Content = m_addon1 ? kProductAddon1 : kProductBase;
  mtm->CreateChannel(m_channel);
  // Keeps a second click from requesting another channel while this request is open;
  // OnChannelCreated enables the button again.
  m_ok->SetEnabled(0);
  ShowBox("MBTopicCreateGame", GetLocalizedText("MBMessageCreateGame"), 0, nullptr);
}

void CPGMenuINetSetupHost::OnCreateGameBoxClosed(CUIDialog* /*dialog*/, EMessageBoxResult result) {
  // This has to come first. CreateGame shows its next box through ShowBox, whose RemoveBox would
  // otherwise delete the dialog that is still calling this handler.
  m_box = nullptr;
  if (result == kMessageBoxRetry) CreateGame();
}

void CPGMenuINetSetupHost::OnErrorBoxClosed(CUIDialog* /*dialog*/, EMessageBoxResult /*result*/) { m_box = nullptr; }

void CPGMenuINetSetupHost::OnChannelCreated(uint32_t result) {
  CMtMMain* mtm = GetMain() ? GetMain()->GetMatchmaking() : nullptr;
  SMtMChannel current;
  // A chat channel's answer is the lobby chat's, not ours.
  if (mtm && mtm->GetCurrentChannelData(current) && current.Type != kMtMChannelTypeGame) return;
  // The waiting box has no handler of its own, so it goes here on success and failure alike,
  // before a failure puts up the box with Retry.
  RemoveBox();
  if (result != kMtMOk) {
    ShowBox("MBTopicCreateGame", GetMatchmakingErrorText(result), kMessageBoxButtonsRetryCancel,
            &CPGMenuINetSetupHost::OnCreateGameBoxClosed);
  }
  m_ok->SetEnabled(1);
}

void CPGMenuINetSetupHost::OnChannelJoined(uint32_t result, uint32_t idLow, uint32_t idHigh,
                                           const std::vector<std::string>& /*hostAddresses*/) {
  CMtMMain* mtm = GetMain() ? GetMain()->GetMatchmaking() : nullptr;
  if (result != kMtMOk) {
    ShowBox("MBTopicError", GetMatchmakingErrorText(result), kMessageBoxButtonsRetryCancel,
            &CPGMenuINetSetupHost::OnErrorBoxClosed);
    return;
  }
  // Entered: only the game channel this menu created leads on (a failed
  // read leaves no old record to go by).
  SMtMChannel current;
  if (!mtm || !mtm->GetCurrentChannelData(current) || current.Type != kMtMChannelTypeGame) return;
  // The host's own channel: the chat of the channel left goes.
  if (CGUIINetLobbyChatWidget* chat = CGUIINetLobbyChatWidget::GetInstance()) chat->Reset();
  for (SPGHostSetup* setup : {&m_pvpSetup, &m_coopSetup}) {
    setup->ChannelIdLow = idLow;
    setup->ChannelIdHigh = idHigh;
  }
  const CRPGData* avatar = m_avatar->GetAvatar();
  if (m_gameMode == kPGGameModePvP) {
    // Without an avatar nothing is hosted, as in the cooperative game.
    if (!avatar) return;
    GUIReleaseLobbyChat(*this);
    m_pvpSetup.LocalPlayerId = kPGPvPOwnerValue;
    // The room gets a copy, since it takes the place of this menu and of the widget the pointer
    // came from.
    m_pvpSetup.Avatar = *avatar;
    const bool opened = OpenHostRoom([&] {
      return new CPGMenuINetPvPPrepareHost(CUIDesktop::Instance(), m_pvpSetup, GetMain(), GetMenuId());
    });
    if (!opened) LeaveUnhostedChannel();
    return;
  }
  const std::string stem = AvatarSaveStem();
  // Checked for a new avatar alone: existing savegames under its stem would belong to another
  // avatar, while a loaded avatar may well have its own there.
  if (m_avatar->GetMode() == CGUICreateLoadAvatarWidget::kModeNew && HasCoopSavegames(stem)) {
    ShowError("MBMessageAvatarExists");
    return;
  }
  if (!avatar || stem.empty()) return;
  GUIReleaseLobbyChat(*this);
  m_coopSetup.Avatar = *avatar;
  m_coopSetup.Avatar.GetAvatar().SetName(Utf8ToWide(stem));
  const bool opened = OpenHostRoom([&] {
    return new CPGMenuINetCoopPrepareHost(CUIDesktop::Instance(), m_coopSetup, GetMain(), GetMenuId());
  });
  if (!opened) LeaveUnhostedChannel();
}

void CPGMenuINetSetupHost::LeaveUnhostedChannel() {
  // Nobody hosts the game the channel lists: other players must not find it.
  if (CMtMMain* mtm = GetMain() ? GetMain()->GetMatchmaking() : nullptr) mtm->LeaveChannel();
}

void CPGMenuINetSetupHost::ShowHostFailure(const std::u16string& text) {
  ShowBox("MBTopicError", text, kMessageBoxButtonsOk, &CPGMenuINetSetupHost::OnErrorBoxClosed);
}

// Destroys the matchmaking object before the switch and goes to the main menu, not to the lobby
// that Back opens.
void CPGMenuINetSetupHost::OnDisconnected() {
  if (GetMain()) GetMain()->DestroyMatchmaking();
  SwitchToNew([&] { return CPGMenuMain::Create(CUIDesktop::Instance(), GetMain(), GetMenuId()); });
}
