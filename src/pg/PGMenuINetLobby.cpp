/*
 * Keeps a table of game channels in step with the matchmaking service, fits the avatar widget to
 * the selected game and carries a join through to a client preparation menu. Update asks for the
 * channel list; OnChannelList compares the answer with m_previous and changes m_rows and the list
 * view together. A join takes two steps: OnJoinClicked checks the selection and sends the request,
 * and OnChannelJoined goes on only while m_joinPending is set. The menu is a listener of the main
 * object from its constructor to its destructor.
 */
#include "pg/PGMenuINetLobby.h"

#include <algorithm>

#include "base/BaseFormat.h"
#include "base/BaseTimer.h"
#include "base/Config.h"
#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "gui/GUICreateLoadAvatarWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUIINetLobbyChatWidget.h"
#include "gui/GUILocalization.h"
#include "mtm/MtMMain.h"
#include "pg/PGINetPrepareClient.h"
#include "pg/PGLayoutNames.h"
#include "pg/PGMain.h"
#include "pg/PGMenuINetSetupHost.h"
#include "pg/PGMenuLANPvP.h"
#include "pg/PGMenuMain.h"
#include "pg/PGMultiplayerTexts.h"
#include "pg/PGSetupHostMenu.h"
#include "rpg/RPGFigureBase.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UILabel.h"
#include "ui/UIListView.h"
#include "ui/UIMessageBoxDialog.h"

namespace {

// 3 users of at most 8 give "3 / 8"; new rows and updated rows share this text.
std::u16string LobbyPlayersText(const SMtMChannel& channel) {
  return FormatPositional(u"%1% / %2%", {channel.NumUsers, channel.MaxUsers});
}

}  // namespace

CPGMenuINetLobby::CPGMenuINetLobby(CUIWidget* desktop, const std::u16string& playerName, CPGMain* main,
                                   int32_t previousMenuId)
    : CPGMenuBase(desktop, CPGLayoutFile(pglayout::kInternetMenu, false), main, previousMenuId),
      m_playerName(playerName) {
  m_pvpSetup.PlayerName = playerName;
  m_coopSetup.PlayerName = playerName;
  // The widgets are bound before the menu becomes a listener, because the callbacks use m_list and
  // m_avatar without a null check.
  SetDefaultProperties();
  if (main) main->AddMtMListener(this, "CPGMenuINetLobby::CPGMenuINetLobby");
}

CPGMenuINetLobby::~CPGMenuINetLobby() {
  if (CPGMain* main = GetMain()) main->RemoveMtMListener(this);
}

// Asked for at each use instead of being stored, since Back and OnDisconnected have the service
// destroyed. Callers must expect null.
CMtMMain* CPGMenuINetLobby::Matchmaking() const { return GetMain() ? GetMain()->GetMatchmaking() : nullptr; }

void CPGMenuINetLobby::SetDefaultProperties() {
  m_avatarProduct = kProductBase;
  SetTitle(GetLocalizedText("PGInetLobbyTitle"));
  BindClick(Require(kHostButton), &CPGMenuINetLobby::OnHostClicked);
  BindClick(Require(kJoinButton), &CPGMenuINetLobby::OnJoinClicked);
  m_list = &Require<CUIListView>(kChannelList);
  m_list->SetRowDelegate(CBaseDelegateImpl2<CPGMenuINetLobby, CUIListView*, const CUIWidget*>(
      this, &CPGMenuINetLobby::OnChannelSelected));
  m_list->SetBackgroundColor(0);
  GetQuickInfoBox()->SetRect({311, 679, 719, 737}, 0);
  m_avatar = &Require<CGUICreateLoadAvatarWidget>(kAvatarWidget);
  m_avatar->SetAvatarSelectedDelegate(CBaseDelegateImpl3<CPGMenuINetLobby, CUIWidget*, std::string, unsigned char>(
      this, &CPGMenuINetLobby::OnAvatarFileChosen));
  m_avatar->SetView(3);
  if (FindChild(kGUILobbyChatContainer) && GetMain()) {
    CGUIINetLobbyChatWidget::SetMatchmaking(GetMain()->GetMatchmaking());
  }
  std::vector<uint32_t> templates;
  GetPlayerTemplatesBase(templates);
  m_avatar->SetTemplateIds(templates);
  m_avatar->SetMode(CGUICreateLoadAvatarWidget::kModeTemplateIfNone);
  // The first scan runs in view 1 with the base game's templates; afterwards view 3 returns, which
  // this menu also uses while no channel is selected.
  m_avatar->SetView(1);
  m_avatar->ScanAvatars();
  m_avatar->SetView(3);
  BuildChannelColumns();
}

void CPGMenuINetLobby::BuildChannelColumns() {
  static constexpr const char* kTags[5] = {"PGInetLobbyHostGameCol", "PGInetLobbyMapCol", "PGMenuMPGameType",
                                           "PGInetLobbyPlayersCol", "PGInetLobbyStatusCol"};
  PGBuildSessionColumns(*m_list, "pg_inet_pvp_", kTags);
}

void CPGMenuINetLobby::Update() {
  CMtMMain* mtm = Matchmaking();
  const float now = CBaseTimer::Instance()->GetTime();
  // The pause counts from the last answer, not from the request: an answer at 20.0 allows the next
  // request once the clock is past 25.0. While m_listRequested is set nothing more is asked,
  // however long the answer takes. m_lastListTime starts at 0, so the first request needs a clock
  // past 5.0.
  if (mtm && !m_listRequested && now - m_lastListTime > kChannelListPause) {
    mtm->RefreshChannelList(kChannelListSize);
    mtm->GetChannelUser();
    m_listRequested = true;
  }
  CPGMenuBase::Update();
}

int32_t CPGMenuINetLobby::OnKeyUp(const CUIKeyboardEvent* e) {
  if (e->GetKey() != kPGKeyEscape) return CPGMenuBase::OnKeyUp(e);
  Back();
  return 1;
}

// Channels are matched by id, so one that stays listed keeps its row. With 1 and 2 listed before
// and 2 and 3 now, row 1 goes, row 3 is added, then 2 and 3 are updated. m_previous also holds
// channels that are not games; they have no row, and the update and remove calls find nothing for
// them. An empty list removes every listed row.
void CPGMenuINetLobby::OnChannelList(const std::vector<SMtMChannel>& channels) {
  m_lastListTime = CBaseTimer::Instance()->GetTime();
  m_listRequested = false;
  const auto listed = [](const std::vector<SMtMChannel>& list, uint64_t id) {
    return std::any_of(list.begin(), list.end(), [id](const SMtMChannel& c) { return c.Id == id; });
  };
  for (const SMtMChannel& old : m_previous) {
    if (!listed(channels, old.Id)) RemoveChannelRow(old);
  }
  for (const SMtMChannel& channel : channels) {
    if (!listed(m_previous, channel.Id)) AddChannelRow(channel);
  }
  m_previous = channels;
  for (const SMtMChannel& channel : channels) UpdateChannelRow(channel);
}

void CPGMenuINetLobby::AddChannelRow(const SMtMChannel& channel) {
  if (channel.Type != kMtMChannelTypeGame) return;
  static constexpr SPGSessionCellNames kCellNames = {kHostButton, "pg_menu_inet_lobby_gametype_btn",
                                                    "pg_menu_inet_lobby_map_btn", "pg_menu_inet_lobby_players_btn",
                                                    "pg_menu_inet_lobby_state_btn"};
  const SMtMGameDescription& game = channel.Game;
  const SPGSessionCells cells = PGNewSessionCells(kCellNames, Utf8ToWide(channel.Title), game.GameMode, game.Content,
                                                  game.MapName, LobbyPlayersText(channel), channel.Closed != 0);
  for (CUIButton* cell : {cells.host, cells.map, cells.gameType, cells.players, cells.status}) {
    cell->SetRecord<kRecDoubleClick>(CBaseDelegateImpl2<CPGMenuINetLobby, CUIWidget*, const CUIMouseEvent*>(
        this, &CPGMenuINetLobby::OnJoinClicked));
  }
  // Only the id is stored here. The UpdateChannelRow loop at the end of the same OnChannelList
  // pass fills in the rest, so it has to run after the adding.
  SINetLobbyRow row;
  row.Channel.Id = channel.Id;
  row.RowId = PGAddSessionRow(*m_list, cells);
  m_rows.push_back(row);
}

void CPGMenuINetLobby::UpdateChannelRow(const SMtMChannel& channel) {
  for (SINetLobbyRow& row : m_rows) {
    if (row.Channel.Id != channel.Id) continue;
    PGUpdateSessionRow(*m_list, row.RowId, LobbyPlayersText(channel), channel.Closed != 0);
    row.Channel = channel;
    return;
  }
}

void CPGMenuINetLobby::RemoveChannelRow(const SMtMChannel& channel) {
  for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
    if (it->Channel.Id != channel.Id) continue;
    m_list->RemoveRow(it->RowId);
    // The erase invalidates the iterator, so the loop must be left at once.
    m_rows.erase(it);
    return;
  }
}

// Finds the table entry by comparing row widgets with the selected one. The result points into
// m_rows and must not be kept once rows are added or removed.
const SINetLobbyRow* CPGMenuINetLobby::SelectedRow() const {
  const CUIWidget* selected = m_list->GetSelectedEntry();
  if (!selected) return nullptr;
  for (const SINetLobbyRow& row : m_rows) {
    if (m_list->GetRowWidget(row.RowId) == selected) return &row;
  }
  return nullptr;
}

// PvP games get fresh templates and view 1, co-op games view 2, with import only for the first
// add-on. A game of that add-on shows view 3 if it is not installed, and an unknown game mode
// leaves the widget as it was.
void CPGMenuINetLobby::OnChannelSelected(CUIListView* /*list*/, const CUIWidget* /*row*/) {
  if (!m_list->GetSelectedEntry()) {
    m_avatar->SetView(3);
    return;
  }
  const SINetLobbyRow* row = SelectedRow();
  if (!row) return;
  const SMtMGameDescription& game = row->Channel.Game;
  // The second add-on's games take the base game's avatars.
  const bool addon1 = game.Content == kProductAddon1;
  if (addon1 && !IsAddon1Installed()) {
    m_avatar->SetView(3);
    return;
  }
  if (game.GameMode == kPGGameModePvP) {
    std::vector<uint32_t> templates;
    if (addon1)
      GetPlayerTemplatesAddon1(templates);
    else
      GetPlayerTemplatesBase(templates);
    m_avatar->SetTemplateIds(templates);
    m_avatar->SetView(1);
  } else if (game.GameMode == kPGGameModeCoop) {
    m_avatar->SetView(2);
    m_avatar->EnableImport(addon1 && IsAddon1Installed());
  } else {
    return;
  }
  m_avatar->AddValidProduct(addon1 ? kProductAddon1 : kProductBase);
  m_avatar->RemoveValidProduct(addon1 ? kProductBase : kProductAddon1);
  m_avatar->SetActiveProduct(addon1 ? kProductAddon1 : kProductBase);
  // Scanned after the product calls, so that the scan works with the product of the selected game
  // and not with that of the one before.
  m_avatar->ScanAvatars();
  m_avatar->UpdatePreview();
}

// Serves the join button and a double click on a cell of a game row alike. The checks run before
// anything is sent, and a failed one leaves the player in the lobby.
void CPGMenuINetLobby::OnJoinClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (m_avatar->GetMode() == CGUICreateLoadAvatarWidget::kModeImport) return;
  const SINetLobbyRow* row = SelectedRow();
  if (!row) return;
  if (CheckChannelCompatibility(row->Channel, this) != 0) return;
  if (const char* refusal = NewAvatarNameRefusal(*m_avatar)) {
    ShowError(refusal);
    return;
  }
  // 2 and more show as running yet may be joined: only 1 refuses.
  if (row->Channel.Closed == 1) {
    ShowError("MBMessageGameRunning");
    return;
  }
  CMtMMain* mtm = Matchmaking();
  if (!mtm) return;
  // Set before the request goes out, so that even an answer arriving during JoinChannel is taken
  // as this menu's own.
  m_joinPending = true;
  mtm->JoinChannel(row->Channel.Id, kJoinPassword);
}

void CPGMenuINetLobby::OnChannelJoined(uint32_t result, uint32_t idLow, uint32_t idHigh,
                                       const std::vector<std::string>& hostAddresses) {
  // The chat panel's own joins are its business.
  if (!m_joinPending) return;
  // Cleared for a refusal as well, so a later answer to a join of the chat panel is not mistaken
  // for this one.
  m_joinPending = false;
  if (result != kMtMOk) {
    auto* box = new CUIMessageBoxDialog(this, GetLocalizedText("MBTopicConnecting"), GetMatchmakingErrorText(result),
                                        kMessageBoxButtonsRetryCancel, 0);
    box->SetModal(1);
    return;
  }
  // Entered: only a game channel that reads leads on (a failed read leaves
  // no old record to go by).
  CMtMMain* mtm = Matchmaking();
  SMtMChannel current;
  if (!mtm || !mtm->GetCurrentChannelData(current) || current.Type != kMtMChannelTypeGame) return;
  const SMtMGameDescription& game = current.Game;
  if (game.GameMode == kPGGameModeCoop && m_avatar->GetMode() == CGUICreateLoadAvatarWidget::kModeNew) {
    // The text before the last dot is the avatar's name: "Hero.sav" gives "Hero", "A.B.sav" gives
    // "A.B". Without a dot rfind returns npos and substr keeps the whole name.
    const std::string file = PathGetFileName(m_avatar->GetAvatarSavePath(m_avatarProduct));
    if (PGHasCoopSavegames(file.substr(0, file.rfind('.')), m_avatarProduct)) {
      // Nothing else to do in a channel the avatar cannot take part in.
      mtm->LeaveChannel();
      ShowError("MBMessageAvatarExists");
      return;
    }
  }
  if (hostAddresses.empty()) return;
  // Both records get the connection data; the game mode below decides which of them is handed on.
  for (SINetClientSetup* setup : {&m_pvpSetup, &m_coopSetup}) {
    setup->HostAddresses = hostAddresses;
    setup->Password.clear();
    setup->ChannelIdLow = idLow;
    setup->ChannelIdHigh = idHigh;
  }
  GUIReleaseLobbyChat(*this);
  if (game.GameMode == kPGGameModePvP) {
    m_pvpSetup.OwnerValue = kPGPvPOwnerValue;
    const CRPGData* avatar = m_avatar->GetAvatar();
    // PvP goes on with a default record when the widget has no avatar, while co-op requires one.
    m_pvpSetup.Avatar = avatar ? *avatar : CRPGData();
    m_pvpSetup.Product = game.Content;
    SwitchToNew([&] { return new CPGMenuINetPvPPrepareClient(nullptr, m_pvpSetup, GetMain(), kPGMenuINetLobby); });
    return;
  }
  const CRPGData* avatar = m_avatar->GetAvatar();
  if (!avatar) return;
  m_coopSetup.Avatar = *avatar;
  const std::string file = PathGetFileName(m_avatar->GetAvatarSavePath(m_avatarProduct));
  // In co-op the avatar is named after its save file, whatever name its record carries.
  m_coopSetup.Avatar.GetAvatar().SetName(AnsiToWide(file.substr(0, file.rfind('.'))));
  m_coopSetup.Product = game.Content;
  SwitchToNew([&] { return new CPGMenuINetCoopPrepareClient(nullptr, m_coopSetup, GetMain(), kPGMenuINetLobby); });
}

void CPGMenuINetLobby::OnHostClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  GUIReleaseLobbyChat(*this);
  // Only the exact text "coop" selects co-op; any other value counts as PvP, as does the default
  // "pvp".
  const uint32_t mode =
      CConfig::Instance()->GetString("pregame", "host_game_mode_inet", "pvp") == "coop" ? kPGGameModeCoop : kPGGameModePvP;
  SwitchToNew([&] {
    return new CPGMenuINetSetupHost(CUIDesktop::Instance(), m_playerName, GetMain(), mode, kPGMenuINetLobby);
  });
}

void CPGMenuINetLobby::OnAvatarFileChosen(CUIWidget* /*sender*/, std::string name, unsigned char product) {
  ChooseAvatarFile(*m_avatar, name, product);
}

void CPGMenuINetLobby::Back() {
  CPGMain* main = GetMain();
  // The service and the connection end before the main menu is created, so the new menu does not
  // start with them.
  if (main) {
    main->DestroyMatchmaking();
    main->DeleteConnection();
  }
  SwitchToNew([&] { return new CPGMenuMain(CUIDesktop::Instance(), main, kPGMenuINetLobby); });
  // The chat ends with the lobby left for the main menu.
  GUIReleaseLobbyChat(*this);
  CGUIINetLobbyChatWidget::DestroyInstance();
}

// Ends the service as Back does, but does not itself delete the connection.
void CPGMenuINetLobby::OnDisconnected() {
  if (CPGMain* main = GetMain()) main->DestroyMatchmaking();
  SwitchToNew([&] { return new CPGMenuMain(CUIDesktop::Instance(), GetMain(), kPGMenuINetLobby); });
}
