/*
 * Sessions hand their sends to the hub, which compresses each message once and queues a copy per
 * receiver with the frame it is due. Update on the receiver's id unpacks what is due and passes it
 * to that session; when the last receiver has taken a send, a completion is queued for the sender,
 * whose own Update reports it. Time is the hub's frame counter, so nothing moves unless the test
 * advances frames and updates peers. The hub owns the sessions, and a peer that leaves or is
 * stopped has its session destroyed.
 */
#include "support/NetTestHub.h"

#include <algorithm>
#include <stdexcept>

#include "base/BaseMemoryStream.h"
#include "net/NetMsg.h"

// One session's view of a peer. It holds no player data itself but reads and writes the hub's
// copy, so a change made through one session is seen by all the others at once.
class CNetTestHubSession::CPlayer : public CNetPlayer {
 public:
  // The name ends in the last digit of the id: 3 gives "peer3", and 12 gives "peer2", so names can
  // repeat.
  CPlayer(CNetTestHub& hub, uint32_t id, bool local, bool host)
      : CNetPlayer(id, u"peer" + std::u16string(1, char16_t(u'0' + id % 10))), m_hub(hub), m_local(local), m_host(host) {}
  bool IsLocal() const override { return m_local; }
  bool IsHost() const override { return m_host; }
  void GetPeerData(CBaseStreamOutput& out) const override {
    const std::vector<uint8_t>& data = m_hub.GetPeerData(m_id);
    if (!data.empty()) out.Write(data.data(), static_cast<uint32_t>(data.size()));
  }
  void SetPeerData(const CBaseMemoryStreamInput& data) override {
    m_hub.SetPeerData(m_id, std::vector<uint8_t>(data.GetData(), data.GetData() + data.GetSize()));
  }
  void Refresh() override {}

 private:
  CNetTestHub& m_hub;
  bool m_local;
  bool m_host;
};

CNetTestHubSession::CNetTestHubSession(CNetTestHub& hub, uint32_t localId, bool host)
    : m_hub(hub), m_localId(localId), m_host(host) {}

CNetTestHubSession::~CNetTestHubSession() = default;

uint32_t CNetTestHubSession::SendToAll(uint8_t channel, uint16_t kind, const CBaseMemoryStreamInput& payload,
                                       uint32_t context) {
  // Receiver 0 stands for everybody, the sender included; peer ids start at 1, so it can't be
  // mistaken for one.
  return m_hub.Send(m_localId, 0, channel, kind, payload, context);
}

uint32_t CNetTestHubSession::SendTo(uint32_t playerId, uint8_t channel, uint16_t kind,
                                    const CBaseMemoryStreamInput& payload, uint32_t context) {
  return m_hub.Send(m_localId, playerId, channel, kind, payload, context);
}

CNetPlayer* CNetTestHubSession::GetHostPlayer() { return m_host ? GetLocalPlayer() : nullptr; }

CNetPlayer* CNetTestHubSession::FindPlayer(uint32_t playerId) {
  for (const auto& p : m_players) {
    if (p->GetId() == playerId) return p.get();
  }
  return nullptr;
}

std::vector<CNetPlayer*> CNetTestHubSession::GetPlayers() {
  std::vector<CNetPlayer*> players;
  for (const auto& p : m_players) players.push_back(p.get());
  return players;
}

void CNetTestHubSession::OnCreatePlayer(uint32_t playerId) {
  // A player already known is neither added nor announced again.
  if (FindPlayer(playerId)) return;
  const std::vector<uint32_t> ids = m_hub.PeerIds();
  // Ids come out of the map in ascending order, so the front is the lowest one present: the first
  // peer, as long as it stays.
  const bool host = !ids.empty() && ids.front() == playerId;
  m_players.push_back(std::make_unique<CPlayer>(m_hub, playerId, playerId == m_localId, host));
  m_listeners.Notify([&](CNetJoinedSessionListener& l) { l.OnPlayerJoined(playerId); });
}

void CNetTestHubSession::OnDestroyPlayer(uint32_t playerId) {
  // Erased before the listeners hear of it, so FindPlayer no longer finds the player during
  // OnPlayerLeft.
  std::erase_if(m_players, [&](const std::unique_ptr<CPlayer>& p) { return p->GetId() == playerId; });
  m_listeners.Notify([&](CNetJoinedSessionListener& l) { l.OnPlayerLeft(playerId); });
}

void CNetTestHubSession::Leave() {
  m_listeners.Notify([](CNetJoinedSessionListener& l) { l.OnSessionLeft(); });
  // Destroys this session, so it must be the last statement and the caller must not touch the
  // session afterwards.
  m_hub.RemovePeer(m_localId);
}

void CNetTestHubSession::KickPlayer(CNetPlayer* player, const CBaseMemoryStreamInput& data) {
  RemovePlayer(player, data, false);
}

void CNetTestHubSession::BanPlayer(CNetPlayer* player, const CBaseMemoryStreamInput& data) {
  RemovePlayer(player, data, true);
}

// Does nothing on a client, for a null player or for the host itself. The id is copied first
// because stopping the peer makes the hub erase `player` from this session's list. The removal is
// recorded before the stop, so listeners told of it can already look it up.
void CNetTestHubSession::RemovePlayer(CNetPlayer* player, const CBaseMemoryStreamInput& data, bool ban) {
  if (!m_host || !player || player->GetId() == m_localId) return;
  const uint32_t id = player->GetId();
  m_hub.RecordRemoval({id, std::vector<uint8_t>(data.GetData(), data.GetData() + data.GetSize()), ban});
  if (CNetTestHubSession* removed = m_hub.Peer(id)) removed->Stop();
}

// Ends the session from outside, where Leave is the peer's own choice: listeners get
// OnSessionTerminated instead of OnSessionLeft. This object is gone on return.
void CNetTestHubSession::Stop() {
  m_listeners.Notify([](CNetJoinedSessionListener& l) { l.OnSessionTerminated(0); });
  m_hub.RemovePeer(m_localId);
}

// ---------------------------------------------------------------------------------

CNetTestHub::~CNetTestHub() = default;

// The player data is stored and the session entered in the map before anyone is told, so listeners
// hearing of the newcomer can read its data and find it. The new session hears of every peer,
// itself included, which is how it gets its local player.
CNetTestHubSession* CNetTestHub::AddPeer(std::vector<uint8_t> peerData) {
  const uint32_t id = m_nextId++;
  m_peerData[id] = std::move(peerData);
  auto session = std::make_unique<CNetTestHubSession>(*this, id, m_peers.empty());
  CNetTestHubSession* raw = session.get();
  m_peers[id] = std::move(session);
  for (const auto& [other, s] : m_peers) raw->OnCreatePlayer(other);
  for (const auto& [other, s] : m_peers) {
    if (other != id) s->OnCreatePlayer(id);
  }
  return raw;
}

const std::vector<uint8_t>& CNetTestHub::GetPeerData(uint32_t id) const {
  static const std::vector<uint8_t> kNone;
  const auto it = m_peerData.find(id);
  return it == m_peerData.end() ? kNone : it->second;
}

void CNetTestHub::RemovePeer(uint32_t id) {
  auto it = m_peers.find(id);
  if (it == m_peers.end()) return;
  // Keeps the session alive until the end of this function, as the call often comes from one of
  // its own methods. It is out of the map already, so the loop below tells only the others.
  std::unique_ptr<CNetTestHubSession> gone = std::move(it->second);
  m_peers.erase(it);
  m_queues.erase(id);
  // Messages the peer sent that are still under way are lost with it; its player data stays
  // readable.
  for (auto& [to, bySender] : m_queues) bySender.erase(id);
  m_completions.erase(id);
  for (const auto& [other, s] : m_peers) s->OnDestroyPlayer(id);
}

CNetTestHubSession* CNetTestHub::Peer(uint32_t id) const {
  auto it = m_peers.find(id);
  return it == m_peers.end() ? nullptr : it->second.get();
}

std::vector<uint32_t> CNetTestHub::PeerIds() const {
  std::vector<uint32_t> ids;
  for (const auto& [id, s] : m_peers) ids.push_back(id);
  return ids;
}

// A delay set for the pair wins over the random one, and it holds for one direction only: {1, 2}
// says nothing of {2, 1}.
uint32_t CNetTestHub::Delay(uint32_t from, uint32_t to) {
  if (auto it = m_delays.find({from, to}); it != m_delays.end()) return it->second;
  if (m_maxRandomDelay == 0) return 0;
  return std::uniform_int_distribution<uint32_t>(0, m_maxRandomDelay)(m_random);
}

// Returns 0 when nothing was sent: an unknown sender or receiver, a payload over the limit, or
// failed compression. Real handles start at 1.
uint32_t CNetTestHub::Send(uint32_t from, uint32_t to, uint8_t channel, uint16_t kind,
                           const CBaseMemoryStreamInput& payload, uint32_t context) {
  if (!m_peers.count(from) || (to != 0 && !m_peers.count(to))) return 0;
  if (payload.GetSize() > CNetMsg::kMaxPayload) return 0;
  std::vector<uint8_t> wire;
  if (!NetMsgCompress(CNetMsg(kind, channel, context, payload), wire)) return 0;
  const uint32_t handle = m_nextHandle++;
  std::vector<uint32_t> receivers;
  if (to == 0) {
    receivers = PeerIds();
  } else {
    receivers.push_back(to);
  }
  m_open[handle] = {from, static_cast<uint32_t>(receivers.size())};
  for (uint32_t r : receivers) {
    uint32_t& last = m_lastDue[{from, r}];
    // Never earlier than the pair's previous message, which keeps each queue sorted by due frame.
    // If the last one is due at frame 12, a message sent at frame 8 with delay 1 is also due at
    // 12, not 9.
    last = std::max(last, m_frame + Delay(from, r));
    m_queues[r][from].push_back({last, from, handle, wire});
    ++m_messages;
  }
  return handle;
}

void CNetTestHub::Update(uint32_t id) {
  auto queues = m_queues.find(id);
  if (queues != m_queues.end()) {
    // Taken out of the queues before any is delivered, since a receiver may send or remove peers
    // while handling a message and so change the maps being walked. What it sends to itself waits
    // for its next Update, even with no delay.
    std::vector<SInFlight> due;
    for (auto& [from, queue] : queues->second) {
      while (!queue.empty() && queue.front().due <= m_frame) {
        due.push_back(std::move(queue.front()));
        queue.pop_front();
      }
    }
    for (SInFlight& m : due) {
      // Looked up for each message because handling the one before may have removed this peer; the
      // rest is then dropped.
      CNetTestHubSession* session = Peer(id);
      if (!session) return;
      const CNetMsg msg = NetMsgDecompress(m.wire.data(), static_cast<uint32_t>(m.wire.size()));
      session->OnReceive(m.from, msg);
      auto open = m_open.find(m.handle);
      // Counts down the receivers. A send to three peers completes at the third delivery,
      // whichever peer that is.
      if (open == m_open.end() || --open->second.second != 0) continue;
      const uint32_t sender = open->second.first;
      m_open.erase(open);
      // Rolled once per send, not per receiver: at 25, rolls 1 to 25 of 100 lose the completion.
      // At 0 no number is drawn, so the seeded sequence of delays is unaffected.
      const bool lost = m_lostPercent && std::uniform_int_distribution<uint32_t>(1, 100)(m_random) <= m_lostPercent;
      if (!lost && m_peers.count(sender)) m_completions[sender].push_back({m_frame + m_completionDelay, m.handle});
    }
  }
  // Comes after the messages, so with no completion delay a sender that is itself the last
  // receiver hears of the completion in this same Update.
  auto completions = m_completions.find(id);
  if (completions == m_completions.end()) return;
  while (!completions->second.empty() && completions->second.front().due <= m_frame) {
    const uint32_t handle = completions->second.front().handle;
    completions->second.pop_front();
    if (CNetTestHubSession* session = Peer(id)) session->OnSendComplete(handle);
  }
}
