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

class CPGMultiplayerHostBase : public CPGMultiplayerBase, public CNetConnectionListenerDPlay {
 public:
  static constexpr const char* kKickButton = "pg_prepare_host_kick_btn";
  static constexpr const char* kBanButton = "pg_prepare_host_ban_btn";
  static constexpr const char* kCloseButton = "pg_prepare_host_close_btn";

  // Registers with the shell's connection when there is one now.
  CPGMultiplayerHostBase(CUIWidget* desktop, CPGLayoutFile&& layout, CPGMain* main, int32_t previousMenuId);
  ~CPGMultiplayerHostBase() override;

  bool IsHost() const override { return true; }
  void SendSlot(SPlayerSlot& slot) override { BroadcastSlot(slot); }
  // The host's own place and computer places, when their fraction is free.
  bool CanEditSlot(const SPlayerSlot& slot) const override;
  virtual bool IsMapSetupValid() = 0;
  // The room applies a joining or changed player's info to the place.
  virtual void ApplySlotInfo(const SPlayerSlotInfo& info, SPlayerSlot& slot) = 0;

  // Gives a player that entered the session a place; one without gets removed (reason 0).
  bool AddJoinedPlayer(uint32_t playerId);
  bool AssignFreeSlot(uint32_t hostOwn, uint32_t playerId, uint32_t ownerId, uint32_t type);
  // Applies the info to the place of its player id, then the session's player limit.
  void UpdateSlotFromInfo(const SPlayerSlotInfo& info);
  // A 707 of a client: only the sender's own place, and only what a client
  // may choose (see AcceptClientInfo); then the place goes to everybody.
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

  // The hosted session the room made (the connection's; not owned).
  void AttachSession(CNetJoinedSession* session) { m_session = session; }
  std::vector<SPlayerStartEntry>& GetStartList() { return m_startList; }
  std::map<uint32_t, CRPGData>& GetAvatars() { return m_avatars; }
  bool IsListenerRegistered() const { return m_registered != nullptr; }

 protected:
  std::vector<SPlayerStartEntry> m_startList;
  std::map<uint32_t, CRPGData> m_avatars;

 private:
  SPlayerSlot* FindSlotOfPlayer(uint32_t playerId);
  void RemovePlayer(CNetPlayer* player, uint16_t reason, bool ban);
  CNetConnection* m_registered = nullptr;
};
