#pragma once
// The LAN client rooms: a player who joins a host's game waits here for the
// start. A room joins the session the browser picked, reads the session's
// description and the map's team setup, mirrors the host's places, lets the
// player say whether he is ready (in a versus game also choose his team;
// fraction and colour where the map leaves them free), starts with the host
// and goes back to the browser afterwards. The cooperative and versus rooms
// differ in names, the team column, computer places and the avatar files.

#include <cstdint>
#include <string>

#include "net/NetListeners.h"
#include "pg/PGMultiplayerClientBase.h"
#include "pg/PGSetupRecords.h"

class CNetJoinPendingSession;
class IGUIPregameChat;

// The layout and names of one LAN client room.
struct SPGLANClientNames {
  const char* layout;
  bool wideTwin;  // a "_01" layout for wide screens
  const char* chat;
  const char* minimapLabel;
  const char* prefix;
  const char* joinTag;
  const char* updateTag;
  const char* titleTag;
  bool internet;
};

class CPGLANPrepareClient : public CPGMultiplayerClientBase, public CNetJoinPendingSessionListener {
 public:
  ~CPGLANPrepareClient() override;

  uint8_t GetProduct() const override { return m_setup.Product; }
  float GetFractionColumnWidth() const override { return m_cellWidth; }
  float GetColorColumnWidth() const override { return m_cellWidth; }
  int32_t GetColorColumn() const override { return m_coop ? 1 : 2; }
  bool IsCoop() const override { return m_coop; }

  // Attaches the joined session once the connection has it, then the menu's update.
  void Update() override;
  // Leaves the session (or the join) for the browser or the lobby.
  void Back() override;

  void OnJoinFailed(uint32_t reason) override;
  void OnJoinSucceeded() override;
  void OnJoinFailedClosed(CUIDialog* dialog, EMessageBoxResult result);
  void OnSessionTerminated(uint32_t result) override;

  // The session's description and the map: the places. False (a box, then
  // back) when the description does not read or its map may not be opened.
  bool OnSessionJoined();
  void AddPlayerRow(SPlayerSlot& slot) override;
  void ApplySlotInfo(const SPlayerSlotInfo& info) override;
  void OnStatusSelected(CUIDropDown* dropDown, const CUIWidget* entry);
  void OnTeamSelected(CUIDropDown* dropDown, const CUIWidget* entry);
  void OnGameStartReceived(const SPlayerStartEntry& entry) override;
  void OnGameWidgetClosed(CUIWidget* sender, const CUICloseEvent* e) override;

  const SLANClientSetup& GetClientSetup() const { return m_setup; }

 protected:
  // Starts joining the set-up's session at once (the LAN rooms: the set-up
  // names the session; the Internet rooms join themselves, later).
  CPGLANPrepareClient(CUIWidget* desktop, const SLANClientSetup& setup, CPGMain* main, int32_t previousMenuId,
                      const SPGLANClientNames& names, bool coop);
  // The menu the room goes back to.
  virtual CPGMenuBase* NewReturnMenu();
  // Whether the game's avatar is kept: the Internet versus room keeps none.
  virtual bool SavesAvatar() const { return true; }
  void SaveAvatarOfGame();
  void ForgetPending();
  // Unregisters from the pending join, the joined session and the chat's
  // session, before the connection that owns them goes.
  void DetachFromConnection();

  CNetJoinPendingSession* m_pending = nullptr;

 private:
  CUIWidget* NewCellLabel(const std::string& suffix, const std::u16string& text, float width, bool centred);
  CUIWidget* NewChoice(const std::vector<std::u16string>& entries, int32_t selected,
                       void (CPGLANPrepareClient::*delegate)(CUIDropDown*, const CUIWidget*));
  void ShowErrorBox(const std::u16string& text);
  bool IsOwn(const SPlayerSlotInfo& info) const;

  const SPGLANClientNames& m_names;
  const bool m_coop;
  const float m_cellWidth;
  SLANClientSetup m_setup;
  CUIWidget* m_minimapLabel = nullptr;
  uint16_t m_levelAtStart = 0;
  IGUIPregameChat* m_chat = nullptr;
  bool m_leaving = false;
};

// The cooperative room: computer places play along unlisted; the avatar is
// saved at the start and when the game closes.
class CPGMenuLANCoopPrepareClient final : public CPGLANPrepareClient {
 public:
  static const SPGLANClientNames kNames;
  static constexpr float kCellWidth = 177.0f;

  CPGMenuLANCoopPrepareClient(CUIWidget* desktop, const SLANClientSetup& setup, CPGMain* main,
                              int32_t previousMenuId);
  int32_t GetMenuId() const override { return kPGMenuLANCoopPrepareClient; }
};

// The versus room: every place listed with its team, the own team a choice;
// the avatar is saved when the game closes.
class CPGMenuLANPvPPrepareClient final : public CPGLANPrepareClient {
 public:
  static const SPGLANClientNames kNames;
  static constexpr float kCellWidth = 133.0f;

  CPGMenuLANPvPPrepareClient(CUIWidget* desktop, const SLANClientSetup& setup, CPGMain* main, int32_t previousMenuId);
  int32_t GetMenuId() const override { return kPGMenuLANPvPPrepareClient; }
};
