/*
 * Runs one peer of a network session, host or client, on a network thread of its own. Run waits,
 * ServiceLocked turns transport events and timers into changes of the session state, and Dispatch
 * then hands queued results to the handler. Public operations may come from other threads: they
 * change the same state under m_mutex, and PushLocked wakes the network thread for what they
 * queue. Methods ending in Locked need that mutex held; the handler is called without it, so state
 * must be looked up again after a callback. Clients link to the host alone, which relays their
 * messages and tracks acknowledgements with tokens. Initialize comes first, Close last.
 */
#include "net/NetPeer.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "base/DbgLogger.h"
#include "net/NetHmac.h"
#include "net/NetProtocol.h"

namespace {

// How long the network thread sleeps at most while it has an endpoint: the
// transport's retransmissions and time-outs run when it is serviced.
constexpr uint32_t kServiceIntervalMs = 5;
// Without an endpoint there is nothing to service, so the thread may sleep longer; m_wake ends the
// sleep early when an operation needs it.
constexpr uint32_t kIdleIntervalMs = 100;
// Transport events handled in one round before the thread looks at the rest.
constexpr int kEventsPerRound = 1024;
// Relayed sends of one player that its receivers have not all taken yet; a
// player beyond either bound is dropped.
constexpr uint32_t kMaxInFlight = 16384;
constexpr uint64_t kMaxInFlightBytes = 64ull << 20;
// Players who left, kept so that late questions about them have an answer.
constexpr size_t kMaxDeparted = 64;
// Search answers: per asking address and second, and addresses remembered.
constexpr uint32_t kAnswersPerSecond = 10;
// Bounds the memory that searches from many addresses can take; AllowAnswerLocked clears out old
// windows when the table is full.
constexpr size_t kMaxAnswerWindows = 256;
// Larger than any UDP payload over IPv4 (65507 bytes), so no search answer is cut short by the
// buffer.
constexpr size_t kDatagramCapacity = 65536;
// How long a link that got its last word may take to close, and how long
// closing the peer waits for its links to close.
constexpr uint32_t kGoodbyeMs = 1000;
// Close blocks its caller in join, so this bounds most of the time that the goodbye can add to it.
constexpr uint32_t kShutdownWaitMs = 250;

// Deadlines are compared with this clock, which is steady: setting the system time neither fires
// nor delays a time-out.
uint64_t NowMs() {
  return uint64_t(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// Limits for a new transport endpoint. Host passes its caps so that pending connections are
// bounded; Connect passes none, because its endpoint holds a single link.
plat::SPlatNetHostLimits HostLimits(size_t peers, const SNetPeerCaps* pending = nullptr) {
  plat::SPlatNetHostLimits limits;
  limits.peerCount = peers;
  if (pending) {
    limits.pendingPerAddress = pending->pendingPerAddress;
    limits.pendingTotal = pending->pendingTotal;
    limits.pendingTimeoutMs = pending->pendingTimeoutMs;
  }
  // An encoded packet carries fields besides the data, so the packet limit must lie above
  // kNetMaxSendSize, the most that SendTo accepts. The waiting data is bounded at four such
  // packets.
  limits.maxPacketSize = kNetMaxSendSize + 64;
  limits.maxWaitingData = 4 * limits.maxPacketSize;
  return limits;
}

// A device address names the local interface by dotted address, or none.
bool ParseBind(const SNetAddress& device, plat::SPlatNetAddress& bind) {
  // Host 0 stands for every local interface and stays in place when the device has no host name.
  // The name is parsed, not looked up. The port is checked before it is narrowed: 65536 would
  // otherwise turn into 0, which lets the system choose.
  bind.host = 0;
  if (!device.hostName.empty() && !plat::ParseIpv4(device.hostName, bind.host)) return false;
  if (device.port > 65535) return false;
  bind.port = uint16_t(device.port);
  return true;
}

SNetAddress ToNetAddress(const plat::SPlatNetAddress& a) {
  SNetAddress n;
  n.hostName = plat::FormatIpv4(a.host);
  n.port = a.port;
  return n;
}

// Unlike a local device address, a remote one needs a port, so 0 is refused here. The name may
// need a lookup that takes time, which is why callers do this before they take m_mutex.
bool Resolve(const SNetAddress& address, plat::SPlatNetAddress& out) {
  if (address.port == 0 || address.port > 65535) return false;
  if (!plat::ResolveIpv4(address.hostName, out.host)) return false;
  out.port = uint16_t(address.port);
  return true;
}

// The name limit counts UTF-16 units, not bytes or characters: a character outside the basic plane
// takes two.
bool FitsInfo(const std::u16string& name, const std::vector<uint8_t>& data) {
  return name.size() <= kNetMaxNameUnits && data.size() <= kNetMaxPlayerData;
}

bool FitsDesc(const SNetAppDesc& d) {
  return d.sessionName.size() <= kNetMaxNameUnits && d.password.size() <= kNetMaxPasswordUnits &&
         d.reservedData.size() <= kNetMaxApplicationData;
}

}  // namespace

CNetPeer::CNetPeer() = default;

// Close returns at once when the peer is not running, so an explicit Close before destruction does
// no harm.
CNetPeer::~CNetPeer() { Close(); }

// Starts the network thread with a fresh session. The handler is kept as a plain pointer and must
// stay alive until Close has returned. A second call while running gives kNetErrNotReady and
// leaves the running session alone.
uint32_t CNetPeer::Initialize(INetPeerHandler* handler) {
  if (!handler || !plat::PlatNetStartup()) return kNetErrGeneric;
  // Made here, on the caller's thread: the network thread logs through it.
  CDbgLogger::Instance();
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_running) return kNetErrNotReady;
  ResetSessionLocked();
  m_handler = handler;
  m_stop = false;
  m_running = true;
  // Run takes m_mutex before anything else, so it cannot go on until m_thread has been assigned
  // and this lock released. PushLocked depends on that when it compares thread ids.
  m_thread = std::thread([this] { Run(); });
  return kNetOk;
}

// Stops the thread, which says goodbye in ShutDownLocked, and then clears the session. Must not be
// called from a handler callback: those run on the network thread, which cannot join itself.
void CNetPeer::Close() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_running) return;
    m_stop = true;
    // A caller blocked in a synchronous EnumHosts checks m_stop when it wakes, and returns.
    m_enumDone.notify_all();
  }
  m_wake.Signal();
  // The mutex is released before the join because the thread needs it to finish. Only after the
  // join is m_handler cleared: Dispatch reads it without the lock.
  m_thread.join();
  std::lock_guard<std::mutex> lock(m_mutex);
  ResetSessionLocked();
  m_running = false;
  m_handler = nullptr;
}

// Drops everything that belongs to one session, including callbacks not yet delivered. The local
// player info, the caps and the counters for handles, tokens and link serials are kept, so numbers
// handed out earlier are not reused at once.
void CNetPeer::ResetSessionLocked() {
  m_role = ERole::kIdle;
  m_hostEndpoint = false;
  m_host.reset();
  m_retiredHosts.clear();
  m_retiredSockets.clear();
  m_enum.reset();
  m_desc = SNetAppDesc();
  m_localId = m_hostId = 0;
  m_nextPlayerId = 1;
  m_players.clear();
  m_departed.clear();
  m_links.clear();
  m_tokens.clear();
  m_sends.clear();
  m_connect = SConnect();
  m_answers.clear();
  m_dispatch.clear();
}

// ---------------------------------------------------------------------------
// The network thread.

void CNetPeer::Run() {
  // One round is wait, service, dispatch. The handles are collected under the lock but waited on
  // without it, so other threads can start operations in the meantime; -1 fills the place of a
  // missing endpoint or search socket.
  for (;;) {
    int handles[3] = {m_wake.GetHandle(), -1, -1};
    uint32_t wait = 0;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_stop) break;
      if (m_host) handles[1] = m_host->GetHandle();
      if (m_enum && m_enum->socket) handles[2] = m_enum->socket->GetHandle();
      // Another thread may have queued something after Dispatch last found the queue empty. A wait
      // of 0 delivers it in this round.
      wait = m_dispatch.empty() ? ComputeWaitLocked(NowMs()) : 0;
    }
    plat::PlatNetWait(handles, 3, wait);
    // Drained before the state is looked at: a signal that comes later stays pending and ends the
    // next wait, so its change is not missed.
    m_wake.Drain();
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_stop) break;
      ServiceLocked(NowMs());
    }
    Dispatch();
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  ShutDownLocked();
}

// The service interval, shortened to the next search query. Without an endpoint and with a query
// due in 3 ms this gives min(100, 3) = 3; an overdue query gives 0 rather than a wrapped
// subtraction.
uint32_t CNetPeer::ComputeWaitLocked(uint64_t now) const {
  uint64_t wait = m_host ? kServiceIntervalMs : kIdleIntervalMs;
  if (m_enum) wait = std::min<uint64_t>(wait, m_enum->nextSend > now ? m_enum->nextSend - now : 0);
  return uint32_t(wait);
}

void CNetPeer::ServiceLocked(uint64_t now) {
  // Endpoints and sockets replaced by other threads were parked, not destroyed, since this thread
  // could still have been waiting on their handles. That wait is over by now, so they can go.
  m_retiredHosts.clear();
  m_retiredSockets.clear();
  if (m_host) {
    plat::SPlatNetEvent event;
    // The bound keeps a busy link from holding off timers and callbacks; what is left is taken in
    // the next round. The role of the endpoint, not of the session, picks the branch, so links are
    // still served after a session has ended.
    for (int i = 0; i < kEventsPerRound && m_host && m_host->Service(event); ++i) {
      if (m_hostEndpoint) {
        OnHostEndpointEvent(event, now);
      } else {
        OnClientEndpointEvent(event, now);
      }
    }
  }
  ReceiveEnumAnswersLocked();
  RunTimersLocked(now);
  if (m_host) m_host->Flush();
}

// Handles what happens when nothing arrives: a join that makes no progress, host links past their
// deadline, and the next search query.
void CNetPeer::RunTimersLocked(uint64_t now) {
  if (m_role == ERole::kConnecting && now >= m_connect.deadline) {
    // Only a link that did not come up is tried again, up to connectRetries more times as attempt
    // is counted up. Once the link stands and the host stays silent, the join fails with
    // kNetErrTimedOut and without another attempt.
    if (m_connect.phase == EConnectPhase::kLinking) {
      if (m_connect.link) m_host->Reset(m_connect.link);
      m_connect.link = nullptr;
      if (m_connect.attempt < m_caps.connectRetries) {
        ++m_connect.attempt;
        if (!StartConnectAttemptLocked(now)) FailConnectLocked(kNetErrNoConnection);
      } else {
        FailConnectLocked(kNetErrNoConnection);
      }
    } else {
      FailConnectLocked(kNetErrTimedOut);
    }
  }
  if (m_hostEndpoint && m_host) {
    for (auto it = m_links.begin(); it != m_links.end();) {
      const ELinkState state = it->second.state;
      // Only these two states have a deadline. A link in kIndicating waits for the handler's
      // verdict, which may take any time, and a joined link ends through a transport disconnect or
      // a leave.
      if ((state == ELinkState::kHandshake || state == ELinkState::kLeaving) && now >= it->second.deadline) {
        m_host->DisconnectNow(it->first, 0);
        it = m_links.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (m_enum && m_enum->socket && now >= m_enum->nextSend) {
    // A count of 0 repeats the query until the search is stopped. With a count of 3 the queries go
    // out one enumRetryIntervalMs apart; after the third, nextSend moves enumTimeoutMs ahead, and
    // when that has passed the other branch ends the search. Answers are accepted through that
    // last wait.
    if (m_enum->count == 0 || m_enum->sent < m_enum->count) {
      SNetPacket query;
      query.type = ENetPacketType::kEnumQuery;
      query.application = m_enum->application;
      query.serial = m_enum->queryId;
      std::vector<uint8_t> bytes;
      NetEncodePacket(query, bytes);
      for (const plat::SPlatNetAddress& target : m_enum->targets) {
        m_enum->socket->SendTo(target, bytes.data(), bytes.size());
      }
      for (const plat::SPlatNetAddress& target : m_enum->broadcasts) {
        m_enum->socket->SendBroadcast(target, bytes.data(), bytes.size());
      }
      ++m_enum->sent;
      m_enum->nextSend = now + m_caps.enumRetryIntervalMs;
      if (m_enum->count != 0 && m_enum->sent >= m_enum->count) m_enum->nextSend = now + m_caps.enumTimeoutMs;
    } else {
      StopEnumLocked();
    }
  }
}

// Turns waiting search answers into kEnumResponse callbacks. An answer counts if its sender was
// asked, or any sender when the search also broadcasts, and if it repeats the query id in its
// serial field, which shuts out answers to an earlier search.
void CNetPeer::ReceiveEnumAnswersLocked() {
  if (!m_enum || !m_enum->socket) return;
  std::vector<uint8_t> buffer(kDatagramCapacity);
  for (int i = 0; i < kEventsPerRound; ++i) {
    plat::SPlatNetAddress from;
    const int n = m_enum->socket->Receive(from, buffer.data(), buffer.size());
    // 0 means that nothing is waiting; a negative result spoils one receive, and the loop goes on
    // to the next datagram.
    if (n == 0) break;
    if (n < 0) continue;
    // A broadcast search is answered by hosts it did not name; the query id
    // still ties an answer to this search.
    if (m_enum->broadcasts.empty() &&
        std::find(m_enum->targets.begin(), m_enum->targets.end(), from) == m_enum->targets.end()) {
      m_dropLog.Log("Dropped a search answer from %s:%u, which was not asked", plat::FormatIpv4(from.host).c_str(),
                    from.port);
      continue;
    }
    SNetPacket packet;
    std::string error;
    if (!NetDecodePacket(buffer.data(), size_t(n), packet, error) || packet.type != ENetPacketType::kEnumResponse ||
        packet.serial != m_enum->queryId) {
      m_dropLog.Log("Dropped a malformed search answer from %s:%u: %s", plat::FormatIpv4(from.host).c_str(), from.port,
                    error.empty() ? "not an answer to this search" : error.c_str());
      continue;
    }
    SDispatch item;
    item.kind = EDispatch::kEnumResponse;
    item.address = ToNetAddress(from);
    // The address of the local socket goes along so that the handler can connect through the same
    // device.
    item.device = ToNetAddress(m_enum->socket->GetBoundAddress());
    item.desc = std::move(packet.desc);
    PushLocked(std::move(item));
  }
}

// Delivers the queued callbacks one at a time in the order they were pushed. Each item leaves the
// queue under the lock and is handed over without it, so a handler may call the peer's operations.
// On m_stop the rest stays undelivered.
void CNetPeer::Dispatch() {
  for (;;) {
    SDispatch item;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // A synchronous search waits until its answers were handed over.
      m_dispatching = false;
      m_enumDone.notify_all();
      if (m_stop || m_dispatch.empty()) return;
      item = std::move(m_dispatch.front());
      m_dispatch.pop_front();
      // Set together with the removal from the queue: otherwise a synchronous search could find
      // the queue empty while the last answer is still being handed over, and return too early.
      m_dispatching = true;
    }
    switch (item.kind) {
      case EDispatch::kConnectComplete:
        m_handler->OnConnectComplete(SNetConnectComplete{item.result, item.bytes});
        break;
      case EDispatch::kCreatePlayer:
        m_handler->OnCreatePlayer(item.id);
        break;
      case EDispatch::kDestroyPlayer:
        m_handler->OnDestroyPlayer(item.id);
        break;
      case EDispatch::kEnumResponse:
        m_handler->OnEnumHostsResponse(SNetEnumHostsResponse{item.address, item.device, item.desc});
        break;
      case EDispatch::kPeerInfo:
        m_handler->OnPeerInfo(item.id);
        break;
      case EDispatch::kReceive: {
        m_handler->OnReceive(item.id, item.bytes.data(), uint32_t(item.bytes.size()));
        // The handler has taken the message: now its sender may hear so.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (item.after == EAfterReceive::kAckToHost) {
          // The handler ran without the lock, so the session may have ended or the link may be
          // gone. Then nobody waits for the acknowledgement and it is left out.
          if (m_role == ERole::kJoined && m_connect.link) {
            SNetPacket ack;
            ack.type = ENetPacketType::kAck;
            ack.serial = item.serial;
            SendPacketLocked(m_connect.link, ack);
            m_host->Flush();
          }
        } else if (item.after == EAfterReceive::kAckToken) {
          // The host is one of the receivers of a relayed message: its own delivery is
          // acknowledged directly under its player id, without a packet.
          AckTokenLocked(item.serial, m_localId);
          if (m_host) m_host->Flush();
        } else if (item.after == EAfterReceive::kCompletePart) {
          // A client's own copy of its send counts as one part of that send.
          CompletePartLocked(item.serial);
        }
        break;
      }
      case EDispatch::kSendComplete:
        m_handler->OnSendComplete(SNetSendComplete{item.serial, item.result, item.context});
        break;
      case EDispatch::kTerminate:
        m_handler->OnTerminateSession(SNetTerminateSession{item.result, item.bytes});
        break;
      case EDispatch::kIndicate: {
        std::vector<uint8_t> reply;
        const uint32_t result =
            m_handler->OnIndicateConnect(item.address, item.bytes.data(), uint32_t(item.bytes.size()), reply);
        std::lock_guard<std::mutex> lock(m_mutex);
        FinishIndicateLocked(item, result, reply);
        if (m_host) m_host->Flush();
        break;
      }
    }
  }
}

// Says goodbye within kShutdownWaitMs. A host tells its clients that the session ended, a joined
// client sends kLeave, and a join in progress is simply cut. The lock stays held throughout, so
// operations on other threads wait until this is over.
void CNetPeer::ShutDownLocked() {
  if (!m_host) return;
  // The other side of each link gets the last word, then closes the link;
  // closing it from here could lose that word.
  if (m_hostEndpoint) {
    if (m_role == ERole::kHosting) EndSessionLocked(kNetErrConnectionLost, {});
  } else if (m_role == ERole::kJoined && m_connect.link) {
    SNetPacket leave;
    leave.type = ENetPacketType::kLeave;
    SendPacketLocked(m_connect.link, leave);
  } else if (m_connect.link) {
    m_host->DisconnectNow(m_connect.link, 0);
    m_connect.link = nullptr;
  }
  m_host->Flush();
  const uint64_t deadline = NowMs() + kShutdownWaitMs;
  // Keeps servicing the transport so that the last packets are sent and acknowledged, in waits of
  // at most 2 ms. Disconnects shorten the list of links, new connections are refused, and messages
  // that still arrive are ignored.
  while ((m_hostEndpoint ? !m_links.empty() : m_connect.link != nullptr) && NowMs() < deadline) {
    plat::SPlatNetEvent event;
    while (m_host->Service(event)) {
      if (event.type == plat::EPlatNetEvent::kDisconnect) {
        m_links.erase(event.peer);
        if (event.peer == m_connect.link) m_connect.link = nullptr;
      } else if (event.type == plat::EPlatNetEvent::kConnect && m_hostEndpoint) {
        m_host->DisconnectNow(event.peer, 0);
      }
    }
    const int handle = m_host->GetHandle();
    plat::PlatNetWait(&handle, 1, 2);
  }
  for (auto& [peer, link] : m_links) m_host->DisconnectNow(peer, 0);
  if (m_connect.link) m_host->DisconnectNow(m_connect.link, 0);
  m_links.clear();
  m_connect.link = nullptr;
}

// Ends a hosted session with a last packet to every joined client. Used by TerminateSession and by
// shutdown, with different results. The players stay in m_players, so questions about them can
// still be answered.
void CNetPeer::EndSessionLocked(uint32_t result, const std::vector<uint8_t>& data) {
  SNetPacket end;
  end.type = ENetPacketType::kTerminate;
  end.result = result;
  // The data is cut at kNetMaxReplyData, not refused: a longer buffer loses its tail.
  end.data.assign(data.begin(), data.begin() + std::min<size_t>(data.size(), kNetMaxReplyData));
  std::vector<uint8_t> bytes;
  NetEncodePacket(end, bytes);
  const uint64_t deadline = NowMs() + kGoodbyeMs;
  for (auto it = m_links.begin(); it != m_links.end();) {
    if (it->second.state == ELinkState::kJoined) {
      m_host->Send(it->first, bytes.data(), bytes.size());
      // A leaving link has its packets ignored, and its disconnect no longer removes a player. The
      // deadline lets RunTimersLocked close it if the client does not.
      it->second.state = ELinkState::kLeaving;
      it->second.deadline = deadline;
    } else if (it->second.state != ELinkState::kLeaving) {
      // Links still in the join are cut without a word. Those already leaving keep the deadline
      // they have.
      m_host->DisconnectNow(it->first, 0);
      it = m_links.erase(it);
      continue;
    }
    ++it;
  }
  m_host->Flush();
  m_role = ERole::kEnded;
  // Relays in progress end here without a completion; a late acknowledgement from the host's own
  // queue finds no token and is ignored.
  m_tokens.clear();
}

// ---------------------------------------------------------------------------
// Host endpoint.

void CNetPeer::OnHostEndpointEvent(plat::SPlatNetEvent& event, uint64_t now) {
  switch (event.type) {
    case plat::EPlatNetEvent::kConnect: {
      // The token sent along with the connection must match, and a session must be running;
      // otherwise no link entry is made. Later events of a peer without an entry are ignored.
      if (event.data != kNetConnectToken || m_role != ERole::kHosting) {
        m_host->DisconnectNow(event.peer, 0);
        return;
      }
      // Called before the new link is entered, so the bounds count the other links and the
      // newcomer cannot be the one evicted.
      MakeRoomForPendingLocked(m_host->GetPeerAddress(event.peer).host);
      SLink link;
      // The serial tells this link from a later one stored under the same peer key;
      // FinishIndicateLocked compares it. It also gives the age order that
      // MakeRoomForPendingLocked uses.
      link.serial = m_nextLinkSerial++;
      // The join request must follow soon: a link that only holds a slot goes.
      link.deadline = now + (m_caps.pendingTimeoutMs ? m_caps.pendingTimeoutMs : m_caps.peerTimeoutMs);
      link.nonce = NetJoinNonce();
      m_host->SetTimeout(event.peer, m_caps.peerTimeoutMs);
      // The joiner proves it knows the password by answering this
      // challenge: the password itself never travels.
      SNetPacket challenge;
      challenge.type = ENetPacketType::kChallenge;
      challenge.instance = m_desc.instance;
      challenge.proof = link.nonce;
      m_links[event.peer] = std::move(link);
      SendPacketLocked(event.peer, challenge);
      return;
    }
    case plat::EPlatNetEvent::kDisconnect: {
      auto it = m_links.find(event.peer);
      if (it == m_links.end()) return;
      // Only a joined link stands for a player. The link goes first, so the notice about the
      // leaving player is not sent to it.
      const uint32_t id = it->second.state == ELinkState::kJoined ? it->second.playerId : 0;
      m_links.erase(it);
      if (id && m_players.count(id)) RemovePlayerLocked(id);
      return;
    }
    case plat::EPlatNetEvent::kReceive: {
      auto it = m_links.find(event.peer);
      if (it == m_links.end() || it->second.state == ELinkState::kLeaving) return;
      SNetPacket packet;
      std::string error;
      if (!NetDecodePacket(event.bytes.data(), event.bytes.size(), packet, error)) {
        const plat::SPlatNetAddress from = m_host->GetPeerAddress(event.peer);
        m_dropLog.Log("Dropped a malformed message from %s:%u (player %u): %s", plat::FormatIpv4(from.host).c_str(),
                      from.port, it->second.playerId, error.c_str());
        return;
      }
      OnHostPacket(event.peer, it->second, packet);
      return;
    }
    case plat::EPlatNetEvent::kNone:
      return;
  }
}

// Computes the proof again from the session's password, this link's nonce and the session
// instance, so an answer recorded on another link does not fit. Both sizes are checked first
// because the comparison reads kNetDigestSize bytes from each side.
bool CNetPeer::PasswordProvenLocked(const SLink& link, const std::vector<uint8_t>& proof) const {
  if (proof.size() != kNetDigestSize || link.nonce.size() != kNetJoinNonceSize) return false;
  const std::vector<uint8_t> expected = NetJoinProof(m_desc.password, link.nonce, m_desc.instance);
  return NetDigestEqual(expected.data(), proof.data(), kNetDigestSize);
}

// Handles a decoded packet according to the state of its link. A handshake link may ask to join, a
// joined one may change its info, send, acknowledge or leave; other combinations are logged and
// dropped. The link can be erased in here, so the caller must not use it afterwards.
void CNetPeer::OnHostPacket(plat::PlatNetPeer peer, SLink& link, SNetPacket& packet) {
  const ENetPacketType type = packet.type;
  if (link.state == ELinkState::kHandshake && type == ENetPacketType::kConnectRequest) {
    if (m_role != ERole::kHosting) {
      RejectLocked(peer, link, kNetErrHostRejectedConnection, {});
    } else if (!(packet.application == m_desc.application)) {
      RejectLocked(peer, link, kNetErrInvalidApplication, {});
    } else if ((m_desc.flags & kNetSessionRequirePassword) && !PasswordProvenLocked(link, packet.proof)) {
      RejectLocked(peer, link, kNetErrInvalidPassword, {});
    } else if (m_desc.maxPlayers != 0 && m_players.size() >= m_desc.maxPlayers) {
      RejectLocked(peer, link, kNetErrSessionFull, {});
    } else {
      // This state has no deadline and accepts no second join request while the handler decides.
      // Name and data wait in the link until FinishIndicateLocked makes the player.
      link.state = ELinkState::kIndicating;
      link.name = std::move(packet.player.name);
      link.data = std::move(packet.player.data);
      SDispatch item;
      item.kind = EDispatch::kIndicate;
      item.address = ToNetAddress(m_host->GetPeerAddress(peer));
      item.bytes = std::move(packet.data);
      item.link = peer;
      item.linkSerial = link.serial;
      PushLocked(std::move(item));
    }
    return;
  }
  if (link.state == ELinkState::kJoined) {
    auto player = m_players.find(link.playerId);
    if (player != m_players.end()) {
      switch (type) {
        case ENetPacketType::kSetPeerInfo: {
          player->second.name = std::move(packet.player.name);
          player->second.data = std::move(packet.player.data);
          SNetPacket info;
          info.type = ENetPacketType::kPlayerInfo;
          info.player = RecordLocked(player->second);
          // Goes to every client but the one who sent it; that client changed its own record in
          // SetPeerInfo.
          SendToClientsLocked(info, link.playerId);
          SDispatch item;
          item.kind = EDispatch::kPeerInfo;
          item.id = link.playerId;
          PushLocked(std::move(item));
          return;
        }
        case ENetPacketType::kSendUp:
          RelayLocked(link.playerId, link, packet);
          return;
        case ENetPacketType::kAck:
          // The id comes from the link, not from the packet, so a client can acknowledge only for
          // itself.
          AckTokenLocked(packet.serial, link.playerId);
          return;
        case ENetPacketType::kLeave:
          // Everything the player sent before has been handled: the link can go.
          RemovePlayerLocked(link.playerId);
          m_host->DisconnectNow(peer, 0);
          m_links.erase(peer);
          return;
        default:
          break;
      }
    }
  }
  const plat::SPlatNetAddress from = m_host->GetPeerAddress(peer);
  m_dropLog.Log("Dropped an unexpected message (type %u) from %s:%u (player %u)", unsigned(type),
                plat::FormatIpv4(from.host).c_str(), from.port, link.playerId);
}

// Sees datagrams on the game port before the transport does. True means consumed, also when a
// search gets no answer; false leaves the datagram to the transport. It takes no lock although it
// reads session state, so it must run inside a transport call made with m_mutex held.
bool CNetPeer::OnRawDatagram(const plat::SPlatNetAddress& from, const uint8_t* data, size_t size) {
  if (!NetHasPacketMagic(data, size)) return false;
  SNetPacket packet;
  std::string error;
  if (!NetDecodePacket(data, size, packet, error) || packet.type != ENetPacketType::kEnumQuery) {
    m_dropLog.Log("Dropped a malformed search from %s:%u: %s", plat::FormatIpv4(from.host).c_str(), from.port,
                  error.empty() ? "not a search" : error.c_str());
    return true;
  }
  if (m_role != ERole::kHosting) return true;
  // A query without an application id asks for every session; one with an id is answered only on a
  // match.
  if (!packet.application.IsNull() && !(packet.application == m_desc.application)) return true;
  if (!AllowAnswerLocked(from.host, NowMs())) return true;
  SNetPacket answer;
  answer.type = ENetPacketType::kEnumResponse;
  answer.serial = packet.serial;
  answer.desc = m_desc;
  answer.desc.currentPlayers = uint32_t(m_players.size());
  std::vector<uint8_t> bytes;
  NetEncodePacket(answer, bytes);
  m_host->SendDatagram(from, bytes.data(), bytes.size());
  return true;
}

// Frees a slot before a new link is added. Only links that have not sent their join request count.
// With pendingPerAddress 4 and four such links from one address, the oldest of them goes, and the
// newcomer makes it four again. The bound per address is checked before the total; 0 switches a
// bound off.
void CNetPeer::MakeRoomForPendingLocked(uint32_t host) {
  size_t fromHost = 0;
  size_t total = 0;
  auto oldestFrom = m_links.end();
  auto oldest = m_links.end();
  for (auto it = m_links.begin(); it != m_links.end(); ++it) {
    if (it->second.state != ELinkState::kHandshake) continue;
    ++total;
    if (oldest == m_links.end() || it->second.serial < oldest->second.serial) oldest = it;
    if (m_host->GetPeerAddress(it->first).host != host) continue;
    ++fromHost;
    if (oldestFrom == m_links.end() || it->second.serial < oldestFrom->second.serial) oldestFrom = it;
  }
  // Over a bound the oldest link that has not asked to join yet goes: a
  // flood pushes out its own links, a newcomer asks at once.
  auto evict = m_links.end();
  if (m_caps.pendingPerAddress != 0 && fromHost >= m_caps.pendingPerAddress) {
    evict = oldestFrom;
  } else if (m_caps.pendingTotal != 0 && total >= m_caps.pendingTotal) {
    evict = oldest;
  }
  if (evict == m_links.end()) return;
  m_dropLog.Log("Dropped a connection from %s that did not ask to join",
                plat::FormatIpv4(m_host->GetPeerAddress(evict->first).host).c_str());
  m_host->DisconnectNow(evict->first, 0);
  m_links.erase(evict);
}

// Counts answers per address in windows of 1000 ms that begin with a query. The tenth query in a
// window is answered, the eleventh is not, and the first one after the window opens a new window.
// When 256 addresses are all still within theirs, a further address gets no answer.
bool CNetPeer::AllowAnswerLocked(uint32_t host, uint64_t now) {
  auto it = m_answers.find(host);
  if (it == m_answers.end()) {
    if (m_answers.size() >= kMaxAnswerWindows) {
      std::erase_if(m_answers, [now](const auto& entry) { return now - entry.second.start >= 1000; });
      if (m_answers.size() >= kMaxAnswerWindows) return false;
    }
    it = m_answers.emplace(host, SAnswerWindow{now, 0}).first;
  }
  if (now - it->second.start >= 1000) it->second = SAnswerWindow{now, 0};
  return ++it->second.count <= kAnswersPerSecond;
}

// Sends the refusal and keeps the link for up to kGoodbyeMs, because closing it at once could lose
// the packet. The reply is cut at kNetMaxReplyData.
void CNetPeer::RejectLocked(plat::PlatNetPeer peer, SLink& link, uint32_t result, const std::vector<uint8_t>& reply) {
  SNetPacket reject;
  reject.type = ENetPacketType::kConnectReject;
  reject.result = result;
  reject.data.assign(reply.begin(), reply.begin() + std::min<size_t>(reply.size(), kNetMaxReplyData));
  SendPacketLocked(peer, reject);
  // The joiner closes the link once it has the answer.
  link.state = ELinkState::kLeaving;
  link.deadline = NowMs() + kGoodbyeMs;
}

// Carries out the handler's verdict on a join request. The lock was free while the handler
// decided, so endpoint, link, serial and state are all checked again; a verdict whose link has
// gone is dropped.
void CNetPeer::FinishIndicateLocked(const SDispatch& item, uint32_t result, const std::vector<uint8_t>& reply) {
  if (!m_host || !m_hostEndpoint) return;
  auto it = m_links.find(item.link);
  if (it == m_links.end() || it->second.serial != item.linkSerial || it->second.state != ELinkState::kIndicating) {
    return;
  }
  SLink& link = it->second;
  if (m_role != ERole::kHosting) {
    RejectLocked(item.link, link, kNetErrHostRejectedConnection, {});
    return;
  }
  if (result != kNetOk) {
    RejectLocked(item.link, link, kNetErrHostRejectedConnection, reply);
    return;
  }
  // Checked a second time, because others may have joined since the request came in: two joiners
  // can both be waiting for the handler while one place is free.
  if (m_desc.maxPlayers != 0 && m_players.size() >= m_desc.maxPlayers) {
    RejectLocked(item.link, link, kNetErrSessionFull, {});
    return;
  }
  SPlayer player;
  player.id = m_nextPlayerId++;
  player.name = std::move(link.name);
  player.data = std::move(link.data);
  player.link = item.link;
  player.address = m_host->GetPeerAddress(item.link);
  link.playerId = player.id;
  link.state = ELinkState::kJoined;
  const uint32_t id = player.id;
  // Player and count are stored before the accept packet is built, so the newcomer finds itself in
  // the player list and in the session description.
  m_players[id] = std::move(player);
  m_desc.currentPlayers = uint32_t(m_players.size());

  SNetPacket accept;
  accept.type = ENetPacketType::kConnectAccept;
  accept.playerId = id;
  accept.hostId = m_hostId;
  accept.desc = m_desc;
  for (const auto& [playerId, p] : m_players) accept.players.push_back(RecordLocked(p));
  SendPacketLocked(item.link, accept);

  SNetPacket joined;
  joined.type = ENetPacketType::kPlayerJoined;
  joined.player = RecordLocked(m_players[id]);
  // The others hear of the newcomer, who is left out because the accept packet already told it.
  // The host's own handler is told last, through the queue.
  SendToClientsLocked(joined, id);

  SDispatch created;
  created.kind = EDispatch::kCreatePlayer;
  created.id = id;
  PushLocked(std::move(created));
}

// Passes on a client's message. The sender is not among the receivers of a message to all: it
// delivered its own copy in SendTo. The host is, since it has a record in m_players like any other
// player.
void CNetPeer::RelayLocked(uint32_t origin, SLink& link, const SNetPacket& packet) {
  const uint32_t target = packet.playerId;
  std::vector<uint32_t> receivers;
  if (target == kNetAllPlayers) {
    for (const auto& [id, p] : m_players) {
      if (id != origin) receivers.push_back(id);
    }
  } else if (m_players.count(target)) {
    receivers.push_back(target);
  }
  // This send was not counted as in flight, so completing it here leaves the counters alone.
  if (receivers.empty()) {
    // Nobody (left) to deliver to: the send is done.
    SNetPacket complete;
    complete.type = ENetPacketType::kComplete;
    complete.serial = packet.serial;
    SendPacketLocked(m_players[origin].link, complete);
    return;
  }
  const uint32_t bytes = uint32_t(packet.data.size());
  // The sum is checked before the counters are raised. With 60 MiB outstanding, a 5 MiB message
  // would make 65 MiB, above the bound of 64 MiB, and the player goes.
  if (link.inFlight >= kMaxInFlight || link.inFlightBytes + bytes > kMaxInFlightBytes) {
    m_dropLog.Log("Player %u sends more than its receivers take; dropped", origin);
    // Copied first, because erasing the link also ends the life of the reference passed in. The
    // player is removed after its link, and that also erases its open tokens.
    const plat::PlatNetPeer peer = m_players[origin].link;
    link.state = ELinkState::kLeaving;
    m_host->DisconnectNow(peer, 0);
    m_links.erase(peer);
    RemovePlayerLocked(origin);
    return;
  }
  ++link.inFlight;
  link.inFlightBytes += bytes;
  DeliverLocked(origin, packet.serial, receivers, packet.data.data(), bytes);
}

// Sends one message to its receivers under a new token. The token lists who has not taken it yet;
// AckTokenLocked strikes them off, and the last one completes the origin's send under
// originHandle. The list of receivers must not be empty, or no acknowledgement would finish the
// token.
void CNetPeer::DeliverLocked(uint32_t origin, uint32_t originHandle, const std::vector<uint32_t>& receivers,
                             const uint8_t* data, uint32_t size) {
  uint32_t token = m_nextToken++;
  // After 4294967295 the counter wraps to 0, which is skipped; the next token is 1.
  if (token == 0) token = m_nextToken++;
  SToken& t = m_tokens[token];
  t.origin = origin;
  t.originHandle = originHandle;
  t.waiting = receivers;
  t.bytes = size;
  std::vector<uint8_t> encoded;
  for (uint32_t id : receivers) {
    if (id == m_localId) {
      PushReceiveLocked(origin, data, size, token, EAfterReceive::kAckToken);
    } else {
      // Encoded once, for the first remote receiver, and reused for the rest. A message for the
      // host alone is not encoded at all.
      if (encoded.empty()) {
        SNetPacket deliver;
        deliver.type = ENetPacketType::kDeliver;
        deliver.playerId = origin;
        deliver.serial = token;
        deliver.data.assign(data, data + size);
        NetEncodePacket(deliver, encoded);
      }
      m_host->Send(m_players[id].link, encoded.data(), encoded.size());
    }
  }
}

// Copies the data into the queue, so the caller's buffer may go as soon as this returns. The
// meaning of serial depends on after: the host's token, or the send handle of a local copy.
void CNetPeer::PushReceiveLocked(uint32_t sender, const uint8_t* data, uint32_t size, uint32_t serial,
                                 EAfterReceive after) {
  SDispatch item;
  item.kind = EDispatch::kReceive;
  item.id = sender;
  item.bytes.assign(data, data + size);
  item.serial = serial;
  item.after = after;
  PushLocked(std::move(item));
}

// An unknown token or a player no longer on the waiting list is ignored, so a repeated
// acknowledgement cannot complete a send twice or lower the counters again.
void CNetPeer::AckTokenLocked(uint32_t token, uint32_t playerId) {
  auto it = m_tokens.find(token);
  if (it == m_tokens.end()) return;
  auto& waiting = it->second.waiting;
  auto w = std::find(waiting.begin(), waiting.end(), playerId);
  if (w == waiting.end()) return;
  waiting.erase(w);
  if (waiting.empty()) FinishTokenLocked(it);
}

void CNetPeer::FinishTokenLocked(std::map<uint32_t, SToken>::iterator it) {
  // Copied because erasing the entry invalidates the iterator, and the token must be gone before
  // the completion goes out.
  const SToken t = it->second;
  m_tokens.erase(it);
  // The host's own sends are completed locally. They were not counted in any link's inFlight, so
  // nothing is taken back.
  if (t.origin == m_localId) {
    CompletePartLocked(t.originHandle);
    return;
  }
  auto origin = m_players.find(t.origin);
  if (origin == m_players.end() || !origin->second.link) return;
  auto link = m_links.find(origin->second.link);
  if (link != m_links.end()) {
    // Undoes exactly what RelayLocked added for this message, which makes room for the sender's
    // next ones.
    --link->second.inFlight;
    link->second.inFlightBytes -= t.bytes;
  }
  SNetPacket complete;
  complete.type = ENetPacketType::kComplete;
  complete.serial = t.originHandle;
  SendPacketLocked(origin->second.link, complete);
}

// Takes a player out of the session, on the host or on a client. The record moves to m_departed
// without its link, so that FindPlayerLocked can still answer, and the oldest record goes once
// more than kMaxDeparted are kept. A second call for the same id does nothing.
void CNetPeer::RemovePlayerLocked(uint32_t playerId) {
  auto it = m_players.find(playerId);
  if (it == m_players.end()) return;
  m_departed.push_back(std::move(it->second));
  m_departed.back().link = nullptr;
  if (m_departed.size() > kMaxDeparted) m_departed.pop_front();
  m_players.erase(it);
  m_desc.currentPlayers = uint32_t(m_players.size());

  if (m_hostEndpoint) {
    SNetPacket left;
    left.type = ENetPacketType::kPlayerLeft;
    left.playerId = playerId;
    SendToClientsLocked(left, playerId);
  }
  SDispatch item;
  item.kind = EDispatch::kDestroyPlayer;
  item.id = playerId;
  PushLocked(std::move(item));

  // Its relayed sends need no completion any more; sends waiting for it wait
  // for the others only.
  std::vector<uint32_t> finished;
  // A message waiting for players 2 and 3 waits for 2 alone after 3 has left; one waiting for 3
  // alone is finished. Those are collected first, since FinishTokenLocked erases from the map that
  // this loop walks. A client keeps no tokens, so there the loop is empty.
  for (auto t = m_tokens.begin(); t != m_tokens.end();) {
    if (t->second.origin == playerId) {
      t = m_tokens.erase(t);
      continue;
    }
    auto& waiting = t->second.waiting;
    const auto w = std::find(waiting.begin(), waiting.end(), playerId);
    if (w != waiting.end()) {
      waiting.erase(w);
      if (waiting.empty()) finished.push_back(t->first);
    }
    ++t;
  }
  for (uint32_t token : finished) FinishTokenLocked(m_tokens.find(token));
}

// Counts down the parts that SendTo set and reports the send when the last one is done. A client's
// message to all has two: its own copy and the host's kComplete. An unknown handle, such as one
// from before the tables were cleared, is ignored.
void CNetPeer::CompletePartLocked(uint32_t handle) {
  auto it = m_sends.find(handle);
  if (it == m_sends.end()) return;
  if (--it->second.parts != 0) return;
  SDispatch item;
  item.kind = EDispatch::kSendComplete;
  item.serial = handle;
  item.context = it->second.context;
  m_sends.erase(it);
  PushLocked(std::move(item));
}

// ---------------------------------------------------------------------------
// Client endpoint.

void CNetPeer::OnClientEndpointEvent(plat::SPlatNetEvent& event, uint64_t now) {
  // After a retry or a failed join, events of the earlier link may still arrive; they must not
  // touch the current attempt.
  if (!m_connect.link || event.peer != m_connect.link) return;
  switch (event.type) {
    case plat::EPlatNetEvent::kConnect: {
      if (m_role != ERole::kConnecting || m_connect.phase != EConnectPhase::kLinking) return;
      // The join request waits for the host's challenge.
      m_connect.phase = EConnectPhase::kHandshake;
      m_connect.requested = false;
      // From here the deadline covers the whole handshake, challenge and answer together; the
      // challenge does not extend it.
      m_connect.deadline = now + m_caps.peerTimeoutMs;
      m_host->SetTimeout(m_connect.link, m_caps.peerTimeoutMs);
      return;
    }
    case plat::EPlatNetEvent::kDisconnect:
      // Cleared first, so FailConnectLocked does not disconnect a link that is already gone. A
      // disconnect during the join fails it without using the remaining retries; after the session
      // has ended there is nothing more to report.
      m_connect.link = nullptr;
      if (m_role == ERole::kConnecting) {
        FailConnectLocked(kNetErrNoConnection);
      } else if (m_role == ERole::kJoined) {
        m_role = ERole::kEnded;
        SDispatch item;
        item.kind = EDispatch::kTerminate;
        item.result = kNetErrConnectionLost;
        PushLocked(std::move(item));
      }
      return;
    case plat::EPlatNetEvent::kReceive: {
      SNetPacket packet;
      std::string error;
      if (!NetDecodePacket(event.bytes.data(), event.bytes.size(), packet, error)) {
        m_dropLog.Log("Dropped a malformed message from the host: %s", error.c_str());
        return;
      }
      OnClientPacket(packet);
      return;
    }
    case plat::EPlatNetEvent::kNone:
      return;
  }
}

// Handles a packet from the host. During the join the order is challenge, request, then accept or
// reject; in the session the packets keep the copy of the player list and description up to date.
// Nothing is handled after the session has ended.
void CNetPeer::OnClientPacket(SNetPacket& packet) {
  const ENetPacketType type = packet.type;
  if (m_role == ERole::kConnecting && m_connect.phase == EConnectPhase::kHandshake) {
    if (type == ENetPacketType::kChallenge) {
      // One request per link: a second challenge would otherwise draw another proof and another
      // request from this side.
      if (m_connect.requested) {
        m_dropLog.Log("Dropped a second join challenge from the host");
        return;
      }
      m_connect.requested = true;
      SNetPacket request;
      request.type = ENetPacketType::kConnectRequest;
      request.application = m_connect.desc.application;
      if (m_connect.desc.flags & kNetSessionRequirePassword) {
        // The proof is made from the nonce and the instance in the challenge, the same values that
        // PasswordProvenLocked uses on the host.
        request.proof = NetJoinProof(m_connect.desc.password, packet.proof, packet.instance);
      }
      request.player.name = m_localInfo.name;
      request.player.data = m_localInfo.data;
      request.data = m_connect.connectData;
      SendPacketLocked(m_connect.link, request);
      return;
    }
    if (!m_connect.requested) {
      m_dropLog.Log("Dropped a join answer before the challenge");
      return;
    }
    if (type == ENetPacketType::kConnectAccept) {
      const auto host = std::find_if(packet.players.begin(), packet.players.end(),
                                     [&](const SNetPlayerRecord& p) { return p.id == packet.hostId; });
      if (packet.playerId == packet.hostId || !(host->flags & kNetPlayerHost)) {
        m_dropLog.Log("Dropped a malformed join answer from the host");
        FailConnectLocked(kNetErrGeneric);
        return;
      }
      m_role = ERole::kJoined;
      m_localId = packet.playerId;
      m_hostId = packet.hostId;
      m_desc = std::move(packet.desc);
      // The password is taken from what the local player joined with, not from the received
      // description.
      m_desc.password = m_connect.desc.password;
      for (SNetPlayerRecord& record : packet.players) {
        SPlayer& p = m_players[record.id];
        p.id = record.id;
        p.name = std::move(record.name);
        p.data = std::move(record.data);
      }
      // The host's address is the one address a client knows; the records of other players get
      // none.
      if (m_players.count(m_hostId)) m_players[m_hostId].address = m_connect.to;
      // The local player first: the first player a join hears of is its own.
      SDispatch item;
      item.kind = EDispatch::kCreatePlayer;
      item.id = m_localId;
      PushLocked(item);
      for (const auto& [id, p] : m_players) {
        if (id == m_localId) continue;
        item.id = id;
        PushLocked(item);
      }
      // Queued after all the players, so the handler knows everyone in the session by the time it
      // hears that the join succeeded.
      SDispatch done;
      done.kind = EDispatch::kConnectComplete;
      done.result = kNetOk;
      PushLocked(std::move(done));
      return;
    }
    if (type == ENetPacketType::kConnectReject) {
      // The handler reads a success code as a completed join, so a refusal that carries one is
      // turned into an error.
      const uint32_t result = NetSucceeded(packet.result) ? kNetErrHostRejectedConnection : packet.result;
      FailConnectLocked(result, packet.data);
      return;
    }
  } else if (m_role == ERole::kJoined) {
    switch (type) {
      case ENetPacketType::kPlayerJoined:
      case ENetPacketType::kPlayerInfo: {
        const uint32_t id = packet.player.id;
        // A join notice for a known id becomes an info change, so the handler does not hear of the
        // same player twice. An info change for an unknown id is dropped, as there is no player to
        // change.
        const bool known = m_players.count(id) != 0;
        if (type == ENetPacketType::kPlayerInfo && !known) break;
        SPlayer& p = m_players[id];
        p.id = id;
        p.name = std::move(packet.player.name);
        p.data = std::move(packet.player.data);
        SDispatch item;
        item.kind = known ? EDispatch::kPeerInfo : EDispatch::kCreatePlayer;
        item.id = id;
        PushLocked(std::move(item));
        return;
      }
      case ENetPacketType::kPlayerLeft:
        // The local player and the host do not leave this way: their departure ends the session,
        // which comes as kTerminate or as a disconnect.
        if (packet.playerId == m_localId || packet.playerId == m_hostId || !m_players.count(packet.playerId)) break;
        RemovePlayerLocked(packet.playerId);
        return;
      case ENetPacketType::kAppDesc: {
        // The local password is put back after the description has been replaced.
        const std::u16string password = m_desc.password;
        m_desc = std::move(packet.desc);
        m_desc.password = password;
        return;
      }
      case ENetPacketType::kDeliver:
        if (!m_players.count(packet.playerId)) break;
        PushReceiveLocked(packet.playerId, packet.data.data(), uint32_t(packet.data.size()), packet.serial,
                          EAfterReceive::kAckToHost);
        return;
      case ENetPacketType::kComplete:
        CompletePartLocked(packet.serial);
        return;
      case ENetPacketType::kTerminate: {
        // The role changes before the link goes, so the session is reported as ended once: a later
        // disconnect finds neither link nor joined role.
        m_role = ERole::kEnded;
        // The host's last word: the link can go.
        m_host->DisconnectNow(m_connect.link, 0);
        m_connect.link = nullptr;
        SDispatch item;
        item.kind = EDispatch::kTerminate;
        item.result = NetSucceeded(packet.result) ? kNetErrHostTerminatedSession : packet.result;
        item.bytes = std::move(packet.data);
        PushLocked(std::move(item));
        return;
      }
      default:
        break;
    }
  } else {
    return;  // after the end of the session
  }
  m_dropLog.Log("Dropped an unexpected message (type %u) from the host", unsigned(type));
}

// Ends a join that did not succeed and returns to idle, so Host or Connect may be called again.
// The result arrives through OnConnectComplete, also when the failure is known inside Connect
// itself. The endpoint stays until the next one replaces it.
void CNetPeer::FailConnectLocked(uint32_t result, const std::vector<uint8_t>& reply) {
  if (m_connect.link && m_host) m_host->DisconnectNow(m_connect.link, 0);
  m_connect.link = nullptr;
  m_role = ERole::kIdle;
  SDispatch item;
  item.kind = EDispatch::kConnectComplete;
  item.result = result;
  item.bytes = reply;
  PushLocked(std::move(item));
}

// The link is new for each attempt, while endpoint, target and handle stay the same. False means
// that the transport gave no link, and the caller then fails the join.
bool CNetPeer::StartConnectAttemptLocked(uint64_t now) {
  m_connect.phase = EConnectPhase::kLinking;
  m_connect.deadline = now + m_caps.connectTimeoutMs;
  m_connect.link = m_host->Connect(m_connect.to, kNetConnectToken);
  return m_connect.link != nullptr;
}

// ---------------------------------------------------------------------------
// Helpers.

void CNetPeer::SendPacketLocked(plat::PlatNetPeer peer, const SNetPacket& packet) {
  if (!peer || !m_host) return;
  std::vector<uint8_t> bytes;
  NetEncodePacket(packet, bytes);
  m_host->Send(peer, bytes.data(), bytes.size());
}

// Goes to joined links only: a client still in the join gets the complete state with its accept
// packet. An exceptId of 0 excludes nobody, since player ids start at 1.
void CNetPeer::SendToClientsLocked(const SNetPacket& packet, uint32_t exceptId) {
  std::vector<uint8_t> bytes;
  for (const auto& [peer, link] : m_links) {
    if (link.state != ELinkState::kJoined || link.playerId == exceptId) continue;
    if (bytes.empty()) NetEncodePacket(packet, bytes);
    m_host->Send(peer, bytes.data(), bytes.size());
  }
}

SNetPlayerRecord CNetPeer::RecordLocked(const SPlayer& player) const {
  SNetPlayerRecord r;
  r.id = player.id;
  // The host flag is worked out from the id here, not stored with the player.
  r.flags = player.id == m_hostId ? kNetPlayerHost : 0;
  r.name = player.name;
  r.data = player.data;
  return r;
}

// Present players come first, then the departed ones. The pointer is good only while the lock is
// held, as a leave can move or drop the record.
const CNetPeer::SPlayer* CNetPeer::FindPlayerLocked(uint32_t playerId) const {
  auto it = m_players.find(playerId);
  if (it != m_players.end()) return &it->second;
  for (const SPlayer& p : m_departed) {
    if (p.id == playerId) return &p;
  }
  return nullptr;
}

void CNetPeer::PushLocked(SDispatch item) {
  m_dispatch.push_back(std::move(item));
  // The network thread hands over everything queued before it waits again:
  // only a push from another thread needs to wake it.
  if (std::this_thread::get_id() != m_thread.get_id()) m_wake.Signal();
}

// 0 means no handle, both for CancelAsyncOperation and for a synchronous search, so it is skipped
// on wrap: after 4294967295 comes 1.
uint32_t CNetPeer::NextHandleLocked() {
  uint32_t handle = m_nextHandle++;
  if (handle == 0) handle = m_nextHandle++;
  return handle;
}

// The socket is parked because the network thread may be waiting on its handle. Answers already
// queued are still delivered, and a synchronous caller waits for them.
void CNetPeer::StopEnumLocked() {
  if (!m_enum) return;
  if (m_enum->socket) m_retiredSockets.push_back(std::move(m_enum->socket));
  m_enum.reset();
  m_enumDone.notify_all();
  m_wake.Signal();
}

// ---------------------------------------------------------------------------
// Operations.

uint32_t CNetPeer::SetPeerInfo(const SNetPlayerInfo& info) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_running) return kNetErrNotReady;
  if (!FitsInfo(info.name, info.data)) return kNetErrInvalidParam;
  if (info.infoFlags & kNetInfoName) m_localInfo.name = info.name;
  if (info.infoFlags & kNetInfoData) m_localInfo.data = info.data;
  if ((m_role != ERole::kHosting && m_role != ERole::kJoined) || !m_players.count(m_localId)) return kNetOk;
  SPlayer& self = m_players[m_localId];
  self.name = m_localInfo.name;
  self.data = m_localInfo.data;
  if (m_hostEndpoint) {
    SNetPacket packet;
    packet.type = ENetPacketType::kPlayerInfo;
    packet.player = RecordLocked(self);
    SendToClientsLocked(packet, m_localId);
  } else {
    SNetPacket packet;
    packet.type = ENetPacketType::kSetPeerInfo;
    packet.player.name = self.name;
    packet.player.data = self.data;
    SendPacketLocked(m_connect.link, packet);
  }
  m_host->Flush();
  SDispatch item;
  item.kind = EDispatch::kPeerInfo;
  item.id = m_localId;
  PushLocked(std::move(item));
  return kNetOk;
}

uint32_t CNetPeer::GetPeerInfo(uint32_t playerId, SNetPlayerInfo& info) {
  std::lock_guard<std::mutex> lock(m_mutex);
  const SPlayer* p = FindPlayerLocked(playerId);
  if (!p) return kNetErrInvalidPlayer;
  info.infoFlags = kNetInfoName | kNetInfoData;
  info.name = p->name;
  info.data = p->data;
  // The flags are worked out for this caller: the host asking about itself gets both, a client
  // asking about the host gets kNetPlayerHost alone.
  info.playerFlags = (playerId == m_localId ? kNetPlayerLocal : 0) | (playerId == m_hostId ? kNetPlayerHost : 0);
  return kNetOk;
}

SNetPeerCaps CNetPeer::GetCaps() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_caps;
}

// Values read at each use, such as retries and time-outs, apply from the next use. The limits for
// pending connections inside the transport are fixed when Host creates the endpoint.
void CNetPeer::SetCaps(const SNetPeerCaps& caps) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_caps = caps;
}

// Starts a search and replaces one still running. A synchronous call blocks until the search has
// ended and its answers were handed over, so it must not come from a handler: the network thread
// would wait for itself. With a count of 0 it returns only when another thread stops or replaces
// the search, or closes the peer.
uint32_t CNetPeer::EnumHosts(const SNetGuid& application, const std::vector<SNetAddress>& hosts,
                             const SNetAddress& device, uint32_t count, bool synchronous, uint32_t* handle,
                             const std::vector<SNetAddress>& broadcasts) {
  plat::SPlatNetAddress bind;
  if (!ParseBind(device, bind)) return kNetErrInvalidDeviceAddress;
  // The device picks the interface only; the system chooses the port, so a search does not collide
  // with a hosted session on the same device.
  bind.port = 0;
  std::vector<plat::SPlatNetAddress> targets;
  for (const SNetAddress& host : hosts) {
    plat::SPlatNetAddress target;
    // An address that does not resolve or is not unicast is skipped. The search fails only when no
    // target of either kind is left.
    if (Resolve(host, target) && plat::IsUnicastIpv4(target.host)) targets.push_back(target);
  }
  std::vector<plat::SPlatNetAddress> broadcastTargets;
  for (const SNetAddress& address : broadcasts) {
    plat::SPlatNetAddress target;
    target.port = uint16_t(address.port);
    if (address.port != 0 && address.port <= 65535 && plat::ParseIpv4(address.hostName, target.host) &&
        plat::IsBroadcastIpv4(target.host)) {
      broadcastTargets.push_back(target);
    }
  }
  if (targets.empty() && broadcastTargets.empty()) return kNetErrInvalidHostAddress;
  auto socket = plat::CPlatDatagramSocket::Create(bind);
  if (!socket) return kNetErrInvalidDeviceAddress;

  std::unique_lock<std::mutex> lock(m_mutex);
  if (!m_running) return kNetErrNotReady;
  StopEnumLocked();
  auto search = std::make_unique<SEnum>();
  search->handle = NextHandleLocked();
  search->application = application;
  search->targets = std::move(targets);
  search->broadcasts = std::move(broadcastTargets);
  search->socket = std::move(socket);
  // A random id makes it unlikely that an answer to an earlier search is taken for one to this
  // search.
  search->queryId = std::random_device()();
  search->count = count;
  search->synchronous = synchronous;
  const uint32_t id = search->handle;
  m_enum = std::move(search);
  m_wake.Signal();
  if (handle) *handle = synchronous ? 0 : id;
  if (!synchronous) return kNetPending;
  m_enumDone.wait(lock, [&] {
    if (m_stop) return true;
    // Compared by handle, because another thread may have replaced this search with its own; that
    // one must not keep this caller waiting.
    if ((m_enum && m_enum->handle == id) || m_dispatching) return false;
    return std::none_of(m_dispatch.begin(), m_dispatch.end(),
                        [](const SDispatch& d) { return d.kind == EDispatch::kEnumResponse; });
  });
  return kNetOk;
}

// Flags select by kind, a handle selects one operation, and a single call can stop both a search
// and a join. A cancelled join still gets its OnConnectComplete, with kNetErrUserCancel.
uint32_t CNetPeer::CancelAsyncOperation(uint32_t handle, uint32_t flags) {
  std::lock_guard<std::mutex> lock(m_mutex);
  bool cancelled = false;
  if (m_enum && ((flags & kNetCancelEnum) || (handle && handle == m_enum->handle))) {
    StopEnumLocked();
    cancelled = true;
  }
  if (m_role == ERole::kConnecting && ((flags & kNetCancelConnect) || (handle && handle == m_connect.handle))) {
    FailConnectLocked(kNetErrUserCancel);
    cancelled = true;
  }
  return cancelled ? kNetOk : kNetErrInvalidParam;
}

// Opens an endpoint and starts a session with the local player as its first member. Allowed from
// idle or after a session has ended. The new endpoint is created before the old one is given up,
// so a failure leaves the previous state as it was.
uint32_t CNetPeer::Host(const SNetAppDesc& desc, const SNetAddress& device) {
  plat::SPlatNetAddress bind;
  if (!ParseBind(device, bind)) return kNetErrInvalidDeviceAddress;
  if (!FitsDesc(desc) || (desc.maxPlayers != 0 && desc.maxPlayers > kNetMaxPlayers)) return kNetErrInvalidParam;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_running || m_role == ERole::kHosting || m_role == ERole::kJoined || m_role == ERole::kConnecting) {
    return kNetErrNotReady;
  }
  auto host = plat::CPlatNetHost::Create(bind, HostLimits(kNetMaxPlayers, &m_caps));
  if (!host) return plat::CPlatNetHost::IsAddressInUse(bind) ? kNetErrAddressInUse : kNetErrInvalidDeviceAddress;
  host->SetInterceptor([this](const plat::SPlatNetAddress& from, const uint8_t* data, size_t size) {
    return OnRawDatagram(from, data, size);
  });
  // Parked until the next service round, as the network thread may be waiting on its handle.
  // Clients of an ended session that have not closed their links yet lose them here.
  if (m_host) m_retiredHosts.push_back(std::move(m_host));
  m_host = std::move(host);
  m_hostEndpoint = true;
  m_role = ERole::kHosting;
  m_desc = desc;
  // A new instance for each session, so a proof made for an earlier one does not fit this one.
  m_desc.instance = SNetGuid::Create();
  m_players.clear();
  m_departed.clear();
  m_links.clear();
  m_tokens.clear();
  m_sends.clear();
  m_nextPlayerId = 1;
  // The host gets id 1 and the first client id 2. Ids count up within a session and are not reused
  // when a player leaves.
  m_localId = m_hostId = m_nextPlayerId++;
  SPlayer& self = m_players[m_localId];
  self.id = m_localId;
  self.name = m_localInfo.name;
  self.data = m_localInfo.data;
  self.address = m_host->GetBoundAddress();
  m_desc.currentPlayers = 1;
  SDispatch item;
  item.kind = EDispatch::kCreatePlayer;
  item.id = m_localId;
  PushLocked(std::move(item));
  return kNetOk;
}

uint32_t CNetPeer::TerminateSession(const std::vector<uint8_t>& data) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_role != ERole::kHosting) return kNetErrNotHost;
  EndSessionLocked(kNetErrHostTerminatedSession, data);
  SDispatch item;
  item.kind = EDispatch::kTerminate;
  // The local handler gets kNetOk, as the end was asked for here, while the clients are sent
  // kNetErrHostTerminatedSession.
  item.result = kNetOk;
  PushLocked(std::move(item));
  return kNetOk;
}

// Begins a join and returns kNetPending; everything after the parameter and state checks is
// reported through OnConnectComplete, even a host name that does not resolve.
uint32_t CNetPeer::Connect(const SNetAppDesc& desc, const SNetAddress& host, const SNetAddress& device,
                           const std::vector<uint8_t>& connectData, uint32_t* handle) {
  plat::SPlatNetAddress bind;
  if (!ParseBind(device, bind)) return kNetErrInvalidDeviceAddress;
  bind.port = 0;
  if (connectData.size() > kNetMaxPlayerData || desc.password.size() > kNetMaxPasswordUnits) return kNetErrInvalidParam;
  plat::SPlatNetAddress to;
  // Done before the lock is taken: a slow name lookup would otherwise stop the network thread and
  // every other operation.
  const bool resolved = Resolve(host, to) && plat::IsUnicastIpv4(to.host);
  auto endpoint = plat::CPlatNetHost::Create(bind, HostLimits(1));

  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_running || m_role == ERole::kHosting || m_role == ERole::kJoined || m_role == ERole::kConnecting) {
    return kNetErrNotReady;
  }
  if (!endpoint) return kNetErrInvalidDeviceAddress;
  if (m_host) m_retiredHosts.push_back(std::move(m_host));
  m_host = std::move(endpoint);
  m_hostEndpoint = false;
  m_players.clear();
  m_departed.clear();
  m_links.clear();
  m_tokens.clear();
  m_sends.clear();
  m_localId = m_hostId = 0;
  m_connect = SConnect();
  m_connect.handle = NextHandleLocked();
  m_connect.desc = desc;
  m_connect.to = to;
  m_connect.connectData = connectData;
  m_role = ERole::kConnecting;
  // Written while the lock is held, so the caller's handle is set before the network thread can
  // deliver the result.
  if (handle) *handle = m_connect.handle;
  if (!resolved) {
    FailConnectLocked(kNetErrInvalidHostAddress);
  } else if (!StartConnectAttemptLocked(NowMs())) {
    FailConnectLocked(kNetErrNoConnection);
  }
  m_wake.Signal();
  return kNetPending;
}

// Sends to one player or to all, the sender included. The message is copied, so the buffer may be
// reused on return. kNetPending means that OnSendComplete follows with this context once the
// receivers have taken the message, provided the session lasts that long.
uint32_t CNetPeer::SendTo(uint32_t playerId, const uint8_t* data, uint32_t size, uint32_t context, uint32_t* handle) {
  if (size > kNetMaxSendSize) return kNetErrInvalidParam;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_role != ERole::kHosting && m_role != ERole::kJoined) return kNetErrNoConnection;
  if (playerId != kNetAllPlayers && !m_players.count(playerId)) return kNetErrInvalidPlayer;
  const uint32_t h = NextHandleLocked();
  SSend& send = m_sends[h];
  send.context = context;
  if (handle) *handle = h;

  if (m_hostEndpoint) {
    // The host relays its own sends like a client's: one token for all receivers.
    std::vector<uint32_t> receivers;
    if (playerId == kNetAllPlayers) {
      for (const auto& [id, p] : m_players) receivers.push_back(id);
    } else {
      receivers.push_back(playerId);
    }
    send.parts = 1;
    DeliverLocked(m_localId, h, receivers, data, size);
  } else {
    // A client delivers its own copy locally and sends the rest to the host, which leaves the
    // sender out when it relays. To all makes 2 parts, to itself 1 without any packet, to another
    // player 1. The lock is held, so no part can complete before all are counted.
    send.parts = 0;
    if (playerId == kNetAllPlayers || playerId == m_localId) {
      PushReceiveLocked(m_localId, data, size, h, EAfterReceive::kCompletePart);
      ++send.parts;
    }
    if (playerId != m_localId) {
      SNetPacket up;
      up.type = ENetPacketType::kSendUp;
      up.serial = h;
      up.playerId = playerId;
      up.data.assign(data, data + size);
      SendPacketLocked(m_connect.link, up);
      ++send.parts;
    }
  }
  m_host->Flush();
  return kNetPending;
}

// Removes a client from the hosted session and tells it why. The host cannot remove itself;
// TerminateSession is for that. A player who has already left counts as success as long as its
// record is among the departed.
uint32_t CNetPeer::DestroyPeer(uint32_t playerId, const std::vector<uint8_t>& data) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_role != ERole::kHosting) return kNetErrNotHost;
  if (playerId == m_localId) return kNetErrInvalidPlayer;
  auto it = m_players.find(playerId);
  if (it == m_players.end()) return FindPlayerLocked(playerId) ? kNetOk : kNetErrInvalidPlayer;
  const plat::PlatNetPeer peer = it->second.link;
  SNetPacket end;
  end.type = ENetPacketType::kTerminate;
  end.result = kNetErrHostTerminatedSession;
  end.data.assign(data.begin(), data.begin() + std::min<size_t>(data.size(), kNetMaxReplyData));
  SendPacketLocked(peer, end);
  // The player closes the link once it has the news.
  auto link = m_links.find(peer);
  if (link != m_links.end()) {
    // Set before the player is removed, so the notice of the departure skips this link, and its
    // later disconnect does not report the player again.
    link->second.state = ELinkState::kLeaving;
    link->second.deadline = NowMs() + kGoodbyeMs;
  }
  RemovePlayerLocked(playerId);
  m_host->Flush();
  return kNetOk;
}

uint32_t CNetPeer::GetPeerAddress(uint32_t playerId, SNetAddress& address) {
  std::lock_guard<std::mutex> lock(m_mutex);
  const SPlayer* p = FindPlayerLocked(playerId);
  // A client knows the host's address alone, so other players give kNetErrInvalidPlayer there
  // although they exist.
  if (!p || p->address.host == 0) return kNetErrInvalidPlayer;
  address = ToNetAddress(p->address);
  return kNetOk;
}

uint32_t CNetPeer::GetLocalHostAddresses(std::vector<SNetAddress>& addresses) {
  std::lock_guard<std::mutex> lock(m_mutex);
  addresses.clear();
  if (m_role != ERole::kHosting || !m_host) return kNetErrNotHost;
  const plat::SPlatNetAddress bound = m_host->GetBoundAddress();
  // Bound to one interface, the endpoint is reachable at that address alone. Otherwise every local
  // address with the bound port is listed, without loopback, which other machines cannot reach;
  // loopback is given only when there is nothing else.
  if (bound.host != 0) {
    addresses.push_back(ToNetAddress(bound));
    return kNetOk;
  }
  std::vector<uint32_t> table;
  plat::ReadIpv4AddressTable(table);
  for (uint32_t host : table) {
    if (host != plat::kPlatLoopback) addresses.push_back(ToNetAddress({host, bound.port}));
  }
  if (addresses.empty()) addresses.push_back(ToNetAddress({plat::kPlatLoopback, bound.port}));
  return kNetOk;
}

uint32_t CNetPeer::GetApplicationDesc(SNetAppDesc& desc) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_role != ERole::kHosting && m_role != ERole::kJoined) return kNetErrNoConnection;
  desc = m_desc;
  return kNetOk;
}

// Changes what a host may change while the session runs and sends the result to the clients.
// Instance, application and player count keep their values whatever the caller passes. A
// maxPlayers below the present count removes nobody; it refuses further joins.
uint32_t CNetPeer::SetApplicationDesc(const SNetAppDesc& desc) {
  if (!FitsDesc(desc) || desc.maxPlayers > kNetMaxPlayers) return kNetErrInvalidParam;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_role != ERole::kHosting) return kNetErrNotHost;
  m_desc.flags = desc.flags;
  m_desc.maxPlayers = desc.maxPlayers;
  m_desc.sessionName = desc.sessionName;
  m_desc.password = desc.password;
  m_desc.reservedData = desc.reservedData;
  SNetPacket packet;
  packet.type = ENetPacketType::kAppDesc;
  packet.desc = m_desc;
  SendToClientsLocked(packet, 0);
  m_host->Flush();
  return kNetOk;
}
