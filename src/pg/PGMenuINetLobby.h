#pragma once
// The Internet lobby: the game channels of the matchmaking service in a
// five-column list, refreshed every few seconds with at most one request
// outstanding, the lobby chat, the avatar a game takes along, and the ways on:
// the Internet host set-up, or (once a channel is entered) a client room.
// The set-up menu and the rooms come back here.

#include <cstdint>
#include <string>
#include <vector>

#include "mtm/MtMDefines.h"
#include "pg/PGMenuBase.h"
#include "pg/PGMtMListener.h"
#include "pg/PGSetupRecords.h"

class CGUICreateLoadAvatarWidget;
class CMtMMain;
class CUIKeyboardEvent;
class CUIListView;

struct SINetLobbyRow {
  SMtMChannel Channel;  // as last listed
  int32_t RowId = -1;
};

class CPGMenuINetLobby final : public CPGMenuBase, public CPGMtMListener {
 public:
  static constexpr const char* kHostButton = "pg_menu_inet_lobby_host_btn";
  static constexpr const char* kJoinButton = "pg_menu_inet_lobby_join_btn";
  static constexpr const char* kChannelList = "pg_menu_inet_lobby_hosts_listview";
  static constexpr const char* kAvatarWidget = "pg_menu_inet_lobby_createloadavatar_widget";
  static constexpr uint32_t kChannelListSize = 500;
  static constexpr float kChannelListPause = 5.0f;
  // The lobby never asks for a password: its channels carry no key.
  static constexpr const char* kJoinPassword = "lobbyjoi";

  CPGMenuINetLobby(CUIWidget* desktop, const std::u16string& playerName, CPGMain* main, int32_t previousMenuId);
  ~CPGMenuINetLobby() override;

  int32_t GetMenuId() const override { return kPGMenuINetLobby; }
  // Ends the service and the connection and goes to the main menu.
  void Back() override;
  void Update() override;
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;

  void OnChannelList(const std::vector<SMtMChannel>& channels) override;
  void OnChannelJoined(uint32_t result, uint32_t idLow, uint32_t idHigh,
                       const std::vector<std::string>& hostAddresses) override;
  void OnDisconnected() override;

  void OnHostClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnJoinClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnChannelSelected(CUIListView* list, const CUIWidget* row);
  void OnAvatarFileChosen(CUIWidget* sender, std::string name, unsigned char product);

  void AddChannelRow(const SMtMChannel& channel);
  void UpdateChannelRow(const SMtMChannel& channel);
  void RemoveChannelRow(const SMtMChannel& channel);

  const std::vector<SINetLobbyRow>& GetRows() const { return m_rows; }
  CUIListView* GetChannelList() const { return m_list; }
  CGUICreateLoadAvatarWidget* GetAvatarWidget() const { return m_avatar; }
  const std::u16string& GetPlayerName() const { return m_playerName; }
  // A channel list asked for and not yet answered.
  bool IsChannelListRequested() const { return m_listRequested; }

 private:
  void SetDefaultProperties();
  void BuildChannelColumns();
  // The table entry of the selected row, or null.
  const SINetLobbyRow* SelectedRow() const;
  CMtMMain* Matchmaking() const;

  CUIListView* m_list = nullptr;
  CGUICreateLoadAvatarWidget* m_avatar = nullptr;
  float m_lastListTime = 0;
  std::vector<SMtMChannel> m_previous;
  std::vector<SINetLobbyRow> m_rows;
  std::u16string m_playerName;
  uint8_t m_avatarProduct = kProductBase;
  SINetClientSetup m_pvpSetup;
  SINetClientSetup m_coopSetup;
  bool m_listRequested = false;
  // A join this lobby asked for and not yet answered: the chat panel's own
  // joins are answered to every listener, and their refusals are its own.
  bool m_joinPending = false;
};
