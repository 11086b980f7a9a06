#pragma once
// The base of the host rooms: the host's authority over the place table. It
// gives joining players the first open place (or removes them), refuses a
// second player of a name already present, kicks and bans on the host's
// command, keeps the clients' copies of the table current with 707, limits
// the session to the places humans can take and sends every client its start.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "net/NetListeners.h"
#include "pg/PGMultiplayerBase.h"

class CGdTeamManager;
class CNetConnection;
class CNetPlayer;
class IGUIPregameChat;
struct SPGHostSetup;
struct SSessionInfo;

class CPGMultiplayerHostBase : public CPGMultiplayerBase, public CNetConnectionListenerDPlay {
 public:
  static constexpr const char* kKickButton = "pg_prepare_host_kick_btn";
  static constexpr const char* kBanButton = "pg_prepare_host_ban_btn";
  static constexpr const char* kCloseButton = "pg_prepare_host_close_btn";
  // What one client may make the host send, per window of the frame timer: a
  // person changing a setting or toggling Ready sends a few messages a
  // second, each taken and relayed at once; beyond, only the client's last
  // place wish (and whether it asked for the table) is kept, and is taken
  // when its window ends. A flood costs the others one place a window.
  static constexpr float kRelayWindowSeconds = 1.0f;
  static constexpr uint32_t kRelaysPerWindow = 10;

  // Registers with the shell's connection when there is one now.
  CPGMultiplayerHostBase(CUIWidget* desktop, CPGLayoutFile&& layout, CPGMain* main, int32_t previousMenuId);
  ~CPGMultiplayerHostBase() override;

  bool IsHost() const override { return true; }
  void SendSlot(SPlayerSlot& slot) override { BroadcastSlot(slot); }
  // The host's own place and computer places, when their fraction is free.
  bool CanEditSlot(const SPlayerSlot& slot) const override;
  virtual bool IsMapSetupValid() = 0;
  // Tells the session or the lobby how many places humans may take (the
  // Internet rooms: the lobby's member limit).
  virtual void PublishHumanPlaces() {}
  // The start is sent next: the Internet rooms close their lobby channel.
  virtual void OnHostedGameStarting() {}
  // The room applies a joining or changed player's info to the place.
  virtual void ApplySlotInfo(const SPlayerSlotInfo& info, SPlayerSlot& slot) = 0;

  // Gives a player that entered the session a place and keeps its avatar;
  // one without a place gets removed (reason 0).
  bool AddJoinedPlayer(uint32_t playerId);
  // Deletes the widgets replaced during their own events, then the menu's update.
  void Update() override;
  // A warning over the room: OK only; `withDelegate` binds the empty OnWarningClosed.
  void ShowWarning(const char* tag, bool withDelegate);
  void OnWarningClosed(CUIDialog* dialog, EMessageBoxResult result);
  size_t GetDeferredDeleteCount() const { return m_deferredDelete.size(); }
  bool AssignFreeSlot(uint32_t hostOwn, uint32_t playerId, uint32_t ownerId, uint32_t type);
  // Applies the info to the place of its player id, then the session's player limit.
  void UpdateSlotFromInfo(const SPlayerSlotInfo& info);
  // A 707 of a client: only the sender's own place, and only what a client
  // may choose (see AcceptClientInfo); then the place goes to everybody,
  // within the client's relay budget.
  void OnSlotInfoReceived(uint32_t senderId, const SPlayerSlotInfo& info);
  // The place as the host takes a client's wish for it: fraction, colour,
  // team and ready flag when valid, owner only 0 or 46; the rest stays.
  SPlayerSlotInfo AcceptClientInfo(const SPlayerSlot& slot, const SPlayerSlotInfo& wish) const;
  // The session player, with its published join data read into `out`; null
  // when the session does not know it or its data does not read.
  CNetPlayer* GetJoinData(uint32_t playerId, SPlayerJoinData& out);
  void KickPlayer(CNetPlayer* player, uint16_t reason);
  void BanPlayer(CNetPlayer* player, uint16_t reason);
  void RemoveSelectedPlayer(bool ban);
  void OnKickClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnBanClicked(CUIWidget* sender, const CUIMouseEvent* e);

  void SendSlotsTo(uint32_t playerId);
  void SendSlotsToAll();
  void BroadcastSlot(const SPlayerSlot& slot);
  void SendGameStart();
  // One start entry per place, in place order, each with the whole game set-up
  // (one seed, every place's player; a free fraction drawn once and kept in
  // the place); the entry's own place gives only the set-up's local player
  // word: its player id, or its index + 1 without one. `templateOfDemonic`
  // (non-zero) gives places of fraction 9 the party of that player template.
  void BuildGameSetups(uint16_t seed, uint32_t gameMode, const CGdTeamManager& teams, uint32_t templateOfDemonic);
  // The id each place plays under, in place order: its player's id, else its
  // index + 1; an index + 1 a player already has (session ids count from 1)
  // takes the lowest id nobody uses, so that no two players share one.
  std::vector<uint32_t> AssignPlaceIds() const;
  // With the start list built: publishes the running flag (with a LAN
  // set-up), closes the session to joiners, sends every client its entry and
  // loads the host's own game. False, and nothing sent, when the host has no
  // entry (no place: no game to load).
  bool StartHostedGame(const std::string& mapPath, const SPGHostSetup* lanSetup, uint8_t gameMode);
  // The host's own entry of the start list; null when it has none.
  const SPlayerStartEntry* FindOwnStartEntry() const;
  uint32_t CountHumanSlots() const;

  // On the transport's thread: reads only the session's players.
  bool IsNameTaken(const SPlayerJoinData& joinData);
  // A joiner of a name already present gets 4; join data that does not read, 1.
  void OnConnectRequest(CBaseMemoryStreamInput& connectData, uint32_t& reason) override;
  // UTF-8 addresses separated by blanks, as many as stay below the limit.
  static std::string FormatAddresses(const std::vector<std::u16string>& addresses, size_t limit);

  void OnPlayerLeft(uint32_t playerId) override;
  // Host rooms take 707 and 708 of channel 1; anything else is ignored.
  void OnMessage(uint32_t senderId, const CNetMsg& msg) override;

  // The session's description as the browsers and compatibility checks read it.
  static SSessionInfo BuildSessionInfo(const SPGHostSetup& setup, uint8_t gameMode);
  // Hosts the set-up's session with its description and the host's join data
  // (the avatar, owner 0 and `joinName`), and binds room and chat to it.
  // Throws when the session cannot be hosted (the set-up menu shows why).
  void HostSession(CNetConnection& connection, const SPGHostSetup& setup, uint8_t gameMode,
                   const std::u16string& joinName, const char* listenerTag);
  // Unbinds room and chat and stops hosting; the connection stays.
  void CloseSession();
  // Replaces a cell while an event of its row runs: the old one is deleted at the next update.
  void ReplaceCellLater(SPlayerSlot& slot, CUIWidget* SPlayerSlot::*cell, CUIWidget* widget, int32_t column);
  // For a room gone while still hosting (the shell ends): the session, which
  // the connection keeps, must not call back, nor the chat use it.
  void UnbindHostedSession();
  // Sets the running flag of the published description, so that browsers
  // show the game closed (a description that no longer reads is rebuilt).
  void PublishRunning(const SPGHostSetup& setup, uint8_t gameMode);

  // The hosted session the room made (the connection's; not owned).
  void AttachSession(CNetJoinedSession* session) { m_session = session; }
  std::vector<SPlayerStartEntry>& GetStartList() { return m_startList; }
  std::map<uint32_t, CRPGData>& GetAvatars() { return m_avatars; }

 protected:
  std::vector<SPlayerStartEntry> m_startList;
  std::map<uint32_t, CRPGData> m_avatars;
  IGUIPregameChat* m_chat = nullptr;  // the layout's, when it has one
  std::vector<CUIWidget*> m_deferredDelete;

 private:
  struct SRelayBudget {
    float windowStart = 0.0f;
    uint32_t used = 0;
    bool wishKept = false;
    SPlayerSlotInfo wish;
    bool tableOwed = false;
  };

  SPlayerSlot* FindSlotOfPlayer(uint32_t playerId);
  void TakeSlotInfo(uint32_t senderId, const SPlayerSlotInfo& info);
  // Counts one relay against the client's budget; false when it is spent.
  bool TakeRelay(uint32_t playerId);
  // A window that ended starts anew, and what the client was owed is sent.
  void RollRelayWindow(uint32_t playerId, SRelayBudget& budget);
  void RemovePlayer(CNetPlayer* player, uint16_t reason, bool ban);
  CNetConnection* m_registered = nullptr;
  std::map<uint32_t, SRelayBudget> m_relayBudgets;
};
