/*
 * Builds a menu whose way out, Back, opens either the single-player menu or the main menu, chosen
 * by the id given at construction. CPGMenuCampaignAddon2 supplies the layout, ids and title tag;
 * the base constructor sets the title, and OnKeyUp turns Escape into Back.
 */
#include "pg/PGStandIns.h"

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
  // An id other than kPGMenuSingleplayer leads to the main menu. Either way this menu's own id
  // goes along to the new one.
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

CPGMenuCampaignAddon2::CPGMenuCampaignAddon2(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId)
    : CPGStandInMenu(desktop, CPGLayoutFile(pglayout::kCampaignAddon2Menu, false), main, previousMenuId,
                     kPGMenuCampaignAddon2, kPGMenuSingleplayer, "PGSingleplayerCampaign") {}

// The unnamed marker only picks this overload, which PGCreateForScreen calls on a wide screen; it
// differs from the one above in the true passed to CPGLayoutFile.
CPGMenuCampaignAddon2::CPGMenuCampaignAddon2(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId, EPGWideLayout)
    : CPGStandInMenu(desktop, CPGLayoutFile(pglayout::kCampaignAddon2Menu, true), main, previousMenuId,
                     kPGMenuCampaignAddon2, kPGMenuSingleplayer, "PGSingleplayerCampaign") {}
