#include "pg/PGStandIns.h"

#include "base/Config.h"
#include "pg/PGLayoutFile.h"
#include "pg/PGLayoutNames.h"
#include "pg/PGMenuMain.h"
#include "gui/GUILocalization.h"
#include "pg/PGMenuSingleplayer.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UIScreenLayout.h"

CPGStandInMenu::CPGStandInMenu(CUIWidget* desktop, CPGLayoutFile&& layout, CPGMain* main, int32_t previousMenuId,
                               int32_t menuId, int32_t backMenuId, const char* titleTag)
    : CPGMenuBase(desktop, std::move(layout), main, previousMenuId), m_menuId(menuId), m_backMenuId(backMenuId) {
  SetTitle(GetLocalizedText(titleTag));
}

void CPGStandInMenu::Back() {
  CUIDesktop* desktop = CUIDesktop::Instance();
  if (m_backMenuId == kPGMenuSingleplayer) {
    SwitchToNew([&] { return CPGMenuSingleplayer::Create(desktop, GetMain(), m_menuId); });
  } else {
    SwitchToNew([&] { return CPGMenuMain::Create(desktop, GetMain(), m_menuId); });
  }
}

int32_t CPGStandInMenu::OnKeyUp(const CUIKeyboardEvent* e) {
  if (e->GetKey() != kPGKeyEscape) return 0;
  Back();
  return 1;
}

SMtMServiceParams SMtMServiceParams::FromConfig() {
  // Settings, not built in: a service moves, and its key is not ours to publish.
  CConfig* config = CConfig::Instance();
  SMtMServiceParams p;
  p.host = config->GetString("pregame", "mtm_host", "");
  const uint32_t port = config->GetUInt("pregame", "mtm_port", 30140);
  p.port = port > 0 && port <= 65535 ? static_cast<uint16_t>(port) : uint16_t{30140};
  p.accessKey = config->GetString("pregame", "mtm_access_key", "kq4tz");
  return p;
}

CPGMenuINetLobby::CPGMenuINetLobby(CUIWidget* desktop, const std::u16string& /*playerName*/, CPGMain* main,
                                   int32_t previousMenuId)
    : CPGStandInMenu(desktop, CPGLayoutFile(pglayout::kInternetMenu, false), main, previousMenuId, kPGMenuINetLobby,
                     kPGMenuMain, "PgMnuMainInternet"),
      m_service(SMtMServiceParams::FromConfig()) {}

CPGMenuCampaignAddon2::CPGMenuCampaignAddon2(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId)
    : CPGStandInMenu(desktop, CPGLayoutFile(pglayout::kCampaignAddon2Menu, false), main, previousMenuId,
                     kPGMenuCampaignAddon2, kPGMenuSingleplayer, "PGSingleplayerCampaign") {}

CPGMenuCampaignAddon2::CPGMenuCampaignAddon2(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId, EPGWideLayout)
    : CPGStandInMenu(desktop, CPGLayoutFile(pglayout::kCampaignAddon2Menu, true), main, previousMenuId,
                     kPGMenuCampaignAddon2, kPGMenuSingleplayer, "PGSingleplayerCampaign") {}
