/*
 * Lists the LAN games found by the connection's search and leads on to a client room, the host
 * set-up or the main menu. OnSessionFound, OnSessionUpdated and OnSessionLost keep the list and
 * m_rows in step, m_rows tying each session's instance id to its row. A selection adapts the
 * avatar widget to the session's mode and product; OnJoinClicked then checks both and fills the
 * record the client room gets. The PG functions at the top build and update rows from plain
 * values, without reference to the menu. m_registered is the connection listened to, and
 * Unregister comes before each way out.
 */
#include "pg/PGMenuLANPvP.h"

#include <algorithm>

#include "base/BaseFormat.h"
#include "base/BaseMemoryStream.h"
#include "base/CnkFileInput.h"
#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "gui/GUICreateLoadAvatarWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUILocalization.h"
#include "log/LogAvatarSaveGame.h"
#include "log/LogSaveGame.h"
#include "log/LogTeamSetup.h"
#include "net/NetConnection.h"
#include "net/NetEnumeratedSession.h"
#include "pg/PGLayoutNames.h"
#include "pg/PGMain.h"
#include "pg/PGLANPrepareClient.h"
#include "pg/PGMenuBase.h"
#include "pg/PGMenuLANPvPSetupHost.h"
#include "base/Config.h"
#include "pg/PGMenuMain.h"
#include "pg/PGMultiplayerTexts.h"
#include "pg/PGStandIns.h"
#include "rpg/RPGFigureBase.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UILabel.h"
#include "ui/UIListView.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIScreenLayout.h"

namespace {

// The host button is the row's own widget and not a numbered cell, so counting starts at the map
// although the host column stands first.
enum EBrowserCell : int32_t { kCellMap = 0, kCellGameType = 1, kCellPlayers = 2, kCellStatus = 3 };

// On false, info may be partly filled, so callers use it after true alone. The description comes
// from another machine; a failed read is logged and goes no further than this function.
bool ReadBrowserSessionInfo(const CNetEnumeratedSession& session, SSessionInfo& info) {
  CBaseMemoryStreamOutput data;
  session.GetApplicationData(data);
  try {
    CBaseMemoryStreamInput in(data.GetData(), data.GetSize(), false);
    info.Read(in);
    return true;
  } catch (const std::exception&) {
    // A peer's description too short or damaged: the session is not offered.
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "A LAN session with %u bytes of description is left out",
                                         data.GetSize());
    return false;
  }
}

// Gives, for example, "2 / 8" for two players of eight.
std::u16string PlayersText(const CNetEnumeratedSession& session) {
  return FormatPositional(u"%1% / %2%", {session.GetCurrentPlayers(), session.GetMaxPlayers()});
}

CUIButton* NewBrowserCell(const char* name, const std::u16string& text, float width) {
  auto* cell = new CUIButton(name, text, {0, 0, width, 20}, nullptr);
  cell->SetFontColor(kPGMenuTextColor);
  cell->SetBackgroundColor(0);
  return cell;
}

}  // namespace

// The cut comes before the level range is added, so the range is shown whole. In a cooperative
// game a title of 20 characters keeps its first 18 and gets "...", and levels 5 to 9 add " (5 -
// 9)". A versus title may have 25 characters and gets no range.
std::u16string PGFormatSessionMapName(const std::u16string& displayName, uint8_t gameMode, bool hasLevels,
                                      uint32_t minLevel, uint32_t maxLevel) {
  const size_t limit = gameMode == kPGGameModeCoop ? 18 : 25;
  std::u16string text = displayName.size() > limit ? displayName.substr(0, limit) + u"..." : displayName;
  if (gameMode == kPGGameModeCoop && hasLevels) {
    text += FormatPositional(u" (%1% - %2%)", {minLevel, maxLevel});
  }
  return text;
}

// The reference to an array of five makes the compiler refuse a tag list of another length. Tags
// are matched to the columns by position: host, map, game type, players, status.
void PGBuildSessionColumns(CUIListView& list, const std::string& prefix, const char* const (&tags)[5]) {
  struct SColumn {
    const char* key;
    float width;
    const char* texture;
  };
  static constexpr SColumn kColumns[] = {
      {"host", 197, "main_listview_column_big_up.tga"},
      {"map", 197, "main_listview_column_big_up.tga"},
      {"gametype", 91, "main_listview_column_small_up.tga"},
      {"players", 91, "main_listview_column_small_up.tga"},
      {"status", 91, "main_listview_column_small_up.tga"},
  };
  for (size_t i = 0; i < std::size(kColumns); ++i) {
    const SColumn& c = kColumns[i];
    const std::string name = prefix + c.key + "_column";
    // Each column is a holder widget of height 47 with the textured button of height 37 as its
    // child; the list is given the holder.
    auto* column = new CUIWidget(name + "_widget", u"", {0, 0, c.width, 47}, nullptr);
    column->SetBackgroundColor(0);
    auto* button = new CUIButton(name + "_btn", GetLocalizedText(tags[i]), {0, 0, c.width, 37}, nullptr);
    button->SetBackgroundColor(0xFFFFFFFFu);
    button->SetFontColor(kPGMenuTextColor);
    button->SetTexture(std::string("base/gfx/ui/main_menu/") + c.texture, 0);
    column->AddChild(button);
    list.AddColumn(column);
  }
}

// Builds the five cells of one row without adding them to a list; PGAddSessionRow does that. Title
// and level range come from the local copy of the map, not from the host.
SPGSessionCells PGNewSessionCells(const SPGSessionCellNames& names, const std::u16string& hostText, uint32_t gameMode,
                                  uint8_t product, const std::string& mapPath, const std::u16string& playersText,
                                  bool closed) {
  SPGSessionCells cells;
  cells.host = NewBrowserCell(names.host, hostText, 197);
  if (product == kProductAddon1) {
    auto* icon = new CUIWidget("pg_menu_lan_pvp_host_addon1_wgt", u"", {0, 0, 20, 20}, cells.host);
    icon->SetBackgroundColor(0xFFFFFFFFu);
    icon->SetTexture("./base/gfx/ui/icon/icon_cindervault_small.tga", 0);
  }
  const bool pvp = gameMode == kPGGameModePvP;
  cells.gameType = NewBrowserCell(
      names.gameType, GetLocalizedText(pvp ? "PGInetPvPSetupGameModePvP" : "PGInetPvPSetupGameModeCoop"), 91);
  // Of the host's path just the file name is kept, and the folder follows from the mode: a versus
  // path ending in "Arena.map" becomes ".\\base\\map\\PVP\\Arena.map". A name without a dot is
  // kept whole, as rfind then returns npos.
  const std::string file = PathGetFileName(mapPath);
  const std::string stem = file.substr(0, file.rfind('.'));
  const std::string folder = pvp ? ".\\base\\map\\PVP" : ".\\base\\map\\Coop";
  const std::string localMap = folder + "\\" + stem + ".map";
  const std::u16string display = GUIReadMapTitle(localMap);
  bool hasLevels = false;
  uint32_t minLevel = 0;
  uint32_t maxLevel = 0;
  // Levels are shown for cooperative games alone, so a versus map is not opened for them.
  if (!pvp && PGIsValidRemoteMapPath(localMap)) {
    try {
      CCnkFileInput container(localMap);
      const CLogMapDescription description(container);
      minLevel = description.GetMinLevel();
      maxLevel = description.GetMaxLevel();
      // Set last, so that an exception from either read leaves it false and the title appears
      // without a range.
      hasLevels = true;
    } catch (const std::exception&) {
      // A map that does not read shows its name alone.
    }
  }
  cells.map = NewBrowserCell(
      names.map, PGFormatSessionMapName(display, static_cast<uint8_t>(gameMode), hasLevels, minLevel, maxLevel), 197);
  // The hover text carries the full title, which the cell itself may show cut.
  cells.map->SetQuickInfoText(display);
  cells.players = NewBrowserCell(names.players, playersText, 91);
  cells.status =
      NewBrowserCell(names.status, GetLocalizedText(closed ? "PGMPSessionStateClosed" : "PGMPSessionStateOpen"), 91);
  return cells;
}

// The host cell creates the row, and the id this returns is what the other cells, later updates
// and the removal go by.
int32_t PGAddSessionRow(CUIListView& list, const SPGSessionCells& cells) {
  const int32_t rowId = list.AddRow(cells.host);
  list.SetCell(cells.map, rowId, kCellMap);
  list.SetCell(cells.gameType, rowId, kCellGameType);
  list.SetCell(cells.players, rowId, kCellPlayers);
  list.SetCell(cells.status, rowId, kCellStatus);
  return rowId;
}

// Touches just the two cells that change while a game is listed. A cell the list does not find is
// skipped.
void PGUpdateSessionRow(CUIListView& list, int32_t rowId, const std::u16string& playersText, bool closed) {
  if (CUIWidget* players = list.GetCell(rowId, kCellPlayers)) players->SetText(playersText);
  if (CUIWidget* status = list.GetCell(rowId, kCellStatus)) {
    status->SetText(GetLocalizedText(closed ? "PGMPSessionStateClosed" : "PGMPSessionStateOpen"));
  }
}

CPGMenuLANPvP::CPGMenuLANPvP(CUIWidget* desktop, const std::u16string& playerName, CPGMain* main,
                             int32_t previousMenuId)
    : CPGMenuBase(desktop, CPGLayoutFile(pglayout::kLanMenu, UIIsWideScreen() != 0), main, previousMenuId),
      m_playerName(playerName) {
  SetDefaultProperties();
}

CPGMenuLANPvP::~CPGMenuLANPvP() { Unregister(); }

// Prepares the widgets first and the search last, so that the list and its columns exist before a
// session can be reported.
void CPGMenuLANPvP::SetDefaultProperties() {
  SetTitle(GetLocalizedText("PGLANPvPTitle"));
  BindClick(Require(kHostButton), &CPGMenuLANPvP::OnHostClicked);
  BindClick(Require(kJoinButton), &CPGMenuLANPvP::OnJoinClicked);
  m_list = &Require<CUIListView>(kSessionList);
  m_list->SetRowDelegate(
      CBaseDelegateImpl2<CPGMenuLANPvP, CUIListView*, const CUIWidget*>(this, &CPGMenuLANPvP::OnSessionSelected));
  m_list->SetBackgroundColor(0);
  GetQuickInfoBox()->SetRect({311, 679, 719, 737}, 0);
  m_avatar = &Require<CGUICreateLoadAvatarWidget>(kAvatarWidget);
  m_avatar->SetAvatarSelectedDelegate(CBaseDelegateImpl3<CPGMenuLANPvP, CUIWidget*, std::string, unsigned char>(
      this, &CPGMenuLANPvP::OnAvatarFileChosen));
  std::vector<uint32_t> templates;
  GetPlayerTemplatesBase(templates);
  m_avatar->SetTemplateIds(templates);
  m_avatar->SetMode(CGUICreateLoadAvatarWidget::kModeTemplateIfNone);
  // The avatars are scanned in view 1, the one a versus session gets. The widget then changes to
  // view 3, which OnSessionSelected also uses when no usable session is selected.
  m_avatar->SetView(1);
  m_avatar->ScanAvatars();
  m_avatar->SetView(3);
  BuildSessionColumns();
  CPGMain* main = GetMain();
  CNetConnection* connection = main ? main->GetConnection() : nullptr;
  // An existing connection is used again, for instance after a return from a client room; a new
  // one is made when there is none.
  if (!connection && main) connection = main->CreateConnection(m_playerName, 0);
  if (!connection) return;
  if (!connection->EnumSessions("", "", false)) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "The search for LAN games cannot start");
  }
  connection->AddListener(this, "CPGMenuLANPvP::SetDefaultProperties()");
  // Remembered so that Unregister can tell this connection from one created later.
  m_registered = connection;
}

void CPGMenuLANPvP::BuildSessionColumns() {
  static constexpr const char* kTags[5] = {"PGLANPvPHostsCol", "PGLANPvPMapCol", "PGMenuMPGameType",
                                           "PGLANPvPPlayersCol", "PGLANPvPStatusCol"};
  PGBuildSessionColumns(*m_list, "pg_lan_pvp_", kTags);
}

// The remembered pointer is compared with the current connection before it is used, so a
// connection deleted in the meantime is not touched. A second call finds null and does nothing,
// which lets the destructor call this after the other ways out have done so.
void CPGMenuLANPvP::Unregister() {
  CPGMain* main = GetMain();
  if (m_registered && main && main->GetConnection() == m_registered) m_registered->RemoveListener(this);
  m_registered = nullptr;
}

void CPGMenuLANPvP::OnSessionFound(SNetGuid instance) {
  CNetEnumeratedSession* session = m_registered ? m_registered->FindEnumeratedSession(instance) : nullptr;
  SSessionInfo info;
  if (!session || !ReadBrowserSessionInfo(*session, info)) return;
  // A session reported again keeps its existing row; without this check it would be listed twice.
  for (const SLANSessionRow& row : m_rows) {
    if (row.Instance == instance) return;
  }
  static constexpr SPGSessionCellNames kCellNames = {kHostButton, "pg_menu_lan_pvp_gametype_btn",
                                                    "pg_menu_lan_pvp_map_btn", "pg_menu_lan_pvp_players_btn",
                                                    "pg_menu_lan_pvp_state_btn"};
  const SPGSessionCells cells = PGNewSessionCells(kCellNames, session->GetName(), info.GameMode, info.Product,
                                                  info.MapPath, PlayersText(*session), info.Running != 0);
  // Each cell is a button of its own, so the double click is bound to all five and joins wherever
  // the row is hit.
  for (CUIButton* cell : {cells.host, cells.map, cells.gameType, cells.players, cells.status}) {
    cell->SetRecord<kRecDoubleClick>(
        CBaseDelegateImpl2<CPGMenuLANPvP, CUIWidget*, const CUIMouseEvent*>(this, &CPGMenuLANPvP::OnJoinClicked));
  }
  const int32_t rowId = PGAddSessionRow(*m_list, cells);
  // Ties the instance id to the row; updates, removal and selection search this list.
  m_rows.push_back({instance, rowId});
}

// Refreshes player count and state for a listed session and ignores an unlisted one. When the
// description no longer reads, the row keeps its last text.
void CPGMenuLANPvP::OnSessionUpdated(SNetGuid instance) {
  for (const SLANSessionRow& row : m_rows) {
    if (!(row.Instance == instance)) continue;
    CNetEnumeratedSession* session = m_registered ? m_registered->FindEnumeratedSession(instance) : nullptr;
    SSessionInfo info;
    if (!session || !ReadBrowserSessionInfo(*session, info)) return;
    PGUpdateSessionRow(*m_list, row.RowId, PlayersText(*session), info.Running != 0);
    return;
  }
}

void CPGMenuLANPvP::OnSessionLost(SNetGuid instance) {
  for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
    if (!(it->Instance == instance)) continue;
    m_list->RemoveRow(it->RowId);
    // The erase makes the iterator invalid, so the loop is left at once.
    m_rows.erase(it);
    return;
  }
}

// Finds the selected row by comparing widget pointers, then asks the connection for the session
// anew instead of keeping a pointer in the row. On false, session may be null and info incomplete.
bool CPGMenuLANPvP::SelectedSession(CNetEnumeratedSession*& session, SSessionInfo& info) {
  const CUIWidget* selected = m_list->GetSelectedEntry();
  if (!selected || !m_registered) return false;
  for (const SLANSessionRow& row : m_rows) {
    if (m_list->GetRowWidget(row.RowId) != selected) continue;
    session = m_registered->FindEnumeratedSession(row.Instance);
    return session && ReadBrowserSessionInfo(*session, info);
  }
  return false;
}

// Fits the avatar widget to the selected session: view 1 for versus, view 2 for cooperative, view
// 3 when nothing can be offered. Valid products are switched before the scan at the end, so that
// the scan works with the new ones.
void CPGMenuLANPvP::OnSessionSelected(CUIListView* /*list*/, const CUIWidget* /*row*/) {
  CNetEnumeratedSession* session = nullptr;
  SSessionInfo info;
  if (!SelectedSession(session, info)) {
    m_avatar->SetView(3);
    return;
  }
  // A session of the second add-on is turned away here when that add-on is missing, so the versus
  // branch below need not test for it again.
  if (info.Product == kProductAddon2 && !IsAddon2Installed()) {
    m_avatar->SetView(3);
    return;
  }
  std::vector<uint32_t> templates;
  if (info.GameMode == kPGGameModePvP) {
    if (info.Product == kProductAddon2) {
      GetPlayerTemplatesAddon2(templates);
    } else if (info.Product == kProductAddon1) {
      if (IsAddon1Installed()) GetPlayerTemplatesAddon1(templates);
    } else {
      GetPlayerTemplatesBase(templates);
    }
    // The list is empty for a first add-on session without that add-on; the widget then keeps the
    // templates it had.
    if (!templates.empty()) m_avatar->SetTemplateIds(templates);
    m_avatar->SetMode(CGUICreateLoadAvatarWidget::kModeTemplateIfNone);
    m_avatar->SetView(1);
    m_avatar->UpdatePreview();
    if (info.Product == kProductAddon2) {
      m_avatar->RemoveValidProduct(kProductAddon1);
      m_avatar->AddValidProduct(kProductAddon2);
      m_avatar->SetActiveProduct(kProductAddon2);
    } else if (info.Product == kProductAddon1) {
      // Without the add-on nothing is offered, but the list is still
      // scanned and the preview refreshed like every versus session's.
      if (!IsAddon1Installed()) {
        m_avatar->SetView(3);
      } else {
        m_avatar->RemoveValidProduct(kProductBase);
        m_avatar->AddValidProduct(kProductAddon1);
        m_avatar->SetActiveProduct(kProductAddon1);
      }
    } else {
      m_avatar->RemoveValidProduct(kProductAddon1);
      m_avatar->AddValidProduct(kProductBase);
      m_avatar->SetActiveProduct(kProductBase);
    }
  } else if (info.GameMode == kPGGameModeCoop) {
    m_avatar->SetView(2);
    const bool addon1 = info.Product == kProductAddon1;
    // Import is offered for cooperative games of the first add-on and switched off for the others.
    m_avatar->EnableImport(addon1);
    m_avatar->AddValidProduct(addon1 ? kProductAddon1 : kProductBase);
    m_avatar->RemoveValidProduct(addon1 ? kProductBase : kProductAddon1);
    m_avatar->SetActiveProduct(addon1 ? kProductAddon1 : kProductBase);
  } else {
    // An unknown mode leaves the widget as it was, without a new scan.
    return;
  }
  m_avatar->ScanAvatars();
  m_avatar->UpdatePreview();
}

// Serves the join button and the double click on a row. The refusals come before Unregister, so
// after one of them the menu still listens and the list stays current.
void CPGMenuLANPvP::OnJoinClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (m_avatar->GetMode() == CGUICreateLoadAvatarWidget::kModeImport) return;
  CNetEnumeratedSession* session = nullptr;
  SSessionInfo info;
  if (!SelectedSession(session, info)) return;
  // Both records get the session, since the mode is looked at further down. An earlier password is
  // emptied.
  for (SLANClientSetup* setup : {&m_pvpSetup, &m_coopSetup}) {
    setup->Session = session;
    setup->PlayerName = m_playerName;
    setup->Password.clear();
  }
  if (info.Running) {
    ShowError("MBMessageGameRunning");
    return;
  }
  // A result other than 0 refuses the join; the menu is passed along as the second argument.
  if (CheckSessionCompatibility(info, this) != 0) return;
  // A null result means no objection; otherwise it is the tag of the message to show.
  if (const char* refusal = NewAvatarNameRefusal(*m_avatar)) {
    ShowError(refusal);
    return;
  }
  if (info.GameMode == kPGGameModePvP) {
    // The menu stops listening before the search is cancelled, so that sessions dropped by the
    // cancel do not reach a list about to go.
    Unregister();
    if (CNetConnection* connection = GetMain() ? GetMain()->GetConnection() : nullptr) connection->CancelEnumSessions();
    m_pvpSetup.OwnerValue = kPGPvPOwnerValue;
    // Without an avatar of its own the player takes the template the widget shows.
    const CRPGData* avatar = m_avatar->GetAvatar();
    m_pvpSetup.Avatar = avatar ? *avatar : CRPGData();
    m_pvpSetup.Product = info.Product;
    SwitchToNew([&] { return new CPGMenuLANPvPPrepareClient(CUIDesktop::Instance(), m_pvpSetup, GetMain(), GetMenuId()); });
    return;
  }
  const CRPGData* avatar = m_avatar->GetAvatar();
  if (!avatar) {
    // A campaign game takes an avatar along: refused while the search goes on.
    ShowError("PGSkrmshAvatarLoadError");
    return;
  }
  Unregister();
  if (CNetConnection* connection = GetMain() ? GetMain()->GetConnection() : nullptr) connection->CancelEnumSessions();
  m_coopSetup.Avatar = *avatar;
  const std::string path = m_avatar->GetAvatarSavePath(kProductBase);
  const std::string file = PathGetFileName(path);
  // The avatar is named after its save file without folder and extension: a path ending in
  // "Mira.abc" gives "Mira".
  m_coopSetup.Avatar.GetAvatar().SetName(AnsiToWide(file.substr(0, file.rfind('.'))));
  m_coopSetup.Product = info.Product;
  SwitchToNew([&] { return new CPGMenuLANCoopPrepareClient(CUIDesktop::Instance(), m_coopSetup, GetMain(), GetMenuId()); });
}

// Leaves for the host set-up. The search ends, but the connection itself is kept, unlike in Back.
void CPGMenuLANPvP::OnHostClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  Unregister();
  if (CNetConnection* connection = GetMain() ? GetMain()->GetConnection() : nullptr) connection->CancelEnumSessions();
  // Just the exact text "coop" selects the cooperative mode; a missing or different setting leads
  // to versus.
  const uint32_t mode =
      CConfig::Instance()->GetString("pregame", "host_game_mode_lan", "pvp") == "coop" ? kPGGameModeCoop : kPGGameModePvP;
  SwitchToNew([&] {
    return new CPGMenuLANPvPSetupHost(CUIDesktop::Instance(), m_playerName, GetMain(), mode, GetMenuId());
  });
}

void CPGMenuLANPvP::OnAvatarFileChosen(CUIWidget* /*sender*/, std::string name, unsigned char product) {
  ChooseAvatarFile(*m_avatar, name, product);
}

void CPGMenuLANPvP::Back() {
  // Has to precede DeleteConnection, because it still calls RemoveListener on that connection.
  Unregister();
  if (GetMain()) GetMain()->DeleteConnection();
  SwitchToNew([&] { return CPGMenuMain::Create(CUIDesktop::Instance(), GetMain(), GetMenuId()); });
}
