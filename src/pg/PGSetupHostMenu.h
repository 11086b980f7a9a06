#pragma once
// What the LAN and Internet host set-up menus share: the host chooses the
// game type (versus, cooperative or domination), the game's name, the avatar,
// the content, the map and its team setup; the twins differ in widget names,
// the content they offer, going back and the way to the host room.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "pg/PGHostMapList.h"
#include "pg/PGMapPreview.h"
#include "pg/PGMenuBase.h"
#include "pg/PGSetupRecords.h"

class CGUICreateLoadAvatarWidget;
class CUIButton;
class CUIDropDown;
class CUIEdit;
class CUIScrollView;

// The layout and widget names of one set-up menu.
struct SPGSetupHostNames {
  const char* layout;
  bool wideTwin;  // a "_01" layout for wide screens
  const char* titleTag;
  const char* mapsView;
  const char* okButton;
  const char* teamSetups;
  const char* gameNameEdit;
  const char* passwordEdit;
  const char* passwordLabel;
  const char* gameTypeDrop;
  const char* gameTypeEntries[3];  // versus, cooperative, domination
  const char* minimapLabel;
  const char* mapNameLabel;
  const char* avatarWidget;
  const char* officialTab;
  const char* communityTab;
  const char* teamSetupEntry;
  const char* modeKey;  // "pregame" key of the game mode
  const char* className;  // names the menu in the report of an invalid game mode
};

// Co-op savegames "<stem>~*.sav" of the product's co-op folder exist (an
// empty stem has none).
bool PGHasCoopSavegames(const std::string& stem, uint32_t product);

class CPGSetupHostMenu : public CPGMenuBase {
 public:
  // Every map entry has this name, in both menus.
  static constexpr const char* kMapEntryButton = "pg_menu_lan_pvp_setup_host_pvp_map_entry_btn";

  ~CPGSetupHostMenu() override;

  void SetCurrentGameMode(uint32_t gameMode);
  void RefreshMapList(uint32_t community);
  void FillTeamSetups(const SPGHostMapEntry& entry);
  void UpdateMapEntryColors();
  // The picture beside the map, else the preview stored in the map, else the
  // placeholder, on the minimap label.
  void ShowMinimapPreview(const SPGHostMapEntry& entry);

  void OnGameTypePvP(CUIWidget* sender, const CUIMouseEvent* e);
  void OnGameTypeCoop(CUIWidget* sender, const CUIMouseEvent* e);
  void OnGameTypeDomination(CUIWidget* sender, const CUIMouseEvent* e);
  virtual void OnOfficialMaps(CUIWidget* sender, const CUIMouseEvent* e);
  void OnCommunityMaps(CUIWidget* sender, const CUIMouseEvent* e);
  void OnMapEntryClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnAvatarChanged(CUIWidget* sender, unsigned char value);
  void OnAvatarFileChosen(CUIWidget* sender, std::string name, unsigned char product);
  virtual void OnHostClicked(CUIWidget* sender, const CUIMouseEvent* e) = 0;

  uint32_t GetGameMode() const { return m_gameMode; }
  bool IsDomination() const { return m_domination; }
  const SPGHostSetup& GetPvPSetup() const { return m_pvpSetup; }
  const SPGHostSetup& GetCoopSetup() const { return m_coopSetup; }
  const std::map<CUIWidget*, SPGHostMapEntry>& GetMapEntries() const { return m_entries; }
  CUIScrollView* GetMapView() const { return m_mapView; }
  CUIDropDown* GetGameTypeDrop() const { return m_gameType; }
  CUIDropDown* GetTeamSetupDrop() const { return m_teamSetups; }
  CGUICreateLoadAvatarWidget* GetAvatarWidget() const { return m_avatar; }

 protected:
  // `gameMode` 2 (cooperative) or 3 (versus); the twin's constructor ends
  // with InitWidgets.
  CPGSetupHostMenu(CUIWidget* desktop, const SPGSetupHostNames& names, const std::u16string& playerName,
                   CPGMain* main, uint32_t gameMode, int32_t previousMenuId);
  // The widgets of the names table; the content is the twin's (InitContent).
  void InitWidgets();
  virtual void InitContent() = 0;
  // Which products' avatars the avatar widget offers.
  virtual void UpdateAvatarFilter() = 0;
  // Whether a new avatar being created gives the map colours its level.
  virtual bool NewAvatarLevelCounts() const = 0;
  // Whether the first add-on's maps are searched.
  virtual bool SearchesAddon1Maps() const = 0;
  // The avatar widget's calls of a content switch: the templates, the view
  // of the game mode, the active product (also of both records) and import.
  void ApplyContent(const std::vector<uint32_t>& templates, uint8_t product, bool import);
  // The game name and the chosen team setup's index into both records; the name.
  std::u16string StoreNameAndTeamSetup();
  // Each shows its refusal and returns false: an empty or all-blank game
  // name; no team setup, or one without a place a human may take (the host
  // must have one); a new avatar with an empty or all-blank name.
  bool CheckGameName(const std::u16string& name);
  bool CheckTeamSetup();
  bool CheckNewAvatarName();
  // Switches to the host room that `make` builds. A room that cannot be
  // built (its session cannot be hosted) leaves this menu, which tells the
  // player why in their words (ShowHostFailure); false then.
  bool OpenHostRoom(const std::function<CPGMenuBase*()>& make);
  // A modal OK box with the caption "MBTopicError".
  virtual void ShowHostFailure(const std::u16string& text);
  // A name that is not empty and holds only U+0020.
  static bool IsOnlyBlanks(const std::u16string& text);
  // The file name of the avatar's base-game savegame, without ".sav".
  std::string AvatarSaveStem() const;
  // Co-op savegames "<stem>~*.sav" of the base game exist.
  static bool HasCoopSavegames(const std::string& stem) { return PGHasCoopSavegames(stem, kProductBase); }
  SPGHostSetup& SetupOfMode() { return m_gameMode == kPGGameModeCoop ? m_coopSetup : m_pvpSetup; }

  const SPGSetupHostNames& m_names;
  std::u16string m_playerName;
  uint32_t m_gameMode;
  uint32_t m_community = 0;
  bool m_addon1 = false;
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
  CPGMapPreview m_preview;
  CUIWidget* m_mapName = nullptr;
  CGUICreateLoadAvatarWidget* m_avatar = nullptr;
};
