#pragma once
// Screens that only lead back, standing in for the ones their own work
// builds: the second add-on's campaign. They load their real layout files,
// so that the way there and back is the real one.

#include <cstdint>
#include <string>

#include "pg/PGMenuBase.h"
#include "ui/UIDialog.h"
#include "ui/UIScreenLayout.h"

class CPGLayoutFile;

// Marker of the wide-screen ("_01") constructors.
enum EPGWideLayout { kPGWideLayout };

// A screen through the constructor the wide-screen flag asks for.
template <class T, class... A>
T* PGCreateForScreen(A... args) {
  if (UIIsWideScreen()) return new T(args..., kPGWideLayout);
  return new T(args...);
}

// A menu whose only way is back (the shared back button or Escape).
class CPGStandInMenu : public CPGMenuBase {
 public:
  // The title is the text of `titleTag`: the entry that leads here.
  CPGStandInMenu(CUIWidget* desktop, CPGLayoutFile&& layout, CPGMain* main, int32_t previousMenuId, int32_t menuId,
                 int32_t backMenuId, const char* titleTag);
  int32_t GetMenuId() const override { return m_menuId; }
  // To a new main menu or single-player menu, as the real screen goes back.
  void Back() override;
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;

 private:
  int32_t m_menuId;
  int32_t m_backMenuId;
};

class CPGMenuCampaignAddon2 final : public CPGStandInMenu {
 public:
  CPGMenuCampaignAddon2(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId);
  CPGMenuCampaignAddon2(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId, EPGWideLayout);
};
