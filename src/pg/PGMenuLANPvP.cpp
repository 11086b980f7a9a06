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

enum EBrowserCell : int32_t { kCellMap = 0, kCellGameType = 1, kCellPlayers = 2, kCellStatus = 3 };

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

std::u16string PGFormatSessionMapName(const std::u16string& displayName, uint8_t gameMode, bool hasLevels,
                                      uint32_t minLevel, uint32_t maxLevel) {
  const size_t limit = gameMode == kPGGameModeCoop ? 18 : 25;
  std::u16string text = displayName.size() > limit ? displayName.substr(0, limit) + u"..." : displayName;
  if (gameMode == kPGGameModeCoop && hasLevels) {
    text += FormatPositional(u" (%1% - %2%)", {minLevel, maxLevel});
  }
  return text;
}

CPGMenuLANPvP::CPGMenuLANPvP(CUIWidget* desktop, const std::u16string& playerName, CPGMain* main,
                             int32_t previousMenuId)
    : CPGMenuBase(desktop, CPGLayoutFile(pglayout::kLanMenu, UIIsWideScreen() != 0), main, previousMenuId),
      m_playerName(playerName) {
  SetDefaultProperties();
}

CPGMenuLANPvP::~CPGMenuLANPvP() { Unregister(); }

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
  m_avatar->SetView(1);
  m_avatar->ScanAvatars();
  m_avatar->SetView(3);
  BuildSessionColumns();
  CPGMain* main = GetMain();
  CNetConnection* connection = main ? main->GetConnection() : nullptr;
  if (!connection && main) connection = main->CreateConnection(m_playerName, 0);
  if (!connection) return;
  if (!connection->EnumSessions("", "", false)) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "The search for LAN games cannot start");
  }
  connection->AddListener(this, "CPGMenuLANPvP::SetDefaultProperties()");
  m_registered = connection;
}

void CPGMenuLANPvP::BuildSessionColumns() {
  struct SColumn {
    const char* key;
    const char* tag;
    float width;
    const char* texture;
  };
  static constexpr SColumn kColumns[] = {
      {"host", "PGLANPvPHostsCol", 197, "main_listview_column_big_up.tga"},
      {"map", "PGLANPvPMapCol", 197, "main_listview_column_big_up.tga"},
      {"gametype", "PGMenuMPGameType", 91, "main_listview_column_small_up.tga"},
      {"players", "PGLANPvPPlayersCol", 91, "main_listview_column_small_up.tga"},
      {"status", "PGLANPvPStatusCol", 91, "main_listview_column_small_up.tga"},
  };
  for (const SColumn& c : kColumns) {
    const std::string name = std::string("pg_lan_pvp_") + c.key + "_column";
    auto* column = new CUIWidget(name + "_widget", u"", {0, 0, c.width, 47}, nullptr);
    column->SetBackgroundColor(0);
    auto* button = new CUIButton(name + "_btn", GetLocalizedText(c.tag), {0, 0, c.width, 37}, nullptr);
    button->SetBackgroundColor(0xFFFFFFFFu);
    button->SetFontColor(kPGMenuTextColor);
    button->SetTexture(std::string("base/gfx/ui/main_menu/") + c.texture, 0);
    column->AddChild(button);
    m_list->AddColumn(column);
  }
}

void CPGMenuLANPvP::Unregister() {
  CPGMain* main = GetMain();
  if (m_registered && main && main->GetConnection() == m_registered) m_registered->RemoveListener(this);
  m_registered = nullptr;
}

void CPGMenuLANPvP::OnSessionFound(SNetGuid instance) {
  CNetEnumeratedSession* session = m_registered ? m_registered->FindEnumeratedSession(instance) : nullptr;
  SSessionInfo info;
  if (!session || !ReadBrowserSessionInfo(*session, info)) return;
  for (const SLANSessionRow& row : m_rows) {
    if (row.Instance == instance) return;
  }
  CUIButton* host = NewBrowserCell(kHostButton, session->GetName(), 197);
  if (info.Product == kProductAddon1) {
    auto* icon = new CUIWidget("pg_menu_lan_pvp_host_addon1_wgt", u"", {0, 0, 20, 20}, host);
    icon->SetBackgroundColor(0xFFFFFFFFu);
    icon->SetTexture("./base/gfx/ui/icon/icon_cindervault_small.tga", 0);
  }
  const bool pvp = info.GameMode == kPGGameModePvP;
  CUIButton* type = NewBrowserCell("pg_menu_lan_pvp_gametype_btn",
                                   GetLocalizedText(pvp ? "PGInetPvPSetupGameModePvP" : "PGInetPvPSetupGameModeCoop"), 91);
  const std::string file = PathGetFileName(info.MapPath);
  const std::string stem = file.substr(0, file.rfind('.'));
  const std::string folder = pvp ? ".\\base\\map\\PVP" : ".\\base\\map\\Coop";
  const std::string localMap = folder + "\\" + stem + ".map";
  const std::u16string display = GUIReadMapTitle(localMap);
  bool hasLevels = false;
  uint32_t minLevel = 0;
  uint32_t maxLevel = 0;
  if (!pvp && PGIsValidRemoteMapPath(localMap)) {
    try {
      CCnkFileInput container(localMap);
      const CLogMapDescription description(container);
      minLevel = description.GetMinLevel();
      maxLevel = description.GetMaxLevel();
      hasLevels = true;
    } catch (const std::exception&) {
      // A map that does not read shows its name alone.
    }
  }
  CUIButton* map = NewBrowserCell("pg_menu_lan_pvp_map_btn",
                                  PGFormatSessionMapName(display, info.GameMode, hasLevels, minLevel, maxLevel), 197);
  map->SetQuickInfoText(display);
  CUIButton* players = NewBrowserCell("pg_menu_lan_pvp_players_btn", PlayersText(*session), 91);
  CUIButton* status = NewBrowserCell(
      "pg_menu_lan_pvp_state_btn", GetLocalizedText(info.Running ? "PGMPSessionStateClosed" : "PGMPSessionStateOpen"),
      91);
  for (CUIButton* cell : {host, map, type, players, status}) {
    cell->SetRecord<kRecDoubleClick>(
        CBaseDelegateImpl2<CPGMenuLANPvP, CUIWidget*, const CUIMouseEvent*>(this, &CPGMenuLANPvP::OnJoinClicked));
  }
  const int32_t rowId = m_list->AddRow(host);
  m_list->SetCell(map, rowId, kCellMap);
  m_list->SetCell(type, rowId, kCellGameType);
  m_list->SetCell(players, rowId, kCellPlayers);
  m_list->SetCell(status, rowId, kCellStatus);
  m_rows.push_back({instance, rowId});
}

void CPGMenuLANPvP::OnSessionUpdated(SNetGuid instance) {
  for (const SLANSessionRow& row : m_rows) {
    if (!(row.Instance == instance)) continue;
    CNetEnumeratedSession* session = m_registered ? m_registered->FindEnumeratedSession(instance) : nullptr;
    SSessionInfo info;
    if (!session || !ReadBrowserSessionInfo(*session, info)) return;
    if (CUIWidget* players = m_list->GetCell(row.RowId, kCellPlayers)) players->SetText(PlayersText(*session));
    if (CUIWidget* status = m_list->GetCell(row.RowId, kCellStatus)) {
      status->SetText(GetLocalizedText(info.Running ? "PGMPSessionStateClosed" : "PGMPSessionStateOpen"));
    }
    return;
  }
}

void CPGMenuLANPvP::OnSessionLost(SNetGuid instance) {
  for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
    if (!(it->Instance == instance)) continue;
    m_list->RemoveRow(it->RowId);
    m_rows.erase(it);
    return;
  }
}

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

void CPGMenuLANPvP::OnSessionSelected(CUIListView* /*list*/, const CUIWidget* /*row*/) {
  CNetEnumeratedSession* session = nullptr;
  SSessionInfo info;
  if (!SelectedSession(session, info)) {
    m_avatar->SetView(3);
    return;
  }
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
    if (!templates.empty()) m_avatar->SetTemplateIds(templates);
    m_avatar->SetMode(CGUICreateLoadAvatarWidget::kModeTemplateIfNone);
    m_avatar->SetView(1);
    m_avatar->UpdatePreview();
    if (info.Product == kProductAddon2) {
      m_avatar->RemoveValidProduct(kProductAddon1);
      m_avatar->AddValidProduct(kProductAddon2);
      m_avatar->SetActiveProduct(kProductAddon2);
    } else if (info.Product == kProductAddon1) {
      if (!IsAddon1Installed()) {
        m_avatar->SetView(3);
        return;
      }
      m_avatar->RemoveValidProduct(kProductBase);
      m_avatar->AddValidProduct(kProductAddon1);
      m_avatar->SetActiveProduct(kProductAddon1);
    } else {
      m_avatar->RemoveValidProduct(kProductAddon1);
      m_avatar->AddValidProduct(kProductBase);
      m_avatar->SetActiveProduct(kProductBase);
    }
  } else if (info.GameMode == kPGGameModeCoop) {
    m_avatar->SetView(2);
    const bool addon1 = info.Product == kProductAddon1;
    m_avatar->EnableImport(addon1);
    m_avatar->AddValidProduct(addon1 ? kProductAddon1 : kProductBase);
    m_avatar->RemoveValidProduct(addon1 ? kProductBase : kProductAddon1);
    m_avatar->SetActiveProduct(addon1 ? kProductAddon1 : kProductBase);
  } else {
    return;
  }
  m_avatar->ScanAvatars();
  m_avatar->UpdatePreview();
}

void CPGMenuLANPvP::ShowError(const char* tag) {
  auto* box = new CUIMessageBoxDialog(this, GetLocalizedText("MBTopicError"), GetLocalizedText(tag),
                                      kMessageBoxButtonsOk, 0);
  box->SetModal(1);
}

void CPGMenuLANPvP::OnJoinClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (m_avatar->GetMode() == CGUICreateLoadAvatarWidget::kModeImport) return;
  CNetEnumeratedSession* session = nullptr;
  SSessionInfo info;
  if (!SelectedSession(session, info)) return;
  for (SLANClientSetup* setup : {&m_pvpSetup, &m_coopSetup}) {
    setup->Session = session;
    setup->PlayerName = m_playerName;
    setup->Password.clear();
  }
  if (info.Running) {
    ShowError("MBMessageGameRunning");
    return;
  }
  if (CheckSessionCompatibility(info, this) != 0) return;
  if (m_avatar->GetMode() == CGUICreateLoadAvatarWidget::kModeNew) {
    const std::u16string name = m_avatar->GetAvatarName();
    if (name.empty()) {
      ShowError("MBMessageNoPlayerName");
      return;
    }
    if (name.find_first_not_of(u' ') == std::u16string::npos) {
      ShowError("MBMessageInvalidPlayerName");
      return;
    }
  }
  if (info.GameMode == kPGGameModePvP) {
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
  m_coopSetup.Avatar.GetAvatar().SetName(AnsiToWide(file.substr(0, file.rfind('.'))));
  m_coopSetup.Product = info.Product;
  SwitchToNew([&] { return new CPGMenuLANCoopPrepareClient(CUIDesktop::Instance(), m_coopSetup, GetMain(), GetMenuId()); });
}

void CPGMenuLANPvP::OnHostClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  Unregister();
  if (CNetConnection* connection = GetMain() ? GetMain()->GetConnection() : nullptr) connection->CancelEnumSessions();
  const uint32_t mode =
      CConfig::Instance()->GetString("pregame", "host_game_mode_lan", "pvp") == "coop" ? kPGGameModeCoop : kPGGameModePvP;
  SwitchToNew([&] {
    return new CPGMenuLANPvPSetupHost(CUIDesktop::Instance(), m_playerName, GetMain(), mode, GetMenuId());
  });
}

void CPGMenuLANPvP::OnAvatarFileChosen(CUIWidget* /*sender*/, std::string name, unsigned char product) {
  if (name.empty()) {
    m_avatar->SetMode(m_avatar->GetView() == 1 ? CGUICreateLoadAvatarWidget::kModeTemplateIfNone
                                               : CGUICreateLoadAvatarWidget::kModeNew);
    return;
  }
  LoadAvatarFromSavegame(GetCoopSaveFolder(product) + "\\" + name + ".sav");
}

void CPGMenuLANPvP::LoadAvatarFromSavegame(const std::string& path) {
  try {
    LoadSavegameAvatar(*m_avatar, path);
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "The avatar cannot be loaded: %s: %s", path.c_str(),
                                         e.what());
  }
}

void CPGMenuLANPvP::Back() {
  Unregister();
  if (GetMain()) GetMain()->DeleteConnection();
  SwitchToNew([&] { return CPGMenuMain::Create(CUIDesktop::Instance(), GetMain(), GetMenuId()); });
}
