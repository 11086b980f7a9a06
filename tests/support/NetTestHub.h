#pragma once
// An in-process network of N peers for the lockstep tests: each peer has a
// joined session (the first one hosts), messages travel as the transport
// sends them (CNetMsg compressed with zlib), ordered per sender and
// receiver, and are delivered in the receiver's Update after a per-pair
// delay in hub frames. A send completes on the sender once the receiver has
// taken the message, optionally some frames late or never. Peers join and
// leave at any time. Everything is seeded and runs on one thread.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "net/NetJoinedSession.h"
#include "net/NetPlayer.h"

class CNetTestHub;

class CNetTestHubSession : public CNetJoinedSession {
 public:
  CNetTestHubSession(CNetTestHub& hub, uint32_t localId, bool host);
  ~CNetTestHubSession() override;

  uint32_t SendToAll(uint8_t channel, uint16_t kind, const CBaseMemoryStreamInput& payload, uint32_t context) override;
  uint32_t SendTo(uint32_t playerId, uint8_t channel, uint16_t kind, const CBaseMemoryStreamInput& payload,
                  uint32_t context) override;
  CNetPlayer* GetHostPlayer() override;
  CNetPlayer* GetLocalPlayer() override { return FindPlayer(m_localId); }
  CNetPlayer* FindPlayer(uint32_t playerId) override;
  std::vector<CNetPlayer*> GetPlayers() override;
  uint32_t GetLocalPlayerId() const override { return m_localId; }
  // 0 on a client, as the transport gives it.
  uint32_t GetHostPlayerId() const override { return m_host ? m_localId : 0; }
  void OnPeerInfo(uint32_t /*playerId*/) override {}
  bool IsHost() const override { return m_host; }
  void GetApplicationData(CBaseStreamOutput& /*out*/) override {}
  void SetApplicationData(const CBaseMemoryStreamInput& /*data*/) override {}
  void SetMaxPlayers(uint8_t /*count*/) override {}
  // Marks the session closed; the hub itself still lets peers in.
  bool Close() override {
    m_closed = m_closed || m_host;
    return m_host;
  }
  bool IsClosed() const override { return m_closed; }
  void OnCreatePlayer(uint32_t playerId) override;
  void OnDestroyPlayer(uint32_t playerId) override;
  // On the host: the player's session ends, and everybody hears it left.
  void KickPlayer(CNetPlayer* player, const CBaseMemoryStreamInput& data) override;
  // As a kick; the hub keeps no addresses, so only the removal records the ban.
  void BanPlayer(CNetPlayer* player, const CBaseMemoryStreamInput& data) override;
  void Leave() override;
  void Stop() override;

 private:
  class CPlayer;
  void RemovePlayer(CNetPlayer* player, const CBaseMemoryStreamInput& data, bool ban);
  CNetTestHub& m_hub;
  uint32_t m_localId;
  bool m_host;
  bool m_closed = false;
  std::vector<std::unique_ptr<CPlayer>> m_players;
};

class CNetTestHub {
 public:
  explicit CNetTestHub(uint32_t seed = 1) : m_random(seed) {}
  ~CNetTestHub();

  // A new peer with its published player data, told of every player already
  // there; the others hear of it. The first peer hosts. The session stays the hub's.
  CNetTestHubSession* AddPeer(std::vector<uint8_t> peerData = {});
  // The peer leaves: the others hear of it; its session goes.
  void RemovePeer(uint32_t id);
  CNetTestHubSession* Peer(uint32_t id) const;
  std::vector<uint32_t> PeerIds() const;

  // Each message between the two waits this many frames, or a random number
  // up to the maximum: the order per pair stays.
  void SetDelay(uint32_t from, uint32_t to, uint32_t frames) { m_delays[{from, to}] = frames; }
  void SetRandomDelays(uint32_t maxFrames) { m_maxRandomDelay = maxFrames; }
  // Completions arrive this many frames after the receiver took the message;
  // with `lostPercent` some never arrive.
  void SetCompletions(uint32_t lateFrames, uint32_t lostPercent) {
    m_completionDelay = lateFrames;
    m_lostPercent = lostPercent;
  }

  void NextFrame() { ++m_frame; }
  uint32_t GetFrame() const { return m_frame; }
  // Delivers to the peer what is due: messages, then completions.
  void Update(uint32_t id);

  // The transport's side of a session.
  uint32_t Send(uint32_t from, uint32_t to, uint8_t channel, uint16_t kind, const CBaseMemoryStreamInput& payload,
                uint32_t context);

  uint64_t GetMessageCount() const { return m_messages; }

  // The player data a peer published (empty when none).
  const std::vector<uint8_t>& GetPeerData(uint32_t id) const;
  void SetPeerData(uint32_t id, std::vector<uint8_t> data) { m_peerData[id] = std::move(data); }
  // A host's kick or ban: the player and the data it gave.
  struct SRemoval {
    uint32_t id = 0;
    std::vector<uint8_t> data;
    bool ban = false;
  };
  void RecordRemoval(SRemoval removal) { m_removals.push_back(std::move(removal)); }
  const std::vector<SRemoval>& GetRemovals() const { return m_removals; }

 private:
  struct SInFlight {
    uint32_t due = 0;
    uint32_t from = 0;
    uint32_t handle = 0;
    std::vector<uint8_t> wire;
  };
  struct SCompletion {
    uint32_t due = 0;
    uint32_t handle = 0;
  };

  uint32_t Delay(uint32_t from, uint32_t to);

  std::mt19937 m_random;
  uint32_t m_frame = 0;
  uint32_t m_nextId = 1;
  uint32_t m_nextHandle = 1;
  uint32_t m_maxRandomDelay = 0;
  uint32_t m_completionDelay = 0;
  uint32_t m_lostPercent = 0;
  uint64_t m_messages = 0;
  std::map<uint32_t, std::unique_ptr<CNetTestHubSession>> m_peers;
  std::map<uint32_t, std::vector<uint8_t>> m_peerData;
  std::vector<SRemoval> m_removals;
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> m_delays;
  // Per receiver and sender: in order of sending.
  std::map<uint32_t, std::map<uint32_t, std::deque<SInFlight>>> m_queues;
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> m_lastDue;
  std::map<uint32_t, std::deque<SCompletion>> m_completions;
  // Receivers still to take each send, and its sender.
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> m_open;
};
