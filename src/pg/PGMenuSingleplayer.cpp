/*
 * Binds the buttons of the single-player hub to handlers that replace this menu with another one
 * or lay the options dialog over it. The public constructors differ only in the layout flag they
 * hand to the private one, which loads the layout through the base and then binds the widgets.
 * Leaving the menu goes through SwitchToNew with a lambda that builds the successor, while the
 * options dialog becomes a child and reports back through a delegate.
 */
#include "pg/PGMenuSingleplayer.h"

#include <exception>

#include "gui/GUIDialogOptions.h"
#include "gui/GUIHelpers.h"
#include "gui/GUILocalization.h"
#include "pg/PGLayoutFile.h"
#include "pg/PGLayoutNames.h"
#include "pg/PGMenuCampaignAddon2.h"
#include "pg/PGMenuMain.h"
#include "pg/PGMenuSkirmishSetup.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UIScreenLayout.h"

CPGMenuSingleplayer::CPGMenuSingleplayer(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId)
    : CPGMenuSingleplayer(desktop, main, previousMenuId, false) {}

CPGMenuSingleplayer::CPGMenuSingleplayer(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId, EPGWideLayout)
    : CPGMenuSingleplayer(desktop, main, previousMenuId, true) {}

CPGMenuSingleplayer::CPGMenuSingleplayer(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId, bool wide)
    : CPGMenuBase(desktop, CPGLayoutFile(pglayout::kSingleplayerMenu, wide), main, previousMenuId) {
  BindWidgets();
}

CPGMenuSingleplayer* CPGMenuSingleplayer::Create(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId) {
  return PGCreateForScreen<CPGMenuSingleplayer>(desktop, main, previousMenuId);
}

void CPGMenuSingleplayer::BindWidgets() {
  SetTitle(GetLocalizedText("PGSingleplayerTitle"));
  BindClick(Require("pg_menu_singleplayer_back_btn"), &CPGMenuSingleplayer::OnBackClicked);
  BindClick(Require("pg_menu_singleplayer_option_btn"), &CPGMenuSingleplayer::OnOptionsClicked);
  const bool addon2 = IsAddon2Installed();
  CUIWidget& campaign = Require("pg_menu_singleplayer_campaign_addon2_btn");
  // Without the add-on the campaign and skirmish buttons are only hidden: both are still looked up
  // and bound, so the layout has to name them either way.
  campaign.SetVisible(addon2 ? 1 : 0);
  BindClick(campaign, &CPGMenuSingleplayer::OnCampaignAddon2Clicked);
  CUIWidget& skirmish = Require("pg_menu_singleplayer_skirmish_btn");
  skirmish.SetVisible(addon2 ? 1 : 0);
  BindClick(skirmish, &CPGMenuSingleplayer::OnSkirmishClicked);
  BindClick(Require("pg_menu_singleplayer_domination_btn"), &CPGMenuSingleplayer::OnDominationClicked);
  HideBaseButtons();
}

void CPGMenuSingleplayer::Back() {
  SwitchToNew([&] { return CPGMenuMain::Create(CUIDesktop::Instance(), GetMain(), kPGMenuSingleplayer); });
}

int32_t CPGMenuSingleplayer::OnKeyUp(const CUIKeyboardEvent* e) {
  // Other keys return 0 and change nothing; Escape returns 1 after the switch.
  if (e->GetKey() != kPGKeyEscape) return 0;
  Back();
  return 1;
}

void CPGMenuSingleplayer::OnCampaignAddon2Clicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  SwitchToNew([&] {
    return PGCreateForScreen<CPGMenuCampaignAddon2>(static_cast<CUIWidget*>(nullptr), GetMain(), kPGMenuSingleplayer);
  });
}

void CPGMenuSingleplayer::OnSkirmishClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  SwitchToNew([&] { return PGCreateForScreen<CPGMenuSkirmishSetup>(static_cast<CUIWidget*>(nullptr), GetMain(),
                                                   int32_t{kPGMenuSingleplayer}, uint8_t{0}); });
}

void CPGMenuSingleplayer::OnDominationClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  // Opens the same setup menu as skirmish; only the last argument differs, 1 here and 0 there.
  SwitchToNew([&] { return PGCreateForScreen<CPGMenuSkirmishSetup>(static_cast<CUIWidget*>(nullptr), GetMain(),
                                                   int32_t{kPGMenuSingleplayer}, uint8_t{1}); });
}

void CPGMenuSingleplayer::OnOptionsClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  try {
    // Always the standard layout, also on wide screens.
    auto* dialog = new CGUIDialogOptions(this, 0);
    // The delegate is set before the dialog joins the menu, so a result cannot arrive without a
    // handler.
    dialog->SetResultDelegate(CBaseDelegateImpl2<CPGMenuSingleplayer, CUIDialog*, EMessageBoxResult>(
        this, &CPGMenuSingleplayer::OnOptionsClosed));
    dialog->SetModal(1);
    AddChild(dialog);
  } catch (const std::exception& e) {
    // A failure while the dialog is built ends here, and the hub stays in use.
    LogScreenError("The options cannot be shown", e);
  }
}

void CPGMenuSingleplayer::OnBackClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) { Back(); }

void CPGMenuSingleplayer::OnOptionsClosed(CUIDialog* dialog, EMessageBoxResult /*result*/) {
  // This runs inside the dialog's own result callback, so the close is posted as an event instead
  // of being done on the spot.
  CUIDesktop::Instance()->PostEvent(new CUICloseEvent(dialog));
}
