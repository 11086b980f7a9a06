/*
 * Runs the LAN host set-up screen, from binding its widgets to opening the host room. The
 * constructor names the widgets for the shared base menu and fills in the player's name, and
 * InitContent turns on the second add-on's content before it lists the maps. The choices gather in
 * two records, one for versus and one for cooperative games. OnHostClicked checks them in order,
 * copies the chosen avatar into the record of the current mode and passes that record to the
 * matching room.
 */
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
#include "ui/UIEvent.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIScreenLayout.h"
#include "ui/UIScrollView.h"

// The entries are matched to the fields of SPGSetupHostNames by position alone, so two
// neighbouring strings exchanged would still compile but name the wrong widgets. The three game
// type entries stand in the order versus, cooperative, domination.
const SPGSetupHostNames CPGMenuLANPvPSetupHost::kNames = {
    pglayout::kLanSetupHost,
    true,
    "PGLANPvPSetupTitle",
    kMapsView,
    kOkButton,
    kTeamSetups,
    kGameNameEdit,
    "pg_menu_lan_setup_host_password_edit",
    "pg_menu_lan_pvp_setup_host_password_label",
    kGameTypeDrop,
    {"pg_menu_lan_setup_host_gametype_pvp_entry_btn", "pg_menu_lan_setup_host_gametype_coop_entry_btn",
     "pg_menu_lan_setup_host_gametype_domination_entry_btn"},
    kMinimapLabel,
    kMapNameLabel,
    kAvatarWidget,
    "pg_menu_lan_pvp_setup_host_official_maps_btn",
    "pg_menu_lan_pvp_setup_host_community_maps_btn",
    "pg_menu_lan_pvp_setup_host_team_setup_entry_btn",
    "host_game_mode_lan",
};

CPGMenuLANPvPSetupHost::CPGMenuLANPvPSetupHost(CUIWidget* desktop, const std::u16string& playerName, CPGMain* main,
                                               uint32_t gameMode, int32_t previousMenuId)
    : CPGSetupHostMenu(desktop, kNames, playerName, main, gameMode, previousMenuId) {
  // Called here because virtual calls made while the base constructor runs would not reach this
  // class's overrides, such as InitContent.
  InitWidgets();
  // Both records get the name, since the game type can still change before OK.
  m_pvpSetup.PlayerName = m_playerName;
  m_coopSetup.PlayerName = m_playerName;
}

CPGMenuLANPvPSetupHost::~CPGMenuLANPvPSetupHost() = default;

void CPGMenuLANPvPSetupHost::InitContent() {
  m_gameName->SetRecord<kRecKeyUp>(CBaseDelegateImpl2<CPGMenuLANPvPSetupHost, CUIWidget*, const CUIKeyboardEvent*>(
      this, &CPGMenuLANPvPSetupHost::OnGameNameKeyUp));
  // A layout without one of these toggles is accepted: FindChild's result is tested before use.
  for (const char* toggle : {"pg_menu_lan_setup_host_toggle_addon1_btn", "pg_menu_lan_setup_host_toggle_addon2_btn"}) {
    if (CUIWidget* button = FindChild(toggle)) button->SetVisible(0);
  }
  // Hidden toggles: LAN games always carry the second add-on's content.
  SetAddon2FeaturesEnabled(true);
  SetCurrentGameMode(m_gameMode);
  // The list is filled last, because SearchesAddon1Maps answers from m_addon2, which the add-on
  // call above has just set.
  RefreshMapList(0);
}

// The filter does not look at m_addon2: it leaves the second add-on's avatars valid whatever the
// flag says.
void CPGMenuLANPvPSetupHost::UpdateAvatarFilter() {
  m_avatar->RemoveValidProduct(kProductBase);
  m_avatar->RemoveValidProduct(kProductAddon1);
  m_avatar->AddValidProduct(kProductAddon2);
}

void CPGMenuLANPvPSetupHost::SetAddon2FeaturesEnabled(bool enabled) {
  // Set before ApplyContent, so that SearchesAddon1Maps already gives the new answer while the
  // content is applied.
  m_addon2 = enabled;
  m_addon1 = false;
  std::vector<uint32_t> templates;
  GetPlayerTemplatesAddon2(templates);
  ApplyContent(templates, enabled ? kProductAddon2 : kProductAddon1, enabled);
  CConfig::Instance()->SetInt("pregame", "mp_lan_addon_1_features_enabled", enabled ? 1 : 0);
}

void CPGMenuLANPvPSetupHost::OnGameNameKeyUp(CUIWidget* /*sender*/, const CUIKeyboardEvent* /*e*/) {
  m_pvpSetup.SessionName = m_coopSetup.SessionName = m_gameName->GetText();
}

void CPGMenuLANPvPSetupHost::OnOfficialMaps(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) { RefreshMapList(0); }

void CPGMenuLANPvPSetupHost::OnHostClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (m_avatar->GetMode() == CGUICreateLoadAvatarWidget::kModeImport) return;
  if (!CFsFileSystem::Instance()->FileExists(SetupOfMode().MapPath)) return;
  if (!m_mapView->GetSelectedEntry()) {
    ShowError("MBMessageSelectMap");
    return;
  }
  // The widgets' values are stored before the checks, and before the record is handed to a host
  // room.
  const std::u16string name = StoreNameAndTeamSetup();
  if (!CheckGameName(name) || !CheckTeamSetup()) return;
  const std::string stem = AvatarSaveStem();
  // A new avatar may not take a name that cooperative savegames already use. The test stands
  // before the mode is looked at, so it holds for versus games too.
  if (m_avatar->GetMode() == CGUICreateLoadAvatarWidget::kModeNew && HasCoopSavegames(stem)) {
    ShowError("MBMessageAvatarExists");
    return;
  }
  if (!CheckNewAvatarName()) return;
  const CRPGData* avatar = m_avatar->GetAvatar();
  // Modes other than kPGGameModePvP take the cooperative path below.
  if (m_gameMode == kPGGameModePvP) {
    // PvP OK without an avatar does nothing, as a cooperative game.
    if (!avatar) return;
    // The record gets its own copy, so the renaming below leaves the widget's avatar as it was.
    m_pvpSetup.Avatar = *avatar;
    // The avatar goes to the clients under the player's name: as their lists
    // show that name, without controls and direction marks.
    m_pvpSetup.Avatar.GetAvatar().SetName(WideDropDisplayControls(m_pvpSetup.PlayerName));
    // The lambda reads this menu's members by reference, so it has to run while this menu still
    // exists.
    SwitchToNew([&] { return new CPGMenuLANPvPPrepareHost(CUIDesktop::Instance(), GetMain(), GetMenuId(), m_pvpSetup); });
    return;
  }
  // The stem becomes the avatar's name in a cooperative game, so an empty one stops here just as a
  // missing avatar does.
  if (stem.empty() || !avatar) return;
  m_coopSetup.Avatar = *avatar;
  m_coopSetup.Avatar.GetAvatar().SetName(Utf8ToWide(stem));
  SwitchToNew([&] { return new CPGMenuLANCoopPrepareHost(CUIDesktop::Instance(), GetMain(), GetMenuId(), m_coopSetup); });
}

void CPGMenuLANPvPSetupHost::Back() {
  // The connection goes before the browser is built, because the browser makes a new one when it
  // finds none.
  if (GetMain()) GetMain()->DeleteConnection();
  SwitchToNew([&] { return new CPGMenuLANPvP(CUIDesktop::Instance(), m_playerName, GetMain(), GetMenuId()); });
}
