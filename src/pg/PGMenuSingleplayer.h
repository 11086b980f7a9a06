#pragma once
// The hub of single-player games below the main menu: the second add-on's
// campaign and skirmish (both only with that add-on), domination, options,
// and back to the main menu (also Escape).

#include <cstdint>

#include "pg/PGMenuBase.h"
#include "pg/PGStandIns.h"

class CPGMenuSingleplayer final : public CPGMenuBase {
 public:
  CPGMenuSingleplayer(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId);
  CPGMenuSingleplayer(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId, EPGWideLayout);
  static CPGMenuSingleplayer* Create(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId);

  int32_t GetMenuId() const override { return kPGMenuSingleplayer; }
  void Back() override;
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;

  void OnCampaignAddon2Clicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnSkirmishClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnDominationClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnOptionsClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnBackClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnOptionsClosed(CUIDialog* dialog, EMessageBoxResult result);

 private:
  CPGMenuSingleplayer(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId, bool wide);
  void BindWidgets();
};
