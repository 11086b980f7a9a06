#pragma once
// The first skirmish menu: the map (the official or the community list, or
// the second add-on's domination maps) and the avatar whose role-playing
// data the player takes into the game. OK opens the prepare menu; it is
// enabled only while a map is chosen and an avatar is there.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "pg/PGMapPreview.h"
#include "pg/PGMenuBase.h"
#include "pg/PGSkirmishSettings.h"
#include "pg/PGStandIns.h"

class CGUICreateLoadAvatarWidget;
class CUIDropDown;
class CUIScrollView;

struct SSkirmishMapEntry {
  std::string fileName;
  std::string folder;
  std::u16string displayName;
  uint8_t product = 1;
};

// The placeholder of a map without a preview.
inline constexpr const char* kPGDummyMinimap = "base/gfx/ui/main_menu/dummy_minimap.bmp";

// The picture "UI\minimappregame.jpg" in the folder named after the map
// beside it, when it exists; else empty.
std::string PGFindMapPreviewPicture(const std::string& folder, const std::string& mapFile);

class CPGMenuSkirmishSetup final : public CPGMenuBase {
 public:
  static constexpr const char* kBasePvpFolder = ".\\base\\map\\PVP";
  static constexpr const char* kAddon2PvpFolder = ".\\addon2\\map\\pvp";
  static constexpr const char* kCommunityFolder = ".\\base\\map\\PvPCommunity";
  static constexpr const char* kDominationFolder = ".\\addon2\\map\\Dom";
  static constexpr const char* kMapEntryButton = "pg_menu_lan_pvp_setup_host_pvp_map_entry_btn";

  CPGMenuSkirmishSetup(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId, uint8_t domination);
  CPGMenuSkirmishSetup(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId, uint8_t domination, EPGWideLayout);
  ~CPGMenuSkirmishSetup() override;

  int32_t GetMenuId() const override { return kPGMenuSkirmishSetup; }
  void Back() override;
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;
  // The avatar panel changes its avatar by itself: OK follows it.
  void Update() override;

  void FillMapList(uint32_t community);
  void OnMapClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnOkClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnOfficialMapsClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnUserMapsClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnAvatarSelected(CUIWidget* sender, std::string name, unsigned char product);
  // Reads the party of the avatar savegame (a path below the save folder)
  // into the avatar panel; a savegame that cannot be read is shown in a
  // message box and leaves the menu without an avatar.
  void LoadAvatarFile(const std::string& path);
  void OnCreepsSelected(CUIDropDown* dropDown, const CUIWidget* entry);
  void OnRevealMapSelected(CUIDropDown* dropDown, const CUIWidget* entry);

  uint8_t IsDomination() const { return m_domination; }
  const SSkirmishSettings& GetSettings() const { return m_settings; }
  const std::map<CUIWidget*, SSkirmishMapEntry>& GetMapEntries() const { return m_entries; }
  // The map entry buttons in list order.
  std::vector<CUIWidget*> GetMapButtons() const;
  CGUICreateLoadAvatarWidget& GetAvatarWidget() const { return *m_avatarWidget; }
  const std::string& GetPreviewTexture() const { return m_previewTexture; }
  // How many times the list was filled.
  uint32_t GetFillCount() const { return m_fillCount; }
  // Enables OK exactly when a map is chosen and an avatar is there.
  void UpdateOkButton();

 private:
  CPGMenuSkirmishSetup(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId, uint8_t domination, bool wide);
  void InitWidgets();
  void InitAvatarWidget();
  void AvatarLoadFailed(const std::string& why);
  void FillDropDown(const std::string& name, void (CPGMenuSkirmishSetup::*handler)(CUIDropDown*, const CUIWidget*),
                    const char* onButton, const char* onTag, const char* offButton, const char* offTag,
                    int32_t selected);
  void ShowMapPreview(const SSkirmishMapEntry& entry);
  // False when the map has no team setup.
  bool LoadMapTeamSetup(const SSkirmishMapEntry& entry);
  void Choose(const SSkirmishMapEntry& entry);

  uint8_t m_domination;
  uint32_t m_community = 0;
  uint32_t m_fillCount = 0;
  bool m_mapChosen = false;
  SSkirmishSettings m_settings;
  std::map<CUIWidget*, SSkirmishMapEntry> m_entries;
  CGUICreateLoadAvatarWidget* m_avatarWidget = nullptr;
  CUIScrollView* m_mapView = nullptr;
  CUIButton* m_ok = nullptr;
  CUIWidget* m_minimap = nullptr;
  CUIWidget* m_selectedMap = nullptr;
  std::string m_previewTexture;
  CPGMapPreview m_preview;
};
