#pragma once
// The LAN host set-up menu: the host chooses the game type (versus,
// cooperative or domination), the game's name, the avatar, the map and its
// team setup, then hosts: the checks of the choices, and the versus or
// cooperative host room. LAN games always carry the second add-on's content.

#include <cstdint>
#include <map>
#include <string>

#include "pg/PGHostMapList.h"
#include "pg/PGMenuBase.h"
#include "pg/PGSetupRecords.h"

class CGUICreateLoadAvatarWidget;
class CUIButton;
class CUIDropDown;
class CUIEdit;
class CUIScrollView;

class CPGMenuLANPvPSetupHost final : public CPGMenuBase {
 public:
  static constexpr const char* kMapsView = "pg_menu_lan_pvp_setup_host_maps_view";
  static constexpr const char* kOkButton = "pg_menu_lan_pvp_setup_host_ok_btn";
  static constexpr const char* kTeamSetups = "pg_menu_lan_pvp_setup_host_teamsetups_drop_down_static";
  static constexpr const char* kGameNameEdit = "pg_menu_lan_pvp_setup_host_game_name_edit";
  static constexpr const char* kGameTypeDrop = "pg_menu_lan_setup_host_gametype_drop";
  static constexpr const char* kMinimapLabel = "pg_menu_lan_pvp_setup_host_minimap_label";
  static constexpr const char* kMapNameLabel = "pg_menu_lan_pvp_setup_host_mapname_label";
  static constexpr const char* kAvatarWidget = "pg_menu_lan_setup_host_createloadavatar_widget";
  static constexpr const char* kMapEntryButton = "pg_menu_lan_pvp_setup_host_pvp_map_entry_btn";

  // `gameMode` 2 (cooperative) or 3 (versus), as the browser read it.
  CPGMenuLANPvPSetupHost(CUIWidget* desktop, const std::u16string& playerName, CPGMain* main, uint32_t gameMode,
                         int32_t previousMenuId);
  ~CPGMenuLANPvPSetupHost() override;

  int32_t GetMenuId() const override { return kPGMenuLANPvPSetupHost; }
  // Ends the LAN connection and goes back to the browser.
  void Back() override;

  void SetCurrentGameMode(uint32_t gameMode);
  void SetAddon2FeaturesEnabled(bool enabled);
  void RefreshMapList(uint32_t community);
  void FillTeamSetups(const SPGHostMapEntry& entry);
  void UpdateMapEntryColors();

  void OnGameTypePvP(CUIWidget* sender, const CUIMouseEvent* e);
  void OnGameTypeCoop(CUIWidget* sender, const CUIMouseEvent* e);
  void OnGameTypeDomination(CUIWidget* sender, const CUIMouseEvent* e);
  void OnOfficialMaps(CUIWidget* sender, const CUIMouseEvent* e);
  void OnCommunityMaps(CUIWidget* sender, const CUIMouseEvent* e);
  void OnMapEntryClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnAvatarChanged(CUIWidget* sender, unsigned char value);
  void OnAvatarFileChosen(CUIWidget* sender, std::string name, unsigned char product);
  // The checks of the choices, then the host room of the game mode.
  void OnHostClicked(CUIWidget* sender, const CUIMouseEvent* e);

  uint32_t GetGameMode() const { return m_gameMode; }
  bool IsDomination() const { return m_domination; }
  const SPGHostSetup& GetPvPSetup() const { return m_pvpSetup; }
  const SPGHostSetup& GetCoopSetup() const { return m_coopSetup; }
  const std::map<CUIWidget*, SPGHostMapEntry>& GetMapEntries() const { return m_entries; }
  CUIScrollView* GetMapView() const { return m_mapView; }
  CUIDropDown* GetGameTypeDrop() const { return m_gameType; }
  CUIDropDown* GetTeamSetupDrop() const { return m_teamSetups; }
  CGUICreateLoadAvatarWidget* GetAvatarWidget() const { return m_avatar; }

 private:
  void InitWidgets();
  void UpdateAvatarFilter();
  void ShowError(const char* tag);
  SPGHostSetup& SetupOfMode() { return m_gameMode == kPGGameModeCoop ? m_coopSetup : m_pvpSetup; }

  std::u16string m_playerName;
  uint32_t m_gameMode;
  uint32_t m_community = 0;
  bool m_addon1 = false;
  bool m_addon2 = false;
  bool m_domination = false;
  SPGHostSetup m_pvpSetup;
  SPGHostSetup m_coopSetup;
  std::map<CUIWidget*, SPGHostMapEntry> m_entries;
  CUIScrollView* m_mapView = nullptr;
  CUIButton* m_ok = nullptr;
  CUIDropDown* m_teamSetups = nullptr;
  CUIEdit* m_gameName = nullptr;
  CUIDropDown* m_gameType = nullptr;
  CUIWidget* m_minimap = nullptr;
  CUIWidget* m_mapName = nullptr;
  CGUICreateLoadAvatarWidget* m_avatar = nullptr;
};
