#include "pg/PGMenuLANPvPSetupHost.h"

#include <exception>

#include "base/Config.h"
#include "base/DbgLogger.h"
#include "base/FsDirectoryListing.h"
#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "gui/GUIBusy.h"
#include "gui/GUICreateLoadAvatarWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUILocalization.h"
#include "log/LogSaveGame.h"
#include "log/LogTeamSetup.h"
#include "pg/PGCoopPrepareHost.h"
#include "pg/PGLayoutNames.h"
#include "pg/PGMain.h"
#include "pg/PGMenuBase.h"
#include "pg/PGMenuLANPvP.h"
#include "pg/PGMenuSkirmishSetup.h"
#include "pg/PGPvPPrepareHost.h"
#include "rpg/RPGFigureBase.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIDropDown.h"
#include "ui/UIEdit.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIScreenLayout.h"
#include "ui/UIScrollView.h"

namespace {

constexpr uint32_t kSetupGreyColor = 0xFF808080u;
constexpr const char16_t* kSetupExcludedChars = u"&<>\u00E4\u00C4\u00F6\u00D6\u00FC\u00DC\u20AC";

bool IsOnlyBlanks(const std::u16string& text) {
  return !text.empty() && text.find_first_not_of(u' ') == std::u16string::npos;
}

}  // namespace

CPGMenuLANPvPSetupHost::CPGMenuLANPvPSetupHost(CUIWidget* desktop, const std::u16string& playerName, CPGMain* main,
                                               uint32_t gameMode, int32_t previousMenuId)
    : CPGMenuBase(desktop, CPGLayoutFile(pglayout::kLanSetupHost, UIIsWideScreen() != 0), main, previousMenuId),
      m_playerName(playerName),
      m_gameMode(gameMode == kPGGameModeCoop ? kPGGameModeCoop : kPGGameModePvP) {
  InitWidgets();
  m_pvpSetup.PlayerName = m_playerName;
  m_coopSetup.PlayerName = m_playerName;
}

CPGMenuLANPvPSetupHost::~CPGMenuLANPvPSetupHost() = default;

void CPGMenuLANPvPSetupHost::InitWidgets() {
  SetTitle(GetLocalizedText("PGLANPvPSetupTitle"));
  m_ok = &Require<CUIButton>(kOkButton);
  BindClick(*m_ok, &CPGMenuLANPvPSetupHost::OnHostClicked);
  m_teamSetups = &Require<CUIDropDown>(kTeamSetups);
  m_teamSetups->SetVisible(0);
  m_gameName = &Require<CUIEdit>(kGameNameEdit);
  m_gameName->SetExcludedChars(kSetupExcludedChars);
  m_gameName->SetFontColor(kPGMenuTextColor);
  m_gameName->SetText(GetLocalizedText("PGDefaultSessionName"));
  m_gameName->SetMaxLength(20);
  // The LAN game has no password: its edit and label stay hidden.
  if (auto* password = dynamic_cast<CUIEdit*>(FindChild("pg_menu_lan_setup_host_password_edit"))) {
    password->SetExcludedChars(kSetupExcludedChars);
    password->SetMaxLength(20);
    password->SetVisible(0);
  }
  if (CUIWidget* label = FindChild("pg_menu_lan_pvp_setup_host_password_label")) label->SetVisible(0);
  GetQuickInfoBox()->SetRect({311, 679, 719, 737}, 0);
  m_mapView = &Require<CUIScrollView>(kMapsView);
  m_gameType = &Require<CUIDropDown>(kGameTypeDrop);
  struct SType {
    const char* name;
    const char* tag;
    void (CPGMenuLANPvPSetupHost::*click)(CUIWidget*, const CUIMouseEvent*);
  };
  static constexpr SType kTypes[] = {
      {"pg_menu_lan_setup_host_gametype_pvp_entry_btn", "PGInetPvPSetupGameModePvP", &CPGMenuLANPvPSetupHost::OnGameTypePvP},
      {"pg_menu_lan_setup_host_gametype_coop_entry_btn", "PGInetPvPSetupGameModeCoop",
       &CPGMenuLANPvPSetupHost::OnGameTypeCoop},
      {"pg_menu_lan_setup_host_gametype_domination_entry_btn", "PGInetPvPSetupGameModeDomination",
       &CPGMenuLANPvPSetupHost::OnGameTypeDomination},
  };
  for (const SType& type : kTypes) {
    auto* entry = new CUIButton(type.name, u"", {0, 0, 150, 20}, nullptr);
    entry->SetTextAlignHoriz(0, 0);
    entry->SetFontColor(kPGMenuTextColor);
    entry->SetText(GetLocalizedText(type.tag));
    BindClick(*entry, type.click);
    m_gameType->AddChild(entry);
  }
  m_gameType->SetSelectedIndex(0);
  m_minimap = &Require(kMinimapLabel);
  m_mapName = &Require(kMapNameLabel);
  m_avatar = &Require<CGUICreateLoadAvatarWidget>(kAvatarWidget);
  m_avatar->SetAvatarSelectedDelegate(CBaseDelegateImpl3<CPGMenuLANPvPSetupHost, CUIWidget*, std::string, unsigned char>(
      this, &CPGMenuLANPvPSetupHost::OnAvatarFileChosen));
  m_avatar->SetAvatarChangedDelegate(CBaseDelegateImpl2<CPGMenuLANPvPSetupHost, CUIWidget*, unsigned char>(
      this, &CPGMenuLANPvPSetupHost::OnAvatarChanged));
  for (const char* toggle : {"pg_menu_lan_setup_host_toggle_addon1_btn", "pg_menu_lan_setup_host_toggle_addon2_btn"}) {
    if (CUIWidget* button = FindChild(toggle)) button->SetVisible(0);
  }
  if (CUIWidget* official = FindChild("pg_menu_lan_pvp_setup_host_official_maps_btn")) {
    BindClick(*official, &CPGMenuLANPvPSetupHost::OnOfficialMaps);
  }
  if (CUIWidget* community = FindChild("pg_menu_lan_pvp_setup_host_community_maps_btn")) {
    BindClick(*community, &CPGMenuLANPvPSetupHost::OnCommunityMaps);
  }
  // Hidden toggles: LAN games always carry the second add-on's content.
  SetAddon2FeaturesEnabled(true);
  SetCurrentGameMode(m_gameMode);
  RefreshMapList(0);
}

void CPGMenuLANPvPSetupHost::UpdateAvatarFilter() {
  m_avatar->RemoveValidProduct(kProductBase);
  m_avatar->RemoveValidProduct(kProductAddon1);
  m_avatar->AddValidProduct(kProductAddon2);
}

void CPGMenuLANPvPSetupHost::SetAddon2FeaturesEnabled(bool enabled) {
  m_addon2 = enabled;
  m_addon1 = false;
  std::vector<uint32_t> templates;
  GetPlayerTemplatesAddon2(templates);
  if (!templates.empty()) m_avatar->SetTemplateIds(templates);
  UpdateAvatarFilter();
  if (m_gameMode == kPGGameModePvP) {
    m_avatar->SetMode(CGUICreateLoadAvatarWidget::kModeTemplateIfNone);
    m_avatar->SetView(1);
  } else {
    m_avatar->SetView(2);
  }
  const uint8_t product = enabled ? kProductAddon2 : kProductAddon1;
  m_avatar->SetActiveProduct(product);
  m_pvpSetup.Product = product;
  m_coopSetup.Product = product;
  m_avatar->ScanAvatars();
  m_avatar->UpdatePreview();
  m_avatar->EnableImport(enabled);
  CConfig::Instance()->SetInt("pregame", "mp_lan_addon_1_features_enabled", enabled ? 1 : 0);
}

void CPGMenuLANPvPSetupHost::SetCurrentGameMode(uint32_t gameMode) {
  m_gameMode = gameMode == kPGGameModeCoop ? kPGGameModeCoop : kPGGameModePvP;
  UpdateAvatarFilter();
  if (m_gameMode == kPGGameModePvP) {
    m_avatar->SetMode(CGUICreateLoadAvatarWidget::kModeTemplateIfNone);
    m_avatar->SetView(1);
    m_avatar->ScanAvatars();
    m_avatar->UpdatePreview();
    m_gameType->SetSelectedIndex(m_domination ? 2 : 0);
    CConfig::Instance()->SetString("pregame", "host_game_mode_lan", "pvp");
  } else {
    m_avatar->SetView(2);
    m_avatar->UpdatePreview();
    m_gameType->SetSelectedIndex(1);
    CConfig::Instance()->SetString("pregame", "host_game_mode_lan", "coop");
  }
  // The add-on 1 switch is always off here: the import ends disabled.
  m_avatar->EnableImport(m_addon1);
}

void CPGMenuLANPvPSetupHost::OnGameTypePvP(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  m_domination = false;
  SetCurrentGameMode(kPGGameModePvP);
  RefreshMapList(m_community);
}

void CPGMenuLANPvPSetupHost::OnGameTypeCoop(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  m_domination = false;
  SetCurrentGameMode(kPGGameModeCoop);
  RefreshMapList(m_community);
}

void CPGMenuLANPvPSetupHost::OnGameTypeDomination(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  m_domination = true;
  SetCurrentGameMode(kPGGameModePvP);
  RefreshMapList(m_community);
}

void CPGMenuLANPvPSetupHost::OnOfficialMaps(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) { RefreshMapList(0); }

void CPGMenuLANPvPSetupHost::OnCommunityMaps(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (m_community == 0) RefreshMapList(1);
}

void CPGMenuLANPvPSetupHost::RefreshMapList(uint32_t community) {
  CGUIBusy busy;
  m_community = community;
  m_mapView->RemoveAllChildren(1);
  m_entries.clear();
  SPGHostMapQuery query;
  query.GameMode = static_cast<uint8_t>(m_gameMode);
  query.Community = community;
  query.Domination = m_domination;
  query.Addon1 = !m_addon2;
  CUIWidget* first = nullptr;
  for (const SPGHostMapEntry& entry : PGCollectHostMaps(query)) {
    if (!PGIsHostMapListed(entry, query.GameMode, community)) continue;
    auto* button = new CUIButton(kMapEntryButton, u"", {0, 0, 300, 20}, nullptr);
    button->SetTextAlignHoriz(0, 0);
    BindClick(*button, &CPGMenuLANPvPSetupHost::OnMapEntryClicked);
    button->SetFontColor(kPGMenuTextColor);
    button->SetText(PGHostMapEntryText(entry, query.GameMode));
    m_mapView->AddChild(button);
    m_entries.emplace(button, entry);
    if (!first) first = button;
  }
  m_mapView->SelectEntry(first);
  if (first) {
    const SPGHostMapEntry& entry = m_entries.at(first);
    m_mapName->SetText(entry.DisplayName);
    FillTeamSetups(entry);
    PGShowMapPreview(*m_minimap, entry.Folder, entry.FileName);
    m_pvpSetup.MapPath = m_coopSetup.MapPath = entry.GetPath();
  } else {
    m_mapName->SetText(u"");
  }
  m_ok->SetEnabled(first ? 1 : 0);
  UpdateMapEntryColors();
}

void CPGMenuLANPvPSetupHost::FillTeamSetups(const SPGHostMapEntry& entry) {
  m_teamSetups->RemoveAllChildren(1);
  CLogTeamSetupList list;
  LoadMapTeamSetupList(entry.GetPath(), list);
  for (uint32_t i = 0; i < list.GetCount() && i < 256; ++i) {
    const CLogTeamSetup& setup = list.GetTeam(static_cast<uint8_t>(i));
    auto* button = new CUIButton("pg_menu_lan_pvp_setup_host_team_setup_entry_btn", u"", {0, 0, 150, 20}, nullptr);
    button->SetTextAlignHoriz(0, 0);
    button->SetText(AnsiToWide(setup.GetName()));
    button->SetFontColor(kPGMenuTextColor);
    m_teamSetups->AddChild(button);
  }
  if (m_teamSetups->GetItemCount() > 0) {
    m_teamSetups->SetSelectedIndex(0);
    m_pvpSetup.TeamSetup = m_coopSetup.TeamSetup = list.GetTeam(0);
  }
}

void CPGMenuLANPvPSetupHost::UpdateMapEntryColors() {
  uint32_t level = 1;
  if (const CRPGData* avatar = m_avatar->GetAvatar();
      avatar && m_avatar->GetMode() != CGUICreateLoadAvatarWidget::kModeNew) {
    level = avatar->GetAvatar().GetLevel();
  }
  for (const auto& [button, entry] : m_entries) button->SetFontColor(entry.MinLevel > level ? kSetupGreyColor : kPGMenuTextColor);
}

void CPGMenuLANPvPSetupHost::OnMapEntryClicked(CUIWidget* sender, const CUIMouseEvent* /*e*/) {
  const auto it = m_entries.find(sender);
  if (it == m_entries.end()) return;
  CGUIBusy busy;
  const SPGHostMapEntry& entry = it->second;
  PGShowMapPreview(*m_minimap, entry.Folder, entry.FileName);
  FillTeamSetups(entry);
  m_pvpSetup.MapPath = m_coopSetup.MapPath = entry.GetPath();
  m_mapName->SetText(entry.DisplayName.size() > 25 ? entry.DisplayName.substr(0, 20) + u"..." : entry.DisplayName);
}

void CPGMenuLANPvPSetupHost::OnAvatarChanged(CUIWidget* /*sender*/, unsigned char /*value*/) { UpdateMapEntryColors(); }

void CPGMenuLANPvPSetupHost::OnAvatarFileChosen(CUIWidget* /*sender*/, std::string name, unsigned char product) {
  if (name.empty()) {
    m_avatar->SetMode(CGUICreateLoadAvatarWidget::kModeTemplateIfNone);
    return;
  }
  CGUIBusy busy;
  const std::string path = GetCoopSaveFolder(product) + "\\" + name + ".sav";
  try {
    LoadSavegameAvatar(*m_avatar, path);
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "The avatar cannot be loaded: %s: %s", path.c_str(),
                                         e.what());
  }
  UpdateMapEntryColors();
}

void CPGMenuLANPvPSetupHost::ShowError(const char* tag) {
  auto* box = new CUIMessageBoxDialog(this, GetLocalizedText("MBTopicError"), GetLocalizedText(tag),
                                      kMessageBoxButtonsOk, 0);
  box->SetModal(1);
}

void CPGMenuLANPvPSetupHost::OnHostClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (m_avatar->GetMode() == CGUICreateLoadAvatarWidget::kModeImport) return;
  if (!CFsFileSystem::Instance()->FileExists(SetupOfMode().MapPath)) return;
  if (!m_mapView->GetSelectedEntry()) {
    ShowError("MBMessageSelectMap");
    return;
  }
  const std::u16string name = m_gameName->GetText();
  const int32_t index = m_teamSetups->GetSelectedIndex();
  for (SPGHostSetup* setup : {&m_pvpSetup, &m_coopSetup}) {
    setup->SessionName = name;
    setup->TeamSetupIndex = index;
  }
  if (name.empty()) {
    ShowError("MBMessageNoSessionName");
    return;
  }
  if (IsOnlyBlanks(name)) {
    ShowError("MBMessageInvalidSessionName");
    return;
  }
  if (index < 0) {
    ShowError("MBMessageNoTeamsetup");
    return;
  }
  // The game starts only with the host in a place: humans must be able to play the setup.
  bool humanPlace = false;
  for (const SLogTeam& team : SetupOfMode().TeamSetup.GetTeams()) {
    for (const SLogTeamSlot& slot : team.Slots) humanPlace |= slot.Type == kSlotHuman || slot.Type == kSlotHumanOrComputer;
  }
  if (!humanPlace) {
    ShowError("MBMessageNoTeamsetup");
    return;
  }
  const std::string file = PathGetFileName(m_avatar->GetAvatarSavePath(kProductBase));
  const std::string stem = file.substr(0, file.rfind('.'));
  if (m_avatar->GetMode() == CGUICreateLoadAvatarWidget::kModeNew) {
    const std::string pattern = GetSaveFolder() + GetCoopSaveFolder(kProductBase) + "\\" + stem + "~*.sav";
    if (!stem.empty() && !CFsDirectoryListing(pattern).GetEntries().empty()) {
      ShowError("MBMessageAvatarExists");
      return;
    }
    const std::u16string avatarName = m_avatar->GetAvatarName();
    if (avatarName.empty()) {
      ShowError("MBMessageNoPlayerName");
      return;
    }
    if (IsOnlyBlanks(avatarName)) {
      ShowError("MBMessageInvalidPlayerName");
      return;
    }
  }
  const CRPGData* avatar = m_avatar->GetAvatar();
  if (m_gameMode == kPGGameModePvP) {
    // PvP OK without an avatar does nothing, as a cooperative game.
    if (!avatar) return;
    m_pvpSetup.Avatar = *avatar;
    m_pvpSetup.Avatar.GetAvatar().SetName(m_pvpSetup.PlayerName);
    SwitchToNew([&] { return new CPGMenuLANPvPPrepareHost(CUIDesktop::Instance(), GetMain(), GetMenuId(), m_pvpSetup); });
    return;
  }
  if (stem.empty() || !avatar) return;
  m_coopSetup.Avatar = *avatar;
  m_coopSetup.Avatar.GetAvatar().SetName(Utf8ToWide(stem));
  SwitchToNew([&] { return new CPGMenuLANCoopPrepareHost(CUIDesktop::Instance(), GetMain(), GetMenuId(), m_coopSetup); });
}

void CPGMenuLANPvPSetupHost::Back() {
  if (GetMain()) GetMain()->DeleteConnection();
  SwitchToNew([&] { return new CPGMenuLANPvP(CUIDesktop::Instance(), m_playerName, GetMain(), GetMenuId()); });
}
