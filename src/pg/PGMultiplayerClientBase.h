#pragma once
// The base of the client rooms: the joined session, the map's team setup and
// team names, the host addresses an Internet client tries, the request for
// the host's place table (708) and the client's own places to the host (707).
// Preparation messages count only from the player the session flags as host.

#include <cstdint>
#include <string>
#include <vector>

#include "log/LogTeamSetup.h"
#include "pg/PGMultiplayerBase.h"

struct SPGConnectCandidate {
  std::string Host;
  uint32_t Port = 0;
  bool operator==(const SPGConnectCandidate&) const = default;
};

class CPGMultiplayerClientBase : public CPGMultiplayerBase {
 public:
  static constexpr uint32_t kHostPort = 2802;
  static constexpr size_t kMaxHostText = 31;

  CPGMultiplayerClientBase(CUIWidget* desktop, CPGLayoutFile&& layout, CPGMain* main, int32_t previousMenuId);
  ~CPGMultiplayerClientBase() override;

  void SendSlot(SPlayerSlot& /*slot*/) override { SendOwnSlots(); }
  // The local player's own place, when its fraction is a free choice.
  bool CanEditSlot(const SPlayerSlot& slot) const override;
  // The room applies the host's info to its place and row.
  virtual void ApplySlotInfo(const SPlayerSlotInfo& info) { (void)info; }
  void OnSlotInfoReceived(const SPlayerSlotInfo& info) { ApplySlotInfo(info); }
  // The room starts the game with its entry; called once per room.
  virtual void OnGameStartReceived(const SPlayerStartEntry& entry) { (void)entry; }

  // One 708 to the host.
  void RequestSlots();
  // A 707 to the host for every place of the local player.
  void SendOwnSlots();
  // The id of the session's host player; 0 while none is known.
  uint32_t GetHostId() const;

  // 707, 708 and 709 of channel 1 from the host; anything else is ignored,
  // a second 709 dropped.
  void OnMessage(uint32_t senderId, const CNetMsg& msg) override;

  // The order in which an Internet client tries the host: published
  // addresses first (a listed host takes its published port), then the
  // listed ones on port 2802. Words without a host, with a host longer than
  // 31 characters or a port past 65535 are left out: nothing could connect.
  static void BuildConnectCandidates(const std::vector<std::string>& addresses, const std::string& published,
                                     std::vector<SPGConnectCandidate>& out);

  void AttachSession(CNetJoinedSession* session) { m_session = session; }
  bool HasGameStarted() const { return m_started; }
  std::vector<SPGTeamName>& GetTeamNames() { return m_teamNames; }
  CLogTeamSetup& GetTeamSetup() { return m_teamSetup; }
  std::vector<SPGConnectCandidate>& GetConnectCandidates() { return m_candidates; }

 protected:
  std::vector<SPGTeamName> m_teamNames;
  CLogTeamSetup m_teamSetup;
  std::vector<SPGConnectCandidate> m_candidates;

 private:
  bool m_started = false;
};
