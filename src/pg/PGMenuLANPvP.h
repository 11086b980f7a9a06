#pragma once
// The LAN session browser: it keeps the LAN connection searching for hosted
// games, lists every session that answers (host, map, game type, players,
// open or running), lets the player choose the avatar a cooperative game
// takes along, and joins the chosen session's room. The LAN rooms and the
// nickname dialog lead here.

#include <cstdint>
#include <string>
#include <vector>

#include "net/NetListeners.h"
#include "net/NetTypes.h"
#include "pg/PGMenuBase.h"
#include "pg/PGSetupRecords.h"

class CGUICreateLoadAvatarWidget;
class CNetConnection;
class CNetEnumeratedSession;
class CUIButton;
class CUIListView;

struct SLANSessionRow {
  SNetGuid Instance;
  int32_t RowId = -1;
};

// The map cell of a listed session: cooperative names are cut after 18
// characters and followed by the map's level range when it is known, other
// names after 25.
std::u16string PGFormatSessionMapName(const std::u16string& displayName, uint8_t gameMode, bool hasLevels,
                                      uint32_t minLevel, uint32_t maxLevel);

// The five columns of a game list (host, map, game type, players, status):
// widgets "<prefix><key>_column_widget" with a header button
// "<prefix><key>_column_btn" that sorts nothing.
void PGBuildSessionColumns(CUIListView& list, const std::string& prefix, const char* const (&tags)[5]);

// The cells of one listed game, named by the list that shows it; the map
// cell's text follows PGFormatSessionMapName over the local map's title.
struct SPGSessionCellNames {
  const char* host;
  const char* gameType;
  const char* map;
  const char* players;
  const char* status;
};
struct SPGSessionCells {
  CUIButton* host = nullptr;
  CUIButton* map = nullptr;
  CUIButton* gameType = nullptr;
  CUIButton* players = nullptr;
  CUIButton* status = nullptr;
};
SPGSessionCells PGNewSessionCells(const SPGSessionCellNames& names, const std::u16string& host, uint32_t gameMode,
                                  uint8_t product, const std::string& mapPath, const std::u16string& players,
                                  bool closed);
// Adds the row (host cell first) and returns its id.
int32_t PGAddSessionRow(CUIListView& list, const SPGSessionCells& cells);
// The players and status cells of a listed game.
void PGUpdateSessionRow(CUIListView& list, int32_t rowId, const std::u16string& players, bool closed);

class CPGMenuLANPvP final : public CPGMenuBase, public CNetConnectionListenerDPlay {
 public:
  static constexpr const char* kHostButton = "pg_menu_lan_pvp_host_btn";
  static constexpr const char* kJoinButton = "pg_menu_lan_pvp_join_btn";
  static constexpr const char* kSessionList = "pg_menu_lan_pvp_hosts_listview";
  static constexpr const char* kAvatarWidget = "pg_menu_lan_lobby_createloadavatar_widget";

  // Makes the LAN connection when there is none and starts the search.
  CPGMenuLANPvP(CUIWidget* desktop, const std::u16string& playerName, CPGMain* main, int32_t previousMenuId);
  ~CPGMenuLANPvP() override;

  int32_t GetMenuId() const override { return kPGMenuLANPvP; }
  // Ends the LAN connection and goes back to the main menu.
  void Back() override;

  void OnSessionFound(SNetGuid instance) override;
  void OnSessionUpdated(SNetGuid instance) override;
  void OnSessionLost(SNetGuid instance) override;

  void OnHostClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnJoinClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnSessionSelected(CUIListView* list, const CUIWidget* row);
  void OnAvatarFileChosen(CUIWidget* sender, std::string name, unsigned char product);

  const std::vector<SLANSessionRow>& GetRows() const { return m_rows; }
  CUIListView* GetSessionList() const { return m_list; }
  CGUICreateLoadAvatarWidget* GetAvatarWidget() const { return m_avatar; }
  const std::u16string& GetPlayerName() const { return m_playerName; }

 private:
  void SetDefaultProperties();
  void BuildSessionColumns();
  void Unregister();
  // The selected session and its description; false when there is none or
  // its description does not read.
  bool SelectedSession(CNetEnumeratedSession*& session, SSessionInfo& info);

  CUIListView* m_list = nullptr;
  CGUICreateLoadAvatarWidget* m_avatar = nullptr;
  std::vector<SLANSessionRow> m_rows;
  std::u16string m_playerName;
  SLANClientSetup m_pvpSetup;
  SLANClientSetup m_coopSetup;
  CNetConnection* m_registered = nullptr;
};
