#pragma once
// The LAN host set-up menu: the host chooses the game type (versus,
// cooperative or domination), the game's name, the avatar, the map and its
// team setup, then hosts: the checks of the choices, and the versus or
// cooperative host room. LAN games always carry the second add-on's content.

#include <cstdint>
#include <string>

#include "pg/PGSetupHostMenu.h"

class CUIKeyboardEvent;

class CPGMenuLANPvPSetupHost final : public CPGSetupHostMenu {
 public:
  static const SPGSetupHostNames kNames;
  static constexpr const char* kMapsView = "pg_menu_lan_pvp_setup_host_maps_view";
  static constexpr const char* kOkButton = "pg_menu_lan_pvp_setup_host_ok_btn";
  static constexpr const char* kTeamSetups = "pg_menu_lan_pvp_setup_host_teamsetups_drop_down_static";
  static constexpr const char* kGameNameEdit = "pg_menu_lan_pvp_setup_host_game_name_edit";
  static constexpr const char* kGameTypeDrop = "pg_menu_lan_setup_host_gametype_drop";
  static constexpr const char* kMinimapLabel = "pg_menu_lan_pvp_setup_host_minimap_label";
  static constexpr const char* kMapNameLabel = "pg_menu_lan_pvp_setup_host_mapname_label";
  static constexpr const char* kAvatarWidget = "pg_menu_lan_setup_host_createloadavatar_widget";
  static constexpr const char* kMapEntryButton = CPGSetupHostMenu::kMapEntryButton;

  // `gameMode` 2 (cooperative) or 3 (versus), as the browser read it.
  CPGMenuLANPvPSetupHost(CUIWidget* desktop, const std::u16string& playerName, CPGMain* main, uint32_t gameMode,
                         int32_t previousMenuId);
  ~CPGMenuLANPvPSetupHost() override;

  int32_t GetMenuId() const override { return kPGMenuLANPvPSetupHost; }
  // Ends the LAN connection and goes back to the browser.
  void Back() override;

  void SetAddon2FeaturesEnabled(bool enabled);
  // The LAN menu rebuilds the official list whichever view is shown.
  void OnOfficialMaps(CUIWidget* sender, const CUIMouseEvent* e) override;
  // The checks of the choices, then the host room of the game mode.
  void OnHostClicked(CUIWidget* sender, const CUIMouseEvent* e) override;
  // Each key released in the game-name edit: its text is both records' name.
  void OnGameNameKeyUp(CUIWidget* sender, const CUIKeyboardEvent* e);

 protected:
  void InitContent() override;
  void UpdateAvatarFilter() override;
  bool NewAvatarLevelCounts() const override { return false; }
  bool SearchesAddon1Maps() const override { return !m_addon2; }

 private:
  bool m_addon2 = false;
};
